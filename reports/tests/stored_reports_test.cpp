#include "reports/stored_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/appl.h"

namespace {

std::vector<int> Listed(int kind) {
    std::vector<int> types;
    for (const int* t = Report_ListTypes(kind); *t != -1; ++t) types.push_back(*t);
    return types;
}

std::string Refused(int kind, int type) {
    const char* program = Report_RefusedBy(kind, type);
    return program != nullptr ? program : "opened";
}

// Each program opens its own and the shared reports and names the sibling of every other.
TEST(StoredReports, RefusalTableByProduct) {
    const struct Row {
        const char* name;
        int kind;
        const char* by_type[8];  // types 0 to 6, then research 16
    } rows[] = {
        {"estate",
         kApplEstate,
         {"opened", "opened", "opened", "opened", "Quorrin", "Brismel", "opened", "opened"}},
        {"gift",
         kApplGift,
         {"Tolvane", "Tolvane", "Tolvane", "opened", "Quorrin", "opened", "opened", "opened"}},
        {"cost",
         kApplBasis,
         {"Tolvane", "Tolvane", "Tolvane", "Tolvane", "opened", "Brismel", "opened", "opened"}},
        {"research program, as the estate program",
         kApplChanges,
         {"opened", "opened", "opened", "opened", "Quorrin", "Brismel", "opened", "opened"}},
    };
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 16};
    for (const Row& row : rows) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Refused(row.kind, types[i]), row.by_type[i])
                << row.name << ", type " << types[i];
        }
    }
}

// Cost reads a stored Date of Gift report as Brismel's and opens Date of Death with Close.
TEST(StoredReports, CostProgramRefusesGiftAndOpensDeathWithClose) {
    EXPECT_EQ(Refused(kApplBasis, 5), "Brismel");
    EXPECT_EQ(Refused(kApplBasis, 6), "opened");
}

// The gift and cost lists reach their own reports (5 and 4) and the sibling reports the
// refusal table turns away.
TEST(StoredReports, ReportListTypes) {
    EXPECT_EQ(Listed(kApplEstate), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Listed(kApplGift), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Listed(kApplBasis), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
