// The holdings list of the print command: the portfolio's lots as text pages of 80 columns by
// 66 lines (margins 4), each with its page number, the training line of a training portfolio,
// the column heading and up to the 56th line of lots; the first page starts with the title
// lines, the estate's name with the lot count, and the account with the file's title.
#pragma once

#include <string>
#include <vector>

#include "foundation/text_page.h"

struct Portfolio;

inline constexpr const char* kHoldingsTrainingMark = "*** Training Holdings - NOT REAL DATA ***";

// The pages in order; file_title is the portfolio file's title ("" when it has no file).
// Empty when a page could not be made.
std::vector<TextPagePtr> Holdings_Layout(const Portfolio* portfolio, const std::string& file_title);

// The print title: the portfolio's path without its extension ("Untitled" without a path)
// followed by " (Holdings)".
std::string Holdings_Title(const Portfolio* portfolio);
