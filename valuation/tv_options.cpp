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

void TvOptions_Show(QWidget* owner, ValuationFormOps& form, Portfolio* portfolio,
                    const std::function<void(int maximum)>& relayout, bool with_support,
                    int current_row) {
    const bool sent_user = Setting_GetBool("Privacy", "Send User");
    const int old_maximum = Setting_GetInt("Input", "Portfolio Maximum");
    LookupPause pause(form);

    // The sheet's result is not needed: each page writes its own settings on OK.
    {
        // The pages outlive the sheet, which reaches them while it goes.
        COptStandard standard;
        COptComm comm;
        COptCalc calc;
        COptImport import_page;
        COptExport export_page;
        COptReport report;
        COptBilling billing;
        COptNote note;
        COptSupport support;
        support.SetPortfolio(portfolio, current_row);
        CControlSheet sheet("Options", owner, 0, true);
        sheet.AddPage(&standard);
        sheet.AddPage(&comm);
        sheet.AddPage(&calc);
        sheet.AddPage(&import_page);
        sheet.AddPage(&export_page);
        sheet.AddPage(&report);
        sheet.AddPage(&billing);
        sheet.AddPage(&note);
        if (with_support) sheet.AddPage(&support);
        (void)sheet.DoModal();
    }

    const int new_maximum = Setting_GetInt("Input", "Portfolio Maximum");
    if (new_maximum < old_maximum && LotLimit_HasLotAbove(portfolio, new_maximum) &&
        CInteraction(owner).Question("%s", kLotLimitQuestion) == kStatusOk)
        (void)Setting_SetInt("Input", "Portfolio Maximum", old_maximum);
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    (void)LotLimit_DeleteAbove(portfolio, maximum);
    if (relayout) relayout(maximum);

    if (!sent_user && Setting_GetBool("Privacy", "Send User")) {
        (void)News_Request(0, "Getting news...", nullptr);
        CApp* app = CApp::Instance();
        if (auto* frame = dynamic_cast<CFrame*>(app ? app->MainFrame() : nullptr)) {
            frame->UpdateMessageCenter(0);
            frame->UpdateUpgradeButton();
        }
    }
}
