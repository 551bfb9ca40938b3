// The identifier look-up dialogs' rules, without widgets: the name filter of the currency,
// crypto-currency and commodity look-up, and the listed option's OCC symbol, its share count,
// the identifier service's request path and the reading of its answer.
#pragma once

#include "foundation/dates.h"

#include <string>
#include <vector>

// The look-up kinds.
enum LookupKind : int { kLookupCurrency = 0, kLookupCrypto = 1, kLookupCommodity = 2 };

// The names of the kind's table (its first entry left out) whose search text holds every
// blank-separated word of search, without regard to case, in table order; an empty search
// keeps every name.
std::vector<std::string> Lookup_FilterNames(int kind, const std::string& search);

// The table code of a name (0 for none).
int Lookup_CodeOf(int kind, const char* name);

// The program's identifier of a table code: "$" + ISO code, "#" + symbol or "!" + metal
// symbol, each with its fallback (USD, BTC, AUAM).
std::string Lookup_Identifier(int kind, int code);
// The error shown when a look-up's identifier fails Ident_Validate and nothing is inserted.
std::string Lookup_RefusedText(const std::string& identifier);

// Shares one option stands for: 10 when the ticker ends with the digit 7 (the root of an
// adjusted or mini option), else 100.
int PutCall_SharesPerOption(const std::string& ticker);

// The strike in thousandths, read from its decimal text and rounded half away from zero.
long PutCall_StrikeThousandths(const std::string& strike_text);

// The OCC option symbol: the ticker left-aligned in 6 characters, the expiration as yymmdd,
// "C" or "P", the strike in thousandths as eight digits.
std::string PutCall_Symbol(const std::string& ticker, DateSerial expiration, bool call,
                           const std::string& strike_text);

// What the request names besides the symbol.
struct PutCallQuery {
    std::string symbol;
    DateSerial adjust_date = 0;  // 0: no date parameter
    std::string application;     // "short name/version"
    std::string account;
    std::string user_name;  // sent only when send_user
    bool send_user = false;
    std::string enterprise_user;  // empty: not sent
};

// The request path with its query (every value but the application URL-escaped).
std::string PutCall_RequestPath(const PutCallQuery& query);

// The parts of the service's answer; found is false when the body holds no cusip (or is not
// XML). Texts are decoded.
struct PutCallAnswer {
    bool found = false;
    std::string cusip;
    std::string description;
    std::string name;
    std::string extra;
};
PutCallAnswer PutCall_ReadAnswer(const std::string& body);

// The question put before the lot goes in.
std::string PutCall_Question(const PutCallAnswer& answer, bool call);

// The identifier service's host, Communication/"Identifier Host"; empty when not configured.
std::string PutCall_Host();

// One exchange with the identifier service.
struct PutCallExchange {
    int result = -1;  // 0 when the exchange completed, whatever its status
    long status = 0;
    std::string body;
    std::string error;  // the transport's error text
};

// GET path from the identifier service over HTTPS on a worker thread (awaited with the
// events going on): the system proxy asked for first, the program's user agent, Basic
// credentials from the secrets "Identifier Key" and "Account Password", the TLS checks, CA
// bundle and secure proxy of section "Communication", the trace into the debug log
// (SecureRequest); the key, the password and the proxy password are wiped once it ends.
PutCallExchange PutCall_Send(const std::string& path);
