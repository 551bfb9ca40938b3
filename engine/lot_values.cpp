/*
 * Turns one lot, a report type and optional caller arguments into filled calculation contexts. The
 * public entry settles the date, makes the contexts and fetches the security record; ValueByType
 * then resolves shares, action, override and rate and calls the one calculation that fits the
 * type. The Alternate Date takes a branch of its own, because it needs a second record as of the
 * date of death and may fill two contexts. Statuses of the fetches, rate lookups and calculations
 * are dropped on purpose, so gaps in the data show up in the row and not as a failure code. The
 * helpers for accrual and information text read the finished contexts.
 */
#include "engine/lot_values.h"

#include <memory>

#include "engine/calc_lot.h"
#include "engine/portfolio.h"
#include "foundation/numtext.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

// Null when the context cannot be created, so callers test the pointer before using it.
CalcContextPtr NewContext() {
    CalcContext* context = nullptr;
    if (Calc_Create(&context) != kStatusOk) return nullptr;
    return CalcContextPtr(context);
}

// Decides which of a record's two quote currencies LotValue_RateCurrency reads.
bool ValuedFromClose(ReportType type) {
    return type == kReportAppraisal || type == kReportBasis;
}

// The rate starts out zeroed and the lookup's status is ignored, so a rate that is not found does
// not stop the valuation.
CurrRate RateOf(Portfolio* p, const Qsip* record, ReportType type, DateSerial date) {
    CurrRate rate{};
    (void)CurrRate_Find(&rate, p->rates, LotValue_RateCurrency(record, p->securities, type), date);
    return rate;
}

// The holder owns the record, so the returned pointer is good only as long as the holder lives.
// Null means no memory; a failed fetch still returns the record.
Qsip* Fetched(QsipPtr* holder, Portfolio* p, const char* identifier, DateSerial date) {
    *holder = Qsip_Make();
    if (!*holder) return nullptr;
    (void)Qsip_Fetch(holder->get(), p->securities, identifier, date);
    return holder->get();
}

// The range test relies on the numeric order of the kSecType constants: a new type numbered
// between the two ends would be included without any change here.
bool ValuedAtDeathOnly(const Qsip* record) {
    const int t = record->sec_type;
    return (t >= kSecTypeTreasuryBill && t <= kSecTypeShortTermCd) || t == kSecTypeSavingsNote;
}

// The Alternate Date entries the caller asked for; date1 is the date of death.
void ValueAlternate(Portfolio* p, PortLot* lot, const LotValueArgs& a, const char* identifier,
                    double shares, DateSerial date1, Qsip* record, const char* action,
                    LotValue* out) {
    const LotInventory& inventory = InventoryOf(lot, kReportAlternate);
    QsipPtr death_holder;
    Qsip* death = Fetched(&death_holder, p, identifier, date1);
    if (death == nullptr) return;
    const CurrRate death_rate = RateOf(p, death, kReportAlternate, date1);
    CalcContext* c = out->value.get();
    // Income reads the death record and the death rate in every mode, because the accruals are
    // taken as of the date of death.
    const auto income = [&](CalcContext* into) {
        (void)Calc_AltIncome(into, death, p->rates, &death_rate, shares, lot->cost,
                             lot->acquisition_date, lot->description, action, inventory.description,
                             a.comparison_accrual, a.convert);
    };
    const auto value = [&](CalcContext* into) {
        Qsip* valued = record;
        double factor = 1;
        // When income and value share a row, these types are valued from the death record. The
        // factor then stays 1, as there is no second record to compare with.
        if (a.alt_part == LotValueAltPart::kTogether && ValuedAtDeathOnly(death)) {
            valued = death;
        } else if (a.price_factor) {
            factor = LotValue_PriceFactor(death, record, a.round_factor);
        }
        CurrRate value_rate{};  // Calc_AltValue finds it itself
        (void)Calc_AltValue(into, death, valued, &death_rate, &value_rate, p->rates, shares, factor,
                            lot->cost, lot->acquisition_date, lot->description, action,
                            inventory.description, a.comparison_value, a.convert);
    };
    switch (a.alt_part) {
        case LotValueAltPart::kSeparate:
            // The accruals get a context of their own so that they do not mix with the value in c.
            // The value is computed only once that context exists.
            out->income = NewContext();
            if (!out->income) return;
            value(c);
            income(out->income.get());
            break;
        case LotValueAltPart::kIncome:
            income(c);
            break;
        case LotValueAltPart::kValue:
            value(c);
            break;
        case LotValueAltPart::kTogether:
            // Both entries write into c and out->income stays null, so LotValue_Accrual takes the
            // accrual from the row itself.
            income(c);
            value(c);
            break;
    }
}

// The entry of the type on date; the Alternate Date also fills out->income.
void ValueByType(Portfolio* p, PortLot* lot, ReportType type, DateSerial date, Qsip* record,
                 const LotValueArgs& a, LotValue* out) {
    const LotInventory& inventory = InventoryOf(lot, type);
    const char* identifier = a.identifier ? a.identifier : lot->identifier;
    // has_shares is a separate flag because 0 is a legitimate number of shares to ask for.
    const double shares = a.has_shares ? a.shares : LotValue_Shares(lot, type);
    const char* action = a.action ? a.action : Port_ActionName(kActionHeld, 1);
    const PortOverride* override = a.override ? a.override : &inventory.override;
    const DateSerial acquired = a.has_acquisition ? a.acquisition_date : lot->acquisition_date;
    CalcContext* c = out->value.get();
    // Set before any entry runs, so the manual row carries it as well.
    c->basis_date = a.basis_as_of;
    // A manual override needs no rate lookup or price factor here, and on the Alternate Date it
    // leaves out->income null. This is the one entry that receives the caller's acquisition date;
    // the others take the lot's.
    if (override->manual) {
        (void)Calc_LotBasis(c, record, type, identifier, shares, date, lot->cost, acquired,
                            a.basis_value, a.basis_note, lot->description, action,
                            inventory.description, override, a.comparison_accrual,
                            a.comparison_value, p->rates);
        return;
    }
    const DateSerial date1 = p->date;
    double factor = 1;
    QsipPtr first_holder;
    // The Alternate Date is left out because ValueAlternate works out its own factor. If the
    // record as of p->date cannot be made, the factor stays 1.
    if (a.price_factor && type != kReportAlternate) {
        Qsip* first = Fetched(&first_holder, p, identifier, date1);
        if (first) factor = LotValue_PriceFactor(first, record, a.round_factor);
    }
    const CurrRate rate = RateOf(p, record, type, date);
    // Any negative payment selects the lot's own flag; 0 and above is passed on as given.
    const int payment = a.payment >= 0 ? a.payment : lot->gift_accrual;
    switch (type) {
        case kReportDeath:
        case kReportGift:
        case kReportDeathClose:
            (void)Calc_LotValue(c, type, record, p->rates, &rate, shares, lot->cost,
                                lot->acquisition_date, a.basis_value, a.basis_note, payment,
                                lot->description, action, inventory.description,
                                a.comparison_accrual, a.comparison_value, a.convert);
            break;
        case kReportAlternate:
            ValueAlternate(p, lot, a, identifier, shares, date1, record, action, out);
            break;
        case kReportDistribution:
            (void)Calc_DistributionValue(c, record, &rate, p->rates, shares, factor, lot->cost,
                                         lot->acquisition_date, lot->description, action,
                                         inventory.description, a.convert);
            break;
        case kReportAppraisal:
            (void)Calc_AppraisalValue(c, record, &rate, shares, factor, lot->cost,
                                      lot->acquisition_date, lot->description, action,
                                      inventory.description, a.convert);
            break;
        case kReportBasis:
            (void)Calc_BasisValue(c, record, &rate, shares, factor, lot->cost,
                                  lot->acquisition_date, lot->description, action,
                                  inventory.description, a.convert);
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
    // Casting const away is sound because the lot came in as non-const; the switch over types is
    // then kept in one place.
    return const_cast<LotInventory&>(InventoryOf(static_cast<const PortLot*>(lot), type));
}

double LotValue_Shares(const PortLot* lot, ReportType type) {
    if (lot == nullptr) return 0;
    // Only an empty text falls back. With death shares "100", an empty alternate text gives 100,
    // while "0" gives 0.
    const char* shares = InventoryOf(lot, type).shares;
    return Num_FromText(shares[0] != '\0' ? shares : lot->death.shares);
}

int LotValue_RateCurrency(const Qsip* record, List* securities, ReportType type) {
    if (record == nullptr) return 0;
    int own = record->currency;
    // An undated record has nothing further to fall back on, hence the test of the date. Without
    // memory for the second record, own stays 0.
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
    // A stock whose own currency is 1 but whose quote currency is 2 converts with 2; a bond with
    // the same fields converts with 1.
    return stock_or_fund && quote != 0 ? quote : own;
}

double LotValue_PriceFactor(const Qsip* a, const Qsip* b, bool round) {
    if (a == nullptr || b == nullptr) return 1;
    const double fa = a->split_factor;
    const double fb = b->split_factor;
    // The zero tests guard the division. Equal factors leave here before the sign is applied, so
    // they give 1 even when b is the older record.
    if (fa == 0 || fb == 0 || fa == fb) return 1;
    // With a at 2 and b at 3 the factor is 1.5, or -1.5 when b is dated before a. Rounding matters
    // for 1 over 3, which becomes 0.33333.
    double factor = round ? Calc_Round(fb / fa, "%.5f") : fb / fa;
    if (b->date < a->date) factor = -factor;
    return factor;
}

StatusCode LotValue_Compute(Portfolio* portfolio, PortLot* lot, ReportType type, LotValue* out) {
    const LotValueArgs args;
    return LotValue_ComputeWith(portfolio, lot, type, &args, out);
}

StatusCode LotValue_ComputeWith(Portfolio* portfolio, PortLot* lot, ReportType type,
                                const LotValueArgs* args, LotValue* out) {
    if (portfolio == nullptr || lot == nullptr || args == nullptr || out == nullptr) {
        return kStatusBadArgument;
    }
    if (type < kReportDeath || type > kReportDeathClose) return kStatusBadArgument;
    DateSerial date = args->date != 0 ? args->date : lot->basis_date;
    // A date from the caller skips the lookup altogether. The basis type skips it too and keeps
    // the lot's basis date, even when that is 0.
    if (args->date == 0 && type != kReportBasis &&
        (Port_ReportDate(portfolio, type, &date) != kStatusOk || date == 0)) {
        return kStatusNotFound;
    }
    out->value = NewContext();
    // A leftover income context from an earlier call would otherwise be taken by LotValue_Accrual
    // as this lot's accrual.
    out->income.reset();
    // One record per thread, reused: Qsip_Fetch rewrites all of it, and a fresh record per lot
    // (a large allocation) cost a walk over thousands of lots a good part of its time.
    thread_local QsipPtr record;
    if (!record) record = Qsip_Make();
    if (!out->value || !record) return kStatusNoMemory;
    const char* identifier = args->identifier ? args->identifier : lot->identifier;
    (void)Qsip_Fetch(record.get(), portfolio->securities, identifier, date);
    // This must follow the fetch, since the reused record still holds the previous lot's security
    // until then.
    ValueByType(portfolio, lot, type, date, record.get(), *args, out);
    return kStatusOk;
}

double LotValue_Accrual(const LotValue& value) {
    if (value.income) return value.income->accrual;
    return value.value ? value.value->accrual : 0;
}

std::string LotValue_Info(const CalcContext* c) {
    if (c == nullptr) return std::string();
    // The mark wins over the texts, so a skipped row shows "--" even if one of them is filled.
    if (c->row_mark == -1) return "--";
    for (const char* text :
         {c->price_info, c->last_info, c->close_info, c->bond_info, c->dividend_info}) {
        if (text[0] != '\0') return text;
    }
    return std::string();
}
