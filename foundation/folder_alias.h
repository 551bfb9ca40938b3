// Folder aliases: names such as "<Desktop>" that paths in the settings may use.
//
// One process-wide registry in registration order; start-up registers the user's folders
// before any worker thread exists, and every thread may expand paths. Expanded paths follow
// foundation/paths.h: normalised, at most kPathCapacity - 1 characters, in a buffer of the
// calling thread, valid until that thread's next call of the same function.
#pragma once

// Longest alias text and longest folder a registration holds.
inline constexpr int kAliasCapacity = 64;
inline constexpr int kAliasFolderCapacity = 1026;

// Appends an alias for the folder; flag 1 marks the aliases a flagged expansion uses. 1 on
// success; 0 with errno 22 for an empty alias, errno 36 when the alias or the folder is longer
// than its capacity (refused rather than cut, which would name another folder).
int Path_AddAlias(const char* alias, const char* folder, int flag);

// Replaces every occurrence of every registered alias (only the flagged ones when asked), in
// registration order, by its folder; then expands environment references (Env_Expand; on an
// unclosed "${" the alias-expanded text stays as it is) and normalises. Null with errno 36
// when the result is too long.
const char* Path_ExpandAliases(const char* path, int only_flagged);

// Path_ExpandAliases with every alias.
const char* Path_Expand(const char* path);

// 1 when Path_Expand changes the normalised path.
int Path_HasAliases(const char* path);
