// The report's text pages as the document hands them to the print preview, and the print
// font's weight the preview uses for them.
#pragma once

struct List;

// 500 for "Normal", 900 for "Bold" (exact, case counting), 400 for anything else and null.
int Report_GetFontWeight(const char* name);

// The names the report option page offers: "Normal", "Bold", then null.
const char* const* Report_GetFontWeightNames();

// Frees every page (TextPage*) of the list and the list, and nulls *pages; nothing for null.
void Report_FreePages(List** pages);
