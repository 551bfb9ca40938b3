// The gift program's Export page: what its OK stores.
#include "gift/opt_export_gift.h"

#include <gtest/gtest.h>

namespace {

TEST(OptExportGift, EveryKeyTheGiftProfileWritesIsARowOfThePage) {
    COptExportGift page;
    ASSERT_TRUE(page.Profile().written.has_value());
    EXPECT_TRUE(OptRow_UnknownKeys(COptExport::Rows(), *page.Profile().written).empty());
}

}  // namespace
