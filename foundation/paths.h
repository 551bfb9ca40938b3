// Path texts: normalisation, joining and taking apart.
//
// Paths use '/'; a '\' in the input counts as '/'. There are no drive letters and no network
// paths: "C:\x" is a relative path, and a leading "//" or "\\" is an ordinary root. A leading
// '~', with any name after it up to the first separator, stands for the home folder. Name parts
// beginning with '.' are kept as they are (the XDG folders live in ~/.config and ~/.local).
//
// One capacity for every path: kPathCapacity bytes with the terminator. A result that would be
// longer is refused with null and errno 36 (ENAMETOOLONG); nothing is ever cut. Returned texts
// live in a buffer of the calling thread, one per function, valid until that thread's next
// call of the same function; copy a result you keep. Null arguments count as empty texts.
#pragma once

#include <cstddef>
#include <string>

// Bytes a path may fill, terminator included (PATH_MAX).
inline constexpr size_t kPathCapacity = 4096;

// Hands a path text back by the rule above, for the path functions of every module: value
// moved into the function's buffer and its text returned, or null with errno 36 when value
// does not fit kPathCapacity (the buffer is then unchanged).
const char* Path_HandBack(std::string* buffer, std::string value);

// Normalises the text in its own buffer of `capacity` bytes: '\' becomes '/', runs of '/'
// become one, a leading '~' (with any name after it up to the first '/') becomes the home
// folder, a trailing '/' goes unless the text is "/". 1 on success; 0 with the text unchanged
// and errno 36 when the result (or kPathCapacity) would not fit, errno 22 for a null text.
int Path_NormalizeInPlace(char* text, size_t capacity);

// A normalised copy; null with errno 36 when too long.
const char* Path_Normalize(const char* path);

// The folder, one '/', the name (one leading separator of the name dropped); no separator
// after an empty folder or one that ends with a separator; a trailing separator of the result
// removed unless the result is a root. Not normalised. Null with errno 36 when too long.
const char* Path_Combine(const char* folder, const char* name);

// Path_Combine, then normalised.
const char* Path_Join(const char* folder, const char* name);

// The name with "." and the extension appended; no point added when the name ends with '.' or
// the extension begins with '.'; the name alone for an empty extension. Null when too long.
const char* Path_AddExtension(const char* name, const char* extension);

// The absolute form: a path not beginning with '/' is joined to the current folder; then "."
// parts are removed and ".." parts remove themselves and the part before (never beyond the
// root). Null with errno when the current folder cannot be had or the result is too long.
const char* Path_GetFullPath(const char* path);

// The normalised path up to its last '/' ("/" for a name in the root); empty without a '/'.
const char* Path_GetFolder(const char* path);

// The normalised path after its last '/', or the whole of it.
const char* Path_GetFileName(const char* path);

// The text after the last '.' of the file name; empty when there is none, or when the only
// point begins the name (".profile" has no extension) or the name is "." or "..".
const char* Path_GetExtension(const char* path);

// The normalised path without the extension Path_GetExtension finds, and without its point.
const char* Path_RemoveExtension(const char* path);

// The file name without its extension.
const char* Path_GetTitle(const char* path);

// The title cut to 8 characters.
const char* Path_GetShortTitle(const char* path);

// The normalised path with every ASCII letter in lower case.
const char* Path_ToLower(const char* path);

// 1 when the text (not normalised) is absolute: it begins with '/', '\' or '~'. Linux has no
// drive letters; the root takes their place.
int Path_HasDrive(const char* text);

// 1 when the normalised path contains '/'.
int Path_HasFolder(const char* path);

// 1 when the full paths of both are the same text (names are case-sensitive on Linux).
int Path_IsSame(const char* a, const char* b);

// 1 when the normalised path is the normalised folder or lies below it ("/usr" holds
// "/usr/bin" but not "/usrx"); neither is made absolute first. 0 for an empty folder.
int Path_IsInside(const char* folder, const char* path);

// 1 when the full path (or, when it is not an existing folder, its folder) lies inside one of
// the program-files folders: the install prefix, /usr, /usr/local or /opt.
int Path_IsInProgramFiles(const char* path);

// An outside name (an estate name, a file's title, a name built from a portfolio's texts) as
// one file name: '/', '\' and control characters become '_', a name of dots only becomes as
// many '_', and an empty name becomes "Portfolio". The one sanitiser of such names.
std::string SafeFileName(const char* name);
