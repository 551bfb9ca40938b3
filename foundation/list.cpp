#include "foundation/list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

struct ListNode {
    void* data = nullptr;
    int owned = 0;  // 1: data is a block of size bytes that the list frees
    std::size_t size = 0;
    std::uint64_t hash = 0;  // the key's hash when the item came into an indexed list
    ListNode* next = nullptr;
    ListNode* prev = nullptr;
};

using ListHashIndex = std::unordered_multimap<std::uint64_t, ListNode*>;

struct List {
    int signature = 0;
    int count = 0;
    ListNode* cursor = nullptr;  // null exactly when empty
    ListNode* first = nullptr;
    ListNode* last = nullptr;
    ListHashFn hash = nullptr;             // set exactly when index is
    std::unique_ptr<ListHashIndex> index;  // every node by its hash
    // The node the last look-up by position found, so that walking a list by position goes on
    // from there; forgotten whenever the chain changes.
    mutable ListNode* peek = nullptr;
    mutable int peek_index = 0;
};

namespace {

constexpr int kSignature = 12345;

bool IsList(const List* list) {
    return list != nullptr && list->signature == kSignature;
}

int Fail(int err) {
    errno = err;
    return 0;
}

// An owned block of size bytes (at least one, so that an empty copy is still a valid pointer).
void* CopyBlock(const void* data, std::size_t size) {
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block != nullptr && size > 0) std::memcpy(block, data, size);
    return block;
}

// A node for data; owned nodes get a copy. Null with errno set on failure.
ListNode* MakeNode(const void* data, std::size_t size, bool owned) {
    if (owned && data == nullptr && size > 0) {
        errno = EEXIST;
        return nullptr;
    }
    auto* node = new (std::nothrow) ListNode;
    if (node == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    if (owned) {
        node->data = CopyBlock(data, size);
        if (node->data == nullptr) {
            delete node;
            errno = ENOMEM;
            return nullptr;
        }
        node->owned = 1;
        node->size = size;
    } else {
        node->data = const_cast<void*>(data);
    }
    return node;
}

void FreeNode(ListNode* node) {
    if (node->owned) std::free(node->data);
    delete node;
}

void LinkLast(List* list, ListNode* node) {
    list->peek = nullptr;
    ++list->count;
    node->prev = list->last;
    node->next = nullptr;
    if (list->last != nullptr) {
        list->last->next = node;
    } else {
        list->first = node;
        list->cursor = node;
    }
    list->last = node;
}

// Links node in before the cursor item; into an empty list as its only item with the cursor
// on it.
void LinkBeforeCursor(List* list, ListNode* node) {
    list->peek = nullptr;
    ListNode* at = list->cursor;
    if (at == nullptr) {
        LinkLast(list, node);
        return;
    }
    ++list->count;
    node->next = at;
    node->prev = at->prev;
    if (at->prev != nullptr) {
        at->prev->next = node;
    } else {
        list->first = node;
    }
    at->prev = node;
}

// Unlinks the cursor item and returns it; the cursor moves to its successor, or to the new
// last item when there is none.
ListNode* UnlinkCursor(List* list) {
    list->peek = nullptr;
    ListNode* node = list->cursor;
    --list->count;
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        list->first = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        list->last = node->prev;
    }
    list->cursor = node->next != nullptr ? node->next : list->last;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

ListNode* NodeAt(const List* list, int n) {
    if (n < 0) return nullptr;
    ListNode* node = list->first;
    int i = 0;
    if (list->peek != nullptr && list->peek_index <= n) {
        node = list->peek;
        i = list->peek_index;
    }
    for (; i < n && node != nullptr; ++i) node = node->next;
    if (node != nullptr) {
        list->peek = node;
        list->peek_index = n;
    }
    return node;
}

// Enters node into the list's index under the hash of its data; false when out of memory.
bool IndexNode(List* list, ListNode* node) {
    if (!list->index) return true;
    node->hash = list->hash(node->data);
    try {
        list->index->emplace(node->hash, node);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void UnindexNode(List* list, const ListNode* node) {
    if (!list->index) return;
    auto [at, end] = list->index->equal_range(node->hash);
    for (; at != end; ++at) {
        if (at->second == node) {
            list->index->erase(at);
            return;
        }
    }
}

// Makes nodes the list's chain in their order; the cursor ends on the last one.
void Relink(List* list, const std::vector<ListNode*>& nodes) {
    list->peek = nullptr;
    ListNode* prev = nullptr;
    for (ListNode* node : nodes) {
        node->prev = prev;
        if (prev != nullptr) prev->next = node;
        prev = node;
    }
    prev->next = nullptr;
    list->first = nodes.front();
    list->last = prev;
    list->cursor = prev;
}

bool Nodes(const List* list, std::vector<ListNode*>* nodes);

// Puts the item at position order[i] at position i, for every i (order is a permutation of the
// positions). An unindexed list keeps its chain and moves the items along it instead: the chain
// then stays in the order its nodes were made, so that later walks over a large list step
// through memory forwards and not at random. The items are read and written in chain order and
// permuted in between, so no node is visited at random. An indexed list (whose index names
// nodes) and a list short of memory are relinked. The cursor ends on the last item.
// False when out of memory, the list unchanged.
bool Arrange(List* list, const int* order) {
    struct Item {
        void* data;
        int owned;
        std::size_t size;
        std::uint64_t hash;
    };
    const auto count = static_cast<std::size_t>(list->count);
    std::vector<Item> items;
    if (!list->index) {
        try {
            items.reserve(count);
        } catch (const std::bad_alloc&) {
            items.clear();
        }
    }
    if (list->index || items.capacity() < count) {
        std::vector<ListNode*> nodes;
        std::vector<ListNode*> ordered;
        try {
            ordered.reserve(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!Nodes(list, &nodes)) return false;
        for (std::size_t i = 0; i < count; ++i) {
            ordered.push_back(nodes[static_cast<std::size_t>(order[i])]);
        }
        Relink(list, ordered);
        return true;
    }
    for (const ListNode* node = list->first; node != nullptr; node = node->next) {
        items.push_back({node->data, node->owned, node->size, node->hash});
    }
    std::size_t i = 0;
    for (ListNode* node = list->first; node != nullptr; node = node->next, ++i) {
        const Item& item = items[static_cast<std::size_t>(order[i])];
        node->data = item.data;
        node->owned = item.owned;
        node->size = item.size;
        node->hash = item.hash;
    }
    list->peek = nullptr;
    list->cursor = list->last;
    return true;
}

// The nodes in list order; false when out of memory.
bool Nodes(const List* list, std::vector<ListNode*>* nodes) {
    try {
        nodes->reserve(static_cast<std::size_t>(list->count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (ListNode* node = list->first; node != nullptr; node = node->next) nodes->push_back(node);
    return true;
}

int Give(void* data, void** out) {
    if (out != nullptr) *out = data;
    return 1;
}

int AddNode(List* list, const void* data, std::size_t size, bool owned, bool before) {
    if (!IsList(list)) return Fail(EEXIST);
    ListNode* node = MakeNode(data, size, owned);
    if (node == nullptr) return 0;
    if (!IndexNode(list, node)) {
        FreeNode(node);
        return Fail(ENOMEM);
    }
    if (before) {
        LinkBeforeCursor(list, node);
    } else {
        LinkLast(list, node);
    }
    return 1;
}

// Appends a copy of node (owned data copied, borrowed pointer shared) to target.
int AppendLike(List* target, const ListNode* node) {
    return AddNode(target, node->data, node->size, node->owned != 0, false);
}

// Swaps node with its successor in the chain; the cursor is not touched.
void SwapWithNext(List* list, ListNode* node) {
    list->peek = nullptr;
    ListNode* after = node->next;
    ListNode* before = node->prev;
    ListNode* beyond = after->next;
    if (before != nullptr) {
        before->next = after;
    } else {
        list->first = after;
    }
    after->prev = before;
    after->next = node;
    node->prev = after;
    node->next = beyond;
    if (beyond != nullptr) {
        beyond->prev = node;
    } else {
        list->last = node;
    }
}

int Find(List* list, ListMatchFn match, void* user, bool from_first) {
    if (!IsList(list) || match == nullptr) return Fail(EEXIST);
    if (list->cursor == nullptr) return Fail(ENOENT);
    if (from_first) list->cursor = list->first;
    for (ListNode* node = list->cursor; node != nullptr; node = node->next) {
        if (match(node->data, user) == 0) {
            list->cursor = node;
            return 1;
        }
    }
    list->cursor = list->last;
    return Fail(ENOENT);
}

struct PrefixKey {
    const char* text;
    std::size_t n;
};

int MatchString(void* data, void* user) {
    if (data == nullptr) return 1;
    return std::strcmp(static_cast<const char*>(data), static_cast<const char*>(user));
}

int MatchPrefix(void* data, void* user) {
    if (data == nullptr) return 1;
    const auto* key = static_cast<const PrefixKey*>(user);
    return std::strncmp(static_cast<const char*>(data), key->text, key->n);
}

}  // namespace

int List_Create(List** list) {
    if (list == nullptr) return Fail(EEXIST);
    auto* head = new (std::nothrow) List;
    if (head == nullptr) return Fail(ENOMEM);
    head->signature = kSignature;
    *list = head;
    return 1;
}

int List_Free(List** list) {
    if (list == nullptr || !IsList(*list)) return Fail(EEXIST);
    List_Clear(*list);
    // A stale copy of the pointer then fails the signature check (or shows under ASan).
    (*list)->signature = 0;
    delete *list;
    *list = nullptr;
    return 1;
}

ListPtr List_Make() {
    List* list = nullptr;
    if (List_Create(&list) != 1) return nullptr;
    return ListPtr(list);
}

int List_Clear(List* list) {
    if (!IsList(list)) return Fail(EEXIST);
    list->peek = nullptr;
    ListNode* node = list->first;
    while (node != nullptr) {
        ListNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    list->first = list->last = list->cursor = nullptr;
    list->count = 0;
    if (list->index) list->index->clear();
    return 1;
}

int List_Count(const List* list) {
    if (!IsList(list)) {
        errno = EEXIST;
        return -1;
    }
    return list->count;
}

int List_Append(List* list, const void* data) {
    return AddNode(list, data, 0, false, false);
}

int List_AppendCopy(List* list, const void* data, std::size_t size) {
    return AddNode(list, data, size, true, false);
}

int List_InsertBefore(List* list, const void* data) {
    return AddNode(list, data, 0, false, true);
}

int List_InsertCopyBefore(List* list, const void* data, std::size_t size) {
    return AddNode(list, data, size, true, true);
}

int List_ReplaceCurrent(List* list, const void* data, std::size_t size) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->cursor == nullptr) return Fail(ENOENT);
    if (data == nullptr && size > 0) return Fail(EEXIST);
    // Copy first so that a failed allocation leaves the item as it was.
    void* block = CopyBlock(data, size);
    if (block == nullptr) return Fail(ENOMEM);
    ListNode* node = list->cursor;
    // The new key enters the index before the old one leaves it, so a failure changes nothing.
    if (list->index) {
        const std::uint64_t hash = list->hash(block);
        try {
            list->index->emplace(hash, node);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return Fail(ENOMEM);
        }
        UnindexNode(list, node);  // one of the node's entries, under its old hash
        node->hash = hash;
    }
    if (node->owned) std::free(node->data);
    node->data = block;
    node->owned = 1;
    node->size = size;
    return 1;
}

int List_DeleteCurrent(List* list) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->cursor == nullptr) return Fail(ENOENT);
    UnindexNode(list, list->cursor);
    FreeNode(UnlinkCursor(list));
    return 1;
}

int List_CopyCurrent(List* source, List* target) {
    if (!IsList(source) || !IsList(target)) return Fail(EEXIST);
    if (source->cursor == nullptr) return Fail(ENOENT);
    return AppendLike(target, source->cursor);
}

int List_CopyAll(List* source, List* target) {
    if (!IsList(source) || !IsList(target)) return Fail(EEXIST);
    if (source->first == nullptr) return Fail(ENOENT);
    // Stop at the source's last item as it was, so a list copied onto itself ends.
    ListNode* const stop = source->last;
    int result = 1;
    for (ListNode* node = source->first; node != nullptr; node = node->next) {
        if (AppendLike(target, node) == 0) {
            result = 0;
            break;
        }
        if (node == stop) break;
    }
    source->cursor = source->last;
    return result;
}

int List_Current(List* list, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->cursor == nullptr) return Fail(ENOENT);
    return Give(list->cursor->data, out);
}

int List_First(List* list, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->first == nullptr) return Fail(ENOENT);
    list->cursor = list->first;
    return Give(list->cursor->data, out);
}

int List_Next(List* list, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->cursor == nullptr || list->cursor->next == nullptr) return Fail(ENOENT);
    list->cursor = list->cursor->next;
    return Give(list->cursor->data, out);
}

int List_Last(List* list, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->last == nullptr) return Fail(ENOENT);
    list->cursor = list->last;
    return Give(list->cursor->data, out);
}

int List_Prev(List* list, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    if (list->cursor == nullptr || list->cursor->prev == nullptr) return Fail(ENOENT);
    list->cursor = list->cursor->prev;
    return Give(list->cursor->data, out);
}

int List_Rewind(List* list) {
    return List_First(list, nullptr);
}

int List_ToLast(List* list) {
    return List_Last(list, nullptr);
}

int List_Forward(List* list) {
    return List_Next(list, nullptr);
}

int List_Back(List* list) {
    return List_Prev(list, nullptr);
}

int List_Seek(List* list, int n) {
    return List_GetAt(list, n, nullptr);
}

int List_GetAt(List* list, int n, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    ListNode* node = NodeAt(list, n);
    if (node == nullptr) return Fail(ENOENT);
    list->cursor = node;
    return Give(node->data, out);
}

int List_PeekAt(const List* list, int n, void** out) {
    if (!IsList(list)) return Fail(EEXIST);
    const ListNode* node = NodeAt(list, n);
    if (node == nullptr) return Fail(ENOENT);
    return Give(node->data, out);
}

int List_GetIndex(const List* list) {
    if (!IsList(list)) {
        errno = EEXIST;
        return -1;
    }
    int index = 0;
    for (const ListNode* node = list->first; node != nullptr && node != list->cursor;
         node = node->next) {
        ++index;
    }
    return list->cursor == nullptr ? 0 : index;
}

int List_IsAtLast(const List* list) {
    if (!IsList(list)) {
        errno = EEXIST;
        return 1;
    }
    return list->cursor == list->last ? 1 : 0;
}

void** List_ToArray(List* list) {
    const int count = List_Count(list);
    if (count < 0) return nullptr;
    if (count == 0) {
        errno = ENOENT;
        return nullptr;
    }
    auto** array =
        static_cast<void**>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(void*)));
    if (array == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    int i = 0;
    for (const ListNode* node = list->first; node != nullptr; node = node->next) {
        array[i++] = node->data;
    }
    list->cursor = list->last;
    return array;
}

std::vector<void*> List_Data(const List* list) {
    std::vector<void*> data;
    if (list == nullptr) return data;
    if (!IsList(list)) {
        errno = EEXIST;
        return data;
    }
    data.reserve(static_cast<std::size_t>(list->count));
    for (const ListNode* node = list->first; node != nullptr; node = node->next) {
        data.push_back(node->data);
    }
    return data;
}

std::vector<std::pair<std::uint64_t, void*>> List_HashedData(const List* list) {
    std::vector<std::pair<std::uint64_t, void*>> data;
    if (!IsList(list) || !list->index) return data;
    data.reserve(static_cast<std::size_t>(list->count));
    for (const ListNode* node = list->first; node != nullptr; node = node->next) {
        data.emplace_back(node->hash, node->data);
    }
    return data;
}

int List_FindNext(List* list, ListMatchFn match, void* user) {
    return Find(list, match, user, false);
}

int List_FindFirst(List* list, ListMatchFn match, void* user) {
    return Find(list, match, user, true);
}

int List_SetHash(List* list, ListHashFn hash) {
    if (!IsList(list)) return Fail(EEXIST);
    if (hash == list->hash) return 1;
    list->index.reset();
    list->hash = nullptr;
    if (hash == nullptr) return 1;
    auto index = std::unique_ptr<ListHashIndex>(new (std::nothrow) ListHashIndex);
    if (!index) return Fail(ENOMEM);
    try {
        index->reserve(static_cast<std::size_t>(list->count));
        for (ListNode* node = list->first; node != nullptr; node = node->next) {
            node->hash = hash(node->data);
            index->emplace(node->hash, node);
        }
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
    list->index = std::move(index);
    list->hash = hash;
    return 1;
}

int List_FindHashed(List* list, std::uint64_t hash, ListMatchFn match, void* user) {
    if (!IsList(list) || match == nullptr || !list->index) return Fail(EEXIST);
    if (list->cursor == nullptr) return Fail(ENOENT);
    ListNode* found = nullptr;
    bool several = false;
    auto [at, end] = list->index->equal_range(hash);
    for (; at != end; ++at) {
        if (match(at->second->data, user) != 0) continue;
        several = found != nullptr;
        found = at->second;
        if (several) break;
    }
    if (found == nullptr) {
        list->cursor = list->last;
        return Fail(ENOENT);
    }
    // Items of one key are rare (a damaged file): the first in list order is the answer.
    if (several) return Find(list, match, user, true);
    list->cursor = found;
    return 1;
}

int List_FindString(List* list, const char* text) {
    if (text == nullptr) return Fail(EEXIST);
    return Find(list, MatchString, const_cast<char*>(text), true);
}

int List_FindPrefix(List* list, const char* text, int n) {
    if (!IsList(list) || text == nullptr) return Fail(EEXIST);
    if (list->first == nullptr) return Fail(ENOENT);
    list->cursor = list->first;
    if (n <= 0) return Fail(ENOENT);
    PrefixKey key{text, static_cast<std::size_t>(n)};
    return Find(list, MatchPrefix, &key, false);
}

int List_MoveUp(List* list) {
    if (!IsList(list)) return Fail(EEXIST);
    ListNode* node = list->cursor;
    if (node == nullptr || node->prev == nullptr) return Fail(ENOENT);
    ListNode* before = node->prev;
    SwapWithNext(list, before);
    list->cursor = before;  // now follows the moved item
    return 1;
}

int List_MoveDown(List* list) {
    if (!IsList(list)) return Fail(EEXIST);
    ListNode* node = list->cursor;
    if (node == nullptr || node->next == nullptr) return Fail(ENOENT);
    SwapWithNext(list, node);
    list->cursor = node->next != nullptr ? node->next : node->prev;
    return 1;
}

int List_Sort(List* list, ListCompareFn compare) {
    if (!IsList(list) || compare == nullptr) return Fail(EEXIST);
    if (list->first == nullptr) return 1;
    // Each item's data with its position: the comparisons then read no node.
    std::vector<std::pair<void*, int>> items;
    std::vector<int> order;
    try {
        items.reserve(static_cast<std::size_t>(list->count));
        order.reserve(static_cast<std::size_t>(list->count));
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
    int position = 0;
    for (ListNode* node = list->first; node != nullptr; node = node->next) {
        items.emplace_back(node->data, position++);
    }
    // a goes before b when b, were it earlier, would have to come after a.
    std::stable_sort(items.begin(), items.end(), [compare](const auto& a, const auto& b) {
        return compare(b.first, a.first) > 0;
    });
    for (const auto& item : items) order.push_back(item.second);
    return Arrange(list, order.data()) ? 1 : Fail(ENOMEM);
}

int List_Reorder(List* list, const int* order, int count) {
    if (!IsList(list) || (order == nullptr && count > 0) || count != list->count) {
        return Fail(EEXIST);
    }
    if (count == 0) return 1;
    std::vector<bool> seen;
    try {
        seen.assign(static_cast<std::size_t>(count), false);
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
    for (int i = 0; i < count; ++i) {
        const int from = order[i];
        if (from < 0 || from >= count || seen[static_cast<std::size_t>(from)]) return Fail(EEXIST);
        seen[static_cast<std::size_t>(from)] = true;
    }
    return Arrange(list, order) ? 1 : Fail(ENOMEM);
}

int List_GetCursor(const List* list, ListNode** node) {
    if (!IsList(list) || node == nullptr) return Fail(EEXIST);
    *node = list->cursor;
    return 1;
}

int List_SetCursor(List* list, ListNode* node) {
    if (!IsList(list)) return Fail(EEXIST);
    if (node == nullptr) return list->first == nullptr ? 1 : Fail(ENOENT);
    // A node deleted since List_GetCursor must not become the cursor.
    for (ListNode* item = list->first; item != nullptr; item = item->next) {
        if (item == node) {
            list->cursor = node;
            return 1;
        }
    }
    return Fail(ENOENT);
}
