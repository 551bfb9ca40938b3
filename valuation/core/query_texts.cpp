/*
 * Works out what an evaluation may cost and words the questions put to the user before it runs.
 * The extraction share is computed first; it then feeds both the estimate and the text that
 * explains part of the amount, so both should be given the same share.
 */
#include "valuation/core/query_texts.h"

#include "engine/portfolio.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/strings.h"

int Valuation_ChargeCode(ReportType type) {
    // The switch is on the plain number, so a value outside 0 to 5 falls to the default.
    switch (static_cast<int>(type)) {
        case 0:
            return 16;
        case 1:
            return 17;
        case 2:
            return 18;
        case 3:
            return 19;
        case 4:
            return 23;
        case 5:
            return 34;
        default:
            return 0;
    }
}

ExtractionShare Valuation_ExtractionShare(Portfolio* portfolio) {
    ExtractionShare share;
    PortLot* lot = nullptr;
    // The walk moves the list's own cursor, so a caller in the middle of a walk over the lots
    // loses its place.
    if (!portfolio || List_First(portfolio->lots, &lot) != 1) return share;
    // Read once, so that all the lots are priced for the same day even when midnight passes during
    // the walk.
    const DateSerial today = Date_Today();
    do {
        if (lot && lot->extraction == kExtractionPending) {
            share.sum += Bill_GetMakerPrice(today, 0, kBillExtraction);
            ++share.lots;
        }
    } while (List_Next(portfolio->lots, &lot) == 1);
    return share;
}

std::string Valuation_ExtractionText(const ExtractionShare& share) {
    // Tests the sum, not the lots: pending lots with a price of 0 give no text. Three lots at 0.50
    // give " (including $1.50 for 3 automatically extracted lots)".
    if (share.sum <= 0) return {};
    return Str_Format(" (including $%.2f for %d automatically extracted lot%s)", share.sum,
                      share.lots, share.lots == 1 ? "" : "s");
}

double Valuation_Estimate(ReportType type, int count, const ExtractionShare& share) {
    // The share is already a total over its lots and is not multiplied: a price of 2.00, 10
    // securities and a share of 1.50 give 21.50.
    return Bill_GetMakerPrice(Date_Today(), Valuation_ChargeCode(type), 0) * count + share.sum;
}

const char* Valuation_Article(const char* title) {
    return title && title[0] == 'A' ? "an" : "a";
}

std::string Valuation_CostQuestion(const char* product, const char* title, int count,
                                   double estimate, const std::string& extraction, bool training) {
    // The extraction text follows the amount directly and brings its own leading blank, so an
    // empty one leaves no gap. Training adds the note but does not change the amount.
    return Str_Format(
        "%s is about to generate %s %s Report, potentially evaluating %d securit%s in the "
        "process.\r\rIt is estimated that this will incur a charge of $%.2f%s, though the price "
        "will be more if the portfolio includes CMOs or foreign securities.\r\rWould you like to "
        "the run the evaluation and incur the charge?%s",
        product, Valuation_Article(title), title, count, count == 1 ? "y" : "ies", estimate,
        extraction.c_str(), training ? kTrainingModeNote : "");
}

std::string Valuation_ResearchQuestion(const char* product, const char* title, int count,
                                       bool training) {
    return Str_Format(
        "%s requires more information to generate %s %s Report.\r\rWould you like to retrieve "
        "data for %d securit%s, possibly incurring a charge?%s",
        product, Valuation_Article(title), title, count, count == 1 ? "y" : "ies",
        training ? kTrainingModeNote : "");
}
