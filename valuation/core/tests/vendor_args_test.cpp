// The vendor grammar's refusals and its state across vendor words.
#include "valuation/core/vendor_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/paths.h"

namespace {

// Feeds the words in order to one VendorArgs, so state carries from word to word. Words that
// VendorArgs_Take does not consume are collected in left when the caller passes it.
VendorArgs Take(const std::vector<std::string>& words, std::vector<std::string>* left = nullptr) {
    VendorArgs args;
    for (const std::string& word : words) {
        if (!VendorArgs_Take(&args, word) && left) left->push_back(word);
    }
    return args;
}

TEST(VendorArgs, ADateThatIsNoCalendarDayIsRefusedNotCarriedOver) {
    for (const char* word : {"20240230", "2024-03-15", "today", "20241301", "0"}) {
        const VendorArgs args = Take({"NCAS", "DOD", word, "in", "out"});
        // A refused date still uses up its place: the type moves state from 1 to 2, the date to 3,
        // and the two paths to 4 and 5.
        EXPECT_EQ(args.date, 0) << word;
        EXPECT_EQ(args.error, std::string("Invalid date: ") + word) << word;
        EXPECT_EQ(args.state, 5) << "the words after it are still its paths";
    }
    EXPECT_EQ(Take({"NCAS", "DOD", "20240229", "in", "out"}).error, "");
}

TEST(VendorArgs, APathOverTheCapacityIsRefusedNeverCut) {
    // Exactly kPathCapacity characters is the shortest length refused, so this tests the limit
    // itself.
    const std::string longer(kPathCapacity, 'a');
    // The three cases reach different branches: a plain input path, an output made into a full
    // path, and a WZANE file that would also have become the output.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"LACKNER", longer, "out"},
          std::vector<std::string>{"NCAS", "DOD", "20240315", "in", longer},
          std::vector<std::string>{"WZANE", longer}}) {
        const VendorArgs args = Take(words);
        EXPECT_EQ(args.error.rfind("Path too long: ", 0), 0u) << args.error;
        EXPECT_LT(args.input.size(), kPathCapacity);
        EXPECT_LT(args.output.size(), kPathCapacity);
    }
}

TEST(VendorArgs, ALaterVendorWordStartsANewVendorAndKeepsWhatItDoesNotSet) {
    std::vector<std::string> left;
    // After five arguments NCAS takes no more, so FASTER is looked up as a vendor word. Its file
    // sets both paths and returns state to 0, which leaves "more" unconsumed.
    const VendorArgs args = Take(
        {"NCAS", "APR", "20240315", "/a/in", "/a/out", "FASTER", "DOD", "/b/x.fai", "more"}, &left);
    EXPECT_EQ(args.vendor, kVendorFaster);
    EXPECT_EQ(args.report_type, kReportDeath);
    EXPECT_EQ(args.date, Date_Parse("20240315", kDateYyyymmdd)) << "stays until overwritten";
    EXPECT_EQ(args.input, "/b/x.fai");
    EXPECT_EQ(args.output, "/b/x");
    EXPECT_EQ(left, std::vector<std::string>{"more"});
}

TEST(VendorArgs, TheReportTypeStartsAtTheDateOfDeath) {
    EXPECT_EQ(Take({"FASTER"}).report_type, kReportDeath);
    EXPECT_EQ(Take({"PNC"}).report_type, kReportAppraisal);
    // The appraisal type set by APR does not survive, because the LACKNER word brings its own
    // report type.
    EXPECT_EQ(Take({"NCAS", "APR", "20240315", "i", "o", "LACKNER"}).report_type, kReportDeath);
    EXPECT_EQ(Take({"x"}).vendor, kVendorNone);
}

}  // namespace
