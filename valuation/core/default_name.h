// The name a new portfolio is offered when it is first saved.
//
// The template Output/"Default Filename" with "{{NAME}}", "{{ACCOUNT}}", "{{DATE}}" and
// "{{EXTRA}}" replaced (in that order, every occurrence) by the portfolio's name, account, date
// of death (yyyy-mm-dd) and extra, each followed by Output/"Default Separator"; an empty value
// (a date of 0) replaces its placeholder by nothing. Trailing blanks and characters of the
// separator are then cut, and what is left becomes one safe file name (SafeFileName), since
// the texts come from the file and a '/' would point the save dialog elsewhere.
#pragma once

#include <string>

struct Portfolio;

// The proposed name (no folder, no extension); empty for an empty template or when nothing is
// left after the cut.
std::string Valuation_DefaultFileName(const Portfolio* portfolio);
