/*
 * Turns what a user picks or types into a lot identifier. For crypto, commodities and currencies,
 * search words narrow a table of names, a name gives a code, and the code gives a prefixed symbol.
 * For a put or call option, the terms are packed into a symbol and the symbol into a request path;
 * a worker thread sends the request, and the XML answer supplies the text of the question asked
 * before inserting. The caller joins these steps, passing each result on to the next.
 */
#include "valuation/core/identifier_lookup.h"

#include "comm/http.h"
#include "comm/secure_request.h"
#include "engine/calc.h"
#include "foundation/reftables.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/xml_path.h"
#include "platform/core/threads.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The kind's names and the texts the words are looked for in, entry 0 left out.
void Tables(int kind, const char* const** names, const char* const** search) {
    switch (kind) {
        case kLookupCrypto:
            *names = Crypto_GetNameList("");
            *search = Crypto_GetSearchList("");
            return;
        case kLookupCommodity:
            *names = Metal_GetNameList("");
            *search = *names;
            return;
        default:
            *names = Currency_GetNameList("");
            *search = Currency_GetSearchList("");
            return;
    }
}

struct AnswerParse {
    PutCallAnswer answer;
    bool took[4] = {};
};

// Keeps the first element of each name and ignores repeats. took records this rather than the
// text, so an empty first element still counts. What stands before the last colon is cut:
// "x:cusip" matches "cusip".
void OnEnd(XmlPathState* state, void* user) {
    auto* parse = static_cast<AnswerParse*>(user);
    const std::size_t colon = state->path.rfind(':');
    const std::string name = state->path.substr(colon == std::string::npos ? 0 : colon + 1);
    // Must keep the same order as fields; PutCall_ReadAnswer relies on index 0 being the cusip.
    static const char* const kNames[] = {"cusip", "description", "name", "extra"};
    std::string* const fields[] = {&parse->answer.cusip, &parse->answer.description,
                                   &parse->answer.name, &parse->answer.extra};
    for (int i = 0; i < 4; ++i) {
        if (name != kNames[i] || parse->took[i]) continue;
        parse->took[i] = true;
        const XmlPathLevel* top = XmlPath_Top(state);
        *fields[i] = Text_Utf8ToAnsi(top ? top->text.c_str() : "");
    }
}

}  // namespace

// Every word must occur in the text, in any order, also inside longer words and whatever its case.
// A blank search has no words, so all names match.
std::vector<std::string> Lookup_FilterNames(int kind, const std::string& search) {
    const char* const* names = nullptr;
    const char* const* texts = nullptr;
    Tables(kind, &names, &texts);
    std::vector<std::string> words;
    std::istringstream split(Lower(search));
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<std::string> matches;
    // One index serves both lists, so they must run in parallel; the loop ends at the first null
    // in either.
    for (int i = 1; names[i] && texts[i]; ++i) {
        const std::string text = Lower(texts[i]);
        bool all = true;
        for (const std::string& word : words)
            if (text.find(word) == std::string::npos) {
                all = false;
                break;
            }
        if (all) matches.push_back(names[i]);
    }
    return matches;
}

int Lookup_CodeOf(int kind, const char* name) {
    if (kind == kLookupCrypto) return Crypto_FromText(name);
    if (kind == kLookupCommodity) return Metal_FromText(name);
    return Currency_FromText(name);
}

std::string Lookup_Identifier(int kind, int code) {
    if (kind == kLookupCrypto) return std::string("#") + Crypto_GetSymbol(code, "BTC");
    if (kind == kLookupCommodity) return std::string("!") + Metal_GetSymbol(code, "AUAM");
    return std::string("$") + Currency_GetIso(code, "USD");
}

std::string Lookup_RefusedText(const std::string& identifier) {
    return "\"" + identifier + "\" is not a valid identifier, so no lot was inserted.";
}

// "ABC7" gives 10 and "ABC" gives 100. The empty test comes first because back() needs a
// character.
int PutCall_SharesPerOption(const std::string& ticker) {
    return !ticker.empty() && ticker.back() == '7' ? 10 : 100;
}

// "12.5" gives 12500; text such as "abc", with no number to read, gives 0.
long PutCall_StrikeThousandths(const std::string& strike_text) {
    // Rounded in decimal to thousandths first, so the product below is a whole number within
    // a hair and no binary error can tip the last digit.
    const double strike = Calc_Round(std::strtod(strike_text.c_str(), nullptr), "%.3f");
    return std::lround(strike * 1000.0);
}

// The ticker is padded to 6 characters and the strike written as 8 digits of thousandths: "ABC"
// gets three blanks, and a strike of "12.5" ends the symbol with 00012500. A ticker over 6
// characters is not cut and lengthens the symbol.
std::string PutCall_Symbol(const std::string& ticker, DateSerial expiration, bool call,
                           const std::string& strike_text) {
    return Str_Format("%-6s%s%s%08ld", ticker.c_str(), Date_Format(expiration, kDateYymmdd).c_str(),
                      call ? "C" : "P", PutCall_StrikeThousandths(strike_text));
}

std::string PutCall_RequestPath(const PutCallQuery& query) {
    // Escaped because a padded ticker puts blanks in the symbol.
    std::string path = "/identifier/cusip?identifier=" + Http_Escape(query.symbol.c_str());
    if (query.adjust_date != 0) path += "&date=" + Date_Format(query.adjust_date, kDateYyyymmdd);
    path += "&output=xml";
    path += "&appl=" + query.application;
    path += "&acct=" + Http_Escape(query.account.c_str());
    if (query.send_user) path += "&user_win=" + Http_Escape(query.user_name.c_str());
    if (!query.enterprise_user.empty())
        path += "&user_qmk=" + Http_Escape(query.enterprise_user.c_str());
    return path;
}

PutCallAnswer PutCall_ReadAnswer(const std::string& body) {
    AnswerParse parse;
    XmlPathState state;
    XmlPathCallbacks callbacks;
    callbacks.end = OnEnd;
    const StatusCode status = XmlPath_ParseBytes(body, &state, callbacks, &parse, nullptr);
    // A body that is not XML holds no cusip.
    if (status != kStatusOk || !parse.took[0]) return {};
    parse.answer.found = true;
    return parse.answer;
}

// The description goes on the line below the name, and extra in brackets after an empty line. An
// empty part takes its line breaks and brackets with it.
std::string PutCall_Question(const PutCallAnswer& answer, bool call) {
    const bool description = !answer.description.empty();
    const bool extra = !answer.extra.empty();
    return Str_Format(
        "Insert the Identifier for this %s option into the portfolio?\r\r%s%s%s%s%s%s%s",
        call ? "call" : "put", answer.name.empty() ? "[Unknown]" : answer.name.c_str(),
        description ? "\r" : "", answer.description.c_str(), extra ? "\r\r" : "", extra ? "(" : "",
        answer.extra.c_str(), extra ? ")" : "");
}

std::string PutCall_Host() {
    const char* host = Setting_GetString("Communication", "Identifier Host");
    // A std::string cannot be built from a null pointer, so a null setting becomes "".
    return host ? host : "";
}

PutCallExchange PutCall_Send(const std::string& path) {
    PutCallExchange exchange;
    const std::string host = PutCall_Host();
    plat::Worker worker;
    // The lambda writes exchange and reads host and path by reference, so the wait below has to
    // end before this function returns, and exchange must not be used here until then.
    const bool started = worker.Start([&exchange, &host, &path] {
        // Discovery may wait on the network (WPAD): the request is made on the worker.
        SecureRequestOptions options;
        options.trace_to_debug_log = true;
        SecureRequest request("https", host, path, options);
        request.LogInAs(Setting_GetSecret("Communication", "Identifier Key"),
                        Setting_GetSecret("Communication", "Account Password"));
        exchange.result = request.Send();
        exchange.status = request.Record().status;
        exchange.body = std::move(request.Record().answer);
        exchange.error = request.Record().error;
        return exchange.result;
    });
    if (!started) {
        exchange.error = "Could not start the request thread";
        return exchange;
    }
    plat::WaitPumping(worker);
    return exchange;
}
