// The GEMS layout (export types 8 and 103): a portfolio record, then per lot a fixed-width value
// record followed by description records. Type 103 is the EPSCOM vendor's: it also leaves the
// marker file that names the last export in the program's folder.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "platform/core/atomic_file.h"
#include "reports/export_writers.h"

namespace {

// The order of this list is the order of a lot's description records. Every lot goes through the
// whole list whatever its type, since a template that expands to nothing writes no record.
constexpr const char* kDescriptionTemplates[] = {
    "{%s |Name}",
    "CUSIP: {Cusip}",
    "Shares/Par: {Shares}",
    "Exchange: {Source}",
    "{Desc.Sec}",
    "{Desc.Lot}",
    "{Desc.Inv}",
    "{Desc.Act}",
    "Acquired on {Acq}",
    "{DTD: %s |Bond.Issue}{Mat: %s |Bond.Maturity}{%s%% |Bond.Rate}",
    "{Mat: %s |Mbs.Maturity}{%s%% |Mbs.Rate}{Fact: %s|Mbs.Factor}",
    "Income: {Income.Income}",
    "{Close.Date} {%11s|Close.Close}",
    "Accrual: {Price.Acc.Date} through {Date.Acc:-}: {Price.Acc.Acc}",
    "Int: {Bond.Coupon} to {Date.Acc:-}: {Bond.Acc}",
    "{Acc.Text}: {Acc.Acc}",
    "{Divi.Acc.Text:-}: {Divi.Acc.Divi} Ex: {Divi.Acc.Ex} Rec: {Divi.Acc.Rec} Pay: "
    "{Divi.Acc.Pay}",
    "Int: {Mbs.Now.Date} to {Date.Acc:-}: {Mbs.Now.Acc}",
    "Int: {Mbs.Acc.Date.Start} to {Mbs.Acc.Date.Finish}, payable {Mbs.Acc.Pay}: {Mbs.Acc.Acc}",
    "Prin: {Mbs.Val.Date.Start} to {Mbs.Val.Date.Finish}, payable {Mbs.Val.Pay}: {Mbs.Val.Val}",
    "Prin adjustment, {Mbs.Adj.Acc.Date} through {Mbs.Adj.Val.Date}: {%s|Mbs.Adj.Val}",
    "Prin adjustment, {Uit.Adj.Acc.Date} through {Uit.Adj.Val.Date}: {%s|Uit.Adj.Adj}",
    "Prices for {Last.Date:-} adjusted for dividend(s): {Last.Adj}",
    "Prices for {Next.Date:-} adjusted for dividend(s): {Next.Adj}",
    "Principal adjusted for {Nation.Name:-} exchange rate of {Nation.Val.Rate}",
    "Accruals adjusted for {Nation.Name:-} exchange rate of {Nation.Acc.Rate}",
    "{Price.Info}",
    "{Bond.Comment}",
    "{Bond.Info}",
    "{Bond.Status}",
    "{Mbs.Info}",
    "{Last.Info}",
    "{Divi.Info}",
    "{Split}",
    "Mean is {Mean.Acc} accrual, {Mean.Val} principal",
    "{Note}",
};

// The class is the digit after the "2" of the value record, and class 3 also makes Shares divide
// by 100, so moving a type to another class changes its quantity too. Short-term CDs are class 1
// here although Export_IsBond counts them as bonds. A type that is not listed gives 0.
int AssetClass(int sec_type) {
    switch (sec_type) {
        case kSecTypeNone:
        case kSecTypeShortTermCd:
        case kSecTypeText:
        case kSecTypeTextAndShares:
            return 1;
        case kSecTypeStock:
        case kSecTypeMutualFund:
        case kSecTypeCommonTrustFund:
        case kSecTypeUnitTrust:
        case kSecTypeLimitedPartnership:
            return 2;
        case kSecTypeCorporateBond:
        case kSecTypeMunicipalBond:
        case kSecTypeTreasuryBond:
        case kSecTypeMortgageBacked:
        case kSecTypeTreasuryBill:
        case kSecTypeSavingsBondEE:
        case kSecTypeSavingsBondHH:
        case kSecTypeGenericAccrualBond:
        case kSecTypeSavingsNote:
        case kSecTypeLongTermCd:
            return 3;
        default:
            return 0;
    }
}

// The shares as GEMS counts them: bonds in hundreds, pools by their factor.
double Shares(const CalcContext& c, int asset_class, Portfolio* p, DateSerial date1,
              int mortgage_input) {
    // Class 3 goes out in hundreds: 25000 becomes 250. Mortgage pools are class 3 as well, so the
    // factor below works on the divided number: with mortgage_input 0, 100000 at a factor of 0.5
    // becomes 1000 and then 500.
    double shares = c.shares;
    if (asset_class == 3) shares /= 100;
    if (c.sec_type != kSecTypeMortgageBacked) return shares;
    if (mortgage_input == 0) return shares * c.factors[0];
    if (c.user_data == 0) return shares;
    QsipPtr record = Qsip_Make();
    // Without the security's record there is no second factor to compare with; the failure is not
    // reported and the shares go out unscaled.
    if (!record || Qsip_Fetch(record.get(), p->securities, c.identifier, date1) != kStatusOk) {
        return shares;
    }
    // Scales by the fetched factor against the context's: 0.8 against 0.4 is a ratio of 2, so 1000
    // becomes 500. The two zero tests prevent a division by zero when either factor is 0, and
    // leave the shares as they are.
    const double ratio = c.factors[0] != 0 ? record->factors[0] / c.factors[0] : 0;
    return ratio != 0 ? shares / ratio : shares;
}

// Writes the lot's value record; false when a number was too wide for its field (written as
// "#"s, never cut).
bool ValueRecord(std::string* out, const ExportRow& r, const ExportTextJob& job,
                 const ExportWalk& walk, int mortgage_input) {
    const CalcContext& c = r.c;
    const bool appraisal = job.report_type == kReportAppraisal;
    const int asset_class = AssetClass(c.sec_type);
    double price = appraisal ? c.close_price : c.mean + c.mean_adjustment;
    // A row without a price value shows no unit price either, whichever price was chosen above.
    if (c.price_value == 0) price = 0;
    const double accrual = appraisal ? 0 : c.accrual;
    const bool pool_or_trust =
        c.sec_type == kSecTypeMortgageBacked || c.sec_type == kSecTypeUnitTrust;
    // What the value holds beyond the price value, for pools and unit trusts only: a value of 1050
    // with a price value of 1000 gives 50. An appraisal and all other types write 0.
    const double difference = !appraisal && pool_or_trust ? c.value - c.price_value : 0;
    const double shares = Shares(c, asset_class, job.portfolio, walk.date1, mortgage_input);
    // Formatted before the record is written so that the loop at the end can examine the same
    // texts that went out.
    const std::string fields[4] = {Export_Fixed(14, price), Export_Fixed(12, shares),
                                   Export_Fixed(14, accrual), Export_Fixed(11, difference)};
    // The columns add up to 102 characters before the line end. The name is cut or padded to 35,
    // but the extra text and the CUSIP are only padded, so they must fit 2 and 9 characters for
    // the later columns to stay in place.
    Export_Printf(out, "2%d%-35.35s%-2s", asset_class, c.name, job.extra ? job.extra : "");
    Export_Printf(out, " %s%s", fields[0].c_str(), fields[1].c_str());
    Export_Printf(out, " %s%-9s", fields[2].c_str(), c.cusip);
    Export_Printf(out, " %s%s", fields[3].c_str(), kExportEol);
    // By now the record is already in out and stays there; the result only tells the caller to
    // note the lot.
    for (const std::string& field : fields) {
        if (field.find('#') != std::string::npos) return false;
    }
    return true;
}

// Each template is expanded once per line of the row's longest field, so the lines of one template
// stay together before the next template begins.
void DescriptionRecords(std::string* out, const FieldRow& row, int mortgage_input) {
    const int lines = Export_RowLines(row);
    for (const char* templ : kDescriptionTemplates) {
        for (int line = 0; line < lines; ++line) {
            const auto text = Field_Expand(row, templ, line, nullptr, nullptr);
            if (text) Export_Printf(out, "3%s%s", text->c_str(), kExportEol);
        }
    }
    // Written only with mortgage_input 0, the case in which Shares multiplied by the factor; the
    // sentence has to agree with the quantity in the value record.
    const std::string factor = Export_Expand(row, "{Mbs.Factor}");
    if (!factor.empty() && mortgage_input == 0) {
        Export_Printf(out, "3Shares adjusted for factor of %s%s", factor.c_str(), kExportEol);
    }
}

// The lot's own row and its inventory actions under the whole-lot record.
StatusCode Inventory(std::string* out, const ExportRow& lot_row, const ExportTextJob& job,
                     const ExportWalk& walk) {
    // The heading waits for the first row, so a lot that yields no rows gets no heading.
    bool first = true;
    return Export_WalkLotRows(job.portfolio, walk, lot_row.lot_index, [&](const ExportRow& r) {
        const CalcContext& c = r.c;
        if (first) Export_Printf(out, "3Inventory Adjustments:%s", kExportEol);
        first = false;
        std::string action = c.action_description;
        // A row without an action is the holding itself, described as held on the second date.
        if (action.empty()) action = "Held on " + Export_Date(walk.date2, kDateMmDdYyyy);
        // The parts are separated by blanks only, so an empty quantity would make the action look
        // like the second part.
        std::string shares = Export_Expand(r.row, "{Shares}");
        if (shares.empty()) shares = "0";
        Export_Printf(out, "3 %s %s %s ", c.cusip, shares.c_str(), action.c_str());
        Export_Printf(out, "%s %s%s", Export_Short(11, c.accrual).c_str(),
                      Export_Short(11, c.value).c_str(), kExportEol);
        return kStatusOk;
    });
}

// The EPSCOM vendor's program looks for the last export's name here. The program's folder is
// read-only on an installed system: a failure is logged and the export stands.
void WriteMarker(const char* path) {
    // Returns nothing, so a failure here cannot change the status of the export. Each export
    // replaces the whole marker, which therefore names one file.
    const std::string marker = Path_Join(Appl_GetProgramFolder(), "EPSCOM.INF");
    const std::string text = std::string("LastExport = ") + (path ? path : "");
    // Written as every file is: a read-only marker is refused, never truncated.
    if (!plat::WriteFileAtomic(marker, text, 0644)) {
        Log_Write(1, "EXPORT: Could not write %s: %s", marker.c_str(), std::strerror(errno));
    }
}

}  // namespace

StatusCode Export_WriteGems(const ExportTextJob& job, bool epscom, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "GEMS", true);
    const int mortgage_input = Calc_ReadSettings().mortgage_input;
    // The setting is read only for an alternate report; other report types never list inventory
    // rows.
    const bool inventory =
        job.report_type == kReportAlternate && Setting_GetBool("Export", "Adjusted Inventory");
    Export_Printf(out, "1%-70s%s%s", job.portfolio->name,
                  Export_Date(walk.date1, kDateMmDdYy).c_str(), kExportEol);
    const StatusCode status = Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        // A number that is too wide does not stop the export: the lot is noted and its description
        // records still follow.
        if (!ValueRecord(out, r, job, walk, mortgage_input)) {
            Export_NoteSkipped(job.skipped, job.skipped_size,
                               "Lot " + std::to_string(r.number) + ": " + r.c.cusip +
                                   ": a number too large for its field is written as #");
        }
        DescriptionRecords(out, r.row, mortgage_input);
        return inventory ? Inventory(out, r, job, walk) : kStatusOk;
    });
    // Comes after the walk so that an export that failed on the way does not become the last one
    // named.
    if (status == kStatusOk && epscom) WriteMarker(job.path);
    return status;
}
