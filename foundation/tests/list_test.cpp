/*
 * Tests a linked list with one built-in cursor, whose items are either borrowed pointers or copies
 * the list owns and frees. Calls return 1 for success and 0 for failure, with errno set to ENOENT
 * when there is no such item and to EEXIST when the list or an argument is unusable. Basic cursor
 * behaviour runs as scripts: Run performs one step, and RunScript then compares the contents and
 * the cursor position. Separate tests cover copying, snapshots, sorting, reordering and the
 * optional hash index, which must stay correct while the chain of items changes.
 */
#include "foundation/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A list owned by one test; LSan reports any owned copy the list forgets to free.
ListPtr NewList() {
    // EXPECT is used because an ASSERT returns without a value, which a function with a result
    // doesn't allow.
    ListPtr list = List_Make();
    EXPECT_NE(list, nullptr);
    return list;
}

// The items' texts in order, read without moving the cursor.
std::string Contents(const List* list) {
    std::string out;
    void* data = nullptr;
    // The loop ends at the first position that can't be read, so it needs no count, but that last
    // failed call sets errno. The items must be C strings; a null item is written as "(null)".
    for (int i = 0; List_PeekAt(list, i, &data) == 1; ++i) {
        if (i > 0) out += ',';
        out += data == nullptr ? "(null)" : static_cast<const char*>(data);
    }
    return out;
}

// Cursor position, or -1 when there is no cursor (empty list).
int CursorIndex(const List* list) {
    // List_GetIndex returns 0 for an empty list as well as for the first item, so the node pointer
    // decides whether there is a cursor at all.
    ListNode* node = nullptr;
    List_GetCursor(list, &node);
    return node == nullptr ? -1 : List_GetIndex(list);
}

// Each value selects one list call in Run. An operation that hands back an item must also be named
// in IsRead, or its text is never compared.
enum class Op {
    kAppend,
    kAppendCopy,
    kInsertBefore,
    kInsertCopyBefore,
    kReplaceCurrent,
    kDeleteCurrent,
    kCurrent,
    kFirst,
    kNext,
    kLast,
    kPrev,
    kRewind,
    kToLast,
    kForward,
    kBack,
    kSeek,
    kGetAt,
    kPeekAt,
    kCount,
    kGetIndex,
    kIsAtLast,
    kFindString,
    kFindPrefix,
    kMoveUp,
    kMoveDown,
    kClear,
};

// One row of a script, filled in by position. For example, {Op::kSeek, nullptr, 2, 1, 0, "a,b,c",
// 2} seeks position 2, expects result 1, leaves errno unchecked, and expects unchanged contents
// with the cursor at 2.
struct Step {
    Op op;
    const char* text;      // argument text; also the expected data text of reads
    int n;                 // index or prefix length
    int result;            // expected result
    int err;               // expected errno after a failure (0: not checked)
    const char* contents;  // expected items after the step
    int cursor;            // expected cursor index, -1 for none
};

// Runs one step and returns its result; data receives the text a read gave.
int Run(List* list, const Step& s, std::string* data) {
    void* out = nullptr;
    int r = 0;
    // The terminator is included, so that an owned copy is a complete C string that Contents can
    // read.
    const size_t size = s.text != nullptr ? std::strlen(s.text) + 1 : 0;
    // Operations that only report a result return straight from their case. Those that read an
    // item break out instead, to share the copying of its text below.
    switch (s.op) {
        case Op::kAppend:
            // The list keeps this pointer without copying. That works because script texts are
            // string literals, which outlive the list.
            return List_Append(list, s.text);
        case Op::kAppendCopy:
            return List_AppendCopy(list, s.text, size);
        case Op::kInsertBefore:
            return List_InsertBefore(list, s.text);
        case Op::kInsertCopyBefore:
            return List_InsertCopyBefore(list, s.text, size);
        case Op::kReplaceCurrent:
            return List_ReplaceCurrent(list, s.text, size);
        case Op::kDeleteCurrent:
            return List_DeleteCurrent(list);
        case Op::kCurrent:
            r = List_Current(list, &out);
            break;
        case Op::kFirst:
            r = List_First(list, &out);
            break;
        case Op::kNext:
            r = List_Next(list, &out);
            break;
        case Op::kLast:
            r = List_Last(list, &out);
            break;
        case Op::kPrev:
            r = List_Prev(list, &out);
            break;
        case Op::kRewind:
            return List_Rewind(list);
        case Op::kToLast:
            return List_ToLast(list);
        case Op::kForward:
            return List_Forward(list);
        case Op::kBack:
            return List_Back(list);
        case Op::kSeek:
            return List_Seek(list, s.n);
        case Op::kGetAt:
            r = List_GetAt(list, s.n, &out);
            break;
        case Op::kPeekAt:
            r = List_PeekAt(list, s.n, &out);
            break;
        case Op::kCount:
            return List_Count(list);
        case Op::kGetIndex:
            return List_GetIndex(list);
        case Op::kIsAtLast:
            return List_IsAtLast(list);
        case Op::kFindString:
            return List_FindString(list, s.text);
        case Op::kFindPrefix:
            return List_FindPrefix(list, s.text, s.n);
        case Op::kMoveUp:
            return List_MoveUp(list);
        case Op::kMoveDown:
            return List_MoveDown(list);
        case Op::kClear:
            return List_Clear(list);
    }
    // The item is read only after success, since a failed call gives no item. A script must not
    // read a null item this way, because a std::string can't be assigned from a null pointer.
    if (r == 1) *data = static_cast<const char*>(out);
    return r;
}

// For these operations the step's text is the expected output, while for the others it is an
// argument or null.
bool IsRead(Op op) {
    return op == Op::kCurrent || op == Op::kFirst || op == Op::kNext || op == Op::kLast ||
           op == Op::kPrev || op == Op::kGetAt || op == Op::kPeekAt;
}

struct Script {
    const char* name;
    std::vector<Step> steps;
};

void RunScript(const Script& script) {
    // One list serves the whole script, so each step starts from the state the previous one left.
    const ListPtr g = NewList();
    int index = 0;
    for (const Step& s : script.steps) {
        SCOPED_TRACE(std::string(script.name) + " step " + std::to_string(index++));
        std::string data;
        // Cleared first, so that a value left by an earlier call can't pass for this step's error.
        errno = 0;
        const int r = Run(g.get(), s, &data);
        // Saved at once, because Contents below ends with a failing List_PeekAt that overwrites
        // errno.
        const int err = errno;
        EXPECT_EQ(r, s.result);
        if (s.err != 0) {
            EXPECT_EQ(err, s.err);
        }
        // Steps that expect a failed read have null text, so the comparison is made only after a
        // successful read.
        if (IsRead(s.op) && r == 1) {
            EXPECT_EQ(data, s.text);
        }
        EXPECT_EQ(Contents(g.get()), s.contents);
        EXPECT_EQ(CursorIndex(g.get()), s.cursor);
    }
}

constexpr int kNoItem = ENOENT;

// The scripts fix how the cursor moves. The first item added becomes current and later appends
// leave the cursor alone. A step past either end or a seek out of range fails without moving it,
// whereas an unsuccessful text search leaves it on the last item.
TEST(List, CursorScripts) {
    // Deleting makes the following item current, or the previous one if the last item went: in
    // a,b,c,d with the cursor on b, a delete leaves it on c, still index 1. The prefix length may
    // reach the terminator: "app" with length 4 compares the final zero too, so it skips "apple"
    // and finds "app". A prefix of length 0 matches nothing and leaves the cursor on the first
    // item.
    const Script scripts[] = {
        {"new list and walk",
         {
             {Op::kCount, nullptr, 0, 0, 0, "", -1},
             {Op::kFirst, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kCurrent, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kRewind, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kGetIndex, nullptr, 0, 0, 0, "", -1},
             {Op::kIsAtLast, nullptr, 0, 1, 0, "", -1},
             {Op::kAppend, "a", 0, 1, 0, "a", 0},
             {Op::kIsAtLast, nullptr, 0, 1, 0, "a", 0},
             {Op::kAppendCopy, "b", 0, 1, 0, "a,b", 0},
             {Op::kAppend, "c", 0, 1, 0, "a,b,c", 0},
             {Op::kCount, nullptr, 0, 3, 0, "a,b,c", 0},
             {Op::kIsAtLast, nullptr, 0, 0, 0, "a,b,c", 0},
             {Op::kNext, "b", 0, 1, 0, "a,b,c", 1},
             {Op::kNext, "c", 0, 1, 0, "a,b,c", 2},
             {Op::kNext, nullptr, 0, 0, kNoItem, "a,b,c", 2},
             {Op::kForward, nullptr, 0, 0, kNoItem, "a,b,c", 2},
             {Op::kIsAtLast, nullptr, 0, 1, 0, "a,b,c", 2},
             {Op::kGetIndex, nullptr, 0, 2, 0, "a,b,c", 2},
             {Op::kPrev, "b", 0, 1, 0, "a,b,c", 1},
             {Op::kBack, nullptr, 0, 1, 0, "a,b,c", 0},
             {Op::kPrev, nullptr, 0, 0, kNoItem, "a,b,c", 0},
             {Op::kLast, "c", 0, 1, 0, "a,b,c", 2},
             {Op::kFirst, "a", 0, 1, 0, "a,b,c", 0},
             {Op::kToLast, nullptr, 0, 1, 0, "a,b,c", 2},
             {Op::kRewind, nullptr, 0, 1, 0, "a,b,c", 0},
             {Op::kCurrent, "a", 0, 1, 0, "a,b,c", 0},
         }},
        {"positions",
         {
             {Op::kAppend, "a", 0, 1, 0, "a", 0},
             {Op::kAppend, "b", 0, 1, 0, "a,b", 0},
             {Op::kAppend, "c", 0, 1, 0, "a,b,c", 0},
             {Op::kSeek, nullptr, 2, 1, 0, "a,b,c", 2},
             {Op::kSeek, nullptr, 3, 0, kNoItem, "a,b,c", 2},
             {Op::kSeek, nullptr, -1, 0, kNoItem, "a,b,c", 2},
             {Op::kGetAt, "b", 1, 1, 0, "a,b,c", 1},
             {Op::kGetAt, nullptr, 7, 0, kNoItem, "a,b,c", 1},
             {Op::kPeekAt, "c", 2, 1, 0, "a,b,c", 1},
             {Op::kPeekAt, nullptr, 3, 0, kNoItem, "a,b,c", 1},
             {Op::kGetIndex, nullptr, 0, 1, 0, "a,b,c", 1},
         }},
        {"insert before",
         {
             {Op::kInsertBefore, "x", 0, 1, 0, "x", 0},
             {Op::kInsertBefore, "w", 0, 1, 0, "w,x", 1},
             {Op::kAppend, "z", 0, 1, 0, "w,x,z", 1},
             {Op::kLast, "z", 0, 1, 0, "w,x,z", 2},
             {Op::kInsertCopyBefore, "y", 0, 1, 0, "w,x,y,z", 3},
             {Op::kCurrent, "z", 0, 1, 0, "w,x,y,z", 3},
         }},
        {"owned copy into empty list",
         {
             {Op::kInsertCopyBefore, "only", 0, 1, 0, "only", 0},
         }},
        {"delete",
         {
             {Op::kDeleteCurrent, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kAppendCopy, "a", 0, 1, 0, "a", 0},
             {Op::kAppend, "b", 0, 1, 0, "a,b", 0},
             {Op::kAppendCopy, "c", 0, 1, 0, "a,b,c", 0},
             {Op::kAppend, "d", 0, 1, 0, "a,b,c,d", 0},
             {Op::kSeek, nullptr, 1, 1, 0, "a,b,c,d", 1},
             {Op::kDeleteCurrent, nullptr, 0, 1, 0, "a,c,d", 1},
             {Op::kCurrent, "c", 0, 1, 0, "a,c,d", 1},
             {Op::kLast, "d", 0, 1, 0, "a,c,d", 2},
             {Op::kDeleteCurrent, nullptr, 0, 1, 0, "a,c", 1},
             {Op::kFirst, "a", 0, 1, 0, "a,c", 0},
             {Op::kDeleteCurrent, nullptr, 0, 1, 0, "c", 0},
             {Op::kDeleteCurrent, nullptr, 0, 1, 0, "", -1},
             {Op::kDeleteCurrent, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kAppend, "e", 0, 1, 0, "e", 0},
         }},
        {"replace current",
         {
             {Op::kReplaceCurrent, "r", 0, 0, kNoItem, "", -1},
             {Op::kAppend, "a", 0, 1, 0, "a", 0},
             {Op::kAppendCopy, "b", 0, 1, 0, "a,b", 0},
             {Op::kReplaceCurrent, "A", 0, 1, 0, "A,b", 0},
             {Op::kNext, "b", 0, 1, 0, "A,b", 1},
             {Op::kReplaceCurrent, "longer text", 0, 1, 0, "A,longer text", 1},
         }},
        {"find",
         {
             {Op::kFindString, "a", 0, 0, kNoItem, "", -1},
             {Op::kAppend, "apple", 0, 1, 0, "apple", 0},
             {Op::kAppend, "app", 0, 1, 0, "apple,app", 0},
             {Op::kAppend, "banana", 0, 1, 0, "apple,app,banana", 0},
             {Op::kFindString, "app", 0, 1, 0, "apple,app,banana", 1},
             {Op::kFindString, "cherry", 0, 0, kNoItem, "apple,app,banana", 2},
             {Op::kFindString, "apple", 0, 1, 0, "apple,app,banana", 0},
             // The item may stop at the prefix or continue beyond it.
             {Op::kFindPrefix, "apx", 2, 1, 0, "apple,app,banana", 0},
             {Op::kFindPrefix, "appz", 3, 1, 0, "apple,app,banana", 0},
             {Op::kFindPrefix, "ban", 3, 1, 0, "apple,app,banana", 2},
             {Op::kFindPrefix, "app", 4, 1, 0, "apple,app,banana", 1},
             {Op::kFindPrefix, "bx", 2, 0, kNoItem, "apple,app,banana", 2},
             {Op::kSeek, nullptr, 1, 1, 0, "apple,app,banana", 1},
             {Op::kFindPrefix, "apple", 0, 0, kNoItem, "apple,app,banana", 0},
         }},
        {"move up and down",
         {
             {Op::kMoveUp, nullptr, 0, 0, kNoItem, "", -1},
             {Op::kAppend, "a", 0, 1, 0, "a", 0},
             {Op::kMoveUp, nullptr, 0, 0, kNoItem, "a", 0},
             {Op::kMoveDown, nullptr, 0, 0, kNoItem, "a", 0},
             {Op::kAppend, "b", 0, 1, 0, "a,b", 0},
             {Op::kAppend, "c", 0, 1, 0, "a,b,c", 0},
             {Op::kAppend, "d", 0, 1, 0, "a,b,c,d", 0},
             {Op::kMoveUp, nullptr, 0, 0, kNoItem, "a,b,c,d", 0},
             {Op::kSeek, nullptr, 2, 1, 0, "a,b,c,d", 2},
             // c moves up; the cursor ends on b, which now follows it.
             {Op::kMoveUp, nullptr, 0, 1, 0, "a,c,b,d", 2},
             {Op::kCurrent, "b", 0, 1, 0, "a,c,b,d", 2},
             // b moves down past d and becomes last; the cursor ends on d before it.
             {Op::kMoveDown, nullptr, 0, 1, 0, "a,c,d,b", 2},
             {Op::kCurrent, "d", 0, 1, 0, "a,c,d,b", 2},
             {Op::kLast, "b", 0, 1, 0, "a,c,d,b", 3},
             {Op::kMoveDown, nullptr, 0, 0, kNoItem, "a,c,d,b", 3},
             {Op::kFirst, "a", 0, 1, 0, "a,c,d,b", 0},
             // a moves down; the cursor ends on d, which now follows it.
             {Op::kMoveDown, nullptr, 0, 1, 0, "c,a,d,b", 2},
             {Op::kSeek, nullptr, 1, 1, 0, "c,a,d,b", 1},
             {Op::kMoveUp, nullptr, 0, 1, 0, "a,c,d,b", 1},
         }},
        {"clear keeps the list usable",
         {
             {Op::kAppendCopy, "a", 0, 1, 0, "a", 0},
             {Op::kAppend, "b", 0, 1, 0, "a,b", 0},
             {Op::kClear, nullptr, 0, 1, 0, "", -1},
             {Op::kCount, nullptr, 0, 0, 0, "", -1},
             {Op::kAppendCopy, "c", 0, 1, 0, "c", 0},
         }},
    };
    // Moving an item swaps it with its neighbour but doesn't keep the cursor on it. Moving c up in
    // a,b,c,d gives a,c,b,d with the cursor on b, and a second move up would restore the old
    // order. To carry one item several places, the cursor must be set back on it after each move.
    for (const Script& script : scripts) RunScript(script);
}

TEST(List, NotAListFailsWithErrno17) {
    // A zeroed block has no signature, like a head that was never created.
    alignas(16) unsigned char zeroed[64] = {};
    List* fake = reinterpret_cast<List*>(zeroed);
    // The cast gives both entries the same type, which a braced list in a range loop requires.
    for (List* list : {static_cast<List*>(nullptr), fake}) {
        SCOPED_TRACE(list == nullptr ? "null" : "zeroed");
        void* out = nullptr;
        // The failure value depends on the call: the two that return a number give -1, and
        // List_IsAtLast gives 1, so a loop that runs until the last item stops. The other calls
        // listed give 0.
        const struct {
            const char* name;
            int result;
            int expected;
        } rows[] = {
            {"Count", List_Count(list), -1},
            {"GetIndex", List_GetIndex(list), -1},
            {"IsAtLast", List_IsAtLast(list), 1},
            {"Clear", List_Clear(list), 0},
            {"Append", List_Append(list, "x"), 0},
            {"AppendCopy", List_AppendCopy(list, "x", 2), 0},
            {"InsertBefore", List_InsertBefore(list, "x"), 0},
            {"ReplaceCurrent", List_ReplaceCurrent(list, "x", 2), 0},
            {"DeleteCurrent", List_DeleteCurrent(list), 0},
            {"First", List_First(list, &out), 0},
            {"Next", List_Next(list, &out), 0},
            {"Seek", List_Seek(list, 0), 0},
            {"PeekAt", List_PeekAt(list, 0, &out), 0},
            {"FindString", List_FindString(list, "x"), 0},
            {"MoveUp", List_MoveUp(list), 0},
            {"Sort", List_Sort(list, [](const void*, const void*) { return 0; }), 0},
            {"SetCursor", List_SetCursor(list, nullptr), 0},
        };
        for (const auto& row : rows) EXPECT_EQ(row.result, row.expected) << row.name;
        // Cleared before each single call, since the rows above have already set errno and would
        // hide a call that fails without setting it.
        errno = 0;
        EXPECT_EQ(List_ToArray(list), nullptr);
        EXPECT_EQ(errno, EEXIST);
        errno = 0;
        EXPECT_EQ(List_DeleteCurrent(list), 0);
        EXPECT_EQ(errno, EEXIST);
    }
    // Freeing through a pointer that is already null is reported as an error rather than ignored,
    // and so is passing no pointer at all.
    List* none = nullptr;
    errno = 0;
    EXPECT_EQ(List_Free(&none), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(List_Free(nullptr), 0);
}

TEST(List, FreeNullsThePointerAndFreesOwnedCopies) {
    // Uses the raw create and free calls, because the nulling of the caller's pointer is what is
    // being tested.
    List* list = nullptr;
    ASSERT_EQ(List_Create(&list), 1);
    std::string big(1000, 'q');
    // size() leaves out the terminator, so the copy has to go by the given byte count and not look
    // for an end of string.
    ASSERT_EQ(List_AppendCopy(list, big.data(), big.size()), 1);
    // Inserting is a second way to create an owned item, and it too must be freed with the list.
    ASSERT_EQ(List_InsertCopyBefore(list, "x", 2), 1);
    ASSERT_EQ(List_Free(&list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(List, OwnedCopyIsIndependentOfTheSource) {
    const ListPtr g = NewList();
    // Both texts take seven bytes with the terminator, so the later strcpy fits. The owned item
    // keeps the old text, while the borrowed one points at this array and shows the new text.
    char text[] = "before";
    ASSERT_EQ(List_AppendCopy(g.get(), text, sizeof text), 1);
    ASSERT_EQ(List_Append(g.get(), text), 1);
    std::strcpy(text, "after!");
    EXPECT_EQ(Contents(g.get()), "before,after!");
}

TEST(List, CopyRefusesNullDataWithSizeButTakesEmptyCopies) {
    const ListPtr g = NewList();
    errno = 0;
    // Four bytes can't be read from a null pointer, so the call fails and adds nothing. With size
    // 0 there is nothing to read and the copy is accepted.
    EXPECT_EQ(List_AppendCopy(g.get(), nullptr, 4), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(List_Count(g.get()), 0);
    EXPECT_EQ(List_AppendCopy(g.get(), nullptr, 0), 1);
    void* data = nullptr;
    ASSERT_EQ(List_First(g.get(), &data), 1);
    // An empty copy still has an address of its own, which distinguishes it from a borrowed null
    // item.
    EXPECT_NE(data, nullptr);
}

TEST(List, CopyCurrentAndCopyAll) {
    const ListPtr source = NewList();
    const ListPtr target = NewList();
    errno = 0;
    // An empty source is an error and not a copy of nothing. The error is ENOENT, as for other
    // calls that find no item.
    EXPECT_EQ(List_CopyAll(source.get(), target.get()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(List_CopyCurrent(source.get(), target.get()), 0);

    // A named array, so that the test can compare addresses and see whether the pointer or the
    // text was passed on.
    char borrowed[] = "b";
    ASSERT_EQ(List_AppendCopy(source.get(), "a", 2), 1);
    ASSERT_EQ(List_Append(source.get(), borrowed), 1);
    ASSERT_EQ(List_AppendCopy(source.get(), "c", 2), 1);
    // Puts the cursor on the borrowed item, which List_CopyCurrent then adds to the target as the
    // same pointer.
    ASSERT_EQ(List_Seek(source.get(), 1), 1);
    ASSERT_EQ(List_CopyCurrent(source.get(), target.get()), 1);
    void* data = nullptr;
    ASSERT_EQ(List_First(target.get(), &data), 1);
    EXPECT_EQ(data, static_cast<void*>(borrowed)) << "borrowed items share the pointer";

    // The items are added behind the b already in the target, giving four. The source's cursor
    // moves with the copying and ends on its last item, index 2.
    ASSERT_EQ(List_CopyAll(source.get(), target.get()), 1);
    EXPECT_EQ(Contents(target.get()), "b,a,b,c");
    EXPECT_EQ(CursorIndex(source.get()), 2);
    ASSERT_EQ(List_GetAt(target.get(), 1, &data), 1);
    void* original = nullptr;
    ASSERT_EQ(List_PeekAt(source.get(), 0, &original), 1);
    EXPECT_NE(data, original) << "owned items are copied";
    // Target copies are freed by the target: clearing the source must not affect them.
    ASSERT_EQ(List_Clear(source.get()), 1);
    // Would read freed memory if the target had taken over the source's pointers to its owned
    // items.
    EXPECT_EQ(Contents(target.get()), "b,a,b,c");
}

TEST(List, CopyAllOntoItselfDoublesOnce) {
    const ListPtr g = NewList();
    ASSERT_EQ(List_AppendCopy(g.get(), "x", 2), 1);
    ASSERT_EQ(List_Append(g.get(), "y"), 1);
    // Source and target are the same chain, so each copy lengthens what is being read. The copying
    // must stop at the item that was last at the start, or it would never end. Two items become
    // four, with the cursor on the last.
    ASSERT_EQ(List_CopyAll(g.get(), g.get()), 1);
    EXPECT_EQ(Contents(g.get()), "x,y,x,y");
    EXPECT_EQ(CursorIndex(g.get()), 3);
}

TEST(List, ToArrayEndsWithNullAndMovesCursorToLast) {
    const ListPtr g = NewList();
    errno = 0;
    EXPECT_EQ(List_ToArray(g.get()), nullptr);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(List_Append(g.get(), "a"), 1);
    ASSERT_EQ(List_Append(g.get(), "b"), 1);
    // The array is terminated by a null pointer, so two items need three slots. The caller
    // releases the array with std::free.
    void** array = List_ToArray(g.get());
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(static_cast<const char*>(array[0]), "a");
    EXPECT_STREQ(static_cast<const char*>(array[1]), "b");
    EXPECT_EQ(array[2], nullptr);
    std::free(array);
    // Building the array moves the cursor to the last item, unlike List_Items, so a caller in the
    // middle of a walk must save its position first.
    EXPECT_EQ(CursorIndex(g.get()), 1);
}

TEST(List, ItemsAreASnapshotInOrderThatLeavesTheCursor) {
    const ListPtr g = NewList();
    char borrowed[] = "b";
    ASSERT_EQ(List_AppendCopy(g.get(), "a", 2), 1);
    ASSERT_EQ(List_Append(g.get(), borrowed), 1);
    // A null pointer is a legal borrowed item, which the snapshot has to keep in its position
    // rather than leave out.
    ASSERT_EQ(List_Append(g.get(), nullptr), 1);
    ASSERT_EQ(List_AppendCopy(g.get(), "d", 2), 1);
    ASSERT_EQ(List_Seek(g.get(), 1), 1);

    // The snapshot holds the item pointers, not copies of the texts. The pointer of an owned item
    // is therefore usable only until the list deletes or clears that item.
    const std::vector<const char*> items = List_Items<const char>(g.get());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[0], "a");
    EXPECT_EQ(items[1], borrowed) << "a borrowed item is the caller's own pointer";
    EXPECT_EQ(items[2], nullptr) << "a null item stays in its place";
    EXPECT_STREQ(items[3], "d");
    EXPECT_EQ(CursorIndex(g.get()), 1);

    // Later changes to the list do not reach the snapshot.
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);
    // One item was deleted and one added, so the list again has four. The contents check below
    // shows that they aren't the same four.
    ASSERT_EQ(List_Append(g.get(), "e"), 1);
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(List_Items<const char>(g.get()).size(), 4u);
    EXPECT_EQ(Contents(g.get()), "a,(null),d,e");
}

TEST(List, ItemsOfNoListAreEmpty) {
    const ListPtr empty = NewList();
    alignas(16) unsigned char zeroed[64] = {};
    // No list at all is treated like an empty one and leaves errno at 0, while a block that isn't
    // a list gives the same empty result but sets EEXIST. Only errno tells the two apart.
    const struct {
        const char* name;
        const List* list;
        int errno_after;
    } rows[] = {
        {"empty list", empty.get(), 0},
        {"null: a missing list has no items", nullptr, 0},
        {"a head that is no list", reinterpret_cast<const List*>(zeroed), EEXIST},
    };
    for (const auto& row : rows) {
        errno = 0;
        EXPECT_TRUE(List_Items<const char>(row.list).empty()) << row.name;
        EXPECT_EQ(errno, row.errno_after) << row.name;
    }
}

// The key decides the order and the tag records where an item started, which makes a change of
// order among equal keys visible.
struct Pair {
    int key;
    char tag;
};

// A negative result puts a first and 0 means equal. The keys used here lie between 0 and 7, so the
// subtraction can't overflow.
int ByKey(const void* a, const void* b) {
    return static_cast<const Pair*>(a)->key - static_cast<const Pair*>(b)->key;
}

// Writes each item as its key, tag and a blank, for example "1b 1d ". It walks with the list's own
// cursor and leaves it on the last item. An empty list gives empty text.
std::string Tags(List* list) {
    std::string out;
    Pair* p = nullptr;
    if (List_First(list, &p)) {
        // List_First has already delivered an item, so the body runs before List_Next is asked for
        // another.
        do {
            out += std::to_string(p->key) + p->tag + ' ';
        } while (List_Next(list, &p));
    }
    return out;
}

TEST(List, SortIsStable) {
    // With keys 2, 1, 2, 1 tagged a to d, a stable sort gives 1b 1d 2a 2c: within each key the
    // earlier tag stays first. In the row "smallest last", one item has to travel across the whole
    // list.
    const struct {
        const char* name;
        std::vector<Pair> input;
        const char* expected;
    } rows[] = {
        {"empty", {}, ""},
        {"one", {{5, 'a'}}, "5a "},
        {"pairs", {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}, "1b 1d 2a 2c "},
        {"reversed", {{3, 'a'}, {2, 'b'}, {1, 'c'}}, "1c 2b 3a "},
        {"sorted", {{1, 'a'}, {2, 'b'}, {3, 'c'}}, "1a 2b 3c "},
        {"all equal", {{7, 'a'}, {7, 'b'}, {7, 'c'}}, "7a 7b 7c "},
        {"smallest last", {{2, 'a'}, {3, 'b'}, {3, 'c'}, {1, 'd'}}, "1d 2a 3b 3c "},
    };
    for (const auto& row : rows) {
        const ListPtr g = NewList();
        for (const Pair& p : row.input) ASSERT_EQ(List_AppendCopy(g.get(), &p, sizeof p), 1);
        EXPECT_EQ(List_Sort(g.get(), ByKey), 1) << row.name;
        // Must come before Tags, whose own walk ends on the last item and would hide a misplaced
        // cursor. The size is cast before 1 is subtracted, so an empty list gives -1 and not a
        // huge unsigned number.
        EXPECT_EQ(CursorIndex(g.get()), static_cast<int>(row.input.size()) - 1) << row.name;
        EXPECT_EQ(Tags(g.get()), row.expected) << row.name;
    }
}

TEST(List, SortMatchesStableSortOnRandomLists) {
    // A fixed seed gives the same lists on each run, so a failing round can be repeated.
    std::mt19937 rng(20240615);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 39, which includes empty and single-item lists.
        std::vector<Pair> items(rng() % 40);
        for (size_t i = 0; i < items.size(); ++i) {
            // Six possible keys make ties common, and the tags from 'A' upwards differ for every
            // item in a round.
            items[i] = {static_cast<int>(rng() % 6), static_cast<char>('A' + i)};
        }
        const ListPtr g = NewList();
        for (const Pair& p : items) ASSERT_EQ(List_AppendCopy(g.get(), &p, sizeof p), 1);
        ASSERT_EQ(List_Sort(g.get(), ByKey), 1);
        // A stable sort has exactly one correct result, so the library's output can serve as the
        // expected order.
        std::stable_sort(items.begin(), items.end(),
                         [](const Pair& a, const Pair& b) { return a.key < b.key; });
        std::string expected;
        for (const Pair& p : items) expected += std::to_string(p.key) + p.tag + ' ';
        ASSERT_EQ(Tags(g.get()), expected) << "round " << round;
    }
}

TEST(List, SortEndsWithAnInconsistentCompare) {
    const ListPtr g = NewList();
    const char* texts[] = {"a", "b", "c", "d", "e"};
    for (const char* t : texts) ASSERT_EQ(List_Append(g.get(), t), 1);
    // This comparison claims that each item belongs after every other, so no order can satisfy it.
    // The sort has to finish anyway and lose no item; the resulting order is deliberately not
    // checked.
    EXPECT_EQ(List_Sort(g.get(), [](const void*, const void*) { return 1; }), 1);
    EXPECT_EQ(List_Count(g.get()), 5);
}

TEST(List, SortRefusesNullCompare) {
    const ListPtr g = NewList();
    ASSERT_EQ(List_Append(g.get(), "a"), 1);
    errno = 0;
    // Refused although a single item would need no comparison.
    EXPECT_EQ(List_Sort(g.get(), nullptr), 0);
    EXPECT_EQ(errno, EEXIST);
}

// Returns 0 for a match, as strcmp does. The user pointer must refer to a size_t, because it is
// cast to that type unseen.
int MatchLength(void* data, void* user) {
    return std::strlen(static_cast<const char*>(data)) == *static_cast<size_t*>(user) ? 0 : 1;
}

TEST(List, FindNextContinuesFromTheCursor) {
    const ListPtr g = NewList();
    for (const char* t : {"aa", "b", "cc", "d", "ee"}) ASSERT_EQ(List_Append(g.get(), t), 1);
    size_t two = 2;
    ASSERT_EQ(List_FindFirst(g.get(), MatchLength, &two), 1);
    EXPECT_EQ(CursorIndex(g.get()), 0);
    // The search starts with the current item, so without this step List_FindNext would find "aa"
    // again and stay at index 0.
    ASSERT_EQ(List_Forward(g.get()), 1);
    ASSERT_EQ(List_FindNext(g.get(), MatchLength, &two), 1);
    EXPECT_EQ(CursorIndex(g.get()), 2);
    ASSERT_EQ(List_FindNext(g.get(), MatchLength, &two), 1) << "the cursor item itself counts";
    EXPECT_EQ(CursorIndex(g.get()), 2);
    size_t three = 3;
    errno = 0;
    EXPECT_EQ(List_FindFirst(g.get(), MatchLength, &three), 0);
    EXPECT_EQ(errno, ENOENT);
    // An unsuccessful search has run through the list and leaves the cursor on the last item, not
    // where it started.
    EXPECT_EQ(CursorIndex(g.get()), 4);
}

TEST(List, FindStringSkipsNullItems) {
    const ListPtr g = NewList();
    // The null item comes first, so the search has to pass it before reaching "x"; comparing its
    // text would read through a null pointer.
    ASSERT_EQ(List_Append(g.get(), nullptr), 1);
    ASSERT_EQ(List_Append(g.get(), "x"), 1);
    EXPECT_EQ(List_FindString(g.get(), "x"), 1);
    EXPECT_EQ(CursorIndex(g.get()), 1);
}

TEST(List, GetAndSetCursorRestoreAnOuterWalk) {
    const ListPtr g = NewList();
    for (const char* t : {"a", "b", "c"}) ASSERT_EQ(List_Append(g.get(), t), 1);
    std::string seen;
    const char* outer = nullptr;
    ASSERT_EQ(List_First(g.get(), &outer), 1);
    do {
        ListNode* saved = nullptr;
        // The inner walk uses the same cursor as the outer one, so the outer position is saved
        // first.
        ASSERT_EQ(List_GetCursor(g.get(), &saved), 1);
        const char* inner = nullptr;
        if (List_First(g.get(), &inner)) {
            do {
                seen += std::string(outer) + inner + ' ';
            } while (List_Next(g.get(), &inner));
        }
        // Without this the cursor would still be on c, where the inner walk ended. The outer
        // List_Next would then fail and the test would see only "aa ab ac ".
        ASSERT_EQ(List_SetCursor(g.get(), saved), 1);
    } while (List_Next(g.get(), &outer));
    EXPECT_EQ(seen, "aa ab ac ba bb bc ca cb cc ");
}

TEST(List, SetCursorRefusesANodeNoLongerInTheList) {
    const ListPtr g = NewList();
    const ListPtr other = NewList();
    ASSERT_EQ(List_Append(g.get(), "a"), 1);
    ASSERT_EQ(List_Append(g.get(), "b"), 1);
    ASSERT_EQ(List_Append(other.get(), "z"), 1);
    ListNode* foreign = nullptr;
    ASSERT_EQ(List_GetCursor(other.get(), &foreign), 1);
    // Filled in before the delete below, so it keeps the address of a node that has since left the
    // list.
    ListNode* deleted = nullptr;
    ASSERT_EQ(List_Seek(g.get(), 1), 1);
    ASSERT_EQ(List_GetCursor(g.get(), &deleted), 1);
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);

    // A node of another list, a node already removed and a null pointer are refused alike with
    // ENOENT, and the cursor stays on the one remaining item.
    for (ListNode* node : {foreign, deleted, static_cast<ListNode*>(nullptr)}) {
        errno = 0;
        EXPECT_EQ(List_SetCursor(g.get(), node), 0);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(CursorIndex(g.get()), 0);
    }
    const ListPtr empty = NewList();
    // An empty list has no current node, so null is its correct cursor value and is accepted here.
    // In a list with items null is refused.
    EXPECT_EQ(List_SetCursor(empty.get(), nullptr), 1);
}

TEST(List, ItemsSnapshotInOrderWithTheCursorUnmoved) {
    const ListPtr g = NewList();
    for (const char* t : {"a", "b", "c", "d"}) ASSERT_EQ(List_Append(g.get(), t), 1);
    // The cursor is placed in the middle, so that a move to either end would be noticed.
    ASSERT_EQ(List_Seek(g.get(), 2), 1);
    errno = 0;
    const std::vector<const char*> items = List_Items<const char>(g.get());
    std::string seen;
    for (const char* item : items) seen += item;
    EXPECT_EQ(seen, "abcd");
    EXPECT_EQ(CursorIndex(g.get()), 2);
    // Reaching the end of the list while collecting the items must not leave ENOENT behind.
    EXPECT_EQ(errno, 0);

    const ListPtr empty = NewList();
    EXPECT_TRUE(List_Items<const char>(empty.get()).empty());
    EXPECT_EQ(CursorIndex(empty.get()), -1);
    EXPECT_TRUE(List_Items<const char>(nullptr).empty());
    EXPECT_EQ(errno, 0);
}

TEST(List, BigListWalksBothWays) {
    const ListPtr g = NewList();
    constexpr int kItems = 5000;
    // Sized in advance, because the list borrows pointers to the elements and a growing vector
    // would move them.
    std::vector<int> values(kItems);
    for (int i = 0; i < kItems; ++i) {
        values[i] = i;
        ASSERT_EQ(List_Append(g.get(), &values[i]), 1);
    }
    EXPECT_EQ(List_Count(g.get()), kItems);
    int* p = nullptr;
    int expected = kItems - 1;
    ASSERT_EQ(List_Last(g.get(), &p), 1);
    do {
        // The backward walk must give 4999 down to 0. After 5000 items expected is -1, which shows
        // that the walk neither stopped early nor ran on.
        ASSERT_EQ(*p, expected--);
    } while (List_Prev(g.get(), &p));
    EXPECT_EQ(expected, -1);
    // The cursor is on the first item after the walk, so this position lies far from it.
    ASSERT_EQ(List_PeekAt(g.get(), 4321, &p), 1);
    EXPECT_EQ(*p, 4321);
}

TEST(List, SortKeepsEqualItemsInOrderOnALongList) {
    std::mt19937 rng(20261217);
    std::vector<Pair> items(20000);
    for (size_t i = 0; i < items.size(); ++i) {
        // Seven keys over 20000 items give long runs of equal keys. The remainder keeps the tags
        // within a to z.
        items[i] = {static_cast<int>(rng() % 7), static_cast<char>('a' + i % 26)};
    }
    const ListPtr g = NewList();
    for (const Pair& p : items) ASSERT_EQ(List_AppendCopy(g.get(), &p, sizeof p), 1);
    // Starts the cursor near the front. The sort is expected to leave it on the last item, whose
    // key is 6, the highest that % 7 can give.
    ASSERT_EQ(List_Seek(g.get(), 3), 1);
    ASSERT_EQ(List_Sort(g.get(), ByKey), 1);
    std::stable_sort(items.begin(), items.end(),
                     [](const Pair& a, const Pair& b) { return a.key < b.key; });
    std::string expected;
    for (const Pair& p : items) expected += std::to_string(p.key) + p.tag + ' ';
    EXPECT_EQ(Tags(g.get()), expected);
    EXPECT_EQ(List_Count(g.get()), 20000);
    Pair* last = nullptr;
    ASSERT_EQ(List_Current(g.get(), &last), 1);
    EXPECT_EQ(last->key, 6);
    EXPECT_EQ(CursorIndex(g.get()), 19999);
}

TEST(List, ReorderMovesItemsToTheGivenPositions) {
    // Entry i of the order names the old position of the item that goes to place i. So {1, 2, 3,
    // 0} gives b,c,d,a; read the other way round it would give d,a,b,c. An order must name each
    // position exactly once and cover the whole list. Anything else is refused with EEXIST and
    // leaves the items as they were.
    const struct {
        const char* name;
        std::vector<int> order;
        int result;
        const char* after;
    } rows[] = {
        {"identity", {0, 1, 2, 3}, 1, "a,b,c,d"},
        {"reversed", {3, 2, 1, 0}, 1, "d,c,b,a"},
        {"rotated", {1, 2, 3, 0}, 1, "b,c,d,a"},
        {"repeated position", {0, 1, 1, 3}, 0, "a,b,c,d"},
        {"position past the end", {0, 1, 2, 4}, 0, "a,b,c,d"},
        {"negative position", {-1, 1, 2, 3}, 0, "a,b,c,d"},
        {"too few", {0, 1, 2}, 0, "a,b,c,d"},
    };
    for (const auto& row : rows) {
        const ListPtr g = NewList();
        for (const char* t : {"a", "b", "c", "d"}) ASSERT_EQ(List_Append(g.get(), t), 1);
        ASSERT_EQ(List_Seek(g.get(), 1), 1);
        errno = 0;
        EXPECT_EQ(List_Reorder(g.get(), row.order.data(), static_cast<int>(row.order.size())),
                  row.result)
            << row.name;
        EXPECT_EQ(errno, row.result == 1 ? 0 : EEXIST) << row.name;
        EXPECT_EQ(Contents(g.get()), row.after) << row.name;
        // Success puts the cursor on the last item, while a refusal leaves it at 1. This is
        // checked before List_Last below moves it.
        EXPECT_EQ(CursorIndex(g.get()), row.result == 1 ? 3 : 1) << row.name;
        // The chain runs both ways after the relink.
        const char* text = nullptr;
        std::string backwards;
        ASSERT_EQ(List_Last(g.get(), &text), 1);
        do {
            // Collects the texts from last to first. Links that were right only in the forward
            // direction would give a different string here.
            backwards += text;
        } while (List_Prev(g.get(), &text) == 1);
        std::string letters = row.after;
        // Removes the commas, so that the expected contents can be reversed and compared letter by
        // letter.
        letters.erase(std::remove(letters.begin(), letters.end(), ','), letters.end());
        EXPECT_EQ(backwards, std::string(letters.rbegin(), letters.rend())) << row.name;
    }
    const ListPtr empty = NewList();
    // An empty list needs no positions, so a null order with count 0 is accepted.
    EXPECT_EQ(List_Reorder(empty.get(), nullptr, 0), 1);
}

// Items moved by a reorder keep whether the list owns them: the owned ones are freed once, the
// borrowed ones never (the sanitizer build would catch either).
TEST(List, ReorderKeepsOwnershipWithEveryItem) {
    const ListPtr g = NewList();
    // Named arrays have fixed addresses, so the test can tell the borrowed text from a copy.
    static const char kBorrowedX[] = "x";
    static const char kBorrowedZ[] = "z";
    ASSERT_EQ(List_Append(g.get(), kBorrowedX), 1);
    ASSERT_EQ(List_AppendCopy(g.get(), "yy", 3), 1);
    ASSERT_EQ(List_Append(g.get(), kBorrowedZ), 1);
    ASSERT_EQ(List_AppendCopy(g.get(), "w", 2), 1);
    const int reversed[] = {3, 2, 1, 0};
    // x,yy,z,w becomes w,z,yy,x: an owned item takes the first place, which a borrowed one held
    // before. If ownership stayed with the place, w would leak and x would be freed.
    ASSERT_EQ(List_Reorder(g.get(), reversed, 4), 1);
    EXPECT_EQ(Contents(g.get()), "w,z,yy,x");
    char* first = nullptr;
    ASSERT_EQ(List_First(g.get(), &first), 1);
    EXPECT_NE(first, kBorrowedX);  // the owned copy moved to the front, not the borrowed text
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);  // frees "w"
    // With w gone the list is z,yy,x, so position 2 is the borrowed x.
    ASSERT_EQ(List_Seek(g.get(), 2), 1);
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);  // "x" is borrowed: not freed
    EXPECT_EQ(Contents(g.get()), "z,yy");
    EXPECT_STREQ(kBorrowedX, "x");
}

// Items are ints; the hash puts every value into one of three buckets so that buckets are shared.
std::uint64_t ThreeBuckets(const void* data) {
    // The items used are not negative, so the remainder is 0, 1 or 2. For instance, 10, 13 and 31
    // share bucket 1.
    return static_cast<std::uint64_t>(*static_cast<const int*>(data) % 3);
}

// Compares the values themselves, because sharing a hash doesn't make two items equal. A match
// returns 0.
int MatchInt(void* data, void* user) {
    return *static_cast<int*>(data) == *static_cast<int*>(user) ? 0 : 1;
}

// Where the hashed look-up of value puts the cursor, or -1 when it finds nothing.
int FindInt(List* list, int value) {
    // The hash passed in must come from the same function that was given to List_SetHash, or the
    // lookup searches the wrong bucket. On success the cursor is on the item found, which the
    // tests use to delete or replace it.
    if (List_FindHashed(list, ThreeBuckets(&value), MatchInt, &value) != 1) return -1;
    return List_GetIndex(list);
}

TEST(List, HashIndexStaysCurrentThroughEveryChange) {
    const ListPtr g = NewList();
    const int values[] = {10, 11, 12, 13, 14};
    // The items are in place before a hash is set, so setting it has to index what the list
    // already holds.
    for (int v : values) ASSERT_EQ(List_AppendCopy(g.get(), &v, sizeof v), 1);
    errno = 0;
    int ten = 10;
    EXPECT_EQ(List_FindHashed(g.get(), 1, MatchInt, &ten), 0);
    EXPECT_EQ(errno, EEXIST);  // no index yet
    ASSERT_EQ(List_SetHash(g.get(), ThreeBuckets), 1);
    ASSERT_EQ(List_SetHash(g.get(), ThreeBuckets), 1);  // the same hash again: nothing changes
    EXPECT_EQ(FindInt(g.get(), 13), 3);
    // 99 falls into bucket 0 together with 12, so the lookup meets a candidate and has to reject
    // it through MatchInt.
    EXPECT_EQ(FindInt(g.get(), 99), -1);
    EXPECT_EQ(CursorIndex(g.get()), 4);  // as a failed List_FindFirst leaves it

    const int inserted = 20;
    ASSERT_EQ(List_Seek(g.get(), 2), 1);
    ASSERT_EQ(List_InsertCopyBefore(g.get(), &inserted, sizeof inserted), 1);
    // The list is now 10,11,20,12,13,14. The new item must be in the index, and 12 must be
    // reported one place later than before.
    EXPECT_EQ(FindInt(g.get(), 20), 2);
    EXPECT_EQ(FindInt(g.get(), 12), 3);

    // This lookup also places the cursor on 11, the item deleted next.
    ASSERT_EQ(FindInt(g.get(), 11), 1);
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);
    EXPECT_EQ(FindInt(g.get(), 11), -1);
    EXPECT_EQ(FindInt(g.get(), 14), 4);

    const int replaced = 31;
    // 13 and 31 have the same hash, so the item stays in its bucket; a lookup must match the new
    // value and no longer the old one.
    ASSERT_EQ(FindInt(g.get(), 13), 3);
    ASSERT_EQ(List_ReplaceCurrent(g.get(), &replaced, sizeof replaced), 1);
    EXPECT_EQ(FindInt(g.get(), 13), -1);
    EXPECT_EQ(FindInt(g.get(), 31), 3);

    ASSERT_EQ(List_Sort(g.get(),
                        [](const void* a, const void* b) {
                            return *static_cast<const int*>(b) - *static_cast<const int*>(a);
                        }),
              1);
    // The descending order is 31,20,14,12,10. The index must report the places after the sort, not
    // those at which the items were added.
    EXPECT_EQ(FindInt(g.get(), 31), 0);
    EXPECT_EQ(FindInt(g.get(), 10), 4);

    ASSERT_EQ(List_Clear(g.get()), 1);
    // Clearing removes the items but keeps the hash function: the item added next is found without
    // another List_SetHash.
    EXPECT_EQ(FindInt(g.get(), 10), -1);
    const int again = 10;
    ASSERT_EQ(List_AppendCopy(g.get(), &again, sizeof again), 1);
    EXPECT_EQ(FindInt(g.get(), 10), 0);

    // A null hash switches the index off, and lookups fail with EEXIST as they did before it was
    // set.
    ASSERT_EQ(List_SetHash(g.get(), nullptr), 1);
    errno = 0;
    EXPECT_EQ(List_FindHashed(g.get(), 1, MatchInt, &ten), 0);
    EXPECT_EQ(errno, EEXIST);
}

TEST(List, HashedFindGivesTheFirstOfEqualItemsInListOrder) {
    const ListPtr g = NewList();
    // All four values hash to 1 and three are equal, so only their addresses show which one was
    // found.
    int values[] = {7, 4, 7, 7};
    ASSERT_EQ(List_Append(g.get(), &values[0]), 1);
    ASSERT_EQ(List_Append(g.get(), &values[1]), 1);
    ASSERT_EQ(List_SetHash(g.get(), ThreeBuckets), 1);
    // Added after the index exists, unlike the first two, so both ways into the index are covered.
    ASSERT_EQ(List_Append(g.get(), &values[2]), 1);
    ASSERT_EQ(List_Seek(g.get(), 0), 1);
    ASSERT_EQ(List_InsertBefore(g.get(), &values[3]), 1);  // now first
    int seven = 7;
    ASSERT_EQ(List_FindHashed(g.get(), ThreeBuckets(&seven), MatchInt, &seven), 1);
    int* found = nullptr;
    ASSERT_EQ(List_Current(g.get(), &found), 1);
    // The item was added last but stands first in the list. A lookup that went by the order of
    // adding would give values[0].
    EXPECT_EQ(found, &values[3]);
    ASSERT_EQ(List_DeleteCurrent(g.get()), 1);
    ASSERT_EQ(List_FindHashed(g.get(), ThreeBuckets(&seven), MatchInt, &seven), 1);
    ASSERT_EQ(List_Current(g.get(), &found), 1);
    // With the first 7 deleted, the next in list order is values[0], not the later values[2].
    EXPECT_EQ(found, &values[0]);
    EXPECT_EQ(List_Count(g.get()), 3);
}

// A table built from List_HashedData stands in for the index: each item comes with its own hash,
// in list order, also after a sort has moved the items (a stable one: equal items keep their
// order).
TEST(List, HashedDataGivesEachItemWithItsHashInListOrder) {
    const ListPtr g = NewList();
    // The two equal 3s are borrowed from different slots, which shows whether the sort kept them
    // in order.
    int values[] = {5, 3, 4, 3, 2};
    for (int& v : values) ASSERT_EQ(List_Append(g.get(), &v), 1);
    EXPECT_TRUE(List_HashedData(g.get()).empty());  // no index yet
    EXPECT_TRUE(List_HashedData(nullptr).empty());
    ASSERT_EQ(List_SetHash(g.get(), ThreeBuckets), 1);
    const ListCompareFn ascending = [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    };
    ASSERT_EQ(List_Sort(g.get(), ascending), 1);
    // The sorted values are 2,3,3,4,5, with the 3 from slot 1 ahead of the one from slot 3.
    const int* const expected[] = {&values[4], &values[1], &values[3], &values[2], &values[0]};
    const auto hashed = List_HashedData(g.get());
    ASSERT_EQ(hashed.size(), std::size(expected));
    for (std::size_t i = 0; i < hashed.size(); ++i) {
        // Each pair holds the hash first and the item's own pointer second, not a copy of the
        // value.
        EXPECT_EQ(hashed[i].second, expected[i]) << i;
        EXPECT_EQ(hashed[i].first, ThreeBuckets(expected[i])) << i;
    }
    // The sort left the cursor on the last item, and reading the hashed data must not move it.
    EXPECT_EQ(CursorIndex(g.get()), 4);
}

}  // namespace

namespace {

// Returns -1 when the position has no item. This can't be confused with a value, as the test
// stores none below 0.
int Peek(List* list, int n) {
    void* data = nullptr;
    return List_PeekAt(list, n, &data) == 1 ? *static_cast<int*>(data) : -1;
}

// The operands are swapped, so that a larger value gives a negative result and comes first.
int Descending(const void* a, const void* b) {
    return *static_cast<const int*>(b) - *static_cast<const int*>(a);
}

// Walking a long list by position goes on from the last position found; every change of the
// chain (insert, delete, move, sort, clear) must still give the item now at each position.
TEST(List, PositionsStayRightAcrossChangesOfTheChain) {
    ListPtr list = List_Make();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(List_AppendCopy(list.get(), &i, sizeof i), 1);
    // Reads every position from the front, which leaves the last one remembered. The change that
    // follows each call therefore meets a remembered position that may no longer fit the chain.
    auto all = [&] {
        std::vector<int> out;
        for (int n = 0; n < List_Count(list.get()); ++n) out.push_back(Peek(list.get(), n));
        return out;
    };
    EXPECT_EQ(all(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Peek(list.get(), 4), 4);
    EXPECT_EQ(Peek(list.get(), 2), 2) << "backwards from a remembered position";
    // A position past the end fails even though a nearby one has just been found.
    EXPECT_EQ(Peek(list.get(), 6), -1);

    ASSERT_EQ(List_Seek(list.get(), 1), 1);
    // Position 1 is removed, so the items behind it move forward: position 1 must now give 2, not
    // 1 or a deleted item.
    ASSERT_EQ(List_DeleteCurrent(list.get()), 1);
    EXPECT_EQ(all(), (std::vector<int>{0, 2, 3, 4, 5}));
    ASSERT_EQ(List_Seek(list.get(), 0), 1);
    const int nine = 9;
    // Inserting at the front moves every later item back one place, so a remembered position would
    // be off by one.
    ASSERT_EQ(List_InsertCopyBefore(list.get(), &nine, sizeof nine), 1);
    EXPECT_EQ(all(), (std::vector<int>{9, 0, 2, 3, 4, 5}));
    ASSERT_EQ(List_Seek(list.get(), 3), 1);
    // Swaps 3 with the 2 before it. The count stays the same, so only the order reveals a stale
    // position.
    ASSERT_EQ(List_MoveUp(list.get()), 1);
    EXPECT_EQ(all(), (std::vector<int>{9, 0, 3, 2, 4, 5}));
    ASSERT_EQ(List_Sort(list.get(), Descending), 1);
    EXPECT_EQ(all(), (std::vector<int>{9, 5, 4, 3, 2, 0}));
    ASSERT_EQ(List_Clear(list.get()), 1);
    // The list is empty here, and a remembered item from before the clear must not be returned.
    EXPECT_EQ(Peek(list.get(), 0), -1);
    ASSERT_EQ(List_AppendCopy(list.get(), &nine, sizeof nine), 1);
    EXPECT_EQ(all(), (std::vector<int>{9}));
}

}  // namespace
