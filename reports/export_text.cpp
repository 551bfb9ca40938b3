/*
 * Turns an evaluated portfolio into the text of one of several export layouts. Export_WriteText
 * checks the job and picks the writer by type number. Apart from the plain identifier list, a
 * writer here gets its ExportWalk from Export_WalkOf, appends a header record if its layout has
 * one, and hands Export_WalkRows a lambda that appends the record of one row. The lambdas
 * themselves return kStatusOk, so the status a writer returns is the walk's own. The output string
 * is appended to and not cleared, so text written before a failing walk stays in it.
 */
#include "reports/export_text.h"

#include <cstdlib>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/reftables.h"
#include "reports/export_file.h"
#include "reports/export_writers.h"
#include "reports/report_gate.h"

namespace {

// Cusip_IsDebt answers with a status, not a bool: kStatusOk is the yes, and any other status
// counts as not debt.
bool IsDebt(const CalcContext& c) {
    return Cusip_IsDebt(c.cusip) == kStatusOk;
}

std::string Quoted(const char* text) {
    return Export_DoubleQuotes(text);
}

}  // namespace

// Both dates start at 0, so a date that Report_GetDates leaves alone reads as "no date":
// Export_Date gives "" for it and Export_DaySerial gives 0.
ExportWalk Export_WalkOf(const ExportTextJob& job, const char* section, bool whole_lots) {
    // Five values for six members: convert keeps its default of 1, so the text exports walk with
    // converted prices.
    ExportWalk walk{section, job.report_type, 0, 0, whole_lots};
    (void)Report_GetDates(&walk.date1, &walk.date2, job.report_type, job.portfolio);
    return walk;
}

// Must name the same types as the switch in Export_WriteText. The numbers between the ranges, such
// as 4, 5 and 101, have no text writer and give false.
bool Export_IsTextType(int type) {
    return (type >= 0 && type <= 3) || (type >= 6 && type <= 17) || type == 100 || type == 102 ||
           type == 103;
}

// The writers use out and job.portfolio without testing them, so the test here is what protects
// them. It runs before a byte is appended: a refused job leaves *out as it was.
StatusCode Export_WriteText(int type, const ExportTextJob& job, std::string* out) {
    if (!out || !job.portfolio || !Export_IsTextType(type) ||
        !Export_AcceptsReport(type, job.report_type)) {
        return kStatusBadArgument;
    }
    switch (type) {
        // The call carries no type number, so Export_WriteProbate cannot tell these five types
        // apart.
        case 0:
        case 2:
        case 7:
        case 12:
        case 15:
            return Export_WriteProbate(job, out);
        case 1:
            return Export_WriteIdentifiers(job, out);
        case 3:
            return Export_WriteCsv(job, out);
        case 6:
            return Export_WriteFaster(job, out);
        // Types 8 and 103 share a writer; the flag is the one difference between the two calls,
        // false here and true for 103.
        case 8:
            return Export_WriteGems(job, false, out);
        case 9:
            return Export_WriteMarketValue(job, out);
        case 10:
            return Export_WriteMerrillLynch(job, out);
        case 11:
            return Export_WriteNcas(job, out);
        case 13:
            return Export_WritePnc(job, out);
        case 14:
            return Export_WritePncAccrual(job, out);
        case 16:
            return Export_WriteTedec(job, out);
        case 17:
            return Export_WriteTrustware(job, out);
        case 100:
            return Export_WriteLackner(job, out);
        case 102:
            return Export_WriteOnesource(job, out);
        case 103:
            return Export_WriteGems(job, true, out);
        // Not reached while Export_IsTextType agrees with the cases above; a type added there but
        // not here ends in this status.
        default:
            return kStatusBadArgument;
    }
}

StatusCode Export_WriteIdentifiers(const ExportTextJob& job, std::string* out) {
    for (const PortLot* lot : List_Items<const PortLot>(job.portfolio->lots)) {
        Export_Printf(out, "%s,%s%s", lot->identifier, lot->death.shares, kExportEol);
    }
    return kStatusOk;
}

// One record per lot, its fields in double quotes with a blank between them. The appraisal has a
// short record of close, price value and date; the other report types have the long one.
StatusCode Export_WriteFaster(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Faster", true);
    const bool appraisal = job.report_type == kReportAppraisal;
    // A report with a single date has date2 at 0; the record then shows date1 instead of an empty
    // field.
    const DateSerial shown = walk.date2 != 0 ? walk.date2 : walk.date1;
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        // Export_QuoteRow may return a reference to this copy, so storage has to live as long as
        // row does; a fresh one is made for each visit.
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, true, &storage);
        // Taken from the walk's row and not from the quoted one, because a copy made by
        // Export_QuoteRow has no context.
        const CalcContext& c = r.c;
        *out += Export_Expand(row, "\"{Cusip}\" \"{Name}\" ");
        Export_Printf(out, "\"%d\" \"%s\" ", c.sec_type, Export_Short(11, c.shares).c_str());
        if (appraisal) {
            Export_Printf(out, "%s \"%s\"",
                          Export_Expand(row, "\"{Close.Close}\" \"{Price.Val}\"").c_str(),
                          Export_Date(walk.date2, kDateMmDdYyyy).c_str());
        } else {
            // The adjusted mean goes first; when its field yields nothing, the plain mean fills
            // the same position.
            std::string mean = Export_Expand(row, "{Mean.Adj}");
            if (mean.empty()) mean = Export_Expand(row, "{Mean.Mean}");
            // The order of this array is the order of the fields in the record. An empty text
            // still gives "" in quotes, which keeps the later fields in place.
            const std::string fields[] = {
                mean,
                Export_Short(15, c.value),
                Export_Date(shown, kDateMmDdYyyy),
                Export_Short(15, c.accrual),
                Export_Expand(row, "{Divi.Acc.Rec:!}"),
                Export_Expand(row, "{Divi.Acc.Pay:!}"),
                Export_Expand(row, "{Bond.Maturity:!}"),
            };
            for (const std::string& field : fields) Export_Printf(out, "\"%s\" ", field.c_str());
            // Written apart from the loop because the loop puts a blank after each field and the
            // last one must have none.
            Export_Printf(out, "\"%s\"", Export_Expand(row, "{Bond.Rate}").c_str());
        }
        *out += kExportEol;
        return kStatusOk;
    });
}

// Walks rows with actions instead of whole lots, so a lot with actions can give several records.
// Dates are spreadsheet day numbers: serial 415020 minus 415019 is written as 1, and no date as 0.
StatusCode Export_WriteMarketValue(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Marketvalue", false);
    Export_Printf(out, "%ld,%ld,\"%s\"%s", Export_DaySerial(walk.date1),
                  Export_DaySerial(walk.date2), Quoted(job.portfolio->name).c_str(), kExportEol);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        const CalcContext& c = r.c;
        Export_Printf(out, "%s,%s,%ld,%s,%s,%s,\"%s\"%s", c.cusip,
                      Export_Short(11, c.shares).c_str(), Export_DaySerial(c.close_date),
                      Export_Short(32, c.price_value).c_str(), Export_Short(32, c.income).c_str(),
                      Export_Short(32, c.split_factor).c_str(), Quoted(c.name).c_str(), kExportEol);
        return kStatusOk;
    });
}

// One header line, then one record per lot. The header's lot count comes from Export_LotCount,
// which reads the same lot list as the walk.
StatusCode Export_WriteMerrillLynch(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Merrilllynch", true);
    const Portfolio& p = *job.portfolio;
    // Ends in a comma and without a line end: the next call completes the same header line with
    // the second date and the lot count.
    Export_Printf(out, "%d,\"%s\",\"%s\",%s,", 1, Quoted(p.account).c_str(), Quoted(p.name).c_str(),
                  Export_Date(walk.date1, kDateMmDdYyyy).c_str());
    Export_Printf(out, "%s,%d%s", Export_Date(walk.date2, kDateMmDdYyyy).c_str(),
                  Export_LotCount(job.portfolio), kExportEol);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, false, &storage);
        *out += Export_Expand(row, "{Cusip},{Shares},\"{Name}\",");
        // Value and accrual are added before the number is formatted, so the sum is rounded once:
        // 1000.25 and 3.5 give 1003.75.
        Export_Printf(out, "%s,%s%s", Export_Short(15, r.c.value + r.c.accrual).c_str(),
                      Export_Expand(row, "{Purch}").c_str(), kExportEol);
        return kStatusOk;
    });
}

// Reads r.row as it is: no template here puts a text between quotes, so no quoted copy is needed.
StatusCode Export_WriteNcas(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Ncas", true);
    const bool appraisal = job.report_type == kReportAppraisal;
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        const FieldRow& row = r.row;
        const CalcContext& c = r.c;
        Export_Printf(out, "%s,", Export_Expand(row, "{Cusip},{Shares}").c_str());
        if (appraisal) {
            *out += Export_Expand(row, "{Close.Close}");
        } else {
            std::string mean = Export_Expand(row, "{Mean.Adj}");
            if (mean.empty()) mean = Export_Expand(row, "{Mean.Mean}");
            Export_Printf(out, "%s,%s,%s,%s,%s,", Export_Date(walk.date1, kDateYyyymmdd).c_str(),
                          mean.c_str(), Export_Expand(row, "{Price.Val}").c_str(),
                          Export_Date(c.last.date, kDateYyyymmdd).c_str(),
                          Export_Expand(row, "{Last.High},{Last.Low}").c_str());
            // Both branches write three commas. Without a next quote the date, high and low are
            // empty, and the accrual still stands in the same field.
            if (c.next.date != 0) {
                Export_Printf(out, "%s,%s,", Export_Date(c.next.date, kDateYyyymmdd).c_str(),
                              Export_Expand(row, "{Next.High},{Next.Low}").c_str());
            } else {
                *out += ",,,";
            }
            Export_Printf(out, "%.2f", c.accrual);
        }
        *out += kExportEol;
        return kStatusOk;
    });
}

// Passes the same section name as Export_WriteMarketValue and also walks rows with actions.
StatusCode Export_WritePnc(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Marketvalue", false);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        const CalcContext& c = r.c;
        Export_Printf(out, "%s,%s,", c.cusip, Export_Short(11, c.shares).c_str());
        // A close price of zero or less puts NA in both the date and the price field, so the
        // record keeps its four fields. A price of 5.25 is written as 5.25000.
        if (c.close_price > 0) {
            Export_Printf(out, "%s,%7.5f%s", Export_Date(c.close_date, kDateYyyymmdd).c_str(),
                          c.close_price, kExportEol);
        } else {
            Export_Printf(out, "NA,NA%s", kExportEol);
        }
        return kStatusOk;
    });
}

// A record has identifier, name, shares and kind, then three fields whose meaning depends on the
// kind, then date1: eight in all. Stocks add the record and pay dates and so have ten.
StatusCode Export_WritePncAccrual(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Pncaccrual", true);
    constexpr char kNoDate[] = "00/00/0000";
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, false, &storage);
        const CalcContext& c = r.c;
        // The security type decides first; the CUSIP is asked only when it is neither a Treasury
        // bond nor a stock.
        const char* kind = c.sec_type == kSecTypeTreasuryBond ? "TNote"
                           : c.sec_type == kSecTypeStock      ? "Stock"
                           : IsDebt(c)                        ? "Bond"
                                                              : "Other";
        Export_Printf(out, "%s,%s,", Export_Expand(row, "{Cusip},\"{Name}\",{Shares}").c_str(),
                      kind);
        // Tests the first letter of the kind chosen above: TNote and Bond count as bonds, Stock
        // and Other do not. A new kind starting with T or B would be taken for a bond here.
        const bool bond = kind[0] == 'T' || kind[0] == 'B';
        // back() on an empty list is undefined, hence the test. The pointer leads into the row's
        // context and is used within this visit only.
        const DivItem* last = c.div_accruals.empty() ? nullptr : &c.div_accruals.back();
        if (bond) {
            // Without a coupon start the days are written as 0 whatever accrued_days holds, so the
            // zero date is not paired with a day count.
            if (c.coupon_start != 0) {
                Export_Printf(out, "%s,%d,", Export_Date(c.coupon_start, kDateMmDdYyyy).c_str(),
                              c.accrued_days);
            } else {
                Export_Printf(out, "%s,0,", kNoDate);
            }
            *out += c.rate != 0 ? Export_Expand(row, "{Bond.Rate}") : std::string("0");
        } else if (last) {
            Export_Printf(out, "%s,%s,0", Export_Date(last->ex_date, kDateMmDdYyyy).c_str(),
                          Export_Short(6, last->amount).c_str());
        } else {
            Export_Printf(out, "%s,0,0", kNoDate);
        }
        Export_Printf(out, ",%s", Export_Date(walk.date1, kDateMmDdYyyy).c_str());
        if (c.sec_type == kSecTypeStock) {
            if (last) {
                Export_Printf(out, ",%s,%s", Export_Date(last->record_date, kDateMmDdYyyy).c_str(),
                              Export_Date(last->pay_date, kDateMmDdYyyy).c_str());
            } else {
                Export_Printf(out, ",%s,%s", kNoDate, kNoDate);
            }
        }
        *out += kExportEol;
        return kStatusOk;
    });
}

// One header line, then six lines per lot. Whether the CUSIP is debt decides the code on the first
// line, the 4 or 0 after the close price, and whether the split factor is written or 0.
StatusCode Export_WriteTedec(const ExportTextJob& job, std::string* out) {
    const ExportWalk walk = Export_WalkOf(job, "Tv4rsp", true);
    const Portfolio& p = *job.portfolio;
    Export_Printf(out, "\"VER3.4%s\",%d,\"%s\",\"%s\",\"%s\"%s",
                  Quoted(Path_GetShortTitle(p.path)).c_str(), Export_LotCount(job.portfolio),
                  Export_Date(walk.date1, kDateYymmdd).c_str(),
                  Export_Date(walk.date2, kDateYymmdd).c_str(), Quoted(p.name).c_str(), kExportEol);
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        const CalcContext& c = r.c;
        const bool debt = IsDebt(c);
        Export_Printf(out, "%d%s", debt ? 21 : 20, kExportEol);
        Export_Printf(out, "\"%s\",%s,\"%s\"%s", Quoted(c.cusip).c_str(),
                      Export_G(c.shares).c_str(), Quoted(c.name).c_str(), kExportEol);
        Export_Printf(out, "\"%s\",%s,%d%s", Export_Date(c.close_date, kDateYymmdd).c_str(),
                      Export_G(c.close_price).c_str(), debt ? 4 : 0, kExportEol);
        // The issue date goes out as a bare number, so leading zeros drop: "010305" becomes 10305,
        // and the empty text of no date becomes 0. The maturity date beside it stays a quoted
        // text.
        const long issue = std::atol(Export_Date(c.issue_date, kDateYymmdd).c_str());
        // A coupon rate of 0 makes way for mbs_rate.
        Export_Printf(out, "%ld,\"%s\",%s%s", issue,
                      Export_Date(c.maturity_date, kDateYyyymmdd).c_str(),
                      Export_G(c.rate != 0 ? c.rate : c.mbs_rate).c_str(), kExportEol);
        Export_Printf(out, "%s,%s,0,0,0%s", Export_G(debt ? 0 : c.split_factor).c_str(),
                      Export_G(c.factors[0]).c_str(), kExportEol);
        Export_Printf(out, "\"\",\"\",\"%s\",\"\"%s", Quoted(c.source).c_str(), kExportEol);
        return kStatusOk;
    });
}

StatusCode Export_WriteLackner(const ExportTextJob& job, std::string* out) {
    ExportWalk walk = Export_WalkOf(job, "Lackner", true);
    // Replaces the two dates of the report type with the portfolio's own date, so the rows are
    // taken for that one day; this is why walk is not const here.
    walk.date1 = walk.date2 = job.portfolio->date;
    return Export_WalkRows(job.portfolio, walk, [&](const ExportRow& r) {
        FieldRow storage;
        const FieldRow& row = Export_QuoteRow(r.row, false, &storage);
        *out += Export_Expand(row, "{Cusip},{Mean.Mean},\"{Name}\",{Bond.Rate},");
        *out += Export_Expand(row, "{Last.Date:!},{Last.Low},{Last.High},");
        *out += Export_Expand(row, "{Next.Date:!},{Next.Low},{Next.High}");
        Export_Printf(out, ",%s,%s%s", Export_G(r.c.value).c_str(), Export_G(r.c.accrual).c_str(),
                      kExportEol);
        return kStatusOk;
    });
}
