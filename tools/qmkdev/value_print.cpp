#include "tools/qmkdev/value_print.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/calc.h"
#include "engine/calc_lot.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/qsip.h"

namespace {

// The context and fetched records of one lot, freed together.
struct LotRow {
    CalcContext* context = nullptr;
    CalcContext* income = nullptr;  // the alternate date's accruals
    Qsip* record = nullptr;
    Qsip* death = nullptr;
    LotRow() {
        Calc_Create(&context);
        Qsip_New(&record);
        Qsip_New(&death);
    }
    ~LotRow() {
        Calc_Destroy(&context);
        Calc_Destroy(&income);
        Qsip_Free(&record);
        Qsip_Free(&death);
    }
    LotRow(const LotRow&) = delete;
    LotRow& operator=(const LotRow&) = delete;
};

// Why a lot has no value, as the reports show it first.
std::string Info(const CalcContext* c) {
    if (c->row_mark == -1) return "--";
    for (const char* text :
         {c->price_info, c->last_info, c->close_info, c->bond_info, c->dividend_info}) {
        if (text[0] != '\0') return text;
    }
    return std::string();
}

const LotInventory& InventoryOf(const PortLot* lot, int type) {
    switch (type) {
        case 1:
            return lot->alternate;
        case 2:
            return lot->distribution;
        case 3:
            return lot->appraisal;
        default:
            return lot->death;
    }
}

double SharesOf(const PortLot* lot, int type) {
    const char* shares = InventoryOf(lot, type).shares;
    if (shares[0] == '\0') shares = lot->death.shares;
    return std::atof(shares);
}

void ValueLot(Portfolio* p, PortLot* lot, ReportType type, DateSerial date, LotRow* row) {
    const LotInventory& inventory = InventoryOf(lot, type);
    const double shares = SharesOf(lot, type);
    const DateSerial on = type == 4 ? lot->basis_date : date;
    Qsip_Fetch(row->record, p->securities, lot->identifier, on);
    Qsip_Fetch(row->death, p->securities, lot->identifier, p->date);
    CurrRate rate{};
    CurrRate_Find(&rate, p->rates, Qsip_GetPriceCurrency(row->record, p->securities), on);
    CalcContext* c = row->context;
    const char* action = Port_ActionName(kActionHeld, 1);
    if (inventory.override.manual) {
        Calc_LotBasis(c, row->record, type, lot->identifier, shares, on, lot->cost,
                      lot->acquisition_date, 0, 0, lot->description, action, inventory.description,
                      &inventory.override, kCalcNoComparison, kCalcNoComparison, p->rates);
        return;
    }
    switch (type) {
        case 0:
        case 5:
        case 6:
            Calc_LotValue(c, type, row->record, p->rates, &rate, shares, lot->cost,
                          lot->acquisition_date, 0, 0, lot->gift_accrual, lot->description, action,
                          inventory.description, kCalcNoComparison, kCalcNoComparison, 0);
            break;
        case 1: {
            CurrRate value_rate{};
            CurrRate death_rate{};
            CurrRate_Find(&death_rate, p->rates, Qsip_GetPriceCurrency(row->death, p->securities),
                          p->date);
            Calc_AltValue(c, row->death, row->record, &death_rate, &value_rate, p->rates, shares, 1,
                          lot->cost, lot->acquisition_date, lot->description, action,
                          inventory.description, kCalcNoComparison, 0);
            Calc_Create(&row->income);
            Calc_AltIncome(row->income, row->death, p->rates, &death_rate, shares, lot->cost,
                           lot->acquisition_date, lot->description, action, inventory.description,
                           kCalcNoComparison, 0);
            break;
        }
        case 2:
            Calc_DistributionValue(c, row->record, &rate, p->rates, shares, 1, lot->cost,
                                   lot->acquisition_date, lot->description, action,
                                   inventory.description, 0);
            break;
        case 3:
            Calc_AppraisalValue(c, row->record, &rate, shares, 1, lot->cost, lot->acquisition_date,
                                lot->description, action, inventory.description, 0);
            break;
        case 4:
            Calc_BasisValue(c, row->record, &rate, shares, 1, lot->cost, lot->acquisition_date,
                            lot->description, action, inventory.description, 0);
            break;
        default:
            break;
    }
}

}  // namespace

bool Qmkdev_PrintValues(Portfolio* p, ReportType type, std::string* error) {
    DateSerial date = 0;
    if (type != 4 && (Port_ReportDate(p, type, &date) != kStatusOk || date == 0)) {
        *error = "the portfolio has no date for report type " + std::to_string(type);
        return false;
    }
    double value = 0;
    double accrual = 0;
    PortLot* lot = nullptr;
    if (List_First(p->lots, &lot) == 1) {
        do {
            LotRow row;
            ValueLot(p, lot, type, date, &row);
            const CalcContext* c = row.context;
            const double lot_accrual = row.income != nullptr ? row.income->accrual : c->accrual;
            std::printf("LOT\t%d\t%s\t%.2f\t%.2f\t%s\n", lot->number, lot->identifier, c->value,
                        lot_accrual, Info(c).c_str());
            value += c->value;
            accrual += lot_accrual;
        } while (List_Next(p->lots, &lot) == 1);
    }
    std::printf("TOTAL\t%.2f\t%.2f\n", Calc_Round(value, "%.2f"), Calc_Round(accrual, "%.2f"));
    return true;
}
