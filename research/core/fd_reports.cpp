/*
 * Lays out the actions and details reports as text pages and appends them to the caller's list.
 * Both reports build their headings and display lines, then go through PrintPaged, which opens
 * pages with Research_StartPage and fills one text block per page. A page stays with a local owner
 * until its body is placed, so a failure midway frees the unfinished page while earlier ones
 * remain in the list. Research_PagesText renders finished pages as plain text, and
 * Research_FreePages must run when the list is no longer needed.
 */
#include "research/core/fd_reports.h"

#include <string>
#include <vector>

#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/text_page.h"
#include "research/core/fd_lines.h"

const char* const kFdPartnerNotice = "Copyright (C) Vornix, Inc. All rights reserved.";

namespace {

// These constants depend on each other: 88 - 2 * 8 leaves 72 columns with their middle at 36, and
// 66 - 2 * 3 leaves 60 lines. Change them together.
constexpr int kPageWidth = 88;
constexpr int kPageLines = 66;
constexpr int kMarginSide = 8;
constexpr int kMarginTopBottom = 3;
constexpr int kUsableLines = 60;
constexpr int kFooterLines = 4;
constexpr int kCentre = 36;
// "Page 1" has 6 characters, so column 33 puts its middle at column 36.
constexpr int kPageNumberColumn = 33;
// Action lines start under the "Date" heading.
constexpr const char* kActionIndent = "                        ";

// The column where a text must start to be centred. The 47-character partner notice gives 36 - 23
// = 13.
int Centred(const std::string& text) {
    return kCentre - static_cast<int>(text.size()) / 2;
}

StatusCode PutFooter(TextPage* page, int page_number) {
    TextBlockPtr footer = TextBlock_Make(0);
    if (!footer) return kStatusSystemError;
    const std::string notice = kFdPartnerNotice;
    StatusCode rc = TextBlock_Print(footer.get(), kPageNumberColumn, 0, 1, "Page %d", page_number);
    if (rc == kStatusOk)
        rc = TextBlock_Print(footer.get(), Centred(notice), 0, 3, "%s", notice.c_str());
    int position = kUsableLines - kFooterLines;
    if (rc == kStatusOk) rc = Page_PutBlock(page, &position, footer.get(), -1);
    return rc;
}

// Places the headings from *line on and moves *line past them, which is how Research_StartPage
// learns the room they took.
StatusCode PutHeadings(TextPage* page, int* line, const char* const* headings) {
    TextBlockPtr block = TextBlock_Make(1);
    if (!block) return kStatusSystemError;
    StatusCode rc = kStatusOk;
    for (int i = 0; headings[i] && rc == kStatusOk; ++i) {
        const std::string heading = headings[i];
        // Printing through "%s" keeps a percent sign in a security name from being read as a
        // format.
        rc = TextBlock_Print(block.get(), Centred(heading), 0, i, "%s", heading.c_str());
    }
    if (rc == kStatusOk) rc = Page_PutBlock(page, line, block.get(), -1);
    return rc;
}

// Prints the lines into pages with the headings: each line at column, "%s" after prefix.
StatusCode PrintPaged(const FdLines& lines, const char* prefix,
                      const std::vector<std::string>& heading_texts, List* pages) {
    // The pointers refer to the strings in heading_texts, which live for the whole call, so each
    // new page can reuse the array.
    std::vector<const char*> headings;
    for (const std::string& heading : heading_texts) headings.push_back(heading.c_str());
    headings.push_back(nullptr);

    int page_number = 1;
    TextPage* page_raw = nullptr;
    int line = 0;
    int body_left = 0;
    StatusCode rc = Research_StartPage(&page_raw, &line, &body_left, page_number, headings.data());
    if (rc != kStatusOk) return rc;
    TextPagePtr page(page_raw);
    TextBlockPtr block = TextBlock_Make(0);
    if (!block) return kStatusSystemError;
    // Counts the lines in the current block, not in the report. With room for 48 body lines, a
    // report of 49 stays on one page, while one of 50 puts 48 on the first page and 2 on the
    // second.
    int printed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A full body moves on to a new page, unless this is the last line: it takes the
        // footer's empty first line.
        if (printed >= body_left && i + 1 < lines.size()) {
            rc = Page_PutBlock(page.get(), &line, block.get(), -1);
            if (rc != kStatusOk) return rc;
            List_Append(pages, page.release());
            rc = Research_StartPage(&page_raw, &line, &body_left, ++page_number, headings.data());
            if (rc != kStatusOk) return rc;
            page.reset(page_raw);
            block = TextBlock_Make(0);
            if (!block) return kStatusSystemError;
            printed = 0;
        }
        rc = TextBlock_Print(block.get(), 0, 0, printed, "%s%s", prefix, lines[i].c_str());
        if (rc != kStatusOk) return rc;
        ++printed;
    }
    // This places the last or only page. A report without lines still gets one page with headings
    // and footer.
    rc = Page_PutBlock(page.get(), &line, block.get(), -1);
    if (rc != kStatusOk) return rc;
    List_Append(pages, page.release());
    return kStatusOk;
}

std::vector<std::string> SecurityHeadings(const std::string& name, const std::string& identifier,
                                          const std::string& title) {
    // The single blank at the end makes an empty heading line; an empty identifier leaves out the
    // parentheses.
    return {std::string(Appl_GetShortName() ? Appl_GetShortName() : "") + " Report for",
            identifier.empty() ? name : name + " (" + identifier + ")", title, " "};
}

}  // namespace

StatusCode Research_StartPage(TextPage** page, int* line, int* body_left, int page_number,
                              const char* const* headings) {
    TextPage* raw = nullptr;
    StatusCode rc = Page_Create(&raw, kPageWidth, kPageLines, 0, kMarginSide, kMarginSide,
                                kMarginTopBottom, kMarginTopBottom, nullptr);
    if (rc != kStatusOk) return rc;
    // Frees the page on the failure returns below; *page is set only at the very end.
    TextPagePtr made(raw);
    rc = PutFooter(made.get(), page_number);
    if (rc != kStatusOk) return rc;
    *line = 0;
    *body_left = kUsableLines - kFooterLines;
    if (headings) {
        rc = PutHeadings(made.get(), line, headings);
        if (rc != kStatusOk) return rc;
        *body_left -= *line;
    }
    *page = made.release();
    return kStatusOk;
}

StatusCode Research_ActionsReport(const List* actions, const std::string& name,
                                  const std::string& identifier, const std::string& title,
                                  List* pages) {
    std::vector<std::string> headings = SecurityHeadings(name, identifier, title);
    // Both column headings are 24 characters wide, so centring starts them at 36 - 12 = 24, the
    // width of kActionIndent. The date takes 10 columns and two blanks follow, which puts the
    // action text under "Action" at column 36.
    for (const char* text : {" ", "Date        Action      ", "__________  ____________"})
        headings.emplace_back(text);
    return PrintPaged(Research_FormatActions(actions), kActionIndent, headings, pages);
}

StatusCode Research_DetailsReport(const std::string& details, const std::string& name,
                                  const std::string& identifier, const std::string& title,
                                  List* pages) {
    return PrintPaged(Research_SplitDetails(details), "", SecurityHeadings(name, identifier, title),
                      pages);
}

void Research_FreePages(List* pages) {
    // The list holds bare pointers, so the pages must be freed before clearing it forgets them.
    for (TextPage* page : List_Items<TextPage>(pages)) (void)Page_Free(&page);
    List_Clear(pages);
}

std::string Research_PagesText(const List* pages) {
    std::string out;
    int number = 0;
    for (const TextPage* page : List_Items<TextPage>(pages)) {
        out += "page\t" + std::to_string(++number) + "\n";
        for (const std::string& line : page->lines) {
            // A line of blanks only has no last non-blank character and is written as a tab and a
            // line feed.
            const size_t end = line.find_last_not_of(' ');
            out +=
                "\t" + (end == std::string::npos ? std::string() : line.substr(0, end + 1)) + "\n";
        }
    }
    return out;
}
