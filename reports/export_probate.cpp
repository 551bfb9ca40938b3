// The ProBATE layout (export types 0, 2, 7, 12 and 15): a header record, then per row an asset
// record and a value record of comma-separated fields. The receiving programs split at every
// comma and end a text at every double quote, so both are removed from the texts.
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/calendar.h"
#include "foundation/reftables.h"
#include "foundation/strings.h"
#include "reports/export_writers.h"
#include "reports/field_rows.h"

namespace {

constexpr char kRemoved[] = ",\"";
constexpr int kCount30360 = 2;  // Cal_CountDays basis

// Null becomes an empty text. The result is the caller's own string, so several cleaned texts can
// be used in one statement.
std::string Clean(const char* text) {
    return Str_OrEmpty(Str_RemoveChars(text, kRemoved));
}

// Mortgage pools are told apart by pool_type, the other securities by their type alone. Both
// levels fall back to 0, so a new type or pool kind goes out as 0 until it gets a case here.
int AssetCode(const CalcContext& c) {
    switch (c.sec_type) {
        case kSecTypeStock:
        case kSecTypeCommonTrustFund:
            return 1;
        case kSecTypeMutualFund:
            return 3;
        case kSecTypeCorporateBond:
        case kSecTypeShortTermCd:
        case kSecTypeSavingsNote:
        case kSecTypeLongTermCd:
            return 6;
        case kSecTypeMunicipalBond:
            return 12;
        case kSecTypeTreasuryBond:
            return 9;
        case kSecTypeMortgageBacked:
            switch (c.pool_type) {
                case kMbsTypeGnma1:
                    return 16;
                case kMbsTypeGnma2:
                    return 17;
                case kMbsTypeFnma:
                    return 18;
                case kMbsTypeFhlmc:
                    return 19;
                case kMbsTypeCmo:
                case kMbsTypeSba:
                    return 22;
                default:
                    return 0;
            }
        case kSecTypeTreasuryBill:
            return 10;
        case kSecTypeSavingsBondEE:
            return 11;
        case kSecTypeSavingsBondHH:
            return 13;
        case kSecTypeUnitTrust:
            return 24;
        case kSecTypeLimitedPartnership:
            return 26;
        default:
            return 0;
    }
}

// Takes the first text that is not empty: bond terms, then pool terms, then the security's
// description. Cleaning comes last so that it covers whichever was chosen, including commas
// brought in by the expansion.
std::string Description(const FieldRow& row) {
    std::string text =
        Export_Expand(row, "{Issue: %s |Bond.Issue}{Mat: %s |Bond.Maturity}{%s%%|Bond.Rate}");
    if (text.empty()) {
        text = Export_Expand(row, "{Mat: %s |Mbs.Maturity}{%s%% |Mbs.Rate}{Fact: %s|Mbs.Factor}");
    }
    if (text.empty()) text = Export_Expand(row, "{Desc.Sec}");
    // The replacement applies to all three sources: "Issue: X Mat: Y" leaves as "DTD: X Mat: Y".
    // If it returns null the text is used unchanged.
    const char* dtd = Str_ReplaceAll(text.c_str(), "Issue: ", "DTD: ");
    return Clean(dtd ? dtd : text.c_str());
}

// Rate, days accrued, the accrual per day, and the serials of the period's start and the date.
void Interest(std::string* out, double rate, int days, double accrual, DateSerial start,
              DateSerial date) {
    // With no days accrued the daily amount is "0", which avoids dividing by zero; an accrual of
    // 45 over 30 days gives 1.5.
    const std::string daily = days < 1 ? std::string("0") : Export_Num(0, accrual / days);
    Export_Printf(out, "%s,%d,%s,%ld,%ld", Export_Num(0, rate).c_str(), days, daily.c_str(),
                  Export_DaySerial(start), Export_DaySerial(date));
}

// Starts with its own comma because the interest fields before it end without one. Each dividend
// adds five fields, the fourth always 0.
void Dividend(std::string* out, const DivItem& d) {
    Export_Printf(out, ",%ld,%ld,%ld,%d,%s", Export_DaySerial(d.ex_date),
                  Export_DaySerial(d.record_date), Export_DaySerial(d.pay_date), 0,
                  Export_Num(0, d.amount).c_str());
}

// The first and, when there is one, the second item of a list.
void FirstTwo(std::string* out, const std::vector<DivItem>& items) {
    // Missing items get no placeholders; the record just ends earlier.
    for (size_t i = 0; i < items.size() && i < 2; ++i) Dividend(out, items[i]);
}

// death is the walk's first date and ends the interest period for both report types. The fields
// are positional, so every branch up to the dividends has to write the same number of them.
void ValueRecord(std::string* out, const ExportRow& r, const FieldRow& row, DateSerial death,
                 bool alternate) {
    const CalcContext& c = r.c;
    // The adjustment is added to the quotes and the mean alike, so that the prices in a record
    // stay comparable with each other.
    const double adj = c.mean_adjustment;
    Export_Printf(out, "\"\",\"%s\",", Description(row).c_str());
    Export_Printf(out, "%s,\"%s\",\"%s\",", Export_Num(0, c.shares).c_str(), Clean(c.cusip).c_str(),
                  Clean(c.source).c_str());
    // The valuation date wins; the accrual date stands in when it is 0.
    const DateSerial valued = c.valuation_date != 0 ? c.valuation_date : c.accrual_date;
    Export_Printf(out, "%ld,\"%s\",", Export_DaySerial(valued),
                  Clean(c.action_description).c_str());
    const bool last = c.last.date != 0;
    Export_Printf(out, "%ld,%s,%s,", Export_DaySerial(c.last.date),
                  Export_Num(0, c.last.high + adj).c_str(),
                  last ? Export_Num(0, c.last.low + adj).c_str() : "0");
    // The three zeros keep the later fields in position when there is no next quote.
    if (c.next.date != 0) {
        Export_Printf(out, "%ld,%s,%s,", Export_DaySerial(c.next.date),
                      Export_G(c.next.high + adj).c_str(), Export_G(c.next.low + adj).c_str());
    } else {
        *out += "0,0,0,";
    }
    Export_Printf(out, "%s,%s,%s,%s,", Export_Num(0, c.mean + adj).c_str(),
                  Export_Num(0, c.price_value).c_str(),
                  Export_Num(0, c.value - c.price_value).c_str(), Export_Num(0, c.accrual).c_str());
    // The first flag is 1 when more rows of the same lot follow, the second when a split or
    // another change altered the shares.
    const bool changed = !c.split_notes.empty() || r.row.shares_changed != 0;
    Export_Printf(out, "%d,%d,", r.sub_after > 0 ? 1 : 0, changed ? 1 : 0);
    // A bond without a coupon start falls through to the empty fields, as stocks do.
    if (Export_IsBond(c.sec_type) && c.coupon_start != 0) {
        Interest(out, c.rate, c.accrued_days, c.bond_accrual, c.coupon_start, death);
    } else if (c.sec_type == kSecTypeMortgageBacked && c.mbs_maturity != 0) {
        // For a pool the days are counted here, from the start of its first period to the date; a
        // bond brings its own accrued_days.
        const int days = Cal_CountDays(nullptr, c.period_start[0], death, kCount30360);
        Interest(out, c.mbs_rate, days, c.mbs_accruals[0], c.period_start[0], death);
    } else {
        *out += R"("","","","","")";
    }
    // At most three dividends are written, the first always an accrual. A row without accruals
    // ends after the interest fields, even if an alternate report has div_values.
    if (!c.div_accruals.empty()) {
        Dividend(out, c.div_accruals.front());
        FirstTwo(out, alternate ? c.div_values : c.div_accruals);
    }
    *out += kExportEol;
}

}  // namespace

// Goes through the rows of each lot rather than whole lots, so every inventory action gets its own
// pair of records. Any report type but the alternate one is marked "DOD".
StatusCode Export_WriteProbate(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Probate", false);
    const bool alternate = job.report_type == kReportAlternate;
    const std::string title = Export_FileTitle(job.portfolio->path);
    Export_Printf(out, "1,\"Estates: %s\",\"%s\",%ld%s", Clean(title.c_str()).c_str(),
                  alternate ? "ALT" : "DOD", Export_DaySerial(walk.date1), kExportEol);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        // The row that closes a lot with actions carries only the lot's comparison, which
        // the records have no field for: it is no holding of its own.
        if (r.row.sub_index == kFieldRowComparison) return kStatusOk;
        // row may refer to storage, so storage has to live until both records are written. Double
        // quotes are dropped rather than doubled.
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, true, &storage);
        Export_Printf(out, " %d,\"%s\"%s", AssetCode(r.c), Clean(r.c.name).c_str(), kExportEol);
        ValueRecord(out, r, row, walk.date1, alternate);
        return kStatusOk;
    });
}
