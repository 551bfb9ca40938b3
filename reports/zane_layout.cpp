/*
 * Builds the layout of an exchange from a settings file lying beside the exchanged file: a header
 * text, a footer text and two lists of field names. Zane_LoadLayout runs the steps in order, with
 * Zane_LoadConfig opening the settings or falling back to a built-in set, Zane_GetConst copying
 * the two texts and Zane_GetFields building each list. Both getters read through Zane_GetValue,
 * whose result lasts only until its next call on the same thread. The first failing step stops the
 * chain and leaves a stored message.
 */
#include "reports/zane_layout.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/path_files.h"
#include "foundation/paths.h"

namespace {

// The same name in the path's folder without regard to case, when exactly one file has it.
std::string FindCaseless(const char* path) {
    std::filesystem::path wanted(path);
    std::filesystem::path folder = wanted.parent_path();
    // A bare file name has an empty parent path, which cannot be listed; "." stands for the
    // current folder.
    if (folder.empty()) folder = ".";
    const std::string name = wanted.filename().string();
    std::string found;
    int matches = 0;
    std::error_code error;
    // The error code forms do not throw on a folder problem: one that cannot be opened gives no
    // matches and so an empty result.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) {
            found = it->path().string();
            ++matches;
        }
    }
    // With both "LAYOUT.TXT" and "layout.txt" present there is no ground to choose, so neither is
    // taken.
    return matches == 1 ? found : std::string();
}

// The exact name goes first, so the folder is searched only when that read fails. Nonzero means
// that one of the two reads succeeded.
int ReadLayout(ZaneConfig* config, const char* path) {
    if (Pref_Read(config, path, "Default", 0)) return 1;
    const std::string other = FindCaseless(path);
    return !other.empty() && Pref_Read(config, other.c_str(), "Default", 0);
}

}  // namespace

StatusCode Zane_LoadConfig(ZaneConfig** config, const char* path) {
    *config = nullptr;
    if (!Pref_Create(config)) {
        Status_SetMessage("Pref_Create() failed");
        return kStatusAppError;
    }
    if (path && ReadLayout(*config, path)) return kStatusOk;
    // The store is rebuilt from nothing, so whatever a failed read put into it cannot mix with the
    // defaults. A null path comes here directly.
    Pref_Free(config);
    // Each FIELDS count must match the FIELDn rows of its section: with TRANS at 4 and no FIELD4,
    // Zane_GetFields would refuse the section, and with 2 it would ignore UKEY.
    if (!Pref_Create(config,
                     {
                         {"HEADER", "FIELDS", "7"},        {"HEADER", "FIELD1", "HEADER"},
                         {"HEADER", "FIELD2", "CLIENTID"}, {"HEADER", "FIELD3", "PORTFOLIOID"},
                         {"HEADER", "FIELD4", "TYPE"},     {"HEADER", "FIELD5", "DATE1"},
                         {"HEADER", "FIELD6", "DATE2"},    {"HEADER", "FIELD7", "VALFLD"},
                         {"TRANS", "FIELDS", "3"},         {"TRANS", "FIELD1", "CUSIP"},
                         {"TRANS", "FIELD2", "PARSHARE"},  {"TRANS", "FIELD3", "UKEY"},
                         {"OUTPUT", "FIELDS", "5"},        {"OUTPUT", "FIELD1", "CUSIP"},
                         {"OUTPUT", "FIELD2", "UNIT"},     {"OUTPUT", "FIELD3", "VALUE"},
                         {"OUTPUT", "FIELD4", "ACCRUAL"},  {"OUTPUT", "FIELD5", "UKEY"},
                         {"CONST", "Header", "HEADER:"},   {"CONST", "Footer", "FOOT:"},
                     })) {
        Status_SetMessage("Pref_Create() failed for default");
        return kStatusAppError;
    }
    return kStatusOk;
}

// Quotes are dropped wherever they stand, so a stored "HEADER:" in quotes comes back bare. A
// missing value, or a null config, gives an empty text and not null. Section and key must not
// point into an earlier result, because the shared text is cleared before the lookup.
const char* Zane_GetValue(const ZaneConfig* config, const char* section, const char* key) {
    thread_local std::string value;
    value.clear();
    const char* stored = config ? Pref_GetString(config, section, key) : nullptr;
    for (const char* p = stored; p && *p; ++p)
        if (*p != '"') value += *p;
    return value.c_str();
}

// Both buffers need room for kZaneConstMax characters and the terminating zero. The header is
// already written when the footer turns out missing or too long, so the buffers mean something
// only on kStatusOk.
StatusCode Zane_GetConst(const ZaneConfig* config, char* header, char* footer) {
    struct Out {
        const char* key;
        char* text;
    } const outs[] = {{"Header", header}, {"Footer", footer}};
    for (const Out& out : outs) {
        const std::string value = Zane_GetValue(config, "CONST", out.key);
        if (value.empty()) {
            Status_SetMessage("No CONST:%s definition", out.key);
            return kStatusAppError;
        }
        if (value.size() > static_cast<size_t>(kZaneConstMax)) {
            Status_SetMessage("CONST:%s is longer than %d characters", out.key, kZaneConstMax);
            return kStatusAppError;
        }
        // The extra byte is the terminating zero; a value of exactly kZaneConstMax characters
        // still passes the check above.
        std::memcpy(out.text, value.c_str(), value.size() + 1);
    }
    return kStatusOk;
}

// On success the caller owns the list and releases it with Zane_FreeList; on failure it stays
// null.
StatusCode Zane_GetFields(const ZaneConfig* config, const char* section, char*** list) {
    *list = nullptr;
    // strtol saturates, so a count beyond a long is refused like any beyond the bound.
    const std::string count_text = Zane_GetValue(config, section, "FIELDS");
    // Leading digits are enough, so "7 fields" counts as 7, while a text without a number gives 0
    // and is reported as no definition.
    const long count = std::strtol(count_text.c_str(), nullptr, 10);
    if (count_text.empty() || count == 0) {
        Status_SetMessage("No %s:FIELDS definition", section);
        return kStatusAppError;
    }
    if (count < 0 || count > kZaneFieldsMax) {
        Status_SetMessage("Incomplete %s definition", section);
        return kStatusAppError;
    }
    // The zeroed extra slot ends the list: a count of 3 takes 4 slots, the last one null. The
    // zeroes also let a half-filled list be freed.
    char** built = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    if (!built) {
        Status_SetMessage("Incomplete %s definition", section);
        return kStatusAppError;
    }
    for (long n = 1; n <= count; ++n) {
        const std::string key = "FIELD" + std::to_string(n);
        const char* value = Zane_GetValue(config, section, key.c_str());
        // The value sits in the buffer that the next lookup overwrites, so each name needs its own
        // copy. An empty name is refused like a missing one, since a null slot would end the list
        // early.
        built[n - 1] = *value ? strdup(value) : nullptr;
        if (!built[n - 1]) {
            // The failed slot is null, so the walk frees exactly the names copied before it.
            Zane_FreeList(built);
            Status_SetMessage("Incomplete %s definition", section);
            return kStatusAppError;
        }
    }
    *list = built;
    return kStatusOk;
}

// The walk relies on the null slot at the end; names and array come from the C allocator and go
// back to it.
void Zane_FreeList(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) std::free(*p);
    std::free(list);
}

// The record section is the caller's choice, for example "TRANS" or "OUTPUT" of the built-in set.
// After a failure the layout may be partly filled.
StatusCode Zane_LoadLayout(const char* exchanged_path, const char* record_section,
                           ZaneLayout* layout) {
    const char* folder = Path_GetFolder(exchanged_path);
    // An exchanged file given without a folder has its layout looked up in the current folder.
    const char* joined = Path_Join(folder && *folder ? folder : ".", kZaneConfigName);
    if (!joined) {
        Status_SetMessage("The path of %s is too long", kZaneConfigName);
        return kStatusAppError;
    }
    const std::string path = joined;
    ZaneConfig* raw = nullptr;
    StatusCode status = Zane_LoadConfig(&raw, path.c_str());
    if (status != kStatusOk) return status;
    // From here on the store is released on every return, early ones included.
    const PrefStorePtr config(raw);
    status = Zane_GetConst(config.get(), layout->header, layout->footer);
    if (status != kStatusOk) return status;
    char** fields = nullptr;
    status = Zane_GetFields(config.get(), "HEADER", &fields);
    // Ownership passes before the status is checked. On failure the pointer is null, so the layout
    // drops any list it held instead of keeping a stale one.
    layout->header_fields.reset(fields);
    if (status != kStatusOk) return status;
    fields = nullptr;
    status = Zane_GetFields(config.get(), record_section, &fields);
    layout->record_fields.reset(fields);
    return status;
}
