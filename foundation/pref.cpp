/*
 * Holds settings as named sections of key and value entries, reads them from text and writes them
 * back. Reading runs from ForEachLine through ParseLine to Pref_SetValue, which stores each entry
 * in the section of the latest header. Writing runs through Pref_Format, which tests its lines
 * with the same ParseLine before they reach the file. Setters end in Pref_SetValue as well, and
 * its save mode decides which entries Pref_Format later writes. The store owns its sections and
 * they own their entries, so pointers handed out last only until the item is deleted or the store
 * freed. Section and key names are compared without regard to ASCII case.
 */
#include "foundation/pref.h"
#include "foundation/pref_lines.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "foundation/log.h"
#include "platform/core/atomic_file.h"

namespace {

// No entry line can yield this key, since a line beginning with '#' is read as a comment. It is
// therefore free to mark stored comments, and it is compared with exact case.
constexpr const char* kCommentKey = "#Comment";
// The reader splits at '\n' only and trims the '\r' as a blank, so files with either line end read
// the same.
constexpr const char* kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) == 0xA0;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

// Folds ASCII letters only and ignores the process locale, so a name matches the same way on every
// system; bytes above 0x7F must be equal.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// In the order of PrefLineKind, which Pref_VisitLines gives outside.
enum class LineKind { kSkip, kComment, kHeader, kEntry, kBad };
// Pref_VisitLines converts between the two enums by number. This check catches a kind added to one
// of them only, but not two kinds that changed places.
static_assert(static_cast<int>(LineKind::kBad) == static_cast<int>(PrefLineKind::kBad));

// The views point into the line that was parsed and are valid only as long as its text.
struct ParsedLine {
    LineKind kind = LineKind::kSkip;
    std::string_view key;    // entry key, or the section name of a header
    std::string_view value;  // entry value, comment text, or the whole bad line
};

// Classifies one line; the one place that decides what a line means, used by the reader and by
// the writer's check that what it writes reads back the same.
ParsedLine ParseLine(std::string_view raw) {
    ParsedLine out;
    const std::string_view line = Trim(raw);
    if (line.empty()) return out;
    const char first = line.front();
    // Tested first, so "#a = b" is a comment and not an entry. The marker stays in the value,
    // which lets the writer put the text out unchanged.
    if (first == '!' || first == '#' || first == ';') {
        out.kind = LineKind::kComment;
        out.value = line;
        return out;
    }
    // A line that opens with '[' but does not end with ']' goes on to the tests below: "[x=1" is
    // an entry with the key "[x", and "[x" alone is a bad line.
    if (first == '[' && line.back() == ']') {
        const std::string_view name =
            line.size() >= 3 ? Trim(line.substr(1, line.size() - 2)) : std::string_view();
        if (!name.empty()) {
            out.kind = LineKind::kHeader;
            out.key = name;
        }
        return out;  // "[]" and "[ ]" are skipped
    }
    const size_t sep = line.find_first_of("=:");
    if (sep == std::string_view::npos) {
        out.kind = LineKind::kBad;
        out.value = line;
        return out;
    }
    out.kind = LineKind::kEntry;
    out.key = TrimRight(line.substr(0, sep));
    out.value = TrimLeft(line.substr(sep + 1));
    return out;
}

// Calls visit with each line of the file's bytes, as the reader takes them, until it answers
// false.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    // Editors that save UTF-8 may begin the file with a byte-order mark.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        // When no '\n' is left, the rest is the last line. A '\n' at the very end adds no empty
        // line after it.
        bytes.remove_prefix(end == bytes.npos ? bytes.size() : end + 1);
        // Texts are NUL-terminated: a NUL ends what the line can say.
        if (!visit(line.substr(0, line.find('\0')))) return;
    }
}

// Control characters of names would break the log line they are reported in.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// A value holding CR or LF would end its line early and turn the rest into entries of its own
// on the next read.
std::string WithoutLineBreaks(std::string_view text) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

// Refuses, among others, the empty name and names with outer blanks: " A" would be written as "[
// A]" and read back as "A", another section.
bool HeaderReadsBack(const std::string& name) {
    if (HasLineBreak(name)) return false;
    const std::string line = "[" + name + "]";
    const ParsedLine parsed = ParseLine(line);
    return parsed.kind == LineKind::kHeader && parsed.key == name;
}

// The line of one entry, or empty when it would not read back as the same key.
std::string EntryLine(const PrefEntry& entry) {
    if (entry.key == kCommentKey) {
        // Trimmed first because ParseLine trims too, and the comparison below would otherwise fail
        // on outer blanks. A text without a comment marker, such as "hello", reads as a bad line
        // and is refused.
        const std::string text(Trim(WithoutLineBreaks(entry.value)));
        const ParsedLine parsed = ParseLine(text);
        if (parsed.kind != LineKind::kComment || parsed.value != text) return {};
        return text;
    }
    if (HasLineBreak(entry.key)) return {};
    std::string line = entry.key + " = " + WithoutLineBreaks(entry.value);
    // Only the key must survive. The key "a:b" would read back as "a" and "#x" as a comment, so
    // both are refused. Outer blanks of a value are accepted here although the next read drops
    // them.
    const ParsedLine parsed = ParseLine(line);
    if (parsed.kind != LineKind::kEntry || parsed.key != entry.key) return {};
    return line;
}

// The sections of a store by folded name, for one read; the first of equal names wins, as in
// FindSectionConst. New sections are appended to the store as Pref_GetSection appends them.
class SectionIndex {
public:
    // The index sees only the sections present now and those added through GetSection. While it is
    // in use, sections must not be appended or deleted any other way.
    explicit SectionIndex(PrefStore* store) : store_(store) {
        for (const auto& section : store->sections)
            sections_.emplace(Folded(section->name), section.get());
    }

    // Finds or appends the section; throws std::bad_alloc when memory runs out.
    PrefSection* GetSection(std::string_view name) {
        std::string key = Folded(name);
        const auto found = sections_.find(key);
        if (found != sections_.end()) return found->second;
        auto section = std::make_unique<PrefSection>();
        // The section keeps the spelling of the header that created it; only the index key is
        // folded.
        section->name = std::string(name);
        store_->sections.push_back(std::move(section));
        PrefSection* added = store_->sections.back().get();
        sections_.emplace(std::move(key), added);
        return added;
    }

private:
    static std::string Folded(std::string_view name) {
        std::string out(name);
        for (char& c : out) c = FoldAscii(c);
        return out;
    }

    PrefStore* store_;
    std::unordered_map<std::string, PrefSection*> sections_;
};

// Remembers the last section found, so a run of lookups in one section scans the list once. This
// writes to the store even though it is const, so threads sharing a store need a lock for lookups
// too.
const PrefSection* FindSectionConst(const PrefStore* store, const char* name) {
    if (!store || !name) return nullptr;
    if (store->cached && EqualNoCase(store->cached->name, name)) return store->cached;
    for (const auto& section : store->sections) {
        if (EqualNoCase(section->name, name)) {
            store->cached = section.get();
            return section.get();
        }
    }
    return nullptr;
}

// The first match wins. Keys are unique except for comments, so asking for "#Comment" gives the
// first comment of the section.
const PrefEntry* FindEntry(const PrefStore* store, const char* section, const char* key) {
    const PrefSection* found = FindSectionConst(store, section);
    if (!found || !key) return nullptr;
    for (const auto& entry : found->entries) {
        if (EqualNoCase(entry->key, key)) return entry.get();
    }
    return nullptr;
}

// n counts from 0 over all entries, stored comments and bad lines included. Pref_SetValue moves an
// entry to the end, so positions do not hold across a set.
const PrefEntry* NthEntry(const PrefStore* store, const char* section, int n) {
    const PrefSection* found = FindSectionConst(store, section);
    if (!found || n < 0 || static_cast<size_t>(n) >= found->entries.size()) return nullptr;
    return found->entries[static_cast<size_t>(n)].get();
}

// Made once and kept for the life of the process. With it "1.5" is read with a point even when the
// user's locale has a decimal comma.
locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c_locale;
}

int SetFormatted(PrefStore* store, const char* section, const char* key, const std::string& text,
                 int save_mode) {
    return Pref_SetString(store, section, key, text.c_str(), save_mode);
}

}  // namespace

int Pref_Create(PrefStore** out, std::initializer_list<PrefTriple> triples) {
    if (!out) {
        errno = EINVAL;
        return 0;
    }
    *out = new (std::nothrow) PrefStore;
    if (!*out) {
        errno = ENOMEM;
        return 0;
    }
    for (const PrefTriple& triple : triples) {
        // A triple without a section ends the list early. One with a section but no value only
        // creates the section.
        if (!triple.section) break;
        // Mode 0 marks these entries as not to be saved, so defaults stay out of the file until a
        // later set marks them.
        if (!Pref_SetString(*out, triple.section, triple.key, triple.value, 0)) {
            // Kept aside because freeing the store may change errno, and the caller should see the
            // cause of the failure.
            const int err = errno;
            Pref_Free(out);
            errno = err;
            return 0;
        }
    }
    return 1;
}

int Pref_Free(PrefStore** store) {
    if (store) {
        delete *store;
        *store = nullptr;
    }
    return 1;
}

// Merges into what the store holds: keys found in the bytes replace their values and other entries
// stay. A failure halfway does not undo the lines already stored.
int Pref_ReadBuffer(PrefStore* store, std::string_view bytes, const char* default_section,
                    int save_mode) {
    if (!store) {
        errno = EINVAL;
        return 0;
    }
    try {
        PrefSection* current = nullptr;
        // Has to come before the index is built. A section appended afterwards would be missing
        // from the index, and a header of the same name would then add a second one.
        if (default_section) {
            current = Pref_GetSection(store, default_section);
            if (!current) return 0;
        }
        // Headers are found through an index of the store's sections by folded name: a file of
        // thousands of sections (the enterprise file of a large installation) would otherwise
        // scan every section for every header.
        SectionIndex index(store);
        int bad_count = 0;
        bool stored = true;
        ForEachLine(bytes, [&](std::string_view line) {
            const ParsedLine parsed = ParseLine(line);
            std::string key;
            switch (parsed.kind) {
                case LineKind::kSkip:
                    return true;
                case LineKind::kHeader: {
                    current = index.GetSection(parsed.key);
                    bad_count = 0;
                    return true;
                }
                case LineKind::kComment:
                    key = kCommentKey;
                    break;
                case LineKind::kEntry:
                    key = parsed.key;
                    break;
                case LineKind::kBad:
                    if (!current) return true;
                    // Lines without a separator are kept under numbered keys, so two of them after
                    // a header become "Bad.0" and "Bad.1". If saved, they are written as ordinary
                    // entries with those keys.
                    key = "Bad." + std::to_string(bad_count++);
                    break;
            }
            // Comments and entries before the first header belong nowhere unless a default section
            // was given, and are dropped.
            if (!current) return true;
            // The views are not NUL-terminated, so key and value are copied into strings before
            // their c_str() is passed on.
            const std::string value(parsed.value);
            stored = Pref_SetValue(current, key.c_str(), value.c_str(), save_mode) != 0;
            return stored;
        });
        if (!stored) return 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
    return 1;
}

void Pref_VisitLines(std::string_view bytes, const std::function<bool(const PrefLine&)>& visit) {
    PrefLine line;
    std::string_view section;
    ForEachLine(bytes, [&](std::string_view raw) {
        const ParsedLine parsed = ParseLine(raw);
        // Set before the visit, so a header line is reported with its own name as section. An
        // empty "[]" is not a header and leaves the section as it was.
        if (parsed.kind == LineKind::kHeader) section = parsed.key;
        // Skipped and bad lines are counted and visited too, which keeps the number in step with
        // the file. One record serves all lines, so a visitor must copy what it keeps.
        ++line.number;
        line.section = section;
        line.kind = static_cast<PrefLineKind>(parsed.kind);
        line.key = parsed.key;
        line.value = parsed.value;
        line.text = Trim(raw);
        return visit(line);
    });
}

int Pref_Read(PrefStore* store, const char* path, const char* default_section, int save_mode) {
    if (!store || !path) {
        errno = EINVAL;
        return 0;
    }
    // The 'e' closes the descriptor in programs started by exec. The whole file is read before
    // parsing, so a failed read leaves the store untouched.
    std::FILE* file = std::fopen(path, "rbe");
    if (!file) return 0;
    std::string bytes;
    char chunk[65536];
    size_t n = 0;
    try {
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        errno = ENOMEM;
        return 0;
    }
    // A read error (a folder, a failing disk) must not pass for a short file: the caller would
    // go on and later save the cut-down settings over the whole ones.
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may overwrite it.
    const int err = errno;
    std::fclose(file);
    if (failed) {
        errno = err ? err : EIO;
        return 0;
    }
    return Pref_ReadBuffer(store, bytes, default_section, save_mode);
}

std::string Pref_Format(const PrefStore* store) {
    std::string out;
    if (!store) return out;
    bool first_section = true;
    for (const auto& section : store->sections) {
        const bool name_ok = HeaderReadsBack(section->name);
        // The header waits for the first line that can be written, so a section with nothing to
        // save leaves no trace. For x=1 in A and y=2 in B the result is "[A]", "x = 1", an empty
        // line, "[B]" and "y = 2", each ended by CR LF.
        bool header_written = false;
        for (const auto& entry : section->entries) {
            if (entry->save != 1) continue;
            // Tested only once there is an entry to save, so a section of unsaved entries is not
            // reported. The break drops the whole section with a single log line.
            if (!name_ok) {
                Log_Write(3, "PREF SAVE: Left out section [%s]: its name would not read back",
                          Printable(section->name).c_str());
                break;
            }
            const std::string line = EntryLine(*entry);
            if (line.empty()) {
                Log_Write(3,
                          "PREF SAVE: Left out key \"%s\" of section [%s]: it would not read back",
                          Printable(entry->key).c_str(), Printable(section->name).c_str());
                continue;
            }
            if (!header_written) {
                if (!first_section) out += kLineEnd;
                out += "[" + section->name + "]" + kLineEnd;
                header_written = true;
                first_section = false;
            }
            out += line;
            out += kLineEnd;
        }
    }
    return out;
}

int Pref_Write(const PrefStore* store, const char* path, mode_t new_file_mode) {
    if (!store || !path) {
        errno = EINVAL;
        return 0;
    }
    try {
        // The text is complete before the file is touched, so running out of memory while
        // formatting leaves the old file as it was.
        return plat::WriteFileAtomic(path, Pref_Format(store), new_file_mode) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
}

// Null means a missing key; a key with an empty value gives "". The pointer leads into the entry
// itself and must not be used after the value is changed or deleted.
const char* Pref_GetString(const PrefStore* store, const char* section, const char* key) {
    const PrefEntry* entry = FindEntry(store, section, key);
    return entry ? entry->value.c_str() : nullptr;
}

int Pref_GetBool(const PrefStore* store, const char* section, const char* key) {
    const PrefEntry* entry = FindEntry(store, section, key);
    if (!entry) return 0;
    // Any other text counts as false, "1" and "on" included, and so does a missing key.
    return EqualNoCase(entry->value, "TRUE") || EqualNoCase(entry->value, "Yes") ? 1 : 0;
}

double Pref_GetDouble(const PrefStore* store, const char* section, const char* key) {
    const PrefEntry* entry = FindEntry(store, section, key);
    if (!entry) return 0;
    // Reads the number the text begins with: "12.5mm" gives 12.5. A text without a number gives 0,
    // the same as a missing key.
    return strtod_l(entry->value.c_str(), nullptr, CLocale());
}

// Takes the leading digits, so "12px" gives 12 and "px" gives 0. A text of "3000000000" comes back
// as 2147483647.
int Pref_GetInt(const PrefStore* store, const char* section, const char* key) {
    const PrefEntry* entry = FindEntry(store, section, key);
    if (!entry) return 0;
    // strtol and a clamp: atoi's overflow is undefined.
    const long value = std::strtol(entry->value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

int Pref_GetEnum(const PrefStore* store, const char* section, const char* key,
                 const char* const* names, int default_index) {
    const PrefEntry* entry = FindEntry(store, section, key);
    if (!entry || !names) return default_index;
    for (int i = 0; names[i]; ++i) {
        // Exact case is required here, unlike for section and key names. The names array must end
        // with a null pointer.
        if (entry->value == names[i]) return i;
    }
    return default_index;
}

const char* Pref_GetEntryText(const PrefStore* store, const char* section, int n) {
    const PrefEntry* entry = NthEntry(store, section, n);
    if (!entry) return nullptr;
    // One buffer per thread for every store and section, so the next call overwrites the text
    // returned before.
    thread_local std::string text;
    text = entry->key + "=" + entry->value;
    return text.c_str();
}

const char* Pref_GetEntryValue(const PrefStore* store, const char* section, int n) {
    const PrefEntry* entry = NthEntry(store, section, n);
    return entry ? entry->value.c_str() : nullptr;
}

int Pref_HasKey(const PrefStore* store, const char* section, const char* key) {
    return FindEntry(store, section, key) ? 1 : 0;
}

int Pref_HasSection(const PrefStore* store, const char* section) {
    return FindSectionConst(store, section) ? 1 : 0;
}

// Returns copies, so a caller may delete sections while it goes through the list.
std::vector<std::string> Pref_ListNames(const PrefStore* store) {
    std::vector<std::string> names;
    if (!store) return names;
    names.reserve(store->sections.size());
    for (const auto& section : store->sections) names.push_back(section->name);
    return names;
}

int Pref_SetString(PrefStore* store, const char* section, const char* key, const char* value,
                   int save_mode) {
    if (!store || !section) {
        errno = EINVAL;
        return 0;
    }
    PrefSection* found = Pref_GetSection(store, section);
    if (!found) return 0;
    // A null value only makes sure that the section exists; the key is not looked at.
    if (!value) return 1;
    return Pref_SetValue(found, key, value, save_mode);
}

int Pref_SetBool(PrefStore* store, const char* section, const char* key, int flag, int save_mode) {
    return Pref_SetString(store, section, key, flag ? "TRUE" : "FALSE", save_mode);
}

int Pref_SetDouble(PrefStore* store, const char* section, const char* key, double number,
                   int save_mode) {
    // "%f" without depending on the process locale.
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        errno = EINVAL;
        return 0;
    }
    return SetFormatted(store, section, key, std::string(buf, result.ptr), save_mode);
}

int Pref_SetInt(PrefStore* store, const char* section, const char* key, int number, int save_mode) {
    return SetFormatted(store, section, key, std::to_string(number), save_mode);
}

// A missing section is a failure, but a missing key counts as deleted. For "#Comment" only the
// first comment goes.
int Pref_DeleteKey(PrefStore* store, const char* section, const char* key) {
    PrefSection* found = Pref_FindSection(store, section);
    if (!found) {
        errno = ENOENT;
        return 0;
    }
    if (!key) return 1;
    auto& entries = found->entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [key](const auto& entry) { return EqualNoCase(entry->key, key); });
    if (it != entries.end()) entries.erase(it);
    return 1;
}

int Pref_DeleteSection(PrefStore* store, const char* section) {
    if (!store || !section) return 0;
    // The remembered section may be the one erased below, and the next lookup would read its name
    // after it was freed.
    store->cached = nullptr;
    auto& sections = store->sections;
    const auto it = std::find_if(sections.begin(), sections.end(), [section](const auto& s) {
        return EqualNoCase(s->name, section);
    });
    if (it == sections.end()) return 0;
    sections.erase(it);
    return 1;
}

// Finds the section or appends it with the spelling given. The pointer stays good while other
// sections are added, since the list holds owning pointers and not the sections themselves.
PrefSection* Pref_GetSection(PrefStore* store, const char* name) {
    if (!store || !name) {
        errno = EINVAL;
        return nullptr;
    }
    if (PrefSection* found = Pref_FindSection(store, name)) return found;
    try {
        auto section = std::make_unique<PrefSection>();
        section->name = name;
        store->sections.push_back(std::move(section));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    }
    return store->sections.back().get();
}

PrefSection* Pref_FindSection(PrefStore* store, const char* name) {
    // Casting the const away is sound because the store came in as non-const.
    return const_cast<PrefSection*>(FindSectionConst(store, name));
}

// Puts the entry at the end of its section, whether new or already there. Entries read from a file
// therefore follow the comments read before them, and a saved file keeps that order. An existing
// entry keeps the spelling of its key.
int Pref_SetValue(PrefSection* section, const char* key, const char* value, int save_mode) {
    if (!section || !key || !value) {
        errno = EINVAL;
        return 0;
    }
    try {
        // Copied first: value may be the entry's own text, and a failed copy changes nothing.
        std::string new_value(value);
        auto& entries = section->entries;
        std::unique_ptr<PrefEntry> entry;
        bool changed = true;
        // Comments share one key, so they skip the search and are added each time instead of
        // replacing one another.
        if (std::strcmp(key, kCommentKey) != 0) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [key](const auto& e) { return EqualNoCase(e->key, key); });
            if (it != entries.end()) {
                entry = std::move(*it);
                entries.erase(it);  // the push_back below then needs no new room
                changed = entry->value != new_value;
            }
        }
        if (!entry) {
            // Room is made before the entry is created, so the push_back at the end cannot fail.
            // If memory runs out here, the section is as it was.
            entries.reserve(entries.size() + 1);
            entry = std::make_unique<PrefEntry>();
            entry->key = key;
        }
        if (changed) entry->value = std::move(new_value);
        switch (save_mode) {
            case 0:
                entry->save = 0;
                break;
            case 1:
                entry->save = 1;
                break;
            // Saves only what differs. If a default of "80" was stored with mode 0 and the file is
            // read with mode 2, a line with "80" leaves the entry unsaved, while "90" marks it for
            // saving. An entry that is already marked stays marked, and a new one counts as
            // changed.
            case 2:
                if (changed) entry->save = 1;
                break;
            // Any other mode leaves the mark of an existing entry alone.
            default:
                break;
        }
        entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
    return 1;
}
