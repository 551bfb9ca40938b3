/*
 * Fetches an XML status answer from the tools host, keeps its contents in one shared NewsStatus,
 * and sends usage reports to the same host. News_RunThread runs News_Request on a worker;
 * News_Request does the exchange and passes the body of a 200 answer to News_ReadAnswer, whose
 * parser callbacks pick elements by their full path and fill the status. The getters read that
 * shared object, and the text pointers they return last only until the next answer changes the
 * field or News_Reset frees it. Pushed preferences are not kept here but go to the settings during
 * parsing.
 */
#include "comm/news.h"

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "comm/http.h"
#include "comm/tools_host.h"
#include "foundation/account.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/pushed_settings.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/xml_path.h"
#include "platform/core/threads.h"

namespace {

constexpr const char* kStatusPath = "/api/qmkoffice/status";
constexpr const char* kUsagePath = "/api/qmkoffice/usage";

// Null until the first request or answer creates it through EnsureStatus, and again after
// News_Reset. The getters turn null into defaults, so they can be called at any time.
std::unique_ptr<NewsStatus> g_status;
NewsRefreshFn g_refresh = nullptr;
void* g_refresh_user = nullptr;

NewsStatus& EnsureStatus() {
    if (!g_status) g_status = std::make_unique<NewsStatus>();
    return *g_status;
}

// At most max bytes of a UTF-8 text, never ending inside a character.
std::string CutUtf8(std::string text, std::size_t max) {
    if (text.size() <= max) return text;
    // text[end] is the first byte cut off. While it is a continuation byte (binary 10xxxxxx) the
    // cut would split a character, so it moves back. "aé" is 61 C3 A9: with max 2 the cut moves
    // from A9 to C3 and leaves "a".
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// The answer's UTF-8 text in code page 1252, cut to max characters.
std::string AnsiField(const char* utf8, std::size_t max) {
    // Converting before cutting matters: code page 1252 uses one byte per character, so resizing
    // by bytes then cuts by characters.
    std::string text = Text_Utf8ToAnsi(utf8 ? utf8 : "");
    if (text.size() > max) text.resize(max);
    return text;
}

// ---- reading the answer

bool Is(const XmlPathState* state, const char* path) {
    // The path runs from the root, so an element of the same name at another depth does not match.
    return state->path == path;
}

const char* Attr(const XmlPathLevel& level, const char* name) {
    return Port_XmlAttr(name, nullptr, level.attributes);
}

// The reset belongs to the start of the element because its mailinglist children end, and fill
// their slots, before it ends itself. An answer without the element leaves the earlier lists in
// place.
void StartElement(XmlPathState* state, void* user) {
    auto* status = static_cast<NewsStatus*>(user);
    if (Is(state, ":status:person:mailinglists")) {
        // A new list set: names of an earlier answer must not survive beside fewer new ones.
        status->list_count = 0;
        status->list_names = {};
        status->list_subscribed = {};
    }
}

// Gives -1 for a missing text, one without a leading number, or one out of range. Trailing
// characters are ignored, so "12a" gives 12. The explicit limits are needed where long is wider
// than int, since strtol then reports no overflow for 3000000000.
int YellIden(const char* text) {
    if (!text) return -1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || value < -2147483647L || value > 2147483647L) return -1;
    return static_cast<int>(value);
}

// Runs at the end tag, when the item's text is complete. An item is kept even if attributes are
// missing, with substitutes for the number, date and link.
void EndYell(NewsStatus* status, const XmlPathLevel& level) {
    static const char* const kTypes[] = {"normal", "critical", nullptr};
    NewsYell yell;
    yell.iden = YellIden(Attr(level, "iden"));
    yell.type = Port_XmlIndex(Attr(level, "type"), kTypes);
    const char* kill = Attr(level, "kill");
    yell.kill = kill && std::strcmp(kill, "true") == 0;
    const char* date = Attr(level, "date");
    // 0 stands for no date, whether the attribute is missing or Date_Parse returned 0; both become
    // today.
    yell.date = date ? Date_Parse(date, kDateYyyymmdd) : 0;
    if (yell.date == 0) yell.date = Date_Today();
    yell.text = level.text;
    const char* href = Attr(level, "href");
    // A link is stored only if it passes News_IsWebLink. Otherwise the item points to the
    // application's own web address, or to an empty text if there is none.
    if (href && News_IsWebLink(href)) {
        yell.href = href;
    } else {
        if (href) Log_Write(3, "NEWS: Item %d has a link that is not a web address", yell.iden);
        const char* site = Appl_GetWebAddress(0);
        yell.href = site ? site : "";
    }
    status->yells.push_back(std::move(yell));
}

// Overwrites every person field, so an attribute missing from this answer clears the earlier
// value. The intro is stored as received; the other texts go through AnsiField's conversion and
// cut.
void EndPerson(NewsStatus* status, const XmlPathLevel& level) {
    static const char* const kRequests[] = {"none", "mail", "full", nullptr};
    status->request = Port_XmlIndex(Attr(level, "request"), kRequests);
    status->intro = level.text;
    status->first_name = AnsiField(Attr(level, "name_first"), kNewsFirstNameChars);
    status->last_name = AnsiField(Attr(level, "name_last"), kNewsLastNameChars);
    status->title = AnsiField(Attr(level, "title"), kNewsTitleChars);
    status->mail = AnsiField(Attr(level, "mail"), kNewsMailChars);
    status->phone = AnsiField(Attr(level, "phone"), kNewsPhoneChars);
    status->fax = AnsiField(Attr(level, "fax"), kNewsFaxChars);
    status->addr1 = AnsiField(Attr(level, "addr_1"), kNewsAddrChars);
    status->addr2 = AnsiField(Attr(level, "addr_2"), kNewsAddrChars);
    status->city = AnsiField(Attr(level, "city"), kNewsCityChars);
    status->state = AnsiField(Attr(level, "state"), kNewsStateChars);
    status->zip = AnsiField(Attr(level, "zip"), kNewsZipChars);
}

void EndMailingList(NewsStatus* status, const XmlPathLevel& level) {
    // The count rises even when the slots are full, so list_count can exceed kNewsLists. Code that
    // loops up to it must also keep within the array.
    const int slot = status->list_count++;
    if (slot >= kNewsLists) return;
    status->list_names[slot] = AnsiField(Attr(level, "name"), kNewsListNameChars);
    const char* subscribed = Attr(level, "subscribed");
    status->list_subscribed[slot] = subscribed && std::strcmp(subscribed, "true") == 0;
}

// Takes effect as soon as the element ends, so preferences read before a later XML error stay
// applied. An element without text passes a null value instead of an empty one.
void EndPref(const XmlPathLevel& level) {
    const char* section = Attr(level, "section");
    const char* name = Attr(level, "name");
    if (!section || !*section || !name || !*name) return;
    // Settings hold code page 1252 texts; the guard refuses what a push may not change.
    const std::string s = Text_Utf8ToAnsi(section);
    const std::string k = Text_Utf8ToAnsi(name);
    if (level.text.empty()) {
        (void)Setting_ApplyPushed(s.c_str(), k.c_str(), nullptr);
    } else {
        const std::string v = Text_Utf8ToAnsi(level.text.c_str());
        (void)Setting_ApplyPushed(s.c_str(), k.c_str(), v.c_str());
    }
}

void EndElement(XmlPathState* state, void* user) {
    auto* status = static_cast<NewsStatus*>(user);
    const XmlPathLevel* level = XmlPath_Top(state);
    if (!level) return;
    if (Is(state, ":status:yells:yell")) {
        EndYell(status, *level);
    } else if (Is(state, ":status:version")) {
        status->version = CutUtf8(level->text, kNewsVersionChars);
    } else if (Is(state, ":status:person")) {
        EndPerson(status, *level);
    } else if (Is(state, ":status:person:mailinglists:mailinglist")) {
        EndMailingList(status, *level);
    } else if (Is(state, ":status:prefs:pref")) {
        EndPref(*level);
    }
}

// Only the items go; version, person and lists keep their earlier values until an answer
// overwrites them. clear alone would keep the vector's memory, so shrink_to_fit asks for its
// release.
void FreeYells() {
    if (!g_status) return;
    g_status->yells.clear();
    g_status->yells.shrink_to_fit();
}

// Takes a pointer to member so that all text getters share one null check. The result points into
// g_status and must not be kept across a new answer or News_Reset.
const char* Field(const std::string NewsStatus::*field) {
    return g_status ? ((*g_status).*field).c_str() : "";
}

}  // namespace

// The old items are dropped before the body is looked at, so a body without XML leaves no items.
// After a parse error, whatever was stored before it remains.
StatusCode News_ReadAnswer(std::string_view body) {
    NewsStatus& status = EnsureStatus();
    FreeYells();
    Log_Write(3, "NEWS: Checking for XML");
    // Anything ahead of the first '<' is skipped, so leading blank lines or other text do not
    // reach the parser.
    const std::size_t start = body.find('<');
    if (start == std::string_view::npos) {
        Log_Write(3, "NEWS: No XML in the answer");
        return kStatusBadArgument;
    }
    Log_Write(3, "NEWS: Getting XML memory");
    Log_Write(3, "NEWS: Parsing");
    XmlPathState state;
    XmlPathError error;
    const XmlPathCallbacks callbacks{StartElement, EndElement};
    const StatusCode rc =
        XmlPath_ParseBytes(body.substr(start), &state, callbacks, &status, &error);
    if (rc == kStatusBadArgument) {
        Log_Write(3, "NEWS: XML error \"%s\" at line %ld column %ld", error.text.c_str(),
                  error.line, error.column);
    }
    // A parse that stops midway can leave elements open; the loop below pops them before the state
    // goes out of scope.
    Log_Write(3, "NEWS: Destroying parser");
    while (state.depth > 0 && !state.levels.empty()) Port_XmlPop(&state);
    return rc;
}

// Shows progress, runs the exchange and reads the answer. Failures only set rc, so every path
// reaches the one Progress_Pop that matches the push; an early return in between would leave the
// progress entry behind.
StatusCode News_Request(int wait_seconds, const char* text, const char* body) {
    Log_Write(3, "NEWS: Starting");
    (void)Progress_Push(kProgressKeepPercent, 1000, "%s", text ? text : "");
    EnsureStatus();
    Log_Write(3, "NEWS: Creating parser");
    // The answer replaces all news: a failed request leaves none.
    FreeYells();
    Log_Write(3, "NEWS: Setting handlers");

    ToolsExchange ex;
    ex.path = std::string(kStatusPath) + "?" + ToolsHost_Query();
    // A null body leaves ex.body unset, while an empty string sets it to an empty text.
    if (body) ex.body = std::string(body);
    Log_Write(3, "NEWS: Using path %s", ToolsHost_LoggablePath(ex.path).c_str());
    StatusCode rc = ToolsHost_ExchangeInThread(ex, "NEWS");
    // Three results are checked in turn: rc for running the exchange, ex.result for the transfer,
    // and ex.status for the HTTP answer. A 404 passes the first two and ends as "Got 404 response
    // from XML source".
    if (rc == kStatusOk) {
        Log_Write(3, "NEWS: Returned with result %d, status %ld, %zu bytes", ex.result, ex.status,
                  ex.answer.size());
        if (ex.result != 0) {
            Log_Write(3, "NEWS: Request failed: %s", ex.error.c_str());
            Status_SetMessage("No response from news endpoint");
            rc = kStatusAppError;
        } else if (ex.status == 200) {
            rc = News_ReadAnswer(ex.answer);
        } else {
            Log_Write(3, "NEWS: Failed HTTP POST with %ld", ex.status);
            Status_SetMessage("Got %ld response from XML source", ex.status);
            rc = kStatusAppError;
        }
    }
    // The wait comes before the pop, so the progress text stays up for that time, whether or not
    // the request succeeded. 1 second becomes 1000; 0 or less skips the wait.
    if (wait_seconds > 0) Sys_WaitPumping(wait_seconds * 1000);
    (void)Progress_Pop();
    Log_Write(3, "NEWS: Returning with %d", rc);
    return rc;
}

void News_SetRefreshCallback(NewsRefreshFn fn, void* user) {
    g_refresh = fn;
    g_refresh_user = user;
}

// The refresh callback runs after failures too, because a failed request has already cleared the
// items and a display must catch up. If the worker cannot start, News_Request never runs and the
// old news stays.
StatusCode News_RunThread() {
    Log_Write(3, "NEWS: Starting thread");
    plat::Worker worker;
    StatusCode rc = kStatusOk;
    if (worker.Start([] { return News_Request(1, "Getting news...", nullptr); })) {
        // The result may be fetched only after this wait. The caller is held here until then,
        // although it pumps meanwhile.
        plat::WaitPumping(worker);
        rc = worker.Result();
    } else {
        Status_SetMessage("Could not start the news thread");
        rc = kStatusAppError;
    }
    Log_Write(3, "NEWS: Setting news data");
    if (g_refresh) g_refresh(g_refresh_user);
    Log_Write(3, "NEWS: Thread exit with %d", rc);
    return rc;
}

// Null before the first request. The vector is the live one, so the next request empties it;
// News_GetStatus gives a copy that outlasts that.
const std::vector<NewsYell>* News_GetYells() {
    return g_status ? &g_status->yells : nullptr;
}

NewsStatus News_GetStatus() {
    return g_status ? *g_status : NewsStatus{};
}

// True once a request has begun, even one that failed, since News_Request creates the status
// before the exchange.
bool News_HasStatus() {
    return g_status != nullptr;
}

const char* News_GetVersion() {
    return Field(&NewsStatus::version);
}
int News_GetPersonRequest() {
    return g_status ? g_status->request : kPersonRequestNone;
}
// "[Error.]" appears only while there is no status at all; a status without a person element gives
// an empty intro.
const char* News_GetPersonIntro() {
    return g_status ? g_status->intro.c_str() : "[Error.]";
}
const char* News_GetPersonFirstName() {
    return Field(&NewsStatus::first_name);
}
const char* News_GetPersonLastName() {
    return Field(&NewsStatus::last_name);
}
const char* News_GetPersonTitle() {
    return Field(&NewsStatus::title);
}
const char* News_GetPersonMail() {
    return Field(&NewsStatus::mail);
}
const char* News_GetPersonPhone() {
    return Field(&NewsStatus::phone);
}
const char* News_GetPersonFax() {
    return Field(&NewsStatus::fax);
}
const char* News_GetPersonAddr1() {
    return Field(&NewsStatus::addr1);
}
const char* News_GetPersonAddr2() {
    return Field(&NewsStatus::addr2);
}
const char* News_GetPersonCity() {
    return Field(&NewsStatus::city);
}
const char* News_GetPersonState() {
    return Field(&NewsStatus::state);
}
const char* News_GetPersonZip() {
    return Field(&NewsStatus::zip);
}

// The index is checked against the array size, not list_count, so an unfilled slot gives an empty
// name.
const char* News_GetListName(int index) {
    if (!g_status || index < 0 || index >= kNewsLists) return "";
    return g_status->list_names[static_cast<std::size_t>(index)].c_str();
}

std::array<std::string, kNewsLists> News_GetListNames() {
    return g_status ? g_status->list_names : std::array<std::string, kNewsLists>{};
}

// Tests the index as News_GetListName does; an index outside the array counts as not subscribed.
int News_GetListSubscribed(int index) {
    if (!g_status || index < 0 || index >= kNewsLists) return 0;
    return g_status->list_subscribed[static_cast<std::size_t>(index)] ? 1 : 0;
}

// The number of lists in the answer, which can be larger than the kNewsLists slots that hold
// names.
int News_GetListCount() {
    return g_status ? g_status->list_count : 0;
}

// Ends the life of everything the getters returned by pointer, the vector from News_GetYells
// included.
void News_Reset() {
    g_status.reset();
}

bool News_IsWebLink(const char* href) {
    if (!href) return false;
    std::size_t skip = 0;
    if (strncasecmp(href, "https://", 8) == 0) {
        skip = 8;
    } else if (strncasecmp(href, "http://", 7) == 0) {
        skip = 7;
    } else {
        return false;
    }
    const char* host = href + skip;
    if (*host == '\0' || *host == '/' || *host == '?' || *host == '#') return false;
    for (const char* p = href; *p; ++p) {
        // The unsigned cast keeps bytes from 0x80 up from turning negative where char is signed,
        // which would make them fail the <= 0x20 test. Spaces, control characters and backslashes
        // are refused anywhere in the link.
        const auto c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F || c == '\\') return false;
    }
    return true;
}

// Makes a code page 1252 text fit for the UTF-8 XML built below; a null text gives an empty one.
std::string News_XmlText(const char* text) {
    const std::string escaped = Str_XmlEscape(text ? text : "");
    return Text_AnsiToUtf8(escaped.c_str());
}

// Usage_Report does not ask this itself, so the caller has to check it before reporting.
bool Usage_IsAllowed() {
    return Setting_GetBool("Privacy", "Send Usage") != 0;
}

// The result can contain percent signs from its arguments, so hand it to Usage_Report as an
// argument of "%s", not as the format.
std::string Usage_ExportElement(const char* type, const char* report, const char* extra,
                                const char* method) {
    return "<export type=\"" + News_XmlText(type) + "\" report=\"" + News_XmlText(report) +
           "\" extra=\"" + News_XmlText(extra) + "\" method=\"" + News_XmlText(method) + "\" />";
}

std::string Usage_ImportElement(const char* type, const char* method) {
    return "<import type=\"" + News_XmlText(type) + "\" method=\"" + News_XmlText(method) + "\" />";
}

// The formatted text goes between the usage tags unescaped, so it must already be well-formed XML,
// such as the export and import elements above; only the function name is escaped here. A null
// format gives an empty element.
StatusCode Usage_Report(const char* function, int status, const char* format, ...) {
    std::string inner;
    if (format) {
        va_list args;
        va_start(args, format);
        inner = Str_FormatV(format, args);
        va_end(args);
    }
    ToolsExchange ex;
    ex.path = std::string(kUsagePath) + "?" + ToolsHost_Query();
    ex.body = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<usage function=\"" +
              News_XmlText(function) + "\" status=\"" + std::to_string(status) + "\">" + inner +
              "</usage>";
    Log_Write(3, "NEWS: Usage report %s", ToolsHost_LoggablePath(ex.path).c_str());
    // The outcome is only logged. Reporting returns success whatever happens, so a failed report
    // does not disturb the caller's own work.
    if (ToolsHost_ExchangeInThread(ex, "NEWS") == kStatusOk) {
        Log_Write(3, "NEWS: Usage report returned with result %d, status %ld", ex.result,
                  ex.status);
    }
    return kStatusOk;
}
