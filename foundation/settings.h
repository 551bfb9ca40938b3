// Two-layer settings: every setting is a text under a section and a key.
//
// Two INI stores per process: the main layer (built-in defaults, then the administrator's files;
// never saved) and the user layer (the user's overrides; the only layer saved). A read takes the
// user layer when it holds the key, whatever its text, else the main layer. A write goes to the
// user layer, or removes the user's override when the new value equals the main layer's (in the
// setter's typed view). Sections and keys compare without letter case, values with case.
// Typed views: boolean "TRUE"/"Yes" in any case (written "TRUE"/"FALSE"), integer ("%d"),
// real ("%f"), enumerated (position in a null-terminated name list, compared with case).
//
// Every operation holds one process-wide recursive lock, so workers and the user-interface
// thread may use the layers at the same time. Before Setting_Create (and after Setting_FreeAll)
// the getters answer "absent" and the other operations return 0.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/pref.h"

enum class SettingLayer { kMain, kUser };

// One key and value of Setting_InstallDefaults; a null value only creates the section.
struct SettingPair {
    const char* key;
    const char* value;
};

// Creates both empty layers and installs "Driver"/"PDF" = "Microsoft Print to PDF" into the main
// layer; nothing when they exist. 1, or 0 with errno 12.
int Setting_Create();

// Frees both layers; the next Setting_Create builds empty ones. Always 1.
int Setting_FreeAll();

// Reads the file over the main layer (default section "Default", save mode 1), logging
// "PREF LOAD: Main preferences from file %s". 0 when it cannot be read (layer unchanged), else 1.
int Setting_LoadMain(const char* path);

// The same for the user layer, logging "PREF LOAD: User preferences from file %s".
int Setting_LoadUser(const char* path);

// Creates the file's folder as needed, logs "PREF SAVE: Writing preferences to file %s" and
// writes the user layer (Pref_Write: temporary file and rename, new file mode 0600). 0 with errno
// when it fails (the previous file untouched), else 1.
int Setting_Save(const char* path);

// Sets each pair into the main layer with save mode 0 (a null value only creates the section);
// an empty list does nothing. 1, or 0 with errno.
int Setting_InstallDefaults(const char* section, std::initializer_list<SettingPair> pairs);

// The value text of the layer chosen, or null when neither layer has it. The text is the stored
// value itself: valid until that key is set again or deleted, or the layers are freed.
const char* Setting_GetString(const char* section, const char* key);

// Boolean view of the layer chosen; 0 when absent.
int Setting_GetBool(const char* section, const char* key);

// Integer view of the layer chosen; 0 when absent or not a number (no fallback to the main layer).
int Setting_GetInt(const char* section, const char* key);

// Real view of the layer chosen; 0 when absent.
double Setting_GetDouble(const char* section, const char* key);

// Enumerated view of the layer chosen; 0 when absent or not listed.
int Setting_GetEnum(const char* section, const char* key, const char* const* names);

// The value with "{{NEWLINE}}" → line feed, "{{YEAR}}" → this year ("%04d"), "{{DATE}}" → today
// ("mm/dd/yyyy"), in a buffer of the calling thread valid until its next call; null when absent.
const char* Setting_GetText(const char* section, const char* key);

// Non-zero when either layer holds the key.
int Setting_Exists(const char* section, const char* key);

// Non-zero when either layer holds the section.
int Setting_SectionExists(const char* section);

// Copies of key "=" value (no blanks) of every entry of the section: the main layer's in order,
// then the user layer's, keys in both layers listed twice.
std::vector<std::string> Setting_GetSectionLines(const char* section);

// The value of the section's n-th entry (0-based) in the user layer when its section has one,
// else in the main layer; null when neither has. Valid as Setting_GetString's result.
const char* Setting_GetNthValue(const char* section, int n);

// Copies of all section names: the main layer's in order, then the user layer's that the main
// layer lacks (compared without case).
std::vector<std::string> Setting_GetSectionNames();

// Sets the value into the user layer (save mode 2), or removes the user's key when the main
// layer holds a byte-equal value. 1, or 0 with errno (12 when memory ran out; layer unchanged).
int Setting_SetString(const char* section, const char* key, const char* value);

// As Setting_SetString with "TRUE"/"FALSE"; equal when the boolean views agree.
int Setting_SetBool(const char* section, const char* key, int flag);

// As Setting_SetString with "%d"; equal when the main text's integer view is the number.
int Setting_SetInt(const char* section, const char* key, int number);

// As Setting_SetString with "%f"; equal when the main text's real view is exactly the number.
int Setting_SetDouble(const char* section, const char* key, double number);

// Removes the key from both layers. 1 (0 before Setting_Create).
int Setting_Delete(const char* section, const char* key);

// Removes the section with its entries from both layers. 1 when either layer held it, else 0.
int Setting_DeleteSection(const char* section);

// The settings lock, for callers that work on a layer's store directly (Setting_GetLayer);
// recursive, so settings calls may be made while holding it.
std::unique_lock<std::recursive_mutex> Setting_Lock();

// The store of a layer (null before Setting_Create); use it only while holding Setting_Lock.
PrefStore* Setting_GetLayer(SettingLayer layer);
