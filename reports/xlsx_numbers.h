// The second pass over a written workbook: its sheet's numbers rewritten with their shortest
// exact texts. The installed libxlsxwriter writes every number with 16 significant digits, so
// 0.69 would read "0.6899999999999999" in a spreadsheet.
#pragma once

#include <string>
#include <string_view>

// The shortest text (15 to 17 significant digits, as "%.*g") that reads back as this number.
std::string Xlsx_ShortestText(double value);

// The sheet XML with every number cell's value shortened (cells with a type, formulas and empty
// cells stay as they are), appended to out.
void Xlsx_ShortenCells(std::string_view xml, std::string* out);

// Rewrites the workbook at path: its first sheet inflated once and deflated once as it streams,
// its number cells shortened when shorten is set; the other parts are copied as they are
// (still deflated). False when it could not; the file is then as it was.
bool Xlsx_RewriteSheet(const std::string& path, bool shorten);
