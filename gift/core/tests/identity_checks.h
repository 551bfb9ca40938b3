// Shared by the identity tests of the valuation programs: registers an identity as the program
// does and checks what the identity record, the installed defaults and a fresh valuation
// context then hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/calc.h"
#include "engine/maker_contact.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "valuation/core/program_identity.h"

namespace identity_test {

// One program's expectations: CheckIdentity registers identity and compares what the program then
// reports with the other fields. Besides being compared itself, kind selects the expected "Name
// Text" and the expected calculation policy.
struct IdentityRow {
    const ProgramIdentity* identity;
    int kind;
    const char* name;
    const char* web_path;
    std::vector<int> dates;  // the menu images between the shared head and the look-ups
    const char* title;
    const char* export_type;
};

// Copies up to the closing -1, which is left out. A null list gives an empty vector, so it fails a
// comparison instead of being dereferenced.
inline std::vector<int> Ids(const int* list) {
    std::vector<int> ids;
    for (; list != nullptr && *list != -1; ++list) ids.push_back(*list);
    return ids;
}

// A null result becomes "", because a std::string can't be built from a null pointer; an absent
// key and an empty value therefore look the same to the checks.
inline std::string Setting(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

inline void CheckIdentity(const IdentityRow& row) {
    const std::string page = std::string("https://") + kMakerWebAddress + row.web_path;
    // Registration comes first, since the getters below are expected to answer for this identity.
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_EQ(ProgramIdentity_Register(*row.identity), kStatusOk);
    EXPECT_EQ(Appl_GetKind(), row.kind) << row.name;
    EXPECT_STREQ(Appl_GetProductName(), row.name);
    EXPECT_STREQ(Appl_GetShortName(), row.name);
    EXPECT_STREQ(Appl_GetVersion(0), "9.2.0");
    EXPECT_STREQ(Appl_GetVersion(1), "9.2.0");
    EXPECT_STREQ(Appl_GetFileExtension(), "qmk");
    EXPECT_EQ(std::string(Appl_GetWebAddress(0)), page);
    EXPECT_EQ(std::string(Appl_GetWebAddress(1)), page + "?VERSION=9.2.0");

    // The comparison is by order as well as content: with dates {1305, 1406} the expected list
    // runs 57637, 1305, 1406, 1521.
    std::vector<int> images = {57600, 57601, 57603, 57635, 57634, 57637};
    images.insert(images.end(), row.dates.begin(), row.dates.end());
    for (int id : {1521, 1522, 1523, 1524, 19014, 19016, 57643, 19013, 19100}) images.push_back(id);
    EXPECT_EQ(Ids(Appl_GetMenuBitmapIds()), images) << row.name;
    EXPECT_EQ(Ids(Appl_GetIndicators()), (std::vector<int>{0, 59137, 59138})) << row.name;

    // Empties the settings first, so the values read below come from Appl_InstallDefaults and not
    // from an earlier row.
    Setting_FreeAll();
    ASSERT_EQ(Appl_InstallDefaults(), kStatusOk) << row.name;
    EXPECT_EQ(Setting("Report", "Title Default.0"), row.title);
    EXPECT_EQ(Setting("Export", "Type"), row.export_type);
    EXPECT_EQ(Setting("Report", "Disclaim.Foot"), Defaults_FooterNotice(row.name, "9.2.0"));
    EXPECT_EQ(Setting("Report", "Name Text"),
              row.kind == kApplEstate ? "Estate of" : "Portfolio of");

    // The arithmetic follows the program registered last.
    CalcContext* made = nullptr;
    ASSERT_EQ(Calc_Create(&made), kStatusOk);
    const CalcContextPtr context(made);
    // Calc_Create is given no kind, so agreement with Calc_PolicyFor(row.kind) shows that the
    // registration chose the policy.
    EXPECT_EQ(context->policy.split_mode, Calc_PolicyFor(row.kind).split_mode) << row.name;
    EXPECT_EQ(context->policy.closeAddsIncome, Calc_PolicyFor(row.kind).closeAddsIncome);
    Setting_FreeAll();
}

}  // namespace identity_test
