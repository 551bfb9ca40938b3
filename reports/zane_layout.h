// The ONESOURCE column layout: which fields the header, incoming transfer and outgoing valuation
// records hold, and the constant texts that mark the header and the footer.
//
// The layout is the INI file "ZANEQMK.CFG" in the folder of the exchanged file; without one a
// built-in layout is used. Double quotes in values are removed, so a value may be quoted.
// Failures return -2 with the message stored (Status_SetMessage).
#pragma once

#include <memory>

#include "foundation/pref.h"
#include "foundation/status.h"

using ZaneConfig = PrefStore;

// The layout file's name in the exchanged file's folder.
inline constexpr const char* kZaneConfigName = "ZANEQMK.CFG";
// The longest CONST text; the outputs of Zane_GetConst hold this plus the terminator.
inline constexpr int kZaneConstMax = 35;
// The most fields a record may name.
inline constexpr int kZaneFieldsMax = 64;

// Reads the layout at the path into a new store in *config (freed by the caller with Pref_Free).
// When that exact file is missing, the one file of its folder whose name matches without regard
// to case is read; when there is none (or several), or it cannot be read, the built-in layout.
[[nodiscard]] StatusCode Zane_LoadConfig(ZaneConfig** config, const char* path);

// The value with all double quotes removed, in a buffer of the calling thread (valid until its
// next call); "" when the key is missing.
const char* Zane_GetValue(const ZaneConfig* config, const char* section, const char* key);

// Copies CONST/Header and CONST/Footer into the outputs (kZaneConstMax + 1 bytes each). An empty
// or missing text gives "No CONST:Header definition" (or Footer); a text longer than
// kZaneConstMax characters is refused, since a cut text would never match a record.
[[nodiscard]] StatusCode Zane_GetConst(const ZaneConfig* config, char* header, char* footer);

// The section's FIELD1 .. FIELDn (n = FIELDS) as a new null-terminated list of copies in *list,
// freed with Zane_FreeList. FIELDS missing or 0 gives "No <section>:FIELDS definition"; FIELDS
// beyond kZaneFieldsMax or an empty or missing field gives "Incomplete <section> definition"
// (*list then null).
[[nodiscard]] StatusCode Zane_GetFields(const ZaneConfig* config, const char* section,
                                        char*** list);

// Frees every text of a list from Zane_GetFields and the list itself; null is accepted.
void Zane_FreeList(char** list);
struct ZaneFieldsFree {
    void operator()(char** list) const { Zane_FreeList(list); }
};
using ZaneFieldsPtr = std::unique_ptr<char*, ZaneFieldsFree>;

// The layout beside an exchanged file, as the ONESOURCE export and import use it: the CONST
// texts, the HEADER fields and the fields of one record section ("TRANS" or "OUTPUT").
struct ZaneLayout {
    char header[kZaneConstMax + 1] = "";
    char footer[kZaneConstMax + 1] = "";
    ZaneFieldsPtr header_fields;
    ZaneFieldsPtr record_fields;
};

// Loads the layout file "ZANEQMK.CFG" of the exchanged file's folder (or the built-in layout)
// into *layout. The errors of Zane_LoadConfig, Zane_GetConst and Zane_GetFields.
[[nodiscard]] StatusCode Zane_LoadLayout(const char* exchanged_path, const char* record_section,
                                         ZaneLayout* layout);
