/*
 * Exercises the expansion of what a user types into a full identifier, and the adding of a check
 * digit. Typed text may be a shortcut from the settings or a letter with digits that names a
 * savings bond, and a shortcut's value may itself be such a bond form. Both functions rewrite the
 * caller's buffer in place, so the tests copy each input into a fresh array and compare the array
 * afterwards. Two settings steer the result and are set anew for each table row.
 */
#include "engine/shortcuts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/tests/engine_fixture.h"
#include "foundation/ident.h"
#include "foundation/settings.h"

using engine_test::Day;
using engine_test::EngineTest;

namespace {

class Shortcuts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base setup has to run before this. The three entries serve a plain lookup, a value
        // that is itself a bond form and needs a second step, and a 26-letter value that is too
        // long for the buffer.
        ASSERT_EQ(Setting_InstallDefaults("Shortcut", {{"ibm", "459200101"},
                                                       {"bond69", "E6901"},
                                                       {"long", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}}),
                  1);
    }

    // Sets both switches every time, so a row never inherits the state of the row before it.
    static void Switches(bool shortcuts, bool check_digit) {
        Setting_SetBool("Input", "Use Shortcuts", shortcuts);
        Setting_SetBool("Input", "Check Digit", check_digit);
    }
};

std::string BondE(int year, int month) {
    // The lookup yields null for a month without a bond, and std::string must not be built from
    // null.
    const char* bond = SavingsBond_SeriesE(Day(year, month, 1));
    return bond ? bond : "(none)";
}

std::string BondH(int year, int month) {
    const char* bond = SavingsBond_SeriesH(Day(year, month, 1));
    return bond ? bond : "(none)";
}

}  // namespace

TEST_F(Shortcuts, ExpandTable) {
    // The series tables are the identifier module's; these rows check which month each typed
    // form stands for, so the expected identifiers of other months come from those tables.
    ASSERT_EQ(BondE(2027, 12).size(), 8u);  // a 2027 reading of E2712 would expand
    // With no bond in December 1927 but one in December 2027, the failing row for E2712 shows
    // which century was chosen.
    ASSERT_EQ(BondE(1927, 12), "(none)");
    ASSERT_EQ(BondE(2028, 1), "(none)");
    const struct Row {
        const char* name;
        const char* typed;
        bool shortcuts;
        bool check_digit;
        // A std::string, because some rows take their value from a temporary returned by BondE or
        // BondH; a plain pointer to it would dangle.
        std::string want;
        StatusCode want_status;
    } rows[] = {
        {"shortcut key ignores case", "IBM", true, false, "459200101", kStatusOk},
        {"shortcuts off", "IBM", false, false, "IBM", kStatusBadArgument},
        {"no such shortcut", "MSFT", true, false, "MSFT", kStatusOk},
        {"shortcut value cut to 21", "LONG", true, false, "ABCDEFGHIJKLMNOPQRSTU", kStatusOk},
        {"shortcut to a bond form", "Bond69", true, false, "912537PY", kStatusOk},
        {"series E January 1969", "E6901", false, false, "912537PY", kStatusOk},
        {"with its check digit", "E6901", false, true, "912537PY7", kStatusOk},
        {"series H January 1980", "H8001", false, false, BondH(1980, 1), kStatusOk},
        {"series EE December 2026", "E2612", false, false, BondE(2026, 12), kStatusOk},
        {"2701 is 1927, before series E", "E2712", false, false, "E2712", kStatusBadArgument},
        {"January 2028 has no bond", "E2801", false, false, "E2801", kStatusBadArgument},
        {"month 13", "E2613", false, false, "E2613", kStatusBadArgument},
        {"month 13, shortcuts on", "E2613", true, false, "E2613", kStatusOk},
        {"month 0", "E6900", false, false, "E6900", kStatusBadArgument},
        {"lower-case letter", "e6901", false, false, "e6901", kStatusBadArgument},
        {"four characters", "E690", false, false, "E690", kStatusBadArgument},
        {"six characters", "E69011", false, false, "E69011", kStatusBadArgument},
        {"other letter", "G6901", false, false, "G6901", kStatusBadArgument},
        {"blank among the digits", "E 101", false, false, "E 101", kStatusBadArgument},
        {"three digits, then a letter", "E101X", false, false, BondE(2001, 1), kStatusOk},
        {"three digits, then a blank", "E801 ", false, false, BondE(2008, 1), kStatusOk},
        {"one digit before a letter: January 2000", "E1X01", false, false, BondE(2000, 1),
         kStatusOk},
        {"a zero, then letters: month 0", "E0XXX", false, false, "E0XXX", kStatusBadArgument},
        {"no digit", "EXXXX", false, false, "EXXXX", kStatusBadArgument},
        {"series HH, three digits", "H801X", false, false, BondH(2008, 1), kStatusOk},
        {"sign before the digits", "E+101", false, false, "E+101", kStatusBadArgument},
    };
    // The bond rows fit one reading: the leading digits form a number whose last two digits are
    // the month and the rest the year. So 6901 is January 1969, 801 is January 2008, 1 is year 0
    // and month 1, and 0 fails with month 0. Text that expands to nothing stays as typed; its
    // status is kStatusOk with shortcuts on and kStatusBadArgument with them off.
    for (const Row& row : rows) {
        Switches(row.shortcuts, row.check_digit);
        char identifier[kPortIdentifierMax + 1];
        std::snprintf(identifier, sizeof identifier, "%s", row.typed);
        const StatusCode status = Port_ExpandShortcut(identifier);
        EXPECT_EQ(std::string(identifier), row.want) << row.name;
        EXPECT_EQ(status, row.want_status) << row.name;
    }
}

TEST_F(Shortcuts, CheckDigitTable) {
    // Either the setting or the force argument is enough to add the digit. For 03783310 every
    // second digit is doubled and the digits are summed: 0+6+7+7+3+6+1+0 = 30, so the check digit
    // is 0. Identifiers that are already whole, or that match no base form, stay unchanged.
    const struct Row {
        const char* name;
        const char* base;
        bool setting;
        int force;
        const char* want;
    } rows[] = {
        {"CUSIP base, forced", "03783310", false, 1, "037833100"},
        {"blank inside", "91253 7PY", true, 0, "91253 7PY"},
        {"CUSIP base, setting on", "912537PY", true, 0, "912537PY7"},
        {"CUSIP base, both off", "03783310", false, 0, "03783310"},
        {"whole CUSIP", "037833100", true, 1, "037833100"},
        {"SEDOL base", "B0YBKJ", false, 1, "B0YBKJ7"},
        {"ISIN base", "US037833100", false, 1, "US0378331005"},
        {"whole ISIN", "US0378331005", false, 1, "US0378331005"},
        {"ticker", "IBM", true, 1, "IBM"},
        {"empty", "", true, 1, ""},
    };
    for (const Row& row : rows) {
        Setting_SetBool("Input", "Check Digit", row.setting);
        char identifier[kPortIdentifierMax + 1];
        std::snprintf(identifier, sizeof identifier, "%s", row.base);
        Port_AddCheckDigit(identifier, row.force);
        EXPECT_STREQ(identifier, row.want) << row.name;
    }
}

TEST_F(Shortcuts, NothingGrowsPastTheBuffer) {
    Switches(true, true);
    // Eight characters and the terminator fill the nine bytes, so the digit is left off rather
    // than written past the end. The ten-byte array below has room for it.
    char exact[9] = "03783310";  // no room for the digit
    Port_AddCheckDigit(exact, 1);
    EXPECT_STREQ(exact, "03783310");
    char roomy[10] = "03783310";
    Port_AddCheckDigit(roomy, 1);
    EXPECT_STREQ(roomy, "037833100");

    char small[6] = "IBM";  // the shortcut's value is cut to the buffer
    EXPECT_EQ(Port_ExpandShortcut(small), kStatusOk);
    // Six bytes hold five characters and the terminator.
    EXPECT_STREQ(small, "45920");
    char bond[9] = "E6901";  // the bond fits, its check digit does not
    EXPECT_EQ(Port_ExpandShortcut(bond), kStatusOk);
    EXPECT_STREQ(bond, "912537PY");
    EXPECT_EQ(Port_ExpandShortcut(nullptr, 22), kStatusBadArgument);
}
