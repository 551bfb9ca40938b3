/*
 * Values the lots of a portfolio through the row builder that the reports use and prints the
 * figures as tab-separated lines. The dates are settled first, and a type that lacks one it needs
 * is refused before anything is printed. Then one cursor moves through the lots: the loop looks at
 * the lot under it, asks for that lot's row and reads value, accrual, notes and income from the
 * row's calculation context. The lot figures are summed on the way for the closing TOTAL line.
 * Settings must already be installed by the caller.
 */
#include "tools/qmkdev/value_print.h"

#include <cstdio>
#include <string>

#include "engine/calc.h"
#include "engine/lot_values.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "reports/field_rows.h"
#include "reports/report_gate.h"

bool Qmkdev_PrintValues(Portfolio* p, ReportType type, std::string* error,
                        const QmkdevValueOptions& options) {
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    (void)Report_GetDates(&date1, &date2, type, p);
    // A second date from the caller wins over the derived one, and it is set before the check, so
    // it can supply a date the portfolio lacks.
    if (options.date2 != 0) date2 = options.date2;
    const bool needs_date2 =
        type == kReportAlternate || type == kReportDistribution || type == kReportAppraisal;
    // The basis type goes ahead without any date; the others need the first, and the three named
    // above need both.
    if (type != kReportBasis && (date1 == 0 || (needs_date2 && date2 == 0))) {
        *error = "the portfolio has no date for report type " + std::to_string(type);
        return false;
    }
    // The rows the reports print, one per lot; amounts in the security's currency as there.
    FieldRowRequest request;
    request.format_name = options.format_name;
    request.type = type;
    request.date1 = date1;
    request.date2 = date2;
    // Keeps rows and lots in step: without it a lot with several rows would be printed and summed
    // more than once.
    request.one_per_lot = 1;
    request.convert = 0;
    const CalcSettingsScope settings;  // read once, not per lot
    FieldRowCursor cursor;
    double value = 0;
    double accrual = 0;
    for (;;) {
        void* data = nullptr;
        // Looks at the lot before Field_NextRow moves the cursor. This gives the number and
        // identifier to print, and tells the end of the list, a normal stop, from a lot that
        // fails.
        if (List_PeekAt(p->lots, cursor.lot_index, &data) != 1) break;
        const PortLot* lot = static_cast<const PortLot*>(data);
        FieldRow* raw = nullptr;
        if (Field_NextRow(&raw, request, p, &cursor, nullptr) != kStatusOk) {
            *error = "lot " + std::to_string(lot->number) + " could not be valued";
            return false;
        }
        const FieldRowPtr row(raw);
        const CalcContext* c = row->context.get();
        // A row may carry no calculation context; its lot is still listed, with zeros, and adds
        // nothing to the totals.
        const double lot_value = c ? c->value : 0;
        const double lot_accrual = c ? c->accrual : 0;
        std::printf("LOT\t%d\t%s\t%.2f\t%.2f\t%s\n", lot->number, lot->identifier, lot_value,
                    lot_accrual, LotValue_Info(c).c_str());
        if (options.notes && c != nullptr) {
            for (const auto* list : {&c->split_notes, &c->notes}) {
                for (const std::string& note : *list)
                    std::printf("NOTE\t%d\t%s\n", lot->number, note.c_str());
            }
            if (c->income != 0) std::printf("INCOME\t%d\t%.2f\n", lot->number, c->income);
        }
        value += lot_value;
        accrual += lot_accrual;
    }
    // The sums are built from unrounded lot values and rounded once. Three lots of 0.333 print
    // 0.33 each, but the total is 0.999 and prints 1.00.
    std::printf("TOTAL\t%.2f\t%.2f\n", Calc_Round(value, "%.2f"), Calc_Round(accrual, "%.2f"));
    return true;
}
