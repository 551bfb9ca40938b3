// qmkdev lot pages FILE NUMBER: the pages of the lot dialog for one lot of a portfolio file,
// as the estate program's inventory sheet would show them. qmkdev lot clear IN NUMBER OUT: the
// Support page's Clear Current Lot on a portfolio file, written as XML.
#include <cstdio>
#include <string>

#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "reports/report_names.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/lot_page_rules.h"
#include "valuation/core/pricing_clear.h"

namespace {

// Shows the lot dialog's pages for one lot, or clears a lot's security records and writes the
// portfolio to a named file. Both paths install the estate defaults before creating and reading a
// portfolio, then look up the lot by number. The page path prints four report kinds in a fixed
// order and writes no file. The clear path changes the portfolio in memory and prints its count
// only once the output file is written.
constexpr char kUsage[] =
    "  lot pages FILE NUMBER   PAGE lines (kind, title, tab mark or 0 and the missing-date\n"
    "                          message) and ROW lines (kind, row, mark, action, identifier,\n"
    "                          shares, date, Add/Delete/Up/Down enabled with the row selected)\n"
    "  lot clear IN NUMBER OUT  removes every security record of lot NUMBER's security (any\n"
    "                          date) and writes the portfolio to OUT; prints the count removed\n";

// Prints one PAGE line and then a ROW line for each row. When the portfolio lacks the date this
// kind needs, the page ends after its PAGE line, with tab mark 0 and the message to show instead
// of rows.
void PrintPage(PortLot* lot, const Portfolio* p, ReportType kind) {
    const char* title = Report_GetTypeName(kind);
    if (!LotPage_HasDate(p, kind)) {
        std::printf("PAGE\t%d\t%s\t0\t%s\n", kind, title, LotPage_MissingDateMessage(kind).c_str());
        return;
    }
    const std::vector<LotPageRow> rows = LotPage_ReadRows(lot, p, kind);
    std::printf("PAGE\t%d\t%s\t%d\n", kind, title, LotPage_TabMarked(rows) ? 1 : 0);
    // The action count belongs to the lot and kind, not to a row, so it is taken once and combined
    // with each row index to work out the buttons.
    const int count = LotPage_ActionCount(lot, kind);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Buttons are worked out as if row r were selected. With only Add and Down enabled, the
        // last column reads 1001.
        const LotPageButtons b = LotPage_Buttons(count, r);
        // The row text starts with the mark column's empty cell.
        std::printf("ROW\t%d\t%d\t%d%s\t%d%d%d%d\n", kind, r, rows[r].marked ? 1 : 0,
                    LotPage_RowText(rows[r].edit).c_str(), b.add, b.del, b.up, b.down);
    }
}

// Starts from an empty settings store each time. False covers a failed create, an unavailable
// flavor and a failed install alike.
bool InstallDefaults() {
    Setting_FreeAll();
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(0);
    return flavor && Defaults_InstallFlavor(*flavor, "", "") == kStatusOk;
}

// Reads IN, removes the records in memory and writes OUT. A failed read or an unknown lot number
// returns before the write, so OUT is left untouched in those cases.
int Clear(const QmkdevArgs& args) {
    long number = 0;
    if (args.size() != 4 || !Qmkdev_ParseLong(args[2], &number)) return Qmkdev_Fail(kUsage);
    if (!InstallDefaults()) return Qmkdev_Fail("defaults could not be installed");
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return Qmkdev_Fail("out of memory");
    PortfolioPtr p(raw);
    PortFileInfo info;
    StatusCode read = Port_ReadXml(args[1].c_str(), &info, p.get());
    // Only a bad-argument result from the XML reader leads to a try as the older format; other
    // read errors are reported as they are.
    if (read == kStatusBadArgument) read = Port_ReadLegacy(p.get(), args[1].c_str());
    if (read != kStatusOk)
        return Qmkdev_Fail("cannot read " + args[1] + ": " + Status_GetText(read));
    int removed = 0;
    if (PricingClear_Lot(p.get(), static_cast<int>(number), &removed) != kStatusOk)
        return Qmkdev_Fail(args[1] + " has no lot " + args[2]);
    // The file information from the read is handed back to the writer. The file is written even
    // when the count removed is 0.
    const StatusCode written = Port_WriteXml(args[3].c_str(), info, p.get());
    if (written != kStatusOk)
        return Qmkdev_Fail("cannot write " + args[3] + ": " + Status_GetText(written));
    std::printf("%d\n", removed);
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

int LotCommand(const QmkdevArgs& args) {
    // Taken first because clear has four arguments, which the check for pages below would refuse.
    if (!args.empty() && args[0] == "clear") return Clear(args);
    long number = 0;
    if (args.size() != 3 || args[0] != "pages" || !Qmkdev_ParseLong(args[2], &number))
        return Qmkdev_Fail(kUsage);
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk)
        return Qmkdev_Fail("defaults could not be installed");

    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return Qmkdev_Fail("out of memory");
    PortfolioPtr p(raw);
    const StatusCode read = Port_Read(p.get(), args[1].c_str());
    if (read != kStatusOk)
        return Qmkdev_Fail("cannot read " + args[1] + ": " + Status_GetText(read));
    PortLot* lot = nullptr;
    // The lot is found inside the portfolio and not freed here, so the portfolio must outlive its
    // use.
    if (Port_FindLot(p.get(), static_cast<int>(number), &lot) != kStatusOk)
        return Qmkdev_Fail(args[1] + " has no lot " + args[2]);
    for (ReportType kind : {kReportDeath, kReportAlternate, kReportDistribution, kReportAppraisal})
        PrintPage(lot, p.get(), kind);
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("lot", kUsage, LotCommand);

}  // namespace
