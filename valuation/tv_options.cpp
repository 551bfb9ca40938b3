/*
 * Runs the Options sheet, then acts on what its pages changed in the settings. Two settings are
 * read before the sheet opens and again after it closes, and the differences decide whether the
 * lot question is asked and whether news is fetched. The question comes before the deletion
 * because a yes writes the old maximum back; the deletion and the relayout then use whatever limit
 * the settings hold.
 */
#include "valuation/tv_options.h"

#include "comm/news.h"
#include "foundation/settings.h"
#include "framework/app.h"
#include "framework/control_sheet.h"
#include "framework/frame.h"
#include "framework/interaction.h"
#include "valuation/core/lot_limit.h"
#include "valuation/doc_support.h"
#include "valuation/opt_billing.h"
#include "valuation/opt_calc.h"
#include "valuation/opt_comm.h"
#include "valuation/opt_exchange.h"
#include "valuation/opt_note.h"
#include "valuation/opt_report.h"
#include "valuation/opt_standard.h"
#include "valuation/opt_support.h"
#include "valuation/tv_app.h"

// Defined here because the header only forward-declares the page classes, and a unique_ptr needs
// the complete type to destroy its page.
TvOptionPages::TvOptionPages() = default;
TvOptionPages::TvOptionPages(TvOptionPages&&) noexcept = default;
TvOptionPages::~TvOptionPages() = default;

TvOptionPages TvOptions_EstatePages() {
    return TvOptions_MakePages<COptStandard, COptCalc, COptExport, COptReport, COptBilling>();
}

void TvOptions_Show(QWidget* owner, ValuationFormOps& form, Portfolio* portfolio,
                    const std::function<void(int maximum)>& relayout, bool with_support,
                    int current_row) {
    const bool sent_user = Setting_GetBool("Privacy", "Send User");
    const int old_maximum = Setting_GetInt("Input", "Portfolio Maximum");
    LookupPause pause(form);

    // The sheet's result is not needed: each page writes its own settings on OK.
    {
        // The pages outlive the sheet, which reaches them while it goes.
        const auto* app = dynamic_cast<const CTvApp*>(CApp::Instance());
        TvOptionPages pages = app ? app->CreateOptionPages() : TvOptions_EstatePages();
        COptComm comm;
        COptImport import_page;
        COptNote note;
        COptSupport support;
        support.SetPortfolio(portfolio, current_row);
        CControlSheet sheet("Options", owner, 0, true);
        sheet.AddPage(pages.standard.get());
        sheet.AddPage(&comm);
        sheet.AddPage(pages.calc.get());
        sheet.AddPage(&import_page);
        sheet.AddPage(pages.export_page.get());
        sheet.AddPage(pages.report.get());
        sheet.AddPage(pages.billing.get());
        sheet.AddPage(&note);
        if (with_support) sheet.AddPage(&support);
        (void)sheet.DoModal();
    }

    const int new_maximum = Setting_GetInt("Input", "Portfolio Maximum");
    // Lots are counted only when the limit went down: from 100 to 50 those above 50 count, while
    // from 50 to 100 the result is 0 and nothing is asked.
    const int above = new_maximum < old_maximum ? LotLimit_CountAbove(portfolio, new_maximum) : 0;
    if (above > 0) {
        CInteraction box(owner);
        // Backing out (Esc, the close box) keeps the lots and the old maximum, as Yes does.
        box.SetBackOutAnswer(kAnswerFirst);
        if (Interaction_IsYes(box.Question("%s", LotLimit_Question(new_maximum, above).c_str())))
            (void)Setting_SetInt("Input", "Portfolio Maximum", old_maximum);
    }
    // Read again because the answer may have changed it: after 100 to 50 and a yes this is 100, so
    // the lots from 51 to 100 survive the deletion.
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    (void)LotLimit_DeleteAbove(portfolio, maximum);
    if (relayout) relayout(maximum);

    // Only a change from off to on fetches; a setting that was already on does nothing here.
    if (!sent_user && Setting_GetBool("Privacy", "Send User")) {
        (void)News_Request(0, "Getting news...", nullptr);
        CApp* app = CApp::Instance();
        if (auto* frame = dynamic_cast<CFrame*>(app ? app->MainFrame() : nullptr)) {
            frame->UpdateMessageCenter(0);
            frame->UpdateUpgradeButton();
        }
    }
}
