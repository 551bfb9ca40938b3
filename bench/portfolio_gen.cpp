/*
 * Builds a repeatable portfolio without random numbers: identifiers come from arithmetic on a
 * running security number, so the count alone fixes the result. Bench_FillPortfolio walks the lot
 * numbers, takes an identifier from Identifier or reuses a remembered one, and appends each lot to
 * the portfolio's list. A set of the identifiers used so far makes it step past repeats, except
 * for cash.
 */
#include "bench/portfolio_gen.h"

#include <cstdio>
#include <string>
#include <unordered_set>

#include "engine/lots.h"
#include "foundation/ident.h"
#include "foundation/list.h"
#include "foundation/strings.h"

namespace {

// Letters of n in base 26, width letters long, "A" for 0.
std::string Letters(unsigned n, int width) {
    std::string text(static_cast<size_t>(width), 'A');
    // Digits fill from the right, so 27 at width 4 gives "AABB"; digits beyond the width are
    // dropped.
    for (int i = width - 1; i >= 0; --i, n /= 26) text[static_cast<size_t>(i)] = 'A' + n % 26;
    return text;
}

// Six digits of n: a CUSIP issuer number.
std::string Issuer(unsigned n) {
    char text[8];
    // 7919 shares no factor with 1,000,000, so neighbouring numbers give distinct, scattered
    // issuers: 9 gives 071271, 10 gives 079190.
    std::snprintf(text, sizeof text, "%06u", (n * 7919u) % 1000000u);
    return text;
}

std::string Cusip(const std::string& base) {
    return base + Cusip_CheckDigit(base.c_str());
}

// The identifier of the i-th distinct security, by a fixed rotation of kinds.
std::string Identifier(unsigned i, const char** description, const char** shares) {
    const unsigned n = i / 20;  // numbers each kind's identifiers
    switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            *description = "Common stock";
            *shares = "100";
            // Four letters whose last is never "X" (a fund), e.g. "BCDF".
            std::string ticker = Letters(n * 6 + i % 20, 4);
            // This can repeat a ticker: 23 turns from "AAAX" into "AAAZ", which 25 also gives. The
            // caller's set skips the second one.
            if (ticker.back() == 'X') ticker.back() = 'Z';
            return ticker;
        }
        case 6:
        case 7:
        case 8: {
            *description = "Mutual fund";
            *shares = "250.125";
            return Letters(n * 3 + i % 20 - 6, 4) + "X";
        }
        case 9:
        case 10: {
            *description = "Common stock by CUSIP";
            *shares = "75";
            return Cusip(Issuer(n * 2 + i % 20) + "10");
        }
        case 11:
        case 12:
        case 13:
        case 14: {
            *description = "Bond";
            *shares = "10000";
            const char letter = static_cast<char>('A' + (n + i) % 26);
            // Security 11 gives the base "587109L0"; the letter in seventh place keeps it apart
            // from the stock bases, which end in "10".
            return Cusip(Issuer(n * 4 + i % 20 + 500000) + letter + std::to_string(n % 10));
        }
        case 15:
        case 16: {
            *description = "Equity option";
            *shares = "10";
            // Root padded to six, expiry yymmdd, call or put, strike in thousandths.
            char symbol[32];
            // Months run 04 to 12 and days 01 to 28, so every expiry is a real date after the
            // valuation date. Security 15 gives "AAP   240401C00050000".
            std::snprintf(symbol, sizeof symbol, "%-6s24%02u%02u%c%08u",
                          Letters(n * 2 + i % 20, 3).c_str(), 4 + n % 9, 1 + n % 28,
                          n % 2 == 0 ? 'C' : 'P', (50 + n % 400) * 1000);
            return symbol;
        }
        case 17:
        case 18: {
            *description = "Foreign share (SEDOL)";
            *shares = "300";
            char base[8];
            // The remainder is taken before the addition, so the base stays within 100000 to
            // 999999, six digits: security 17 gives 100629.
            std::snprintf(base, sizeof base, "%06u", 100000 + (n * 2 + i % 20) * 37 % 900000);
            return std::string(base) + Sedol_CheckDigit(base);
        }
        default:
            *description = "Cash";
            *shares = "5000";
            return n % 2 == 0 ? "CASH" : "CASH" + std::to_string(1 + n % 9);
    }
}

}  // namespace

DateSerial Bench_PortfolioDate() {
    const DateParts date{3, 15, 2024};
    return Date_FromParts(&date);
}

StatusCode Bench_FillPortfolio(Portfolio* portfolio, int count) {
    portfolio->kind = kPortKindTraining;
    portfolio->date = Bench_PortfolioDate();
    Str_Copy(portfolio->name, "Generated Estate", sizeof portfolio->name);
    std::unordered_set<std::string> seen;
    unsigned next_security = 0;
    std::string earlier;
    for (int number = 1; number <= count; ++number) {
        const char* description = "";
        const char* shares = "1";
        std::string id;
        if (number % 5 == 0 && !earlier.empty()) {
            id = earlier;  // a second lot of a security held already
            description = "Second lot";
            shares = "40";
        } else {
            do {
                // Cash must pass even when seen, as it has few identifiers; other repeats move on
                // to the next security.
                id = Identifier(next_security++, &description, &shares);
            } while (!seen.insert(id).second && id.rfind("CASH", 0) != 0);
            // Lot 3 is remembered first, so lots 5, 10 and 15 repeat it; lot 17 then replaces it
            // for lot 20.
            if (number % 7 == 3) earlier = id;
        }
        PortLot* lot = nullptr;
        const StatusCode created = Lot_Create(&lot);
        if (created != kStatusOk) return kStatusNoMemory;
        lot->number = number;
        Str_Copy(lot->identifier, id.c_str(), sizeof lot->identifier);
        Str_Copy(lot->description, description, sizeof lot->description);
        Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
        if (number % 3 == 0) {
            // Every third lot is dated 400 to 3,399 before the valuation date.
            lot->acquisition_date = Bench_PortfolioDate() - 400 - number % 3000;
            lot->cost = 1000.0 + number % 997;
        }
        // Numbers are new by construction: a plain append keeps the setup linear.
        if (List_Append(portfolio->lots, lot) != 1) {
            (void)Lot_Destroy(&lot);
            // Lots appended earlier stay in the portfolio.
            return kStatusNoMemory;
        }
    }
    return kStatusOk;
}
