// Report_WriteText: a list of text pages as a rich-text (RTF) or plain-text document.
//
// Rich text: one Courier New paragraph per line, the paper, margins and font size chosen from
// the first page's size so that the lines fill the page as printed. Plain text: the lines,
// every page after the first introduced by its rule line. Only the lines inside each page's
// margins are written, from the left margin on, without trailing blanks. Lines end with CR LF.
#pragma once

#include <string>

struct List;
struct TextPage;

// Appends the document of the pages (a List of TextPage pointers) to *out: rich text when
// rich_text is not 0. Reports each page to the progress window and dispatches pending events
// between pages. 0; -202 for a null argument. An empty list gives an empty plain text, or
// an RTF document without paragraphs.
int Report_WriteText(List* pages, std::string* out, int rich_text);

// The RTF header values of a first page, for the writer and its tests.
struct ReportRtfLayout {
    int font_size = 0;  // half points
    int margl = 0, margr = 0, margt = 0, margb = 0;
    int paperw = 0, paperh = 0;
    bool landscape = false;
};
ReportRtfLayout Report_RtfLayout(const TextPage* first);
