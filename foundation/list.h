// List: the doubly linked list of the procedural layer, with its cursor inside the head.
//
// Items are untyped data pointers, either borrowed (the caller keeps ownership and must outlive
// the membership) or copies of a given size that the list made and frees. Every operation works
// on the cursor or moves it, except the snapshot List_Items, the way to read every item:
//     for (Thing* thing : List_Items<Thing>(list)) { ... }
// The cursor is null exactly when the list is empty. ListPtr owns a list (List_Make).
//
// Results: 1 success, 0 failure (-1 where the result is a count or position), the cause in errno:
// 17 (EEXIST) the list argument or a required pointer is null or the head is not a list,
// 12 (ENOMEM) out of memory, 2 (ENOENT) no item there (empty, end or start reached, index past
// the end, nothing found). errno is left alone on success. Out arguments may be null and are
// written only on success.
//
// The head is checked by its signature. A freed or never-created head cannot be told from a list
// without reading freed memory: pass only heads from List_Create. A list belongs to one thread at
// a time; nested walks over one list save the position (List_GetCursor/List_SetCursor).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct List;
struct ListNode;

// Compare for List_Sort: > 0 when the earlier element a must come after the later b.
using ListCompareFn = int (*)(const void* a, const void* b);
// Match for List_FindNext/List_FindFirst: 0 when data is the item sought.
using ListMatchFn = int (*)(void* data, void* user);
// Hash of an item's key for a list's index (List_SetHash).
using ListHashFn = std::uint64_t (*)(const void* data);

// Stores a new empty list in *list without looking at the old value; 0 (errno 12) when out of
// memory, 0 (errno 17) for a null address. Free it with List_Free.
int List_Create(List** list);
// Removes every item (freeing owned data), frees the head and nulls *list; 0 (errno 17) when
// *list is not a list.
int List_Free(List** list);
// Removes every item, freeing owned data; the list stays valid and empty.
int List_Clear(List* list);

// Owns a list: frees it with List_Free.
struct ListFree {
    void operator()(List* list) const { List_Free(&list); }
};
using ListPtr = std::unique_ptr<List, ListFree>;
// A new empty list; null (errno 12) when out of memory.
ListPtr List_Make();
// Number of items (kept in the head), the cursor unmoved; -1 (errno 17) when not a list.
int List_Count(const List* list);

// Appends a borrowed pointer; the cursor moves to it only when the list was empty.
int List_Append(List* list, const void* data);
// Appends an owned copy of size bytes (a zero-size copy is a valid empty block); a null data
// with a nonzero size is refused (errno 17); the list is unchanged on failure.
int List_AppendCopy(List* list, const void* data, std::size_t size);
// Inserts a borrowed pointer before the cursor item, the cursor staying on the item it was on;
// into an empty list as its only item with the cursor on it.
int List_InsertBefore(List* list, const void* data);
// As List_InsertBefore with an owned copy of size bytes.
int List_InsertCopyBefore(List* list, const void* data, std::size_t size);
// Gives the cursor item an owned copy of size bytes, freeing its old owned data; 0 (errno 2)
// when empty; when out of memory (errno 12) the item keeps its old data.
int List_ReplaceCurrent(List* list, const void* data, std::size_t size);
// Removes the cursor item (freeing owned data); the cursor moves to the following item, or to
// the new last item, or becomes null when the list is empty; 0 (errno 2) when empty.
int List_DeleteCurrent(List* list);
// Appends the source's cursor item to the target (an owned copy when owned, the same pointer
// when borrowed); 0 (errno 2) when the source is empty.
int List_CopyCurrent(List* source, List* target);
// Appends every item of the source to the target as List_CopyCurrent does (a list copied onto
// itself doubles once); the source's cursor ends on its last item; 0 (errno 2) when empty.
int List_CopyAll(List* source, List* target);

// Data of the cursor item; 0 (errno 2) when empty.
int List_Current(List* list, void** out);
// Cursor to the first item and its data; 0 (errno 2) when empty.
int List_First(List* list, void** out);
// Cursor one item on and its data; at the last item 0 (errno 2), the cursor stays.
int List_Next(List* list, void** out);
// Cursor to the last item and its data; 0 (errno 2) when empty.
int List_Last(List* list, void** out);
// Cursor one item back and its data; at the first item 0 (errno 2), the cursor stays.
int List_Prev(List* list, void** out);
// Cursor to the first item; 0 (errno 2) when empty.
int List_Rewind(List* list);
// Cursor to the last item; 0 (errno 2) when empty.
int List_ToLast(List* list);
// As List_Next without data.
int List_Forward(List* list);
// As List_Prev without data.
int List_Back(List* list);
// Cursor to the item at 0-based position n; past either end 0 (errno 2), the cursor stays.
int List_Seek(List* list, int n);
// As List_Seek, and the item's data.
int List_GetAt(List* list, int n, void** out);
// Data of the item at position n without moving the cursor; 0 (errno 2) past either end.
int List_PeekAt(const List* list, int n, void** out);
// 0-based position of the cursor item (0 for an empty list); -1 (errno 17) when not a list.
int List_GetIndex(const List* list);
// 1 when the cursor is on the last item, for a list of no or one item, and (errno 17) for a
// non-list; otherwise 0.
int List_IsAtLast(const List* list);
// A malloc'ed array of the data pointers in list order plus a null entry; the caller frees the
// array with free() (not the data). Null for an empty list (errno 2), a non-list (errno 17) or
// out of memory (errno 12). The cursor ends on the last item.
void** List_ToArray(List* list);
// The data pointers in list order, the cursor unmoved; the items stay the list's. Empty for an
// empty or null list (a missing list has no items), and (errno 17) for a head that is no list.
std::vector<void*> List_Data(const List* list);
// The data pointers in list order, each with the hash its index entry holds, the cursor unmoved:
// a caller builds a table of a whole indexed list from the hashes without reading an item.
// Empty for a list without an index (or an empty or null list).
std::vector<std::pair<std::uint64_t, void*>> List_HashedData(const List* list);

// From the cursor item on, the first item for which match(data, user) is 0: 1 with the cursor
// on it; else 0 (errno 2) with the cursor on the last item.
int List_FindNext(List* list, ListMatchFn match, void* user);
// Cursor to the first item, then as List_FindNext.
int List_FindFirst(List* list, ListMatchFn match, void* user);
// Keeps an index of the items by hash(data) from now on: built at once from the items present,
// then kept current by every append, insert, replace and delete; a null hash drops it. Setting
// the hash already in use does nothing. An item's key must not change while it is in the list
// (the index keeps the hash it had when it came in). 1; 0 (errno 12) when out of memory, the list
// then without an index; 0 (errno 17) when not a list.
int List_SetHash(List* list, ListHashFn hash);
// As List_FindFirst, looking only at the items whose hash is hash (match may give 0 only for
// such items): the first such item in list order for which match is 0, the cursor on it; else 0
// (errno 2), the cursor on the last item. Costs one hash look-up when one item has the hash.
// 0 (errno 17) when the list has no index.
int List_FindHashed(List* list, std::uint64_t hash, ListMatchFn match, void* user);
// The first item whose text equals text (items are texts; null items never match).
int List_FindString(List* list, const char* text);
// The first item whose text equals text in the first n characters; n <= 0 finds nothing.
int List_FindPrefix(List* list, const char* text, int n);

// Moves the cursor item one place towards the start; the cursor ends on the item that now
// follows it. At the first item (or empty) 0 (errno 2) and nothing changes.
int List_MoveUp(List* list);
// Moves the cursor item one place towards the end; the cursor ends on the item that now follows
// it, or on the one before it when it became last. At the last item (or empty) 0 (errno 2) and
// nothing changes.
int List_MoveDown(List* list);
// Stable merge sort (equal items keep their order), O(n log n) compares; the cursor ends on the
// last item; 1, also for an empty list; 0 (errno 17) for a null compare; 0 (errno 12) when out of
// memory, the list unchanged.
int List_Sort(List* list, ListCompareFn compare);
// Puts the items in the order given by their old positions: the item at position order[i] moves
// to position i. count must be the number of items and order a permutation of 0 .. count - 1,
// else 0 (errno 17) and nothing changes. The cursor ends on the last item; 0 (errno 12) when out
// of memory, the list unchanged. For sorts by keys computed once per item.
// Both move items between positions: a position saved with List_GetCursor does not survive them.
int List_Reorder(List* list, const int* order, int count);

// Stores the cursor node (null for an empty list) in *node; 1.
int List_GetCursor(const List* list, ListNode** node);
// Puts the cursor back on a node from List_GetCursor; 0 (errno 2) and the cursor unmoved when
// the node is no longer an item of this list (null is accepted only for an empty list).
int List_SetCursor(List* list, ListNode* node);

// Typed out arguments: the same operations for callers holding T*.
template <typename T>
inline int List_Current(List* list, T** out) {
    void* p = nullptr;
    const int r = List_Current(list, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_First(List* list, T** out) {
    void* p = nullptr;
    const int r = List_First(list, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_Next(List* list, T** out) {
    void* p = nullptr;
    const int r = List_Next(list, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_Last(List* list, T** out) {
    void* p = nullptr;
    const int r = List_Last(list, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_Prev(List* list, T** out) {
    void* p = nullptr;
    const int r = List_Prev(list, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_GetAt(List* list, int n, T** out) {
    void* p = nullptr;
    const int r = List_GetAt(list, n, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}
template <typename T>
inline int List_PeekAt(const List* list, int n, T** out) {
    void* p = nullptr;
    const int r = List_PeekAt(list, n, &p);
    if (r == 1 && out) *out = static_cast<T*>(p);
    return r;
}

// List_Data typed: the items as T* in list order, the cursor unmoved. A snapshot: items added or
// removed later are not in it, and a removed item's pointer dangles.
template <typename T>
inline std::vector<T*> List_Items(const List* list) {
    // One walk over the nodes, the cursor untouched: linear, where List_PeekAt per position is not.
    const std::vector<void*> data = List_Data(list);
    std::vector<T*> items;
    items.reserve(data.size());
    for (void* p : data) items.push_back(static_cast<T*>(p));
    return items;
}
