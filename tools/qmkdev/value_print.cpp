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

// A new context; null when out of memory.
CalcContextPtr NewContext() {
    CalcContext* made = nullptr;
    if (Calc_Create(&made) != kStatusOk) return nullptr;
    return CalcContextPtr(made);
}

// The context and fetched records of one lot; ok() false when memory ran out.
struct LotRow {
    CalcContextPtr owned_context = NewContext();
    CalcContextPtr owned_income;  // the alternate date's accruals
    QsipPtr owned_record = Qsip_Make();
    QsipPtr owned_death = Qsip_Make();
    CalcContext* context = owned_context.get();
    CalcContext* income = nullptr;
    Qsip* record = owned_record.get();
    Qsip* death = owned_death.get();
    bool ok() const { return context != nullptr && record != nullptr && death != nullptr; }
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

void ValueLot(Portfolio* p, PortLot* lot, int type, DateSerial date, LotRow* row) {
    const LotInventory& inventory = InventoryOf(lot, type);
    const double shares = SharesOf(lot, type);
    const DateSerial on = type == 4 ? lot->basis_date : date;
    (void)Qsip_Fetch(row->record, p->securities, lot->identifier, on);
    (void)Qsip_Fetch(row->death, p->securities, lot->identifier, p->date);
    CurrRate rate{};
    (void)CurrRate_Find(&rate, p->rates, Qsip_GetPriceCurrency(row->record, p->securities), on);
    CalcContext* c = row->context;
    const char* action = Port_ActionName(kActionHeld, 1);
    if (inventory.override.manual) {
        (void)Calc_LotBasis(c, row->record, type, lot->identifier, shares, on, lot->cost,
                            lot->acquisition_date, 0, 0, lot->description, action,
                            inventory.description, &inventory.override, kCalcNoComparison,
                            kCalcNoComparison, p->rates);
        return;
    }
    switch (type) {
        case 0:
        case 5:
        case 6:
            (void)Calc_LotValue(c, type, row->record, p->rates, &rate, shares, lot->cost,
                                lot->acquisition_date, 0, 0, lot->gift_accrual, lot->description,
                                action, inventory.description, kCalcNoComparison, kCalcNoComparison,
                                0);
            break;
        case 1: {
            CurrRate value_rate{};
            CurrRate death_rate{};
            (void)CurrRate_Find(&death_rate, p->rates,
                                Qsip_GetPriceCurrency(row->death, p->securities), p->date);
            (void)Calc_AltValue(c, row->death, row->record, &death_rate, &value_rate, p->rates,
                                shares, 1, lot->cost, lot->acquisition_date, lot->description,
                                action, inventory.description, kCalcNoComparison, 0);
            row->owned_income = NewContext();
            row->income = row->owned_income.get();
            if (row->income == nullptr) break;
            (void)Calc_AltIncome(row->income, row->death, p->rates, &death_rate, shares, lot->cost,
                                 lot->acquisition_date, lot->description, action,
                                 inventory.description, kCalcNoComparison, 0);
            break;
        }
        case 2:
            (void)Calc_DistributionValue(c, row->record, &rate, p->rates, shares, 1, lot->cost,
                                         lot->acquisition_date, lot->description, action,
                                         inventory.description, 0);
            break;
        case 3:
            (void)Calc_AppraisalValue(c, row->record, &rate, shares, 1, lot->cost,
                                      lot->acquisition_date, lot->description, action,
                                      inventory.description, 0);
            break;
        case 4:
            (void)Calc_BasisValue(c, row->record, &rate, shares, 1, lot->cost,
                                  lot->acquisition_date, lot->description, action,
                                  inventory.description, 0);
            break;
        default:
            break;
    }
}

}  // namespace

bool Qmkdev_PrintValues(Portfolio* p, int type, std::string* error) {
    DateSerial date = 0;
    if (type != 4 && (Port_ReportDate(p, type, &date) != kStatusOk || date == 0)) {
        *error = "the portfolio has no date for report type " + std::to_string(type);
        return false;
    }
    double value = 0;
    double accrual = 0;
    for (PortLot* lot : List_Items<PortLot>(p->lots)) {
        LotRow row;
        if (!row.ok()) {
            *error = "out of memory";
            return false;
        }
        ValueLot(p, lot, type, date, &row);
        const CalcContext* c = row.context;
        const double lot_accrual = row.income != nullptr ? row.income->accrual : c->accrual;
        std::printf("LOT\t%d\t%s\t%.2f\t%.2f\t%s\n", lot->number, lot->identifier, c->value,
                    lot_accrual, Info(c).c_str());
        value += c->value;
        accrual += lot_accrual;
    }
    std::printf("TOTAL\t%.2f\t%.2f\n", Calc_Round(value, "%.2f"), Calc_Round(accrual, "%.2f"));
    return true;
}
