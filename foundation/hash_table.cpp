/*
 * Stores copies of text pairs in an array of lists and picks the list from the first byte of the
 * key alone. Put and get share that choice, so an entry can be found again only while bucket_count
 * and the number of lists stay as creation set them. A put drops the old entry of its key before
 * adding the new one, so a key occurs once.
 */
#include "foundation/hash_table.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kDefaultBuckets = 10;
// A first byte is below 256, so buckets beyond that many would never be used.
constexpr int kUsableBuckets = 256;

std::size_t BucketOf(const HashTable* table, const char* key) {
    // The cast keeps bytes above 127 from turning negative where char is signed. With 10 buckets,
    // "A" (65) goes to bucket 5.
    const unsigned first = static_cast<unsigned char>(key[0]);
    return static_cast<std::size_t>(first % static_cast<unsigned>(table->bucket_count)) %
           table->buckets.size();
}

}  // namespace

int Hash_Create(HashTable** table, int bucket_count) {
    if (table == nullptr) return 0;
    *table = nullptr;
    const int count = bucket_count > 0 ? bucket_count : kDefaultBuckets;
    try {
        auto* made = new HashTable;
        made->bucket_count = count;
        try {
            made->buckets.resize(static_cast<std::size_t>(std::min(count, kUsableBuckets)));
        } catch (const std::bad_alloc&) {
            delete made;
            throw;
        }
        *table = made;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int Hash_Put(HashTable* table, const char* key, const char* value) {
    if (table == nullptr || key == nullptr || value == nullptr) return 0;
    // A table without buckets would make the modulo in BucketOf divide by zero.
    if (table->buckets.empty() || table->bucket_count <= 0) return 0;
    auto& bucket = table->buckets[BucketOf(table, key)];
    try {
        // The copy comes first because value may be the text Hash_Get returned for this key, which
        // the removal frees.
        std::pair<std::string, std::string> entry(key, value);
        bucket.remove_if([key](const auto& e) { return e.first == key; });
        bucket.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

const char* Hash_Get(const HashTable* table, const char* key) {
    if (table == nullptr || key == nullptr) return nullptr;
    if (table->buckets.empty() || table->bucket_count <= 0) return nullptr;
    for (const auto& entry : table->buckets[BucketOf(table, key)]) {
        if (entry.first == key) return entry.second.c_str();
    }
    return nullptr;
}

int Hash_Clear(HashTable* table) {
    if (table == nullptr) return 0;
    for (auto& bucket : table->buckets) bucket.clear();
    return 1;
}

int Hash_Free(HashTable** table) {
    if (table == nullptr) return 1;
    delete *table;
    *table = nullptr;
    return 1;
}
