/*
 * Ties the page's yes/no switches to stored settings through a table that the base page works
 * from, and carries out three button actions itself. A click reaches OnCommand, which runs the
 * matching action or passes the command to the base page. Both clearing actions ask first, call
 * the pricing module and then press the sheet's OK through PostOk, while loading preferences
 * leaves the sheet open. The clearing actions use the portfolio and row last given to
 * SetPortfolio.
 */
#include "valuation/opt_support.h"

#include "foundation/folder_alias.h"
#include "foundation/proposed_folder.h"
#include "foundation/settings.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "platform/ui/sheets.h"
#include "valuation/core/pricing_clear.h"
#include "valuation/opt_support_res.h"

#include <string>

namespace {

// Row fields not named here keep OptRow's defaults; the named ones must follow the order in which
// OptRow declares them.
constexpr OptRow YesNo(int id, const char* section, const char* key, bool inverted = false) {
    return {.id = id, .section = section, .key = key, .form = OptForm::kBool, .inverted = inverted};
}

// The warnings' settings say whether the question is skipped: the page shows the opposite.
const OptRow kRows[] = {
    YesNo(kOptSupportSendUser, "Privacy", "Send User"),
    YesNo(kOptSupportSendUsage, "Privacy", "Send Usage"),
    YesNo(kOptSupportEvaluationWarning, "Interaction", "Query Evaluation", true),
    YesNo(kOptSupportResearchWarning, "Interaction", "Query Research", true),
    YesNo(kOptSupportOldFileDialog, "Controls", "Old File Dialog"),
    YesNo(kOptSupportVerifyHost, "Communication", "Internet SSL Verify Host"),
    YesNo(kOptSupportVerifyPeer, "Communication", "Internet SSL Verify Peer"),
    YesNo(kOptSupportExtractCache, "Input", "Extract Cache"),
};

}  // namespace

// The base constructor runs first, so the template is registered only once this body has run.
COptSupport::COptSupport() : COptionPage(kDlgOptSupport, kRows, nullptr, false) {
    OptSupportRes_Register();
}

COptSupport::~COptSupport() = default;

// The span views a table with static storage, so it stays valid after the page is gone.
std::span<const OptRow> COptSupport::Rows() {
    return kRows;
}

// Returning true for the three buttons keeps their clicks from the base page.
bool COptSupport::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        switch (id) {
            case kOptSupportClearPortfolio:
                OnClearPortfolio();
                return true;
            case kOptSupportClearLot:
                OnClearLot();
                return true;
            case kOptSupportLoad:
                OnLoadPreferences();
                return true;
            default:
                break;
        }
    }
    return COptionPage::OnCommand(id, code);
}

void COptSupport::PostOk() {
    // Without a sheet there is nothing to press and the call does nothing.
    if (plat::PropertySheet* sheet = Sheet()) sheet->PressButton(plat::res::IDOK);
}

void COptSupport::OnClearPortfolio() {
    // Any answer but yes leaves the pricing data alone and the sheet open.
    if (!Interaction_IsYes(CInteraction(widget()).Question("%s", kClearPortfolioQuestion))) return;
    (void)PricingClear_Portfolio(portfolio_);
    PostOk();
}

void COptSupport::OnClearLot() {
    // Rows count from 0 and lots from 1, so row 0 asks about lot 1; the clearing call below must
    // use the same number.
    const std::string question = PricingClear_LotQuestion(current_row_ + 1);
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // is.
    if (!Interaction_IsYes(CInteraction(widget()).Question("%s", question.c_str()))) return;
    // No lot of that number: nothing to clear, the sheet still closes.
    (void)PricingClear_Lot(portfolio_, current_row_ + 1, nullptr);
    PostOk();
}

void COptSupport::OnLoadPreferences() {
    CControlFile dialog(true, Setting_GetBool("Controls", "Old File Dialog") != 0, widget());
    const char* desktop = Path_Expand("<Desktop>");
    const std::string folder = Folder_Proposed(desktop ? desktop : "", "");
    std::string path;
    // A result other than 0 ends the action without a message; otherwise path holds the file to
    // load.
    if (dialog.Run(0, OFN_FILEMUSTEXIST, "Load Preferences", "&Load",
                   "Preference Files (*.ini)|*.ini|", "ini", path, folder.c_str()) != 0)
        return;
    // Only 1 counts as success; any other result shows the error with the path.
    if (Setting_LoadUser(path.c_str()) == 1)
        CInteraction(widget()).Information("The preferences have been loaded.");
    else
        CInteraction(widget()).Error("The preference file (%s) failed to load.", path.c_str());
}
