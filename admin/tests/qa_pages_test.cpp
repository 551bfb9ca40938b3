// The administrator's option sheet: the pages and rows each program gets, the rows the type
// fields show and hide, the Billing page's price rule, and that a value set at the
// installation, group or user level is what that program then reads from that layer.
#include "admin/qa_pages.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/option_rows.h"
#include "admin/qa_appl.h"
#include "admin/qa_group.h"
#include "admin/qa_user.h"
#include "admin/tests/admin_ui.h"
#include "foundation/entr.h"
#include "framework/dpi.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "testsupport/child_process.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

using admin_test::AdminUi;
using qmk_test::ReadFile;

QTabWidget* Tabs(const test::ModalCtx& c) {
    return qobject_cast<QTabWidget*>(c.item(plat::PropertySheet::kTabControlId).widget());
}

std::vector<std::string> TabTitles(const test::ModalCtx& c) {
    std::vector<std::string> titles;
    for (int i = 0; Tabs(c) && i < Tabs(c)->count(); ++i)
        titles.push_back(Tabs(c)->tabText(i).toStdString());
    return titles;
}

// A control of the page window (ids repeat across pages).
test::Probe On(QWidget* page, int id) {
    return test::Probe(plat::Wnd(page).Item(id).widget());
}

// Presses one of the sheet's own buttons (the pages' path controls reuse ids 1 and 2).
void Press(const test::ModalCtx& c, int id) {
    test::Probe(c.sheet->Item(id).widget()).click();
}

// Makes the tab active and answers its page window.
QWidget* ShowTab(const test::ModalCtx& c, int tab) {
    Tabs(c)->setCurrentIndex(tab);
    return c.sheet->GetPage(tab)->widget();
}

class OptionSheet : public AdminUi {
protected:
    std::string ApplFile(int index) const {
        return prog_ + "/" + Entr_GetProductPrefFiles(index)->main_file;
    }
    // The application-options run of the index with the sheet driven by the script.
    StatusCode RunSheet(int index, test::Script script) {
        test::ExpectModal(std::move(script));
        return Admin_EditApplOptions(
            index, [index] { return Admin_RunOptionsSheet(index, "Options", nullptr) == IDOK; });
    }
};

TEST_F(OptionSheet, ResearchProgramGetsCommunicationAndBillingWithItsOwnDestination) {
    const StatusCode rc = RunSheet(2, [&](test::ModalCtx& c) {
        EXPECT_EQ(c.kind, "sheet");
        EXPECT_EQ(TabTitles(c), (std::vector<std::string>{"Communication", "Billing"}));
        QWidget* page = ShowTab(c, 1);
        for (int id : {1116, 1095, 1080, 1082}) EXPECT_TRUE(On(page, id).isVisible()) << id;
        for (int id : {1004, 1008, 1077, 1012, 1010, 1011, 1013})
            EXPECT_FALSE(On(page, id).isVisible()) << id;
        EXPECT_EQ(On(page, 1080).widget()->y(), Dpi_DialogUnitsToPixelsY(39));
        EXPECT_EQ(On(page, 1082).widget()->y(), Dpi_DialogUnitsToPixelsY(54));
        EXPECT_EQ(On(page, 1080).widget()->x(), Dpi_DialogUnitsToPixelsX(107));
        admin_test::CheckLayoutAndSave(page, "qmkadmin-fendral-billing");
        On(page, 1095).select("Printer and Screen");
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    const std::string file = ReadFile(ApplFile(2));
    EXPECT_NE(file.find("Send To = 3"), std::string::npos) << file;
    EXPECT_EQ(file.find("Bill To"), std::string::npos) << file;
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// The default folder is stored with back-slashes ("<My Documents>\QMK Systems\Fendral"): it is
// shown with slashes, once in the list, and OK without a change stores nothing new.
TEST_F(OptionSheet, DefaultFolderShowsSlashesAndKeepsItsStoredText) {
    const StatusCode rc = RunSheet(2, [&](test::ModalCtx& c) {
        QWidget* page = ShowTab(c, 1);
        auto* combo = On(page, 1116).widget()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdString(), "<My Documents>/QMK Systems/Fendral");
        int same = 0;
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_EQ(combo->itemText(i).indexOf(QLatin1Char('\\')), -1)
                << combo->itemText(i).toStdString();
            same += combo->itemText(i) == combo->currentText();
        }
        EXPECT_EQ(same, 1);
        admin_test::CheckLayoutAndSave(page, "qmkadmin-fendral-billing-path");
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    EXPECT_EQ(ReadFile(ApplFile(2)).find("Path"), std::string::npos) << ReadFile(ApplFile(2));
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, CostBasisProgramHidesTheRowsItDoesNotUse) {
    const StatusCode rc = RunSheet(1, [&](test::ModalCtx& c) {
        EXPECT_EQ(TabTitles(c), (std::vector<std::string>{"Standard", "Methodology",
                                                          "Communication", "Report", "Billing"}));
        QWidget* page = c.sheet->GetPage(0)->widget();
        EXPECT_FALSE(On(page, 1074).isVisible()) << "no IRS mode";
        EXPECT_TRUE(On(page, 1075).isVisible());
        page = ShowTab(c, 1);
        for (int id : {1010, 1006, 1009, 1013}) EXPECT_FALSE(On(page, id).isVisible()) << id;
        for (int id : {1005, 1007, 1012, 1011}) EXPECT_TRUE(On(page, id).isVisible()) << id;
        page = ShowTab(c, 3);
        for (int id : {6710, 6711, 6712, 1349, 1350, 1351, 1094})
            EXPECT_FALSE(On(page, id).isVisible()) << id;
        EXPECT_TRUE(On(page, 1353).isVisible());
        page = ShowTab(c, 4);
        EXPECT_TRUE(On(page, 1077).isVisible());
        EXPECT_EQ(On(page, 1077).widget()->y(), Dpi_DialogUnitsToPixelsY(39));
        EXPECT_EQ(On(page, 1010).widget()->y(), Dpi_DialogUnitsToPixelsY(54));
        Press(c, IDCANCEL);
    });
    EXPECT_EQ(rc, kStatusUserAbort);
    EXPECT_EQ(Listing(), "");
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, EveryPageOfTheEstateSheetLaysOutAndOkChangingNothingStoresNothing) {
    const StatusCode rc = RunSheet(0, [&](test::ModalCtx& c) {
        const std::vector<std::string> titles = TabTitles(c);
        ASSERT_EQ(titles.size(), 7u);
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-options-sheet");
        for (int tab = 0; tab < 7; ++tab) {
            admin_test::CheckLayoutAndSave(ShowTab(c, tab), "qmkadmin-options-" + titles[tab]);
        }
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    EXPECT_EQ(ReadFile(ApplFile(0)), "") << "every value equals the defaults beneath";
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, GiftSheetShowsItsOwnRowsOnEveryPageAndStoresTheGiftPrice) {
    const StatusCode rc = RunSheet(3, [&](test::ModalCtx& c) {
        const std::vector<std::string> titles = TabTitles(c);
        ASSERT_EQ(titles, (std::vector<std::string>{"Standard", "Methodology", "Communication",
                                                    "Report", "Billing"}));
        admin_test::CheckLayoutAndSave(c.window, "qmkadmin-brismel-options-sheet");
        for (int tab = 0; tab < 5; ++tab) {
            admin_test::CheckLayoutAndSave(ShowTab(c, tab),
                                           "qmkadmin-brismel-options-" + titles[tab]);
        }
        QWidget* page = ShowTab(c, 0);
        EXPECT_FALSE(On(page, 1074).isVisible()) << "no IRS mode";
        EXPECT_TRUE(On(page, 1075).isVisible());
        auto* folders = On(page, 1017).widget()->findChild<QComboBox*>();
        ASSERT_NE(folders, nullptr);
        EXPECT_TRUE(folders->itemText(0).endsWith("Brismel")) << folders->itemText(0).toStdString();
        page = ShowTab(c, 1);
        for (int id : {1005, 1007, 1010, 1006, 1009, 1012, 1013})
            EXPECT_TRUE(On(page, id).isVisible()) << id;
        EXPECT_FALSE(On(page, 1011).isVisible()) << "payments default";
        page = ShowTab(c, 3);
        for (int id : {1349, 1350, 1351, 1353}) EXPECT_TRUE(On(page, id).isVisible()) << id;
        for (int id : {1094, 6710, 6711, 6712}) EXPECT_FALSE(On(page, id).isVisible()) << id;
        // The opposite of the default shown, so that the change is stored.
        const std::string note = On(page, 1350).text();
        EXPECT_TRUE(note == "No" || note == "Yes") << note;
        On(page, 1350).select(note == "Yes" ? "No" : "Yes");
        page = ShowTab(c, 4);
        const struct {
            int id;
            int top;
        } prices[] = {{1012, 39}, {1010, 54}, {1011, 69}, {1013, 84}};
        for (const auto& price : prices) {
            EXPECT_TRUE(On(page, price.id).isVisible()) << price.id;
            EXPECT_EQ(On(page, price.id).widget()->y(), Dpi_DialogUnitsToPixelsY(price.top))
                << price.id;
        }
        for (int id : {1004, 1005, 1006, 1007, 1008, 1077, 1080, 1082})
            EXPECT_FALSE(On(page, id).isVisible()) << id;
        On(page, 1012).setText("9.75");
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    const std::string file = ReadFile(ApplFile(3));
    EXPECT_NE(file.find("34 = 9.75\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Note Excluded Dividends = "), std::string::npos) << file;
    for (const char* absent :
         {"IRS", "Show Accruals Default", "Research", "Note Excluded Accruals"})
        EXPECT_EQ(file.find(absent), std::string::npos) << absent << "\n" << file;
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, ImportTypeShowsTheGroupsItUses) {
    qmk_test::WriteFile(ApplFile(0), "[Import]\r\nType = SunGard\r\n");
    const std::vector<int> custom = {1367, 1369}, fixed = {1357, 1358, 1363, 1365},
                           fields = {1131, 1356};
    auto expect_groups = [&](QWidget* page, bool want_custom, bool want_fixed, bool want_fields) {
        for (int id : custom) EXPECT_EQ(On(page, id).isVisible(), want_custom) << id;
        for (int id : fixed) EXPECT_EQ(On(page, id).isVisible(), want_fixed) << id;
        for (int id : fields) EXPECT_EQ(On(page, id).isVisible(), want_fields) << id;
    };
    const StatusCode rc = RunSheet(0, [&](test::ModalCtx& c) {
        QWidget* page = ShowTab(c, 3);
        EXPECT_EQ(On(page, 1353).text(), "SunGard");
        expect_groups(page, false, false, true);
        On(page, 1353).select("Cusip/Shares");
        expect_groups(page, false, false, false);
        On(page, 1353).select("Custom (Fixed)");
        expect_groups(page, true, true, false);
        Press(c, IDCANCEL);
    });
    EXPECT_EQ(rc, kStatusUserAbort);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, ImportGroupsShownByATypeChangeTakeNoFocus) {
    qmk_test::WriteFile(ApplFile(0), "[Import]\r\nType = Cusip/Shares\r\n");
    const StatusCode rc = RunSheet(0, [&](test::ModalCtx& c) {
        QWidget* page = ShowTab(c, 3);
        QWidget* type = On(page, 1353).widget();
        ASSERT_NE(type, nullptr);
        type->setFocus();
        ASSERT_EQ(c.window->focusWidget(), type);
        // The next type down the list is "Custom (Fixed)": its groups appear around the field.
        On(page, 1353).key(Qt::Key_Down);
        ASSERT_EQ(On(page, 1353).text(), "Custom (Fixed)");
        EXPECT_TRUE(On(page, 1367).isVisible());
        EXPECT_EQ(c.window->focusWidget(), type);
        // The name had the focus when its group went: the type takes it, and the name shown
        // again does not take it back.
        On(page, 1367).widget()->setFocus();
        ASSERT_EQ(c.window->focusWidget(), On(page, 1367).widget());
        On(page, 1353).select("Cusip/Shares");
        EXPECT_FALSE(On(page, 1367).isVisible());
        EXPECT_EQ(c.window->focusWidget(), type);
        On(page, 1353).select("Custom (Field)");
        EXPECT_TRUE(On(page, 1367).isVisible());
        EXPECT_TRUE(On(page, 1131).isVisible());
        EXPECT_EQ(c.window->focusWidget(), type);
        // A field kept by the change keeps the focus.
        On(page, 1354).widget()->setFocus();
        On(page, 1353).select("SEI Assets");
        EXPECT_TRUE(On(page, 1357).isVisible());
        EXPECT_EQ(c.window->focusWidget(), On(page, 1354).widget());
        Press(c, IDCANCEL);
    });
    EXPECT_EQ(rc, kStatusUserAbort);
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

TEST_F(OptionSheet, StoredExportScheduleSurvivesATypeChange) {
    qmk_test::WriteFile(ApplFile(0), "[Export]\r\nType = GEMS\r\nSchedule = E1\r\n");
    const StatusCode rc = RunSheet(0, [&](test::ModalCtx& c) {
        QWidget* page = ShowTab(c, 4);
        EXPECT_FALSE(On(page, 1010).isVisible());
        On(page, 1011).select("NCAS");
        EXPECT_FALSE(On(page, 1010).isVisible());
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    const std::string file = ReadFile(ApplFile(0));
    EXPECT_NE(file.find("Type = NCAS\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Schedule = E1\r\n"), std::string::npos) << file;
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

const AdminOptionRow& BillRow(int id) {
    for (const AdminOptionRow& row : Admin_OptionPage(AdminPageKind::kBill).rows) {
        if (row.id == id) return row;
    }
    return Admin_OptionPage(AdminPageKind::kBill).rows.front();
}

TEST_F(OptionSheet, TodaysMakerPriceTypedInRemovesTheKey) {
    const qmk_test::ScopedClock clock(1748865600);  // 2025-06-02 12:00 UTC
    qmk_test::WriteFile(ApplFile(0), "[Billing]\r\n16 = 7.5\r\n17 = 3.00\r\n");
    const StatusCode rc = RunSheet(0, [&](test::ModalCtx& c) {
        // Today's maker price comes with the defaults of the run.
        const std::string maker = Admin_MakerPriceText(BillRow(1004));
        EXPECT_NE(maker, "0");
        QWidget* page = ShowTab(c, 6);
        EXPECT_EQ(On(page, 1004).text(), "7.50");
        On(page, 1004).setText(maker);
        On(page, 1005).setText("4.25");
        Press(c, IDOK);
    });
    EXPECT_EQ(rc, kStatusOk);
    const std::string file = ReadFile(ApplFile(0));
    EXPECT_EQ(file.find("16 ="), std::string::npos) << file;
    EXPECT_NE(file.find("17 = 4.25\r\n"), std::string::npos) << file;
    for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
}

// What `qmkdev settings dump` shows for the program's proxy host.
std::string DumpedProxyHost(const std::string& prog, int product) {
    qmk_test::ChildProcess dump;
    if (!dump.Start({QMKDEV_PROGRAM, "settings", "dump", "--product", std::to_string(product),
                     "--program-folder", prog, "--login", "bob", "--section", "Communication"}))
        return "";
    std::string found;
    for (std::string line = dump.ReadLine(10000); !line.empty(); line = dump.ReadLine(10000)) {
        if (line.rfind("Communication\tInternet Proxy Host\t", 0) == 0) found = line;
    }
    EXPECT_EQ(dump.Wait(10000), 0);
    return found;
}

class OptionLevels : public OptionSheet {};

TEST_F(OptionLevels, ValueSetAtEachLevelIsWhatTheProgramReadsFromThatLayer) {
    enum Level { kInstall, kGroup, kUser };
    struct Case {
        int product;
        Level level;
        const char* layer;
    } cases[] = {
        {0, kInstall, "install"}, {0, kGroup, "group"}, {0, kUser, "user"},
        {2, kInstall, "install"}, {2, kGroup, "group"}, {2, kUser, "user"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(Admin_ApplicationName(row.product)) + " " + row.layer);
        qmk_test::WriteFile(EntrFile(),
                            "[Enterprise.Group.Sales]\r\nSave = TRUE\r\n\r\n"
                            "[Enterprise.User.bob]\r\nSave = TRUE\r\nGroup = Sales\r\n");
        const std::string host = std::string(row.layer) + ".proxy.test";
        const char* program = Admin_ApplicationName(row.product);
        // The list dialog: pick its row and open the editor that holds the Edit button.
        const int list = row.level == kGroup ? kGroupList : kUserList;
        const int edit = row.level == kGroup ? kGroupEdit : kUserEdit;
        if (row.level != kInstall) {
            test::ExpectModal([&](test::ModalCtx& c) {
                test::Probe(c.item(list).widget()).select(0);
                c.item(edit).click();
                c.command(IDOK);
            });
        }
        test::ExpectModal([&](test::ModalCtx& c) {
            const int choice = row.level == kInstall ? kApplProgram
                               : row.level == kGroup ? kGroupEditProgram
                                                     : kUserEditProgram;
            const int button = row.level == kInstall ? kApplEdit
                               : row.level == kGroup ? kGroupEditOptions
                                                     : kUserEditOptions;
            test::Probe(c.item(choice).widget()).select(program);
            if (row.level == kInstall)
                admin_test::CheckLayoutAndSave(c.window, "qmkadmin-application");
            c.item(button).click();
            c.command(row.level == kInstall ? IDOK : IDCANCEL);
        });
        test::ExpectModal([&](test::ModalCtx& c) {
            const std::vector<std::string> titles = TabTitles(c);
            const int comm = row.product == 2 ? 0 : 2;
            ASSERT_GT(titles.size(), static_cast<size_t>(comm));
            EXPECT_EQ(titles[comm], "Communication");
            QWidget* page = ShowTab(c, comm);
            On(page, 1084).select("SOCKS5");
            EXPECT_TRUE(On(page, 1085).isVisible());
            On(page, 1085).setText(host);
            Press(c, IDOK);
        });
        if (row.level == kInstall) {
            Admin_EditApplication(nullptr);
        } else if (row.level == kGroup) {
            Admin_EditGroups(nullptr);
        } else {
            Admin_EditUsers(nullptr);
        }
        EXPECT_EQ(DumpedProxyHost(prog_, row.product),
                  "Communication\tInternet Proxy Host\t" + host + "\t" + row.layer);
        for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
    }
}

}  // namespace
