// The Support page's clear actions: forgetting the pricing data an evaluation brought into a
// portfolio, for the whole portfolio or for the security of one lot, so that the next
// evaluation asks the pricing service again (and is billed again).
#pragma once

#include "foundation/status.h"

#include <string>

struct Portfolio;

// The question Clear Portfolio asks first.
inline constexpr char kClearPortfolioQuestion[] =
    "You are about to clear all the pricing data from the current portfolio. You will be billed "
    "again if you re-evaluate it.\r\rAre you sure you want to do this?";

// The question Clear Current Lot asks first, for the lot number shown (the grid row plus 1).
std::string PricingClear_LotQuestion(int number);

// Frees every security record and exchange rate of the portfolio and empties its evaluation
// history; the lots stay. 0, or -202 for a null portfolio.
[[nodiscard]] StatusCode PricingClear_Portfolio(Portfolio* portfolio);

// Frees every security record, of any date, of the security that lot number names: each record
// whose identifier and the lot's agree in the characters that name a security
// (Ident_GetKeyLength). *removed (may be null) receives the count. 0; -203 when the portfolio
// has no lot of that number (nothing changes); -202 for a null portfolio.
[[nodiscard]] StatusCode PricingClear_Lot(Portfolio* portfolio, int number, int* removed);
