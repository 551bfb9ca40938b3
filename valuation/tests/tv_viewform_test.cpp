// The portfolio form view offscreen: the portfolio's fields shown and copied back, the field
// checks with their colours and tips, the date of death with the alternate date and the
// old-date warning, the Extra history, the notes, Edit Dates, Training Mode, the holdings
// preview, and pictures of the form at 100% and 150%.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include <algorithm>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/window_settings.h"
#include "framework/app.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/commands.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/sheets.h"
#include "platform/ui/text.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"
#include "valuation/tests/viewform_host.h"

using namespace tv_test;
namespace test = plat::test;
using namespace plat::res;

namespace {

// Puts portfolios into the form view, types into its fields and compares what the form shows with
// what lands in the portfolio, the settings or the saved file. This helper reads the text of
// whichever widget a field turns out to be and gives an empty string for other kinds. Most of the
// tests open a portfolio, fill it, and then let RunView build the form from it; those about
// closing or replacing the document go through a document template, because that is where the next
// document appears. Boxes, dialogs and menus are answered by expectations queued before the action
// that raises them.
std::string FieldText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return plat::Ansi(line->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return plat::Ansi(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(widget)) return plat::Ansi(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return plat::Ansi(button->text());
    return {};
}

class TvViewformTest : public ViewformTest {
protected:
    // Writes straight into the portfolio's fixed buffers, so it has to run before RunView builds
    // the form from them. The note uses bare line feeds, and the third title stays empty for the
    // test to fill in.
    void FillPortfolio() {
        OpenPortfolio("Smith", "2024-01-15", 0, {"IBM", "MSFT"});
        Portfolio* p = P();
        Str_Copy(p->account, "ACC-7", sizeof p->account);
        Str_Copy(p->extra, "Trust B", sizeof p->extra);
        Str_Copy(p->passthrough, "A|B|C", sizeof p->passthrough);
        Str_Copy(p->titles[0], "First line", sizeof p->titles[0]);
        Str_Copy(p->titles[1], "Second line", sizeof p->titles[1]);
        Str_Copy(p->titles[2], "", sizeof p->titles[2]);
        Str_Copy(p->note, "one\ntwo\n", sizeof p->note);
    }
};

TEST_F(TvViewformTest, ShowsThePortfolioAndCopiesTheFormBack) {
    ASSERT_EQ(Setting_SetBool("Input", "General Show", 1), 1);
    ASSERT_EQ(Setting_SetString("Input", "General Label", "Account"), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Extra Show", 1), 1);
    ASSERT_EQ(Setting_SetString("Input", "Extra Label", "Trust"), 1);
    FillPortfolio();
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(FieldText(Item(view, kFormDeath)), "01/15/2024");
        // The alternate date is six months after the date of death: 15 January gives 15 July.
        EXPECT_EQ(FieldText(Item(view, kFormAlternate)), "07/15/2024");
        EXPECT_EQ(FieldText(Item(view, kFormName)), "Smith");
        EXPECT_EQ(FieldText(Item(view, kFormGeneralLabel)), "Account:");
        EXPECT_EQ(FieldText(Item(view, kFormGeneral)), "ACC-7");
        EXPECT_EQ(FieldText(Item(view, kFormExtraLabel)), "Trust:");
        EXPECT_EQ(FieldText(Item(view, kFormExtra)), "Trust B");
        EXPECT_EQ(FieldText(Item(view, kFormPass)), "A|B|C");
        EXPECT_EQ(FieldText(Item(view, kFormTitle0)), "First line");
        EXPECT_EQ(FieldText(Item(view, kFormTitle1)), "Second line");
        // The notes field shows each line feed of the portfolio as a carriage return and line
        // feed. Saving turns them back, as the stored "a\nb" further down shows.
        EXPECT_EQ(view.NotesField().GetText(), "one\r\ntwo\r\n");
        EXPECT_EQ(FieldText(Item(view, kFormAdjust)), "Adjust Inventories");
        EXPECT_TRUE(Item(view, kFormAsOf)->isHidden());
        // No grid was installed for this view, so the placeholder still stands in its place.
        EXPECT_NE(view.GridPlaceholder(), nullptr);

        Type(view, kFormName, "Jones");
        Type(view, kFormTitle2, "Third");
        Type(view, kFormDeath, "03/31/2023");
        view.NotesField().SetText("a\r\nb");
        view.SaveToPortfolio();
        EXPECT_STREQ(P()->name, "Jones");
        EXPECT_STREQ(P()->titles[2], "Third");
        EXPECT_STREQ(P()->note, "a\nb");
        EXPECT_EQ(P()->date, Date_Parse("2023-03-31", kDateYyyyMmDdAny));
        // These fields were not typed into; copying the whole form back must leave them as they
        // were.
        EXPECT_STREQ(P()->account, "ACC-7");
        EXPECT_STREQ(P()->extra, "Trust B");
        EXPECT_STREQ(P()->passthrough, "A|B|C");
    });
}

TEST_F(TvViewformTest, SaveKeepsANameTypedSinceTheLastCopyOfTheForm) {
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        Type(view, kFormName, "Jones");
        // Save (Ctrl+S) of a portfolio that has a path: no other command copied the form.
        ASSERT_TRUE(doc->DoFileSave());
        EXPECT_STREQ(P()->name, "Jones");
    });
    // Reads the saved file, because the check above would also pass if the name had reached memory
    // only after the write.
    EXPECT_NE(tv_test::FileBytes(Path()).find("Jones"), std::string::npos);
}

TEST_F(TvViewformTest, FormAt100And150PercentShowsEveryFieldInOrder) {
    ASSERT_EQ(Setting_SetBool("Input", "General Show", 1), 1);
    ASSERT_EQ(Setting_SetString("Input", "General Label", "Account"), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Extra Show", 1), 1);
    ASSERT_EQ(Setting_SetString("Input", "Extra Label", "Trust"), 1);
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "Custom"), 1);
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough Label", "Billing Code:"), 1);
    // A list address brings in the "..." button and disables typing in the field, so its text
    // comes from the picker.
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough Href", "http://127.0.0.1/list"), 1);
    FillPortfolio();
    const struct {
        int dpi;
        const char* name;
    } rows[] = {{96, "tv_viewform_100"}, {144, "tv_viewform_150"}};
    for (const auto& row : rows) {
        // The scale is set before the view is built, since the form is laid out for the state it
        // finds. The window grows with it: at 144 dpi, 900 by 560 becomes 1350 by 840.
        qmk_test::SetDpiState(row.dpi, 100, 1.0);
        RunView(
            [&](CTvViewform& view) {
                CheckAndShoot(view, row.name);
                // Top to bottom in the left column.
                const int order[] = {kFormDeath,  kFormName,   kFormGeneral, kFormExtra, kFormPass,
                                     kFormTitle0, kFormTitle1, kFormTitle2,  kFormNotes};
                // Starts below 0 so that a first field at the very top passes. Each field must
                // then lie strictly lower than the one before it.
                int last = -1;
                for (int id : order) {
                    QWidget* w = Item(view, id);
                    EXPECT_TRUE(w->isVisible()) << row.name << " " << id;
                    EXPECT_GT(w->y(), last) << row.name << " " << id;
                    last = w->y();
                }
                EXPECT_TRUE(Item(view, kFormPassPick)->isVisible());
                EXPECT_FALSE(Item(view, kFormPass)->isEnabled());
                // The right edge of the notes has to end before the grid begins, or the two
                // columns would overlap.
                EXPECT_LT(Item(view, kFormNotes)->x() + Item(view, kFormNotes)->width(),
                          view.GridPlaceholder()->x());
            },
            900 * row.dpi / 96, 560 * row.dpi / 96);
    }
}

TEST_F(TvViewformTest, ShortNameTurnsLightYellowWithItsTipUntilLongEnough) {
    ASSERT_EQ(Setting_SetBool("Input", "Field Name", 1), 1);
    // Three is the least length that passes: "Al" fails and "Ali" does not. Check 0 is the name.
    ASSERT_EQ(Setting_SetInt("Input", "Min Name", 3), 1);
    ASSERT_EQ(Setting_SetString("Input", "Error Name", "Enter the estate's name"), 1);
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        QWidget* name = Item(view, kFormName);
        const QColor yellow = plat::FromColorRef(plat::kMarkerYellow);
        Type(view, kFormName, "Al");
        EXPECT_TRUE(view.FieldFails(0));
        EXPECT_EQ(name->palette().color(QPalette::Base), yellow);
        EXPECT_EQ(plat::Ansi(name->toolTip()), "Enter the estate's name");
        Type(view, kFormName, "Ali");
        EXPECT_FALSE(view.FieldFails(0));
        EXPECT_NE(name->palette().color(QPalette::Base), yellow);
        // Colour and tip go together: once the name passes, the tip must be gone too.
        EXPECT_TRUE(name->toolTip().isEmpty());
    });
}

TEST_F(TvViewformTest, OldDateWarnsOnceForANewDateExactlyTenYearsBack) {
    Popups_Enable(1);
    // Noon UTC of 2026-03-15.
    qmk_test::ScopedClock clock(1773576000);
    // Confirms that the replaced clock gives the expected day; the ten-year limit below is
    // meaningless on another date.
    ASSERT_EQ(Date_Today(), Date_Parse("2026-03-15", kDateYyyyMmDdAny));
    // An opened portfolio's old date does not warn (no box is expected).
    OpenPortfolio("Old", "2001-01-01", 0, {});
    RunView([&](CTvViewform& view) {
        // Overtyped key by key: the dates on the way warn nothing; leaving the field warns
        // once.
        Item(view, kFormDeath)->setFocus();
        view.DeathField().SelectAll();
        // The digits go in without separators, and the field places them in its mask. Intermediate
        // dates arise while typing, so the warning has to wait until the field is left.
        test::Probe(Item(view, kFormDeath)).type("03152016");
        // 15 March 2016 is exactly ten years before the clock's day and already counts as old,
        // while 16 March does not. The box is queued just before the focus moves, so a warning
        // during typing would be unexpected.
        ExpectBox("over ten years old", IDCANCEL, "tv_viewform_old_date");
        Item(view, kFormName)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(view.DeathField().GetDate(), Date_Parse("2016-03-15", kDateYyyyMmDdAny));
        // One day later: no warning; the same date again: none either.
        Type(view, kFormDeath, "03/16/2016");
        Type(view, kFormDeath, "03/16/2016");
        EXPECT_EQ(P()->date, Date_Parse("2016-03-16", kDateYyyyMmDdAny));
    });
}

TEST_F(TvViewformTest, AlternateDateAndEditDatesFollowTheDateOfDeath) {
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_TRUE(Item(view, kFormAlternate)->isHidden());
        EXPECT_TRUE(Item(view, kFormEditDates)->isHidden());
        Type(view, kFormDeath, "08/31/2023");
        // Six months after 31 August would be 31 February, so the date falls back to the last day
        // of the month, the 29th in the leap year 2024.
        EXPECT_EQ(FieldText(Item(view, kFormAlternate)), "02/29/2024");
        EXPECT_FALSE(Item(view, kFormAlternateLabel)->isHidden());
        EXPECT_FALSE(Item(view, kFormEditDates)->isHidden());
        // An emptied date has to hide both again, or the form would go on showing an alternate
        // date for a date that is gone.
        Type(view, kFormDeath, "");
        EXPECT_TRUE(Item(view, kFormAlternate)->isHidden());
        EXPECT_TRUE(Item(view, kFormEditDates)->isHidden());
    });
}

TEST_F(TvViewformTest, ExtraHistoryKeepsTwentyAndIsInTheSettingsAfterClose) {
    ASSERT_EQ(Setting_SetBool("Input", "Extra Show", 1), 1);
    // Entry .0 is the top of the history, and the numbers rise with age.
    ASSERT_EQ(Setting_SetString("Input", "Default Extra.0", "Old"), 1);
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(view.ExtraHistory(), (std::vector<std::string>{"Old"}));
        // Twenty new texts and "Old" make 21, one more than is kept, so the oldest is dropped.
        for (int i = 1; i <= 20; ++i) {
            Type(view, kFormExtra, "Trust " + std::to_string(i));
            view.OnExtraSelect();
        }
        const auto history = view.ExtraHistory();
        ASSERT_EQ(history.size(), 20u);
        EXPECT_EQ(history.front(), "Trust 20");
        EXPECT_EQ(history.back(), "Trust 1") << "the 21st text pushed \"Old\" out";
        // The top entry typed again changes nothing.
        Type(view, kFormExtra, "TRUST 20");
        view.OnExtraSelect();
        EXPECT_EQ(view.ExtraHistory().front(), "Trust 20");
        // The history is compared with the settings only after the tools are closed and the view
        // is gone, when entries .0 to .19 must all have been written.
        doc->Form().CloseTools();
    });
    EXPECT_STREQ(Setting_GetString("Input", "Default Extra.0"), "Trust 20");
    EXPECT_STREQ(Setting_GetString("Input", "Default Extra.19"), "Trust 1");
}

TEST_F(TvViewformTest, NotesAreInsertedAfterOneEmptyLine) {
    // The settings and InsertNote() number the notes from 1, while NoteCaption() counts from 0. A
    // note without a text gets a caption made from its number.
    ASSERT_EQ(Setting_SetString("Note", "1", "Signed by ___"), 1);
    ASSERT_EQ(Setting_SetString("Note", "2", "Plain"), 1);
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(view.NoteCaption(0), "Signed by ___\tAlt+F1");
        EXPECT_EQ(view.NoteCaption(7), "Note 8\tAlt+F8");
        // One line end after "abc" leaves no empty line yet, so the insertion adds another. In the
        // second round the empty line is already there and nothing is added.
        view.NotesField().SetText("abc\r\n");
        view.InsertNote(1);
        EXPECT_EQ(view.NotesField().GetText(), "abc\r\n\r\nSigned by ___");
        // The field counts a line end as one character: the last "_" is the 18th.
        EXPECT_EQ(view.NotesField().GetSel(), (std::pair<int, int>{17, 18}));
        view.NotesField().SetText("abc\r\n\r\n");
        view.InsertNote(2);
        EXPECT_EQ(view.NotesField().GetText(), "abc\r\n\r\nPlain");
        view.InsertNote(3);
        EXPECT_EQ(view.NotesField().GetText(), "abc\r\n\r\nPlain") << "note 3 is empty";
    });
}

TEST_F(TvViewformTest, EditDatesStoresBothDatesOnOkOnly) {
    OpenPortfolio("Smith", "2024-01-15", 0, {});
    const DateSerial distribution = Date_Parse("2024-02-01", kDateYyyyMmDdAny);
    const DateSerial appraisal = Date_Parse("2024-03-01", kDateYyyyMmDdAny);
    // Set directly in the portfolio so that each page of the sheet starts with a date of its own.
    P()->distribution_date = distribution;
    P()->appraisal_date = appraisal;
    RunView([&](CTvViewform& view) {
        // Cancel keeps both, whatever was typed.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Additional Dates");
            c.item(kViewDateField).setText("");
            // The field was emptied first, so a sheet that stored its pages while being typed into
            // would lose the distribution date here.
            c.end(IDCANCEL);
        });
        view.OnEditDates();
        EXPECT_EQ(P()->distribution_date, distribution);
        EXPECT_EQ(P()->appraisal_date, appraisal);
        // OK with the first field emptied; the second page was never shown.
        test::ExpectModal([&](test::ModalCtx& c) {
            ASSERT_NE(c.sheet, nullptr);
            ASSERT_EQ(c.sheet->GetPageCount(), 2);
            EXPECT_EQ(c.sheet->GetPage(0)->Title(), "Distribution Date");
            EXPECT_EQ(c.sheet->GetPage(1)->Title(), "Appraisal Date");
            auto* field = qobject_cast<QLineEdit*>(c.item(kViewDateField).widget());
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(plat::Ansi(field->text()), "02/01/2024");
            SaveDemo(c.window, "tv_viewform_edit_dates");
            field->clear();
            // OK is given while only the first page has been shown. The second page has no typed
            // value to hand over, and its date must stay instead of becoming 0.
            c.end(IDOK);
        });
        view.OnEditDates();
        // An emptied date is stored as 0.
        EXPECT_EQ(P()->distribution_date, 0);
        EXPECT_EQ(P()->appraisal_date, appraisal);
    });
}

TEST_F(TvViewformTest, HoldingsPreviewOfThreeLots) {
    OpenPortfolio("Smith", "2024-01-15", 0, {"IBM", "MSFT", "T"});
    RunView([&](CTvViewform& view) {
        test::ExpectModal([&](test::ModalCtx& c) {
            // The page list exists only while the preview is open, so it is examined inside the
            // callback and found cleared after OnFilePrint() returns.
            EXPECT_EQ(view.PageCount(), 1);
            // The last four characters, the file extension, are cut from the path before the word
            // Holdings is added.
            EXPECT_EQ(view.PrintTitle(), Path().substr(0, Path().size() - 4) + " (Holdings)");
            EXPECT_EQ(view.PreviewMode(), 0);
            SaveDemo(c.window, "tv_viewform_holdings");
            c.end(IDCANCEL);
        });
        view.OnFilePrint();
        EXPECT_EQ(view.PageCount(), 0) << "the page list is cleared after the preview";
    });
}

TEST_F(TvViewformTest, TrainingModeClosesTheDocumentForATrainingPortfolio) {
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", ""), 1);
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        // IDCANCEL answers No, and the setting must stay empty; the same command is then given
        // again with Yes.
        ExpectBox("Do you want to switch to Training Mode?", IDCANCEL, "tv_viewform_training_no");
        view.OnTrainingMode();
        EXPECT_STREQ(Setting_GetString("Input", "Portfolio Kind"), "");
        ExpectBox("Do you want to switch to Training Mode?", IDOK, "tv_viewform_training");
        view.OnTrainingMode();
        EXPECT_STREQ(Setting_GetString("Input", "Portfolio Kind"), "training");
    });
    Portfolio* next = nullptr;
    // A new portfolio takes its kind from the setting, so creating one directly shows the effect
    // without a document.
    ASSERT_EQ(Port_Create(&next), kStatusOk);
    EXPECT_EQ(next->kind, kPortKindTraining) << "the next portfolio is a training one";
    (void)Port_Destroy(&next);
}

TEST_F(TvViewformTest, TrainingModeClosesTheDocumentAndTheNextPortfolioIsATrainingOne) {
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", ""), 1);
    plat::SingleDocTemplate tpl(
        19992, [] { return std::make_unique<CTvDoc>(); },
        [] { return std::make_unique<plat::FrameWindow>(); },
        [] { return CTvViewform::CreateObject(); });
    // A null path makes a new, unnamed document, whose portfolio takes its kind from the setting
    // emptied above.
    auto* first = dynamic_cast<CTvDoc*>(tpl.OpenDocumentFile(nullptr, false));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetPortfolio()->kind, kPortKindNormal);
    auto* view = dynamic_cast<CTvViewform*>(first->Views().front());
    ASSERT_NE(view, nullptr);
    // Passing a CmdUI asks how the menu entry would look, its tick included, and does not switch
    // the mode.
    plat::CmdUI unchecked(kCmdTrainingMode);
    ASSERT_TRUE(view->OnCmdMsg(kCmdTrainingMode, &unchecked));
    EXPECT_EQ(unchecked.check(), 0);

    ExpectBox("Do you want to switch to Training Mode?", IDOK, "tv_viewform_training");
    view->OnTrainingMode();
    EXPECT_STREQ(Setting_GetString("Input", "Portfolio Kind"), "training");
    // The switch closes the old document and opens another in the template, so document and view
    // are fetched again here. The earlier pointers must not be used after the switch.
    auto* next = dynamic_cast<CTvDoc*>(tpl.GetDocument());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPortfolio()->kind, kPortKindTraining);
    view = dynamic_cast<CTvViewform*>(next->Views().front());
    ASSERT_NE(view, nullptr);
    plat::CmdUI checked(kCmdTrainingMode);
    ASSERT_TRUE(view->OnCmdMsg(kCmdTrainingMode, &checked));
    EXPECT_EQ(checked.check(), 1);

    // Switching off asks nothing.
    view->OnTrainingMode();
    EXPECT_STREQ(Setting_GetString("Input", "Portfolio Kind"), "");
    next = dynamic_cast<CTvDoc*>(tpl.GetDocument());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPortfolio()->kind, kPortKindNormal);
}

// The form of the program's own template: a new document with its form view.
struct TemplateForm {
    plat::SingleDocTemplate tpl{19992, [] { return std::make_unique<CTvDoc>(); },
                                [] { return std::make_unique<plat::FrameWindow>(); },
                                [] { return CTvViewform::CreateObject(); }};
    // Asked from the template on every call, because opening or switching can put another document
    // in place.
    CTvDoc* Doc() { return dynamic_cast<CTvDoc*>(tpl.GetDocument()); }
    // Gives null while there is no document or it has no view.
    CTvViewform* View() {
        CTvDoc* doc = Doc();
        return doc && !doc->Views().empty() ? dynamic_cast<CTvViewform*>(doc->Views().front())
                                            : nullptr;
    }
    // Uses the view without a check, so a document with its form must be open.
    QWidget* Field(int id) { return View()->TvForm()->Item(id).widget(); }
    // Types text into a form field key by key, as the user would.
    void Type(int id, const std::string& text) {
        QWidget* field = Field(id);
        field->setFocus();
        // Selecting everything makes the typed text replace the old one; in a field that is not a
        // line edit the text is typed where the cursor stands.
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        test::Probe(field).type(text);
        QApplication::processEvents();
    }
};

// Training Mode needs the open portfolio closed; a close the user cancels (Yes to saving, then
// Cancel in the file dialog) leaves the portfolio, its kind and the setting as they were.
TEST_F(TvViewformTest, TrainingModeStaysOffWhenTheCloseItNeedsIsCancelled) {
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", ""), 1);
    TemplateForm form;
    ASSERT_NE(form.tpl.OpenDocumentFile(nullptr, false), nullptr);
    CTvDoc* doc = form.Doc();
    ASSERT_EQ(doc->GetPortfolio()->kind, kPortKindNormal);
    // Typing a name makes the portfolio worth saving, and that brings up the save question on
    // which this test depends.
    form.Type(kFormName, "Smith");

    ExpectBox("Do you want to switch to Training Mode?", IDOK, "tv_viewform_training");
    // Yes to saving leads to the file dialog, since the portfolio has no path yet. The empty list
    // of names cancels that dialog and with it the close.
    ExpectBox("Do you want to save the current portfolio?", IDOK, "tv_viewform_training_save");
    test::AnswerFileDialog(std::vector<std::string>{});  // Cancel
    ASSERT_TRUE(form.View()->OnCmdMsg(kCmdTrainingMode, nullptr));
    EXPECT_TRUE(test::TakeFailures().empty());
    EXPECT_STREQ(Setting_GetString("Input", "Portfolio Kind"), "");
    // The same document object must still be there: an equal name in a reopened one would not
    // prove that the close was stopped.
    EXPECT_EQ(form.Doc(), doc) << "the portfolio stays open";
    EXPECT_EQ(doc->GetPortfolio()->kind, kPortKindNormal);
    EXPECT_EQ(FieldText(form.Field(kFormName)), "Smith");
    plat::CmdUI check(kCmdTrainingMode);
    ASSERT_TRUE(form.View()->OnCmdMsg(kCmdTrainingMode, &check));
    EXPECT_EQ(check.check(), 0) << "the menu does not say Training Mode";
}

// After an Open that fails, the form shows the cleared empty portfolio, not the texts typed
// before, so a save cannot write them.
TEST_F(TvViewformTest, FailedOpenShowsTheEmptyPortfolioOnTheForm) {
    TemplateForm form;
    ASSERT_NE(form.tpl.OpenDocumentFile(nullptr, false), nullptr);
    // A date and a name are typed so that texts left over after the failed open could be told from
    // an empty form.
    form.Type(kFormDeath, "03152024");
    form.Type(kFormName, "Smith");
    ASSERT_EQ(FieldText(form.Field(kFormDeath)), "03/15/2024");

    const std::string damaged = dir + "/damaged.qmk";
    qmk_test::WriteFile(damaged, "not a portfolio\n");
    // The file dialog answers with the damaged file. No to saving lets the open go ahead, and then
    // reading the file fails.
    test::AnswerFileDialog({damaged});
    ExpectBox("Do you want to save the current portfolio?", IDCANCEL, "tv_viewform_open_no_save");
    ExpectBox("Could not open '" + damaged + "'!", IDCANCEL, "tv_viewform_open_failed");
    ASSERT_TRUE(form.Doc()->OnCmdMsg(plat::ID_FILE_OPEN, nullptr));
    EXPECT_TRUE(test::TakeFailures().empty());
    EXPECT_EQ(form.Doc()->GetPathName(), "");
    EXPECT_EQ(form.Doc()->GetPortfolio()->date, 0);
    // The empty mask is how the field shows a date of 0.
    EXPECT_EQ(FieldText(form.Field(kFormDeath)), "__/__/____");
    EXPECT_EQ(FieldText(form.Field(kFormName)), "");
    // What the form holds is what a save would write.
    form.View()->SaveToPortfolio();
    EXPECT_EQ(form.Doc()->GetPortfolio()->date, 0);
    EXPECT_STREQ(form.Doc()->GetPortfolio()->name, "");
}

TEST_F(TvViewformTest, TrainingPortfolioShowsTheTiledBackground) {
    // The setting and the portfolio's own kind are both set to training, as they would be after
    // switching the mode.
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    OpenPortfolio("Practice", "2024-01-15", kPortKindTraining, {"IBM"});
    RunView([&](CTvViewform& view) {
        const QImage shot = view.widget()->grab().toImage();
        const QColor window = view.widget()->palette().color(QPalette::Window);
        // Below the notes label's left edge: nothing but background.
        const QPoint probe(2, shot.height() - 2);
        EXPECT_NE(shot.pixelColor(probe), window) << "the tile shows, not the window colour";
        CheckAndShoot(view, "tv_viewform_training_mode");
    });
}

TEST_F(TvViewformTest, CopyAndCutNeedAFocusedFieldWithASelection) {
    OpenPortfolio("Smith", "", 0, {});
    RunView([&](CTvViewform& view) {
        auto* name = qobject_cast<QLineEdit*>(Item(view, kFormName));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Takes away whatever selection the field has, so that it has the focus but nothing to
        // copy.
        name->deselect();
        plat::CmdUI none(ID_EDIT_COPY);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, &none));
        EXPECT_FALSE(none.enabled());
        name->selectAll();
        plat::CmdUI copy(ID_EDIT_COPY);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, &copy));
        EXPECT_TRUE(copy.enabled());
        // With no CmdUI the cut is carried out: the field is emptied and its text is on the
        // clipboard.
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_CUT, nullptr));
        EXPECT_EQ(plat::Ansi(name->text()), "");
        EXPECT_EQ(plat::Ansi(QGuiApplication::clipboard()->text()), "Smith");
        // Commands whose pieces are not here yet stay disabled.
        for (plat::CommandId id :
             {kCmdInsertRow, kCmdDeleteRow, kCmdRowUp, kCmdRowDown, ID_EDIT_CLEAR, kCmdFind,
              kCmdLookupPutCall, kCmdLookupCurrency, kCmdLookupCrypto, kCmdLookupCommodity,
              kCmdExtract, kCmdReadGrid}) {
            // No grid is installed in this view, so the row and look-up commands have nothing to
            // act on. A fresh CmdUI for each command keeps one answer from showing in the next.
            plat::CmdUI ui(id);
            view.OnCmdMsg(id, &ui);
            EXPECT_FALSE(ui.enabled()) << id;
        }
    });
}

TEST_F(TvViewformTest, NotesContextMenuCopiesFromTheNotes) {
    OpenPortfolio("Smith", "", 0, {});
    Str_Copy(P()->note, "memo text", sizeof P()->note);
    RunView([&](CTvViewform& view) {
        auto* notes = qobject_cast<QPlainTextEdit*>(Item(view, kFormNotes));
        ASSERT_NE(notes, nullptr);
        notes->selectAll();
        // The answer is queued first, because the menu runs inside the event call below and waits
        // for a choice.
        test::AnswerPopupMenu(ID_EDIT_COPY);
        // The event goes to the viewport, the part of a text edit that receives the mouse, and
        // needs the same point in the widget's and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                notes->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(notes->viewport(), &event);
        EXPECT_TRUE(notes->hasFocus());
        EXPECT_EQ(plat::Ansi(QGuiApplication::clipboard()->text()), "memo text");
    });
}

// The grid as the view sees it: records what the view asks.
class FakeGrid : public TvFormGrid {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the view that owns this
    // grid. The tests declare the list before RunView.
    explicit FakeGrid(std::vector<std::string>& calls) : calls_(calls) {}
    // Notes which arguments arrived along with the row count, so that one string shows whether the
    // view passed a portfolio and a placeholder.
    void Setup(Portfolio* portfolio, int rows, QWidget* placeholder,
               CControlStatic& count) override {
        calls_.push_back("setup " + std::to_string(rows) + (placeholder ? " placeholder" : "") +
                         (portfolio ? " portfolio" : ""));
        count.SetText("0");
    }
    QWidget* Window() const override { return nullptr; }
    void CommitEdit() override { calls_.push_back("commit"); }
    void EnableNameLookup(bool active) override { calls_.push_back(active ? "resume" : "pause"); }
    void StopNameLookup() override { calls_.push_back("stop"); }
    void UpdateRows() override { calls_.push_back("rows"); }
    void RefreshAll() override { calls_.push_back("all"); }
    void ClearDefaultBasisDate() override { calls_.push_back("basis"); }
    // Row 0 is always current, which is why Adjust Inventories works on lot 1 below.
    int CurrentRow() const override { return 0; }
    void RefreshRow(int row) override { calls_.push_back("row " + std::to_string(row)); }

private:
    std::vector<std::string>& calls_;
};

TEST_F(TvViewformTest, CancelledAdjustInventoriesOnAnEmptyRowLeavesItEmpty) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 250), 1);
    OpenPortfolio("Smith", "2024-01-15", 0, {});
    std::vector<std::string> calls;
    RunView(
        [&](CTvViewform& view) {
            EXPECT_EQ(calls.front(), "setup 250 placeholder portfolio");
            EXPECT_TRUE(Item(view, kFormAdjust)->isEnabled());
            // Drops the calls made while the form was built, so that position 0 is the first call
            // of the command itself.
            calls.clear();
            test::ExpectModal([&](test::ModalCtx& c) {
                EXPECT_EQ(c.caption, "Lot 1 Information");
                // The dialog needs a lot to work on, so one is made for the empty row beforehand.
                // Cancel must take it out again, or an empty lot would remain in the portfolio.
                EXPECT_EQ(List_Count(P()->lots), 1) << "a lot is made for the empty row";
                c.end(IDCANCEL);
            });
            view.OnAdjustInventories();
            EXPECT_EQ(List_Count(P()->lots), 0);
            // The form's copy commits an open cell edit before the dialog.
            // Every row is re-checked and repainted afterwards: the lot's identifier may have
            // changed the other rows' duplicate marks.
            // (Saving the form refreshes the rows too: the refresh that counts is the one
            // just before the look-up resumes.)
            const auto resume = std::find(calls.begin(), calls.end(), "resume") - calls.begin();
            // Makes sure that three calls stand before the resume and that none of them is the
            // opening pause at position 0.
            ASSERT_GE(resume, 4) << ::testing::PrintToString(calls);
            EXPECT_EQ(calls[0], "pause");
            EXPECT_EQ(calls[resume - 3], "commit");
            EXPECT_EQ(calls[resume - 2], "rows");
            EXPECT_EQ(calls[resume - 1], "all");
        },
        900, 560, [&](CTvViewform& view) { view.SetGrid(std::make_unique<FakeGrid>(calls)); });
}

// Opening a portfolio checks and fills the rows once: the grid's setup does it, and the form's
// copy of an unchanged date asks for no second pass over every lot.
TEST_F(TvViewformTest, OpeningChecksEveryRowOnce) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 250), 1);
    // A date and no date are both tried, as the form copies the date field back in either case and
    // must see that it has not changed.
    const char* const dates[] = {"2024-01-15", ""};
    for (const char* date : dates) {
        SCOPED_TRACE(date);
        OpenPortfolio("Smith", date, 0, {"IBM", "MSFT", "GE"});
        // A new list for each date, declared outside RunView because the grid writes to it for as
        // long as the view lives.
        std::vector<std::string> calls;
        RunView(
            [&](CTvViewform&) {
                ASSERT_FALSE(calls.empty());
                EXPECT_EQ(calls.front(), "setup 250 placeholder portfolio")
                    << ::testing::PrintToString(calls);
                // Neither refresh may follow the setup, which has already filled the rows; a count
                // of one would mean a second pass over every lot.
                EXPECT_EQ(std::count(calls.begin(), calls.end(), "rows"), 0)
                    << ::testing::PrintToString(calls);
                EXPECT_EQ(std::count(calls.begin(), calls.end(), "all"), 0)
                    << ::testing::PrintToString(calls);
            },
            900, 560, [&](CTvViewform& view) { view.SetGrid(std::make_unique<FakeGrid>(calls)); });
    }
}

TEST_F(TvViewformTest, PrintWithoutLotsHasNothingToPrint) {
    OpenPortfolio("Smith", "2024-01-15", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_FALSE(Item(view, kFormAdjust)->isEnabled()) << "no grid, no current row";
        ExpectBox("There is nothing to print.", IDCANCEL, "tv_viewform_nothing_to_print");
        view.OnFilePrint();
        // The refusal must leave no pages behind, just as a closed preview does.
        EXPECT_EQ(view.PageCount(), 0);
    });
}

}  // namespace
