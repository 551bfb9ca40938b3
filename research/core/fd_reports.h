// The research program's printed reports: the actions of a security and the details of one
// action, as fixed-width text pages (88 by 66, margins 8, 8, 3, 3: 72 columns by 60 lines).
//
// Every page carries a footer at usable line 56: an empty line, "Page %d" at column 33, an
// empty line and the research partner's notice, centred. Headings are centred at column 36
// minus half their length and followed by one empty line. Body lines fill the room between the
// headings and the footer; a line that finds the body full starts a new page with the same
// headings, unless it is the last one: that one takes the footer's first (empty) line.
//
// Both reports append their pages (TextPage pointers the list does not own) to a page list;
// Research_FreePages frees them.
#pragma once

#include <string>

#include "foundation/status.h"

struct List;
struct TextPage;

// The research partner's notice in every page footer.
extern const char* const kFdPartnerNotice;

// A new page numbered page_number in *page with its footer, and the headings (null-terminated
// array, or null for none) at the top. *line is where the body starts, *body_left how many
// body lines fit above the footer. 0; the page's failure (nothing made).
[[nodiscard]] StatusCode Research_StartPage(TextPage** page, int* line, int* body_left,
                                            int page_number, const char* const* headings);

// The actions report of the action list (FdActionRecord items): headings "<short name> Report
// for", the name (and " (identifier)"), the report title and the Date/Action columns; one
// line per action. 0; a page's failure (the pages made so far stay in the list).
[[nodiscard]] StatusCode Research_ActionsReport(const List* actions, const std::string& name,
                                                const std::string& identifier,
                                                const std::string& title, List* pages);

// The details report of the details text (its display lines, at most 99), paginated as the
// actions report is. 0; a page's failure.
[[nodiscard]] StatusCode Research_DetailsReport(const std::string& details, const std::string& name,
                                                const std::string& identifier,
                                                const std::string& title, List* pages);

// Frees every page of the list and empties it.
void Research_FreePages(List* pages);

// The pages as text: "page<TAB>N" for each, then each of its lines as a tab and the line
// without trailing blanks, each line ended by a line feed.
std::string Research_PagesText(const List* pages);
