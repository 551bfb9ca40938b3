// The program's private copy of the environment variables it reads or sets.
//
// A table of NAME=value texts (name and value together at most 1,023 characters) caches every
// variable read from the process environment; Env_Put writes both the table and the process
// environment. Names compare case-sensitively. The table is process-wide and guarded, so any
// thread may use it. Returned texts live in a buffer of the calling thread, one per function,
// valid until that thread's next call of the same function.
#pragma once

// Most characters a name and its value hold together in the table.
inline constexpr int kEnvEntryCapacity = 1023;

// Stores NAME=value in the table (replacing the entry of that name) and in the process
// environment; 1 on success; 0 with errno 7 (E2BIG) when name and value together exceed
// 1,023 characters, errno 22 (EINVAL) for a null or empty name or one holding '='.
int Env_Put(const char* name, const char* value);

// The table's value for the name, or null when the table has none (the process environment
// is not asked).
const char* Env_Lookup(const char* name);

// The table's value, else the process environment's, which is then stored in the table; null
// with errno 2 when the variable is not set. A value too long for the table is handed out
// without being stored.
const char* Env_Get(const char* name);

// The text with %NAME% references replaced by their values (unset ones kept as written), then
// $NAME and ${NAME} references (unset ones removed). Null with errno 22 (EINVAL) when a "${"
// has no closing '}', or errno 36 (ENAMETOOLONG) when the result would exceed the path
// capacity.
const char* Env_Expand(const char* text);
