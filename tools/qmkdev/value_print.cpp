#include "tools/qmkdev/value_print.h"

#include <cstdio>
#include <string>

#include "engine/calc.h"
#include "engine/lot_values.h"
#include "engine/portfolio.h"
#include "foundation/list.h"

bool Qmkdev_PrintValues(Portfolio* p, ReportType type, std::string* error) {
    DateSerial date = 0;
    if (type != kReportBasis && (Port_ReportDate(p, type, &date) != kStatusOk || date == 0)) {
        *error = "the portfolio has no date for report type " + std::to_string(type);
        return false;
    }
    double value = 0;
    double accrual = 0;
    for (PortLot* lot : List_Items<PortLot>(p->lots)) {
        LotValue valued;
        if (LotValue_Compute(p, lot, type, &valued) != kStatusOk) {
            *error = "lot " + std::to_string(lot->number) + " could not be valued";
            return false;
        }
        const CalcContext* c = valued.value.get();
        const double lot_accrual = LotValue_Accrual(valued);
        std::printf("LOT\t%d\t%s\t%.2f\t%.2f\t%s\n", lot->number, lot->identifier, c->value,
                    lot_accrual, LotValue_Info(c).c_str());
        value += c->value;
        accrual += lot_accrual;
    }
    std::printf("TOTAL\t%.2f\t%.2f\n", Calc_Round(value, "%.2f"), Calc_Round(accrual, "%.2f"));
    return true;
}
