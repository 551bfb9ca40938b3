/*
 * Exercises the preference store from the bytes it reads to the bytes it writes, with lookups,
 * typed access, deletion and failed saves in between. Text enters through Pref_ReadBuffer,
 * Pref_Read or the setters, is held as sections with ordered entries, and leaves through
 * Pref_Format or Pref_Write. Three rules run through the tests: names match without regard to
 * letter case, the order of entries is the order of output, and an entry's save flag decides
 * whether it is written at all. Each test makes its own store, but the log settings, umask, signal
 * handling and file size limit that some tests change belong to the whole process.
 */
#include "foundation/pref.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "testsupport/test_env.h"

namespace {

using namespace std::string_literals;

// A store for one test.
PrefStorePtr NewStore() {
    PrefStore* made = nullptr;
    // EXPECT is needed because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_EQ(Pref_Create(&made), 1);
    // The smart pointer takes over the store, so tests that use this helper never call Pref_Free.
    return PrefStorePtr(made);
}

// Takes a std::string and not a C string, so that a NUL byte inside the input reaches the reader.
std::string ReadBack(const std::string& bytes, const char* default_section) {
    const PrefStorePtr store = NewStore();
    EXPECT_EQ(Pref_ReadBuffer(store.get(), bytes, default_section, 1), 1);
    return Pref_Format(store.get());
}

// Spells out line ends, since a missing CR could not be seen in a failure message.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Pref_GetEntryText returns null past the last entry, and also for an unknown section, which then
// gives an empty list.
std::vector<std::string> EntryTexts(const PrefStore* store, const char* section) {
    std::vector<std::string> texts;
    for (int i = 0; const char* text = Pref_GetEntryText(store, section, i); ++i) {
        texts.push_back(text);
    }
    return texts;
}

// Used to show that a save leaves no extra file behind. The directory iterator gives no fixed
// order, hence the sort.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Pref, ReadThenWriteTable) {
    // These lengths would show up a reader that works with a fixed line or key buffer.
    const std::string long_value(20000, 'v');
    const std::string long_key(300, 'k');
    const struct Row {
        const char* name;
        // The first ":" or "=" splits a line, so "C:\x = y" becomes key "C" with value "\x = y". A
        // line with neither is kept under Bad.0, Bad.1 and so on, counted afresh after each
        // header. An empty header such as "[]" changes nothing, and the lines after it still go to
        // the section before.
        std::string input;
        // Null drops the lines that stand before the first header; a name collects them in that
        // section.
        const char* default_section;
        // The written form has " = " between key and value, CRLF line ends and a blank line
        // between sections. For the repeated [Report] section, setting A again moves it behind B,
        // so "B = 2" comes before "A = 3".
        std::string expected;
    } rows[] = {
        {"crlf, lf and no final newline", "[Main]\r\nA = 1\nB=2\r\nC :3", nullptr,
         "[Main]\r\nA = 1\r\nB = 2\r\nC = 3\r\n"},
        {"colon before equals splits", "[Paths]\nC:\\x = y\n", nullptr,
         "[Paths]\r\nC = \\x = y\r\n"},
        {"separator first or last", "[S]\n= only value\nonly key =\n", nullptr,
         "[S]\r\n = only value\r\nonly key = \r\n"},
        {"bad lines numbered per header", "[A]\nfirst\nsecond\n[B]\nthird\n", nullptr,
         "[A]\r\nBad.0 = first\r\nBad.1 = second\r\n\r\n[B]\r\nBad.0 = third\r\n"},
        {"section twice in other case merges into first",
         "[Report]\nA=1\n[Other]\nO=1\n[ report ]\nB=2\nA=3\n", nullptr,
         "[Report]\r\nB = 2\r\nA = 3\r\n\r\n[Other]\r\nO = 1\r\n"},
        {"empty headers skipped", "[S]\nA=1\n[]\n[ ]\nB=2\n", nullptr, "[S]\r\nA = 1\r\nB = 2\r\n"},
        {"open bracket without close is an entry", "[S]\n[abc\n[x = y\n", nullptr,
         "[S]\r\nBad.0 = [abc\r\n[x = y\r\n"},
        {"lines before header dropped without default", "A=1\n; note\n[S]\nB=2\n", nullptr,
         "[S]\r\nB = 2\r\n"},
        {"lines before header kept in default", "A=1\n; note\n[S]\nB=2\n", "Default",
         "[Default]\r\nA = 1\r\n; note\r\n\r\n[S]\r\nB = 2\r\n"},
        {"comments kept in place", "[S]\n; first\nA=1\n# second\n!third\nB=2\n", nullptr,
         "[S]\r\n; first\r\nA = 1\r\n# second\r\n!third\r\nB = 2\r\n"},
        {"code page bytes pass, no-break spaces trimmed",
         "[Caf\xE9]\n\xA0Name\xA0=\xA0Jos\xE9\xA0\n", nullptr, "[Caf\xE9]\r\nName = Jos\xE9\r\n"},
        {"blanks and tabs trimmed", "  [S]  \n\tKey\t=\tv a l \t\r\n", nullptr,
         "[S]\r\nKey = v a l\r\n"},
        {"NUL ends the line", "[S]\nA=1\0hidden\nB=2\n"s, nullptr, "[S]\r\nA = 1\r\nB = 2\r\n"},
        {"lone CR inside a value becomes a blank", "[S]\nA=x\ry\n", nullptr, "[S]\r\nA = x y\r\n"},
        {"long line and key read whole", "[S]\n" + long_key + "=" + long_value + "\n", nullptr,
         "[S]\r\n" + long_key + " = " + long_value + "\r\n"},
        {"empty file", "", nullptr, ""},
        {"default section alone is not written", "\r\n\r\n", "Default", ""},
        {"only blanks and empty section", "[Empty]\n  \n[Full]\nk=v\n", nullptr,
         "[Full]\r\nk = v\r\n"},
    };
    for (const Row& row : rows) {
        const std::string computed = ReadBack(row.input, row.default_section);
        EXPECT_EQ(computed, row.expected) << row.name << "\n  computed: " << Visible(computed)
                                          << "\n  expected: " << Visible(row.expected);
        // What we write reads back to the same bytes.
        EXPECT_EQ(ReadBack(computed, row.default_section), computed) << row.name;
    }
}

// The default section is created even if no line falls into it, and is listed first, although
// Pref_Format writes nothing for it while it is empty.
TEST(Pref, DefaultSectionStaysEvenWhenEmpty) {
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[S]\nA=1\n", "Default", 1), 1);
    EXPECT_TRUE(Pref_HasSection(store.get(), "default"));
    EXPECT_EQ(Pref_ListNames(store.get()), (std::vector<std::string>{"Default", "S"}));
}

TEST(Pref, ReadingAgainOverlaysKeyByKey) {
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[S]\nA=1\nB=2\n", nullptr, 1), 1);
    // "b" finds the existing "B", replaces its value and keeps its spelling; "A" is untouched and
    // "C" is appended.
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[s]\nb=3\nC=4\n", nullptr, 1), 1);
    EXPECT_EQ(EntryTexts(store.get(), "S"), (std::vector<std::string>{"A=1", "B=3", "C=4"}));
}

// Mode 0 clears the save flag and mode 1 sets it. Mode 2 sets it only when the entry is new or its
// value changes, so storing a default again does not make it a user setting. Another mode keeps
// the flag as it was, which for a new entry is 0.
TEST(Pref, SaveModesTable) {
    // State of the key before the call under test: absent, present without the save flag, or
    // present with it.
    enum Existing { kNone, kUnsaved, kSaved };
    const struct Row {
        const char* name;
        Existing existing;
        bool same_value;
        int mode;
        int expected_flag;
    } rows[] = {
        {"new, mode 0", kNone, false, 0, 0},
        {"new, mode 1", kNone, false, 1, 1},
        {"new, mode 2", kNone, false, 2, 1},
        {"new, other mode", kNone, false, 7, 0},
        {"unsaved, same value, mode 2 keeps flag", kUnsaved, true, 2, 0},
        {"unsaved, changed, mode 2 marks saved", kUnsaved, false, 2, 1},
        {"unsaved, same value, mode 1 marks saved", kUnsaved, true, 1, 1},
        {"saved, same value, mode 0 unmarks", kSaved, true, 0, 0},
        {"saved, changed, other mode keeps flag", kSaved, false, 5, 1},
        {"unsaved, changed, other mode keeps flag", kUnsaved, false, -1, 0},
    };
    for (const Row& row : rows) {
        const PrefStorePtr store = NewStore();
        if (row.existing != kNone) {
            ASSERT_EQ(
                Pref_SetString(store.get(), "S", "Key", "old", row.existing == kSaved ? 1 : 0), 1);
        }
        // Placed after "Key" so that the order is tested as well: "Key" is last again only if
        // setting it moves it to the end.
        ASSERT_EQ(Pref_SetString(store.get(), "S", "Other", "x", 1), 1);
        ASSERT_EQ(Pref_SetString(store.get(), "s", "KEY", row.same_value ? "old" : "new", row.mode),
                  1);
        const PrefSection* section = Pref_FindSection(store.get(), "S");
        ASSERT_NE(section, nullptr);
        // A third entry here would mean that "KEY" had been added beside "Key" instead of matching
        // it.
        ASSERT_EQ(section->entries.size(), 2u) << row.name;
        const PrefEntry& last = *section->entries.back();
        EXPECT_EQ(last.key, row.existing == kNone ? "KEY" : "Key")
            << row.name << ": the key keeps its first spelling";
        EXPECT_EQ(last.save, row.expected_flag)
            << row.name << ": computed " << last.save << " expected " << row.expected_flag;
    }
}

TEST(Pref, CommentsStayInPlaceAheadOfKeysSetAgain) {
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[S]\n; about A\nA=1\n; about B\nB=2\n", nullptr, 1), 1);
    ASSERT_EQ(Pref_SetString(store.get(), "S", "A", "1", 2), 1);  // same value: still moves
    // Comments are entries of their own and do not travel with the key below them. Once A has
    // moved to the end, "; about A" stays where it was, ahead of the comment for B.
    EXPECT_EQ(Pref_Format(store.get()), "[S]\r\n; about A\r\n; about B\r\nB = 2\r\nA = 1\r\n");
}

TEST(Pref, UnsavedEntriesAndNullValuesWriteNoHeader) {
    PrefStore* store = nullptr;
    // The list gives section, key and built-in value. A null value creates the section without the
    // key. Built-in entries start with the save flag off, which is why the first Pref_Format below
    // is empty.
    ASSERT_EQ(Pref_Create(&store, {{"Defaults", "Path", "<Desktop>"},
                                   {"Only", "Created", nullptr},
                                   {"Mixed", "Built-in", "1"}}),
              1);
    EXPECT_TRUE(Pref_HasSection(store, "Only"));
    EXPECT_FALSE(Pref_HasKey(store, "Only", "Created"));
    EXPECT_STREQ(Pref_GetString(store, "defaults", "PATH"), "<Desktop>");
    EXPECT_EQ(Pref_Format(store), "");
    // Only the entry set with mode 1 is written; "Built-in" in the same section stays out of the
    // output.
    ASSERT_EQ(Pref_SetString(store, "Mixed", "User", "2", 1), 1);
    EXPECT_EQ(Pref_Format(store), "[Mixed]\r\nUser = 2\r\n");
    // Takes the address of the pointer so that it can be set to null, which makes a second call
    // harmless: it returns 1.
    Pref_Free(&store);
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(Pref_Free(&store), 1);
}

TEST(Pref, TypedGettersTable) {
    const PrefStorePtr store = NewStore();
    // A bool is true only if the whole text is "true" or "yes" in whatever case, so "1" is false.
    // Numbers are read from the front and stop at the first character that does not fit:
    // "+3.75e2x" gives 3 as an int and 375 as a double. Ints beyond the range are held at INT_MAX
    // or INT_MIN.
    const struct Row {
        const char* value;
        int as_bool;
        int as_int;
        double as_double;
    } rows[] = {
        {"TRUE", 1, 0, 0},
        {"true", 1, 0, 0},
        {"Yes", 1, 0, 0},
        {"YES", 1, 0, 0},
        {"Yes please", 0, 0, 0},
        {"1", 0, 1, 1},
        {"42abc", 0, 42, 42},
        {"  -7 ", 0, -7, -7},
        {"+3.75e2x", 0, 3, 375},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"99999999999", 0, INT_MAX, 99999999999.0},
        {"-99999999999", 0, INT_MIN, -99999999999.0},
    };
    for (const Row& row : rows) {
        // Each row writes to the same key, so the getters see only the value of the current row.
        ASSERT_EQ(Pref_SetString(store.get(), "T", "v", row.value, 1), 1);
        EXPECT_EQ(Pref_GetBool(store.get(), "T", "v"), row.as_bool) << "'" << row.value << "'";
        EXPECT_EQ(Pref_GetInt(store.get(), "T", "v"), row.as_int) << "'" << row.value << "'";
        EXPECT_DOUBLE_EQ(Pref_GetDouble(store.get(), "T", "v"), row.as_double)
            << "'" << row.value << "'";
    }
    // Absent and null store answer "absent".
    EXPECT_EQ(Pref_GetBool(store.get(), "T", "missing"), 0);
    EXPECT_EQ(Pref_GetInt(nullptr, "T", "v"), 0);
    EXPECT_EQ(Pref_GetDouble(nullptr, "T", "v"), 0.0);
    EXPECT_EQ(Pref_GetString(nullptr, "T", "v"), nullptr);
    EXPECT_EQ(Pref_HasKey(nullptr, "T", "v"), 0);
}

TEST(Pref, GetEnumComparesWithCase) {
    const PrefStorePtr store = NewStore();
    // The list ends with null, which is how Pref_GetEnum knows its length.
    const char* const names[] = {"Portrait", "Landscape", "Auto", nullptr};
    // The result is the position in the list. The fallback 9 lies outside positions 0 to 2, so it
    // cannot be mistaken for a match; "landscape" falls back because letter case counts here.
    const struct Row {
        const char* value;
        int expected;
    } rows[] = {{"Portrait", 0}, {"Landscape", 1}, {"Auto", 2}, {"landscape", 9}, {"", 9}};
    for (const Row& row : rows) {
        ASSERT_EQ(Pref_SetString(store.get(), "E", "Orientation", row.value, 1), 1);
        EXPECT_EQ(Pref_GetEnum(store.get(), "E", "Orientation", names, 9), row.expected)
            << row.value;
    }
    EXPECT_EQ(Pref_GetEnum(store.get(), "E", "Missing", names, 9), 9);
    // A different fallback from the one above shows that the argument itself is returned.
    EXPECT_EQ(Pref_GetEnum(nullptr, "E", "Orientation", names, 4), 4);
}

TEST(Pref, TypedSettersFormatTable) {
    const PrefStorePtr store = NewStore();
    const struct Row {
        const char* key;
        // Lambdas without captures convert to this plain function pointer, so each row can call
        // its own setter with its own value.
        int (*set)(PrefStore*, const char*);
        const char* expected;
    } rows[] = {
        {"true", [](PrefStore* s, const char* k) { return Pref_SetBool(s, "N", k, 5, 1); }, "TRUE"},
        {"false", [](PrefStore* s, const char* k) { return Pref_SetBool(s, "N", k, 0, 1); },
         "FALSE"},
        {"one", [](PrefStore* s, const char* k) { return Pref_SetDouble(s, "N", k, 1.0, 1); },
         "1.000000"},
        {"neg", [](PrefStore* s, const char* k) { return Pref_SetDouble(s, "N", k, -0.5, 1); },
         "-0.500000"},
        {"round",
         [](PrefStore* s, const char* k) { return Pref_SetDouble(s, "N", k, 2.0000005, 1); },
         "2.000001"},
        {"big", [](PrefStore* s, const char* k) { return Pref_SetDouble(s, "N", k, 1e20, 1); },
         "100000000000000000000.000000"},
        {"int", [](PrefStore* s, const char* k) { return Pref_SetInt(s, "N", k, -42, 1); }, "-42"},
        {"min", [](PrefStore* s, const char* k) { return Pref_SetInt(s, "N", k, INT_MIN, 1); },
         "-2147483648"},
    };
    // Doubles are written with six decimals and no exponent: 2.0000005 rounds to "2.000001", and
    // 1e20, which a double holds exactly, needs all 21 digits before the point. INT_MIN has no
    // positive counterpart in an int, so it cannot be formatted by negating it first.
    for (const Row& row : rows) {
        ASSERT_EQ(row.set(store.get(), row.key), 1) << row.key;
        EXPECT_STREQ(Pref_GetString(store.get(), "N", row.key), row.expected) << row.key;
    }
}

TEST(Pref, EntryTextAndValueByPosition) {
    const PrefStorePtr store = NewStore();
    // The comment line is stored as an entry with key "#Comment" and the whole line as its value.
    // It takes position 0, so "Key One" is at position 1.
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[S]\n# c\nKey One = a = b\nK2:\n", nullptr, 1), 1);
    EXPECT_EQ(EntryTexts(store.get(), "s"),
              (std::vector<std::string>{"#Comment=# c", "Key One=a = b", "K2="}));
    EXPECT_STREQ(Pref_GetEntryValue(store.get(), "S", 1), "a = b");
    // Positions run from 0 to 2 here. Both one past the end and a negative position give null.
    EXPECT_EQ(Pref_GetEntryValue(store.get(), "S", 3), nullptr);
    EXPECT_EQ(Pref_GetEntryValue(store.get(), "S", -1), nullptr);
    EXPECT_EQ(Pref_GetEntryText(store.get(), "Missing", 0), nullptr);
    // A value longer than the old fixed buffer comes back whole.
    const std::string long_value(20000, 'z');
    // Appended as the fourth entry, hence position 3 in the next check.
    ASSERT_EQ(Pref_SetString(store.get(), "S", "Long", long_value.c_str(), 1), 1);
    EXPECT_EQ(std::string(Pref_GetEntryText(store.get(), "S", 3)), "Long=" + long_value);
}

TEST(Pref, DeleteKeyAndSection) {
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[A]\nx=1\ny=2\n[B]\nz=3\n", nullptr, 1), 1);
    EXPECT_EQ(Pref_DeleteKey(store.get(), "a", "X"), 1);
    // The result tells whether the section exists, not whether a key was removed: an absent key in
    // [A] gives 1, an unknown section gives 0.
    EXPECT_EQ(Pref_DeleteKey(store.get(), "A", "absent"), 1);
    EXPECT_EQ(Pref_DeleteKey(store.get(), "Nowhere", "x"), 0);
    EXPECT_EQ(EntryTexts(store.get(), "A"), std::vector<std::string>{"y=2"});

    // The section just looked up is the cached one: deleting it must not leave the cache dangling.
    EXPECT_STREQ(Pref_GetString(store.get(), "B", "z"), "3");
    EXPECT_EQ(Pref_DeleteSection(store.get(), "b"), 1);
    EXPECT_EQ(Pref_DeleteSection(store.get(), "B"), 0);
    EXPECT_EQ(Pref_GetString(store.get(), "B", "z"), nullptr);
    EXPECT_FALSE(Pref_HasSection(store.get(), "B"));
    // The section must start afresh: it goes to the end and holds only the new entry, with nothing
    // left of the deleted one.
    ASSERT_EQ(Pref_SetString(store.get(), "B", "z", "4", 1), 1);
    EXPECT_EQ(Pref_Format(store.get()), "[A]\r\ny = 2\r\n\r\n[B]\r\nz = 4\r\n");
}

TEST(Pref, ValueHeldWhileOtherKeysChange) {
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_SetString(store.get(), "S", "Held", "kept text", 1), 1);
    // Kept as a bare pointer on purpose, because the test is about how long the returned text
    // stays valid.
    const char* held = Pref_GetString(store.get(), "S", "Held");
    // Adds 200 keys and 200 sections so that growing containers must reallocate. The held text
    // survives only if its entry is not moved in memory.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Pref_SetInt(store.get(), "S", ("k" + std::to_string(i)).c_str(), i, 1), 1);
        ASSERT_EQ(Pref_SetInt(store.get(), ("Sec" + std::to_string(i)).c_str(), "k", i, 1), 1);
    }
    EXPECT_STREQ(held, "kept text");
    // Setting a key to its own current text is allowed.
    ASSERT_EQ(Pref_SetString(store.get(), "S", "Held", Pref_GetString(store.get(), "S", "Held"), 1),
              1);
    EXPECT_STREQ(Pref_GetString(store.get(), "S", "Held"), "kept text");
}

TEST(Pref, WriterLeavesOutWhatWouldNotReadBack) {
    const std::string log_path = qmk_test::MakeTempDir("log") + "/debug.txt";
    // The level is raised so that the writer's notes about left-out entries reach the file that is
    // searched below.
    Log_SetFile(log_path.c_str());
    Log_SetLevel(3);
    const PrefStorePtr store = NewStore();
    PrefStore* s = store.get();
    // CR and LF each become a blank, so the value stays on one line and has two blanks between
    // "line1" and "line2".
    ASSERT_EQ(Pref_SetString(s, "Plain", "Note", "line1\r\nline2", 1), 1);
    // Reading "pass=word = hunter2" back would split at the first "=" and give the key "pass", so
    // the entry is left out. The colon in "c:d" has the same effect.
    ASSERT_EQ(Pref_SetString(s, "Plain", "pass=word", "hunter2", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "c:d", "v", 1), 1);
    // A line that begins with "#", ";" or "!" would be read as a comment, so these three keys are
    // left out.
    ASSERT_EQ(Pref_SetString(s, "Plain", "#hash", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", ";semi", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "!bang", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "[k1", "v]", 1), 1);  // would read as a header
    // Without a closing bracket at the end the line is not a header, so this one is written. The
    // whole line decides, not the key alone.
    ASSERT_EQ(Pref_SetString(s, "Plain", "[k2", "v", 1), 1);
    // Reading trims blanks around a key, so "trail " and " lead" would come back under other
    // names.
    ASSERT_EQ(Pref_SetString(s, "Plain", "trail ", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", " lead", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "new\nline", "v", 1), 1);
    // An empty key is allowed: the line " = empty key" reads back as the same entry.
    ASSERT_EQ(Pref_SetString(s, "Plain", "", "empty key", 1), 1);
    // Setting "#Comment" adds a further entry instead of replacing the one before, so both good
    // comments appear in the output. The text must begin with a comment sign, which leaves out
    // "not a comment".
    ASSERT_EQ(Pref_SetString(s, "Plain", "#Comment", "; fine", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "#Comment", "not a comment", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Plain", "#Comment", "# two\nlines", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Bad\nName", "k", "v", 1), 1);
    // A header is trimmed when read, so this section would come back as "Lead". A bracket inside a
    // name, as in the next line, does no harm because the last bracket closes the header.
    ASSERT_EQ(Pref_SetString(s, " Lead", "k", "v", 1), 1);
    ASSERT_EQ(Pref_SetString(s, "Odd]Name", "k", "v", 1), 1);
    const std::string expected =
        "[Plain]\r\nNote = line1  line2\r\n[k2 = v\r\n = empty key\r\n; fine\r\n# two lines\r\n"
        "\r\n[Odd]Name]\r\nk = v\r\n";
    const std::string written = Pref_Format(s);
    EXPECT_EQ(written, expected) << "computed: " << Visible(written)
                                 << "\nexpected: " << Visible(expected);
    // The point of leaving entries out: what is written reads back to exactly the same bytes.
    EXPECT_EQ(ReadBack(written, nullptr), written);

    const std::string log = qmk_test::ReadFile(log_path);
    EXPECT_NE(log.find("PREF SAVE: Left out key \"pass=word\" of section [Plain]"),
              std::string::npos)
        << log;
    // The line break in the section name is logged as "?", so one message stays on one line.
    EXPECT_NE(log.find("PREF SAVE: Left out section [Bad?Name]"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << "values never reach the log";
    Log_SetLevel(0);
}

TEST(Pref, WriteUsesCrLfAndCreatesPrivateFile) {
    const std::string folder = qmk_test::MakeTempDir("pref");
    const std::string path = folder + "/user.tvu";
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_ReadBuffer(store.get(), "[Windows]\nMain.X=10\nMain.Y=20\n[File]\nPath=~/x\n",
                              nullptr, 1),
              1);
    // Under this mask a file created with the usual 0666 would get 0644, so the 0600 check passes
    // only if the writer asks for private access itself.
    const mode_t old_mask = umask(022);
    ASSERT_EQ(Pref_Write(store.get(), path.c_str()), 1);
    umask(old_mask);
    EXPECT_EQ(qmk_test::ReadFile(path),
              "[Windows]\r\nMain.X = 10\r\nMain.Y = 20\r\n\r\n[File]\r\nPath = ~/x\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No helper file may remain beside the target after a successful save.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"user.tvu"});

    const PrefStorePtr again = NewStore();
    ASSERT_EQ(Pref_Read(again.get(), path.c_str(), nullptr, 1), 1);
    EXPECT_EQ(Pref_Format(again.get()), Pref_Format(store.get()));
}

TEST(Pref, FailedSaveLeavesPreviousFileIntact) {
    const std::string folder = qmk_test::MakeTempDir("pref");
    const std::string path = folder + "/tolvanes.ini";
    const std::string previous = "[File]\r\nPath = <My Documents>\r\n";
    qmk_test::WriteFile(path, previous);
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_Read(store.get(), path.c_str(), nullptr, 1), 1);
    // 500 entries make the new text far longer than the 100 bytes allowed below, so the save must
    // break off partway.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(Pref_SetInt(store.get(), "Big", ("Key" + std::to_string(i)).c_str(), i, 1), 1);
    }
    // The disk fills after 100 bytes of the new file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    full.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    errno = 0;
    const int result = Pref_Write(store.get(), path.c_str());
    // Saved at once, because the setrlimit call that follows may change errno.
    const int err = errno;
    // Lifted before the checks, since the limit holds for every file the process writes, test
    // reports included.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, EFBIG);
    // The old file must keep every byte and the unfinished one must be gone, so the target may be
    // replaced only once the new text is complete.
    EXPECT_EQ(qmk_test::ReadFile(path), previous);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"tolvanes.ini"});
}

TEST(Pref, ReadFailuresLeaveStoreUnchanged) {
    const std::string folder = qmk_test::MakeTempDir("pref");
    const PrefStorePtr store = NewStore();
    ASSERT_EQ(Pref_SetString(store.get(), "S", "k", "v", 1), 1);
    // A snapshot in text form, compared after both failed reads.
    const std::string before = Pref_Format(store.get());
    errno = 0;
    EXPECT_EQ(Pref_Read(store.get(), (folder + "/missing.ini").c_str(), "Default", 1), 0);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // A folder can be opened for reading, but reading from it fails with EISDIR, so this failure
    // comes at a later step than the missing file.
    EXPECT_EQ(Pref_Read(store.get(), folder.c_str(), "Default", 1), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(Pref_Format(store.get()), before);
    // The default section must not be created before the file has been read.
    EXPECT_FALSE(Pref_HasSection(store.get(), "Default"));
    EXPECT_EQ(Pref_Write(store.get(), (folder + "/no/such/folder.ini").c_str()), 0);
}
