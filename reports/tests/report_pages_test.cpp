// The print font's weight by name and freeing a page list.
#include "reports/report_pages.h"

#include <gtest/gtest.h>

#include "foundation/list.h"
#include "foundation/text_page.h"

namespace {

TEST(ReportPages, FontWeightByExactName) {
    // The match is case-sensitive: "Bold" weighs 900 but "bold" gets 400, the weight that
    // unlisted, empty and null names share.
    struct Row {
        const char* name;
        int weight;
    } rows[] = {{"Normal", 500}, {"Bold", 900},  {"bold", 400},
                {"", 400},       {nullptr, 400}, {"Light", 400}};
    for (const Row& row : rows)
        EXPECT_EQ(Report_GetFontWeight(row.name), row.weight) << (row.name ? row.name : "null");
    // The name list has no count; a null after the last name ends it, so a loop over it must stop
    // there.
    const char* const* names = Report_GetFontWeightNames();
    EXPECT_STREQ(names[0], "Normal");
    EXPECT_STREQ(names[1], "Bold");
    EXPECT_EQ(names[2], nullptr);
}

TEST(ReportPages, FreePagesFreesEveryPageAndTheList) {
    List* pages = nullptr;
    ASSERT_EQ(List_Create(&pages), 1);
    for (int i = 0; i < 3; ++i) {
        TextPage* page = nullptr;
        ASSERT_EQ(Page_Create(&page, 80, 66, 0, 0, 0, 0, 0, nullptr), kStatusOk);
        ASSERT_EQ(List_Append(pages, page), 1);
    }
    Report_FreePages(&pages);  // the sanitizer reports a leak or a double free
    EXPECT_EQ(pages, nullptr);
    // The first call set pages to null, so this one has nothing to free; a null address is
    // accepted as well.
    Report_FreePages(&pages);
    Report_FreePages(nullptr);
}

}  // namespace
