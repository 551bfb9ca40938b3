// The input check: the seven rules in order, their switches, minimum lengths on trimmed texts,
// the pass-through rule's billing condition, and the entry and list limits.
#include "valuation/core/input_check.h"

#include <gtest/gtest.h>

#include <string>

#include "valuation/core/tests/core_fixture.h"

namespace {

using InputCheck = EstateSettings;

std::string Entry(const std::string& message) {
    return "\x95 " + message + "\r\n\r\n";
}

void Require(const char* word, int minimum) {
    ASSERT_EQ(Setting_SetBool("Input", (std::string("Field ") + word).c_str(), 1), 1);
    ASSERT_EQ(Setting_SetInt("Input", (std::string("Min ") + word).c_str(), minimum), 1);
}

TEST_F(InputCheck, RulesTable) {
    struct Row {
        const char* name;
        const char* word;
        int minimum;
        InputFields fields;
        std::string expected;
    };
    InputFields filled;
    filled.name = "Smith";
    filled.general = "ACC-1";
    filled.extra = "x";
    filled.titles[0] = "T0";
    filled.titles[1] = "T1";
    filled.titles[2] = "T2";
    InputFields blank_name = filled;
    blank_name.name = "   Al   ";
    InputFields long_extra = filled;
    long_extra.extra = std::string(64, ' ') + "tail";
    const Row rows[] = {
        {"switch off: nothing checked", nullptr, 0, InputFields{}, ""},
        {"name too short after the blanks go", "Name", 3, blank_name,
         Entry("You must provide a Name.")},
        {"name long enough", "Name", 2, blank_name, ""},
        {"empty account", "General", 1, InputFields{}, Entry("You must provide an Account.")},
        {"extra counts its first 64 characters only", "Extra", 1, long_extra,
         Entry("You must provide an entry.")},
        {"third title", "Title 2", 1, InputFields{}, Entry("You must provide a third Title.")},
        {"pass-through without a custom billing choice", "Passthrough", 1, InputFields{}, ""},
    };
    for (const Row& row : rows) {
        SetUp();
        if (row.word) Require(row.word, row.minimum);
        EXPECT_EQ(CheckInput(row.fields), row.expected) << row.name;
        TearDown();
    }
    SetUp();
}

TEST_F(InputCheck, PassthroughRuleOnlyForCustomBilling) {
    Require("Passthrough", 2);
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Custom"), 1);
    EXPECT_EQ(CheckInput(InputFields{}), Entry("You must provide a Passthrough."));
}

TEST_F(InputCheck, FailuresComeInTableOrder) {
    for (const char* word :
         {"Title 2", "Name", "Passthrough", "General", "Title", "Extra", "Title 1"})
        Require(word, 1);
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Custom"), 1);
    EXPECT_EQ(CheckInput(InputFields{}),
              Entry("You must provide a Name.") + Entry("You must provide an Account.") +
                  Entry("You must provide an entry.") + Entry("You must provide a Passthrough.") +
                  Entry("You must provide a Title.") + Entry("You must provide a second Title.") +
                  Entry("You must provide a third Title."));
}

TEST_F(InputCheck, LongMessagesAreCutToTheEntryAndListLimits) {
    for (const char* word : {"Name", "General", "Extra", "Title", "Title 1", "Title 2"}) {
        Require(word, 1);
        ASSERT_EQ(Setting_SetString("Input", (std::string("Error ") + word).c_str(),
                                    std::string(400, word[0]).c_str()),
                  1);
    }
    const std::string list = CheckInput(InputFields{});
    // Four whole entries of 255 bytes fit 1023; the fifth does not.
    ASSERT_EQ(list.size(), 4u * kInputEntryMax);
    EXPECT_EQ(list.substr(0, kInputEntryMax), Entry(std::string(249, 'N')));
    EXPECT_EQ(list.substr(3 * kInputEntryMax, 3), "\x95 T");
}

TEST_F(InputCheck, FromPortfolioTakesTheFormFields) {
    Str_Copy(portfolio->name, "Al", sizeof portfolio->name);
    Require("Name", 3);
    EXPECT_EQ(CheckInput(InputCheck_FromPortfolio(portfolio.get())),
              Entry("You must provide a Name."));
    std::string message;
    EXPECT_TRUE(InputCheck_Fails(InputCheck_FindRule("Name"),
                                 InputCheck_FromPortfolio(portfolio.get()), &message));
    EXPECT_EQ(message, "You must provide a Name.");
    EXPECT_EQ(InputCheck_FindRule("Nope"), -1);
}

}  // namespace
