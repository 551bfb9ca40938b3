// The status and news service: one signed HTTPS request to the maker's tools host that answers,
// in XML, the news items ("yells") of the Message Center, the advertised program version, the
// contact data the maker holds for the user with the mailing lists on offer, and settings the
// maker pushes; and the usage reports posted after exports and imports.
//
// Where: section "Communication" of the installation's files names the tools host ("Web Tools
// Host", host or host:port, always HTTPS) and its token key ("Web Tools Key", never logged;
// without one the requests go unsigned).
// Both requests carry "appl" (short name/version), "acct" (Account_GetCode), "user_win"
// (Privacy/"User Name" when Privacy/"Send User" is true) and "user_qmk" (the enterprise user),
// every value but appl URL-escaped. The exchange runs on a worker thread (system-proxy discovery
// first, then the secure proxy, the TLS checks and the CA bundle beside the program) awaited
// through the waiting hook, so a call on the user-interface thread keeps it alive.
//
// The status record is one per process, created by the first News_Request and never freed.
// Each answer replaces the news list and, where the answer has the elements, the version, the
// person and the mailing lists. Person fields and list names are kept in code page 1252 (the
// answer's UTF-8 converted, a character outside the code page becomes '?') and cut to their
// capacities; the version, the intro and the news texts and links stay UTF-8 as they came. The
// debug log gets "NEWS: " progress lines with the answer's length and status, never its body.
//
// No lock: the record is written by the one request running and read by the user-interface
// thread after that request's wait has ended. Text pointers of the accessors stay valid until
// the next request.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "foundation/status.h"

// What the maker asks the user to fill in.
enum PersonRequest : int {
    kPersonRequestNone = 0,
    kPersonRequestMail = 1,
    kPersonRequestFull = 2,
};

// Field capacities in characters (code page 1252; the version in UTF-8 bytes, cut on a
// character boundary).
inline constexpr std::size_t kNewsVersionChars = 35;
inline constexpr std::size_t kNewsFirstNameChars = 64;
inline constexpr std::size_t kNewsLastNameChars = 128;
inline constexpr std::size_t kNewsTitleChars = 128;
inline constexpr std::size_t kNewsMailChars = 64;
inline constexpr std::size_t kNewsPhoneChars = 20;
inline constexpr std::size_t kNewsFaxChars = 14;
inline constexpr std::size_t kNewsAddrChars = 128;
inline constexpr std::size_t kNewsCityChars = 64;
inline constexpr std::size_t kNewsStateChars = 2;
inline constexpr std::size_t kNewsZipChars = 10;
inline constexpr int kNewsLists = 4;
inline constexpr std::size_t kNewsListNameChars = 64;

// One news item.
struct NewsYell {
    int iden = -1;        // -1 when the answer gives none
    int type = 0;         // 0 normal, 1 critical
    bool kill = false;    // withdrawn
    DateSerial date = 0;  // today when the answer gives none (or none that parses)
    std::string text;     // HTML, UTF-8
    std::string href;     // an http(s) link; the maker's web site when none or another kind
};

// The status record.
struct NewsStatus {
    std::vector<NewsYell> yells;
    std::string version;
    int request = kPersonRequestNone;
    std::string intro;  // HTML, UTF-8
    std::string first_name, last_name, title, mail, phone, fax, addr1, addr2, city, state, zip;
    int list_count = 0;  // mailing lists seen in the last answer that had them (may exceed 4)
    std::array<std::string, kNewsLists> list_names;
    std::array<bool, kNewsLists> list_subscribed{};
};

// Asks the status endpoint (a POST of body when given, else a GET) and reads the answer into the
// status, after emptying the news list. Shows "text" as a progress level after 1 s, waits
// wait_seconds (pumping) before it returns. 0; -2 with "No response from news endpoint" (the
// exchange failed; the transport's text is logged) or "Got %d response from XML source";
// -101 when no tools host is configured; -202 when the answer holds no '<' or is not
// well-formed XML (what was read before the error stays); -100 when memory ran out.
[[nodiscard]] StatusCode News_Request(int wait_seconds, const char* text, const char* body);

// Reads a status answer body (from its first '<') into the status as News_Request does after a
// status-200 answer, creating the record when there is none: 0, or -202 (no '<', not
// well-formed). The reading of a request and the fuzz and test drivers.
[[nodiscard]] StatusCode News_ReadAnswer(std::string_view body);

// Called by News_RunThread after the request, on the thread that called News_RunThread: the
// frame refreshes its Message Center (with pop-ups) and its upgrade button there.
using NewsRefreshFn = void (*)(void* user);

// Registers the refresh (null: none). Call on the user-interface thread at start.
void News_SetRefreshCallback(NewsRefreshFn fn, void* user);

// Runs News_Request(1, "Getting news...", none) on a worker thread awaited through the waiting
// hook, then calls the refresh callback (also after a failure). The request's result.
[[nodiscard]] StatusCode News_RunThread();

// The news list; null when no status was ever requested.
const std::vector<NewsYell>* News_GetYells();
// A copy of the whole record; an empty record when no status was ever requested.
NewsStatus News_GetStatus();
// True after the first request or answer created the record.
bool News_HasStatus();

const char* News_GetVersion();      // "" without status
int News_GetPersonRequest();        // PersonRequest; 0 without status
const char* News_GetPersonIntro();  // "[Error.]" without status
const char* News_GetPersonFirstName();
const char* News_GetPersonLastName();
const char* News_GetPersonTitle();
const char* News_GetPersonMail();
const char* News_GetPersonPhone();
const char* News_GetPersonFax();
const char* News_GetPersonAddr1();
const char* News_GetPersonAddr2();
const char* News_GetPersonCity();
const char* News_GetPersonState();
const char* News_GetPersonZip();
// List name 0 to 3; "" for other indexes or without status.
const char* News_GetListName(int index);
// The four list names; four empty texts without status.
std::array<std::string, kNewsLists> News_GetListNames();
// Flag of list 0 to 3; 0 for other indexes or without status.
int News_GetListSubscribed(int index);
// Mailing lists seen in the last answer that had them.
int News_GetListCount();

// Forgets the record (tests and drivers): as before the first request.
void News_Reset();

// True for a link the user interface may open: "http://" or "https://" (any case) with a host,
// and no blank or control character. News items keep only such links.
bool News_IsWebLink(const char* href);

// Posts one usage report to the usage endpoint: "<usage function=\"F\" status=\"S\">X</usage>"
// after the XML declaration, X the format filled with the values (an XML element the caller
// built, see Usage_ExportElement) and F the escaped function name. Always 0, whatever happened.
[[nodiscard]] StatusCode Usage_Report(const char* function, int status, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// True when Privacy/"Send Usage" allows usage reports.
bool Usage_IsAllowed();

// The inner elements of the export and import reports, each value XML-escaped and converted from
// code page 1252 to UTF-8 (null counts as ""):
// "<export type=\"%s\" report=\"%s\" extra=\"%s\" method=\"%s\" />" and
// "<import type=\"%s\" method=\"%s\" />". Pass them as Usage_Report(..., "%s", text.c_str()).
std::string Usage_ExportElement(const char* type, const char* report, const char* extra,
                                const char* method);
std::string Usage_ImportElement(const char* type, const char* method);

// A code page 1252 text XML-escaped (& < > ' ") and then converted to UTF-8, for attribute values
// and element texts of the documents posted to the maker; null gives "".
std::string News_XmlText(const char* text);
