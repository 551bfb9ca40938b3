// INI store: the in-memory form of one INI-style text file.
//
// A store is an ordered list of sections, each an ordered list of key/value texts. Section
// names and keys compare without ASCII letter case; entries keyed exactly "#Comment" hold comment
// lines and may repeat. Texts are 8-bit and pass through unchanged. Every entry carries a save
// flag: only flagged entries are written. Files are written with CR LF line ends and read with LF
// or CR LF; a file is replaced through a temporary file, never rewritten in place.
//
// Operations that report success return 1 (non-zero) and 0 on failure with errno set (12 when
// memory ran out). Save modes: 0 marks an entry not saved, 1 saved, 2 saved when new or changed
// (else unchanged); any other number leaves the flag (a new entry stays unsaved).
//
// A store takes no lock (even look-ups move its section cache): share one between threads only
// behind a lock, as the settings layers do.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PrefEntry {
    std::string key;    // as first spelled
    std::string value;  // never absent; NUL-free
    int save = 0;       // 1: written by Pref_Write
};

struct PrefSection {
    std::string name;  // as first spelled
    std::vector<std::unique_ptr<PrefEntry>> entries;
};

struct PrefStore {
    std::vector<std::unique_ptr<PrefSection>> sections;  // in order of creation
    mutable PrefSection* cached = nullptr;               // the last section found by name
};

// One entry of Pref_Create: a null value only creates the section.
struct PrefTriple {
    const char* section;
    const char* key;
    const char* value;
};

// Creates an empty store in *out and sets each triple with save mode 0. 1, or 0 with errno 12
// (*out then null). The caller frees the store with Pref_Free.
int Pref_Create(PrefStore** out, std::initializer_list<PrefTriple> triples = {});

// Frees the store and sets *store to null; a null store is accepted. Always 1.
int Pref_Free(PrefStore** store);

// Owns a store: frees it with Pref_Free.
struct PrefStoreFree {
    void operator()(PrefStore* store) const { Pref_Free(&store); }
};
using PrefStorePtr = std::unique_ptr<PrefStore, PrefStoreFree>;

// Reads the file into the store on top of what it holds; lines before the first header go to
// default_section (null: dropped). 0 with errno when the file cannot be opened or read (the
// store is then unchanged), else 1.
int Pref_Read(PrefStore* store, const char* path, const char* default_section, int save_mode);

// Pref_Read on bytes already in memory. Always 1 unless memory ran out.
int Pref_ReadBuffer(PrefStore* store, std::string_view bytes, const char* default_section,
                    int save_mode);

// The bytes Pref_Write would write: saved entries, CR LF line ends. Entries and sections whose
// names could not be read back as written are left out and logged; CR and LF in values become
// blanks.
std::string Pref_Format(const PrefStore* store);

// Replaces the file with Pref_Format's bytes through a temporary file in the same folder; a new
// file gets new_file_mode (default 0600: settings may hold passwords), an existing one keeps its
// mode. 0 with errno when any step fails; the previous file is then untouched.
int Pref_Write(const PrefStore* store, const char* path, mode_t new_file_mode = 0600);

// The entry's value text itself (valid until the entry is set again or removed); null when the
// store is null or the entry absent.
const char* Pref_GetString(const PrefStore* store, const char* section, const char* key);

// 1 when the value is "TRUE" or "Yes" in any letter case; 0 otherwise or absent.
int Pref_GetBool(const PrefStore* store, const char* section, const char* key);

// The leading C-locale floating-point number of the value (rest ignored); 0 when absent.
double Pref_GetDouble(const PrefStore* store, const char* section, const char* key);

// The leading decimal integer of the value (rest ignored, clamped to the int range); 0 when
// absent.
int Pref_GetInt(const PrefStore* store, const char* section, const char* key);

// The 0-based index of the first of the null-terminated names equal to the value (with case);
// default_index when absent or not listed.
int Pref_GetEnum(const PrefStore* store, const char* section, const char* key,
                 const char* const* names, int default_index);

// The section's n-th entry (0-based) as key "=" value without blanks, in a buffer of the calling
// thread valid until its next call; null when the section or entry does not exist.
const char* Pref_GetEntryText(const PrefStore* store, const char* section, int n);

// The value of the section's n-th entry itself; null as above.
const char* Pref_GetEntryValue(const PrefStore* store, const char* section, int n);

// Non-zero when the entry exists; 0 for a null store.
int Pref_HasKey(const PrefStore* store, const char* section, const char* key);

// Non-zero when the section exists.
int Pref_HasSection(const PrefStore* store, const char* section);

// Copies of the section names in order; empty when the store has none.
std::vector<std::string> Pref_ListNames(const PrefStore* store);

// Finds or creates the section, then sets the entry (Pref_SetValue); a null value only creates
// the section. 1, or 0 with errno.
int Pref_SetString(PrefStore* store, const char* section, const char* key, const char* value,
                   int save_mode);

// Sets "TRUE" for a non-zero flag, else "FALSE".
int Pref_SetBool(PrefStore* store, const char* section, const char* key, int flag, int save_mode);

// Sets the number as "%f" (six decimals, C locale).
int Pref_SetDouble(PrefStore* store, const char* section, const char* key, double number,
                   int save_mode);

// Sets the number as "%d".
int Pref_SetInt(PrefStore* store, const char* section, const char* key, int number, int save_mode);

// Removes the entry: 1 when removed or absent, 0 when the section does not exist.
int Pref_DeleteKey(PrefStore* store, const char* section, const char* key);

// Removes the section with all its entries: 1 when it was found, 0 when not.
int Pref_DeleteSection(PrefStore* store, const char* section);

// Finds the section or appends an empty one; null with errno 12 when memory ran out. The
// section belongs to the store.
PrefSection* Pref_GetSection(PrefStore* store, const char* name);

// Finds the section; null when absent.
PrefSection* Pref_FindSection(PrefStore* store, const char* name);

// Sets the entry: an existing key (other than "#Comment") keeps its spelling and moves to the end
// of the section, a new one is appended; the flag follows the save mode. 1, or 0 with errno 12
// (the section unchanged).
int Pref_SetValue(PrefSection* section, const char* key, const char* value, int save_mode);
