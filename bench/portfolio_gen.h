// Generated portfolios of any size for the benchmarks: lots of stocks, funds, bonds, options,
// foreign shares and cash with identifiers the Training Mode simulator answers (see
// engine/train.cpp: tickers, fund tickers ending in "X", CUSIPs of stocks and debt issues, SEDOLs,
// option symbols, "CASH"). Every fifth lot holds a security of an earlier lot again, as real
// portfolios hold several lots of one security. The same count always gives the same portfolio.
#pragma once

#include "engine/portfolio.h"
#include "foundation/status.h"

// The valuation date of every generated portfolio: 2024-03-15.
DateSerial Bench_PortfolioDate();

// Fills an empty Training Mode portfolio with lots numbered 1 to count. 0; -100 when memory
// runs out.
[[nodiscard]] StatusCode Bench_FillPortfolio(Portfolio* portfolio, int count);
