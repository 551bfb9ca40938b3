// HashTable: a small table of text values under text keys, for templates and look-ups.
//
// Keys compare exactly (case-sensitive, byte by byte). The bucket of a key is its first byte as
// an unsigned number 0 to 255 modulo the bucket count (an empty key goes to bucket 0). The table
// keeps copies of keys and values; a value text handed out stays valid until its entry is
// replaced or removed. One thread at a time.
//
// Results: 1 success, 0 failure (out of memory or a null argument).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct HashTable {
    int bucket_count = 0;
    std::vector<std::list<std::pair<std::string, std::string>>> buckets;
};

// A new empty table in *table with that many buckets (10 when 0 or less). 1; 0 without memory
// or for a null address. Free it with Hash_Free.
int Hash_Create(HashTable** table, int bucket_count);

// Removes the entry with exactly that key, then adds copies of key and value at the end of the
// key's bucket. 1; 0 for a null argument or without memory.
int Hash_Put(HashTable* table, const char* key, const char* value);

// The value of the entry with exactly that key (the table's text), or null.
const char* Hash_Get(const HashTable* table, const char* key);

// Removes every entry; the buckets stay. 1; 0 for a null table.
int Hash_Clear(HashTable* table);

// Frees the entries, the buckets and the table and nulls *table; 1.
int Hash_Free(HashTable** table);

// Owns a table: frees it with Hash_Free.
struct HashTableFree {
    void operator()(HashTable* table) const { Hash_Free(&table); }
};
using HashTablePtr = std::unique_ptr<HashTable, HashTableFree>;
