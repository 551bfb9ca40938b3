/*
 * Drives a string-to-string hash table through its C-style functions and looks inside its bucket
 * vectors to see where each key landed. A helper creates a table and gives it to an owning
 * pointer; the tests then put, get and clear through the raw pointer. Those changes return 1 on
 * success, a put on a null table returns 0, and a lookup that finds nothing returns a null
 * pointer.
 */
#include "foundation/hash_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The owning pointer takes the table at once, so an ASSERT that returns early from a test still
// releases it.
HashTablePtr MakeTable(int buckets) {
    HashTable* table = nullptr;
    EXPECT_EQ(Hash_Create(&table, buckets), 1);
    return HashTablePtr(table);
}

// The bucket that holds the key, or -1.
int BucketHolding(const HashTable& table, const std::string& key) {
    for (std::size_t b = 0; b < table.buckets.size(); ++b) {
        for (const auto& entry : table.buckets[b]) {
            if (entry.first == key) return static_cast<int>(b);
        }
    }
    return -1;
}

TEST(HashTable, BucketCountAndPlacement) {
    struct Row {
        const char* name;
        int buckets;
        std::string key;
        int want_count;
        int want_bucket;
    };
    // The first byte modulo the bucket count picks the bucket: 'a' is 97, so ten buckets give 7.
    // Byte 0xE9 must count as 233 and give 3; read as a signed char it would be -23 and the
    // remainder negative.
    const Row rows[] = {
        {"zero means ten", 0, "a", 10, 97 % 10},
        {"negative means ten", -3, "a", 10, 7},
        {"one bucket", 1, "zzz", 1, 0},
        {"empty key goes to bucket 0", 7, "", 7, 0},
        {"first byte above 127 is unsigned", 10, "\xE9t\xE9", 10, 0xE9 % 10},
        {"byte 255", 13, "\xFF", 13, 255 % 13},
        {"more buckets than bytes", 1000, "\xC8x", 1000, 200},
    };
    for (const Row& row : rows) {
        auto table = MakeTable(row.buckets);
        EXPECT_EQ(table->bucket_count, row.want_count) << row.name;
        ASSERT_EQ(Hash_Put(table.get(), row.key.c_str(), "v"), 1) << row.name;
        EXPECT_EQ(BucketHolding(*table, row.key), row.want_bucket) << row.name;
        EXPECT_STREQ(Hash_Get(table.get(), row.key.c_str()), "v") << row.name;
    }
}

TEST(HashTable, PutReplacesOnlyAnExactlyEqualKey) {
    auto table = MakeTable(0);
    ASSERT_EQ(Hash_Put(table.get(), "Name", "first"), 1);
    ASSERT_EQ(Hash_Put(table.get(), "Name", "second"), 1);
    ASSERT_EQ(Hash_Put(table.get(), "name", "lower"), 1);
    // "Name", "Names", "NAME" and "Nam" share bucket 78 % 10 = 8, so only a comparison of the
    // whole key can tell them apart.
    ASSERT_EQ(Hash_Put(table.get(), "Names", "longer"), 1);
    EXPECT_STREQ(Hash_Get(table.get(), "Name"), "second");
    EXPECT_STREQ(Hash_Get(table.get(), "name"), "lower");
    EXPECT_STREQ(Hash_Get(table.get(), "Names"), "longer");
    EXPECT_EQ(Hash_Get(table.get(), "NAME"), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(Hash_Get(table.get(), "Nam"), nullptr);
    std::size_t entries = 0;
    for (const auto& bucket : table->buckets) entries += bucket.size();
    EXPECT_EQ(entries, 3u) << "a replaced key keeps one entry";
}

TEST(HashTable, ValueTextStaysValidWhileTheBucketGrows) {
    auto table = MakeTable(1);
    // With one bucket, all 200 entries land in the same container, which has to grow while held
    // still points at the first value's text.
    ASSERT_EQ(Hash_Put(table.get(), "k0", "a value long enough to live on the heap"), 1);
    const char* held = Hash_Get(table.get(), "k0");
    for (int i = 1; i < 200; ++i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_EQ(Hash_Put(table.get(), key.c_str(), "x"), 1);
    }
    EXPECT_STREQ(held, "a value long enough to live on the heap");
    EXPECT_STREQ(Hash_Get(table.get(), "k199"), "x");
}

TEST(HashTable, ClearKeepsBucketsFreeNullsThePointer) {
    auto table = MakeTable(4);
    ASSERT_EQ(Hash_Put(table.get(), "a", "1"), 1);
    ASSERT_EQ(Hash_Put(table.get(), "b", "2"), 1);
    EXPECT_EQ(Hash_Clear(table.get()), 1);
    EXPECT_EQ(Hash_Get(table.get(), "a"), nullptr);
    EXPECT_EQ(table->buckets.size(), 4u);
    ASSERT_EQ(Hash_Put(table.get(), "a", "3"), 1);
    EXPECT_STREQ(Hash_Get(table.get(), "a"), "3");

    // Ownership moves to raw first; otherwise the smart pointer would free the table again after
    // Hash_Free.
    HashTable* raw = table.release();
    EXPECT_EQ(Hash_Free(&raw), 1);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(Hash_Put(nullptr, "a", "b"), 0);
    EXPECT_EQ(Hash_Get(nullptr, "a"), nullptr);
    EXPECT_EQ(Hash_Create(nullptr, 3), 0);
}

}  // namespace
