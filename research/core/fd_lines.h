// The research program's display lines: what the three lists show, the clipboard copy takes
// and the printed reports print.
//
//   results  "%-8s  %s": the identifier left-aligned in 8 columns, two blanks, the name
//   actions  "%s  %s": the date as mm/dd/yyyy, two blanks, the action text
//   details  the details text split at line feeds; runs of line feeds give no empty lines; the
//            first 99 lines are kept
#pragma once

#include <string>
#include <vector>

struct List;

// Lines the details list keeps at most.
inline constexpr int kFdDetailLines = 99;

using FdLines = std::vector<std::string>;

// One line per FdQueryRecord of the list, in order.
FdLines Research_FormatResults(const List* results);

// One line per FdActionRecord of the list, in order.
FdLines Research_FormatActions(const List* actions);

// The details text as its display lines.
FdLines Research_SplitDetails(const std::string& details);

// The lines as a NULL-terminated array of pointers into them (for list controls); valid while
// the lines live unchanged.
std::vector<const char*> Research_LinePointers(const FdLines& lines);

// The clipboard text of the lines: each padded with blanks to the longest line's length and
// ended by CR LF.
std::string Research_CopyText(const FdLines& lines);
