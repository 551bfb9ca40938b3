/*
 * Runs the billing page as a table of setting rows that the base page handles, plus a set of price
 * fields that this code creates, places and stores itself. OnInitDialog walks the profile's price
 * rows and leaves one prices_ entry per row, and OnOK later pairs entries and rows by index, so
 * both must see the same profile. A price equal to the maker's current one is kept as no setting
 * at all. Changes in two lists are caught on the way to the base page: one shows or hides the
 * prices, the other may ask for consent.
 */
#include "valuation/opt_billing.h"

#include "engine/product_options.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"
#include "framework/interaction.h"
#include "valuation/opt_billing_res.h"
#include "valuation/opt_place.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBilling = "Billing";
const std::string kMakerCompany = "Quenmark, Inc.";

// A custom row carries only its id, section and key. The key has to match the one the profile
// gives for the same field, because WritePrice stores under the profile's key.
constexpr OptRow Price(int id, const char* key) {
    return {.id = id, .section = kBilling, .key = key, .form = OptForm::kCustom};
}

// One table serves the programs' different profiles, so the basis and gift prices have rows here
// although the estate profile hides them. The "Bill To" list is the one row stored outside the
// Billing section.
const OptRow kRows[] = {
    {.id = kOptBillPath,
     .section = kBilling,
     .key = "Path",
     .form = OptForm::kFolder,
     .get_path = Setting_GetBillingPath,
     .set_path = Setting_SetBillingPath,
     .folders = OptRow_DocumentFolders},
    {.id = kOptBillTo,
     .section = "Output",
     .key = "Bill To",
     .form = OptForm::kIndex,
     .names = Opt_BillToNames},
    {.id = kOptBillReverse, .section = kBilling, .key = "Sort Reverse", .form = OptForm::kBool},
    {.id = kOptBillPassthrough,
     .section = kBilling,
     .key = "Passthrough",
     .form = OptForm::kText,
     .names = Opt_PassthroughNames},
    {.id = kOptBillShowPrices,
     .section = kBilling,
     .key = "Show User Prices",
     .form = OptForm::kBool},
    // The price rows are filled and written by the page; the binder locks them.
    Price(kOptBillDeath, "16"),
    Price(kOptBillAlternate, "17"),
    Price(kOptBillDistribution, "18"),
    Price(kOptBillAppraisal, "19"),
    Price(kOptBillCmo, "22"),
    Price(kOptBillBasis, "23"),
    Price(kOptBillGift, "34"),
    Price(kOptBillForeign, "Foreign Surcharge"),
    Price(kOptBillResearch, "24"),
};

// The extraction row's lock applies only while the row is used: the page applies it.
const OptRow kExtractionLock = Price(kOptBillExtraction, "Extraction Surcharge");

bool SamePrice(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

}  // namespace

COptBilling::COptBilling()
    : COptProfilePage(kDlgOptBilling, kRows, "/help/tv/options/billing.html") {
    // The base receives only the dialog's id, so the template must be registered before the window
    // is created.
    OptBillingRes_Register();
    // A stored choice other than "None" counts as accepted earlier, so the warning stays silent
    // for this page. A null, empty or "None" setting leaves it armed.
    const char* stored = Setting_GetString(kBilling, "Passthrough");
    acknowledged_ = stored && *stored && std::strcmp(stored, "None") != 0;
}

// C++ destroys the members after this body but before the base destructor runs, so leaving the
// window to the base would close it after prices_ had gone.
COptBilling::~COptBilling() {
    // The window goes while the price fields bound to it still exist.
    DestroyWindow();
}

std::span<const OptRow> COptBilling::Rows() {
    return kRows;
}

// The order of the price rows is their order on screen and the index order of prices_. Evaluation
// charges are looked up by code with flags 0, and their key is the same number as text, as with 16
// and "16". The two surcharges use code 0 and are told apart by their flag. The object is built
// once, so the returned reference stays valid.
const OptionPageProfile& COptBilling::Profile() const {
    static const OptionPageProfile kEstate = {
        .hidden = {kOptBillUpdateLabel, kOptBillUpdate, kOptBillBasisLabel, kOptBillBasis,
                   kOptBillGiftLabel, kOptBillGift},
        .prices = {{kOptBillDeathLabel, kOptBillDeath, 16, 0, "16"},
                   {kOptBillAlternateLabel, kOptBillAlternate, 17, 0, "17"},
                   {kOptBillDistributionLabel, kOptBillDistribution, 18, 0, "18"},
                   {kOptBillAppraisalLabel, kOptBillAppraisal, 19, 0, "19"},
                   {kOptBillCmoLabel, kOptBillCmo, 22, 0, "22"},
                   {kOptBillForeignLabel, kOptBillForeign, 0, kBillForeign, "Foreign Surcharge"},
                   {kOptBillExtractionLabel, kOptBillExtraction, 0, kBillExtraction,
                    "Extraction Surcharge"},
                   {kOptBillResearchLabel, kOptBillResearch, 24, 0, "24"}},
    };
    return kEstate;
}

std::string COptBilling::PassthroughWarning(const std::string& choice) {
    return "Sending \"" + choice +
           "\" data will allow you to receive the same information back as part of your invoice, "
           "making associating individual evaluations with a client or account possible.\r\r"
           "However, this data may be considered Personally Identifiable Information (PII), and "
           "may be transmitted to and stored at " +
           kMakerCompany +
           " unencrypted.\r\rYou should understand the implications of using PII in this way "
           "before setting this option to something other than \"None\".";
}

// The surcharge is priced under code 0 with the extraction flag. The price is asked for again on
// each call, and 0 or less means not charged.
bool COptBilling::ExtractionCharged() {
    return Bill_GetMakerPrice(Date_Today(), 0, kBillExtraction) > 0;
}

// The list is read by position, not by text: entry 1 is yes. A missing control or another
// selection counts as no.
bool COptBilling::IsYes(int id) {
    CControlSpin* spin = Binder().Spin(id);
    return spin && spin->GetCurSel() == 1;
}

bool COptBilling::OnInitDialog() {
    // The base goes first, so that the show-prices list is already set up when UpdatePriceRows
    // reads it below.
    const bool result = COptProfilePage::OnInitDialog();
    const bool extraction = ExtractionCharged();
    // The rows stack from the first price row's top; an unused extraction row leaves no gap.
    int top = Profile().price_top;
    for (const OptionPriceRow& row : Profile().prices) {
        // The entry is added before either skip below, so prices_[i] belongs to profile row i even
        // when the field stays null. Adding it later would shift the following prices onto the
        // wrong keys.
        auto& field = prices_.emplace_back();
        // Unused, the extraction row is neither built nor placed, and so reads 0.
        if (row.flags == kBillExtraction && !extraction) continue;
        // Tops advance by 15 per row built. In the estate profile the foreign surcharge lies 75
        // below the first row and extraction 90 below; research follows at 105, or moves up to 90
        // when extraction is skipped.
        OptPage_PlaceRow(*this, row.label_id, row.field_id, top);
        top += 15;
        field = std::make_unique<CControlString>();
        // A field that cannot be bound is dropped, but its slot remains, and WritePrice copes with
        // the null.
        if (!Bind(*field, row.field_id)) {
            field.reset();
            continue;
        }
        const double maker = Bill_GetMakerPrice(Date_Today(), row.code, row.flags);
        // The field starts with the user's price, limited to 0 through 99.99, and is also given
        // the maker's price as text.
        field->InitReal(Bill_GetUserPrice(row.code, row.flags), 0, 99.99, 5,
                        Num_ToShortText(5, maker), "%.2f");
    }
    // Until this is set OnOK writes no price, so a page that was never filled cannot overwrite or
    // delete stored ones.
    prices_filled_ = true;
    if (extraction && OptRow_IsLocked(kExtractionLock)) Item(kOptBillExtraction).Enable(false);
    UpdatePriceRows();
    return result;
}

// Only visibility changes here. A hidden field keeps its content, and OnOK still writes it.
void COptBilling::UpdatePriceRows() {
    const bool shown = IsYes(kOptBillShowPrices);
    const bool extraction = shown && ExtractionCharged();
    for (const OptionPriceRow& row : Profile().prices) {
        const bool on = row.flags == kBillExtraction ? extraction : shown;
        Item(row.label_id).Show(on);
        Item(row.field_id).Show(on);
    }
}

// The question is asked only while acknowledged_ is false. One acceptance sets it for the life of
// the page; a refusal leaves it clear, so the next choice other than "None" asks again.
void COptBilling::OnPassthroughChange() {
    CControlSpin* spin = Binder().Spin(kOptBillPassthrough);
    if (!spin || acknowledged_) return;
    // A null selection text becomes empty, which the test below treats like "None": no data would
    // be sent, so there is nothing to warn about.
    const char* chosen = spin->GetSelectedText();
    const std::string choice = chosen ? chosen : "";
    if (choice.empty() || choice == "None") return;
    const int answer = CInteraction(widget()).Run(kInteractionWarning, nullptr, nullptr, false,
                                                  "OK", "Cancel", nullptr, plat::kMarkerYellow,
                                                  plat::kDefaultColor, PassthroughWarning(choice));
    if (Interaction_IsYes(answer))
        acknowledged_ = true;
    else
        spin->SelectText("None");
}

// Only selection changes of the two lists stop here; other commands go to the base. Both handlers
// are virtual, so a derived page's own version runs.
bool COptBilling::OnCommand(int id, int code) {
    if (code == plat::CBN_SELCHANGE && id == kOptBillShowPrices) {
        UpdatePriceRows();
        return true;
    }
    if (code == plat::CBN_SELCHANGE && id == kOptBillPassthrough) {
        OnPassthroughChange();
        return true;
    }
    return COptProfilePage::OnCommand(id, code);
}

void COptBilling::OnOK() {
    // The base handles the ordinary rows first; prices follow only if they were filled.
    COptProfilePage::OnOK();
    if (!prices_filled_) return;
    const std::vector<OptionPriceRow>& rows = Profile().prices;
    // Profile() must return the same rows in the same order as during OnInitDialog. The double
    // bound keeps the loop inside both vectors if their lengths differ.
    for (size_t i = 0; i < rows.size() && i < prices_.size(); ++i)
        WritePrice(rows[i], prices_[i].get());
}

// With a maker price of 2.50, a typed 2.50 deletes the setting and a typed 3.00 stores the field's
// text. A null field reads as 0: against a positive maker price nothing is written and the stored
// price stays, but against a maker price of 0, as for an uncharged extraction, the setting is
// deleted.
void COptBilling::WritePrice(const OptionPriceRow& row, CControlString* field) {
    const double typed = field ? field->GetReal() : 0;
    const double maker = Bill_GetMakerPrice(Date_Today(), row.code, row.flags);
    // The maker's own price is no override: later price changes then apply.
    if (SamePrice(typed, maker))
        (void)Setting_Delete(kBilling, row.key);
    else if (field)
        (void)Setting_SetString(kBilling, row.key, field->GetText().c_str());
}
