#include "engine/lot_values.h"

#include <memory>

#include "engine/calc_lot.h"
#include "engine/portfolio.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

CalcContextPtr NewContext() {
    CalcContext* context = nullptr;
    if (Calc_Create(&context) != kStatusOk) return nullptr;
    return CalcContextPtr(context);
}

bool ValuedFromClose(ReportType type) {
    return type == kReportAppraisal || type == kReportBasis;
}

CurrRate RateOf(Portfolio* p, const Qsip* record, ReportType type, DateSerial date) {
    CurrRate rate{};
    (void)CurrRate_Find(&rate, p->rates, LotValue_RateCurrency(record, p->securities, type), date);
    return rate;
}

// The entry of the type on date; the Alternate Date also fills out->income.
void ValueByType(Portfolio* p, PortLot* lot, ReportType type, DateSerial date, Qsip* record,
                 LotValue* out) {
    const LotInventory& inventory = InventoryOf(lot, type);
    const double shares = LotValue_Shares(lot, type);
    const char* action = Port_ActionName(kActionHeld, 1);
    CalcContext* c = out->value.get();
    if (inventory.override.manual) {
        (void)Calc_LotBasis(c, record, type, lot->identifier, shares, date, lot->cost,
                            lot->acquisition_date, 0, 0, lot->description, action,
                            inventory.description, &inventory.override, kCalcNoComparison,
                            kCalcNoComparison, p->rates);
        return;
    }
    const CurrRate rate = RateOf(p, record, type, date);
    switch (type) {
        case kReportDeath:
        case kReportGift:
        case kReportDeathClose:
            (void)Calc_LotValue(c, type, record, p->rates, &rate, shares, lot->cost,
                                lot->acquisition_date, 0, 0, lot->gift_accrual, lot->description,
                                action, inventory.description, kCalcNoComparison, kCalcNoComparison,
                                0);
            break;
        case kReportAlternate: {
            QsipPtr death = Qsip_Make();
            out->income = NewContext();
            if (!death || !out->income) return;
            (void)Qsip_Fetch(death.get(), p->securities, lot->identifier, p->date);
            const CurrRate death_rate = RateOf(p, death.get(), type, p->date);
            CurrRate value_rate{};  // Calc_AltValue finds it itself
            (void)Calc_AltValue(c, death.get(), record, &death_rate, &value_rate, p->rates, shares,
                                1, lot->cost, lot->acquisition_date, lot->description, action,
                                inventory.description, kCalcNoComparison, 0);
            (void)Calc_AltIncome(out->income.get(), death.get(), p->rates, &death_rate, shares,
                                 lot->cost, lot->acquisition_date, lot->description, action,
                                 inventory.description, kCalcNoComparison, 0);
            break;
        }
        case kReportDistribution:
            (void)Calc_DistributionValue(c, record, &rate, p->rates, shares, 1, lot->cost,
                                         lot->acquisition_date, lot->description, action,
                                         inventory.description, 0);
            break;
        case kReportAppraisal:
            (void)Calc_AppraisalValue(c, record, &rate, shares, 1, lot->cost, lot->acquisition_date,
                                      lot->description, action, inventory.description, 0);
            break;
        case kReportBasis:
            (void)Calc_BasisValue(c, record, &rate, shares, 1, lot->cost, lot->acquisition_date,
                                  lot->description, action, inventory.description, 0);
            break;
        default:
            break;
    }
}

}  // namespace

const LotInventory& InventoryOf(const PortLot* lot, ReportType type) {
    switch (type) {
        case kReportAlternate:
            return lot->alternate;
        case kReportDistribution:
            return lot->distribution;
        case kReportAppraisal:
            return lot->appraisal;
        default:
            return lot->death;
    }
}

LotInventory& InventoryOf(PortLot* lot, ReportType type) {
    return const_cast<LotInventory&>(InventoryOf(static_cast<const PortLot*>(lot), type));
}

double LotValue_Shares(const PortLot* lot, ReportType type) {
    if (lot == nullptr) return 0;
    const char* shares = InventoryOf(lot, type).shares;
    return Num_FromText(shares[0] != '\0' ? shares : lot->death.shares);
}

int LotValue_RateCurrency(const Qsip* record, List* securities, ReportType type) {
    if (record == nullptr) return 0;
    int own = record->currency;
    if (own == 0 && record->date != 0) {
        QsipPtr undated = Qsip_Make();
        if (undated) {
            (void)Qsip_Fetch(undated.get(), securities, record->identifier, 0);
            own = undated->currency;
        }
    }
    const int quote = ValuedFromClose(type) ? record->close.currency : record->price.currency;
    const bool stock_or_fund =
        record->sec_type == kSecTypeStock || record->sec_type == kSecTypeMutualFund;
    return stock_or_fund && quote != 0 ? quote : own;
}

StatusCode LotValue_Compute(Portfolio* portfolio, PortLot* lot, ReportType type, LotValue* out) {
    if (portfolio == nullptr || lot == nullptr || out == nullptr) return kStatusBadArgument;
    if (type < kReportDeath || type > kReportDeathClose) return kStatusBadArgument;
    DateSerial date = lot->basis_date;
    if (type != kReportBasis &&
        (Port_ReportDate(portfolio, type, &date) != kStatusOk || date == 0)) {
        return kStatusNotFound;
    }
    out->value = NewContext();
    out->income.reset();
    QsipPtr record = Qsip_Make();
    if (!out->value || !record) return kStatusNoMemory;
    (void)Qsip_Fetch(record.get(), portfolio->securities, lot->identifier, date);
    ValueByType(portfolio, lot, type, date, record.get(), out);
    return kStatusOk;
}

double LotValue_Accrual(const LotValue& value) {
    if (value.income) return value.income->accrual;
    return value.value ? value.value->accrual : 0;
}

std::string LotValue_Info(const CalcContext* c) {
    if (c == nullptr) return std::string();
    if (c->row_mark == -1) return "--";
    for (const char* text :
         {c->price_info, c->last_info, c->close_info, c->bond_info, c->dividend_info}) {
        if (text[0] != '\0') return text;
    }
    return std::string();
}
