// Whether a portfolio is still as a new one starts, so that closing it needs no question.
#pragma once

struct Portfolio;

// True when the portfolio (with the form copied into it) has no lot, no date of death, a name,
// account and pass-through text of blanks only, each non-empty title line equal to its default
// Report/"Title Default.0..2", and a note that is empty or equals Report/"Note" once its line
// breaks are written "{{NEWLINE}}".
bool Valuation_IsUntouched(const Portfolio* portfolio);
