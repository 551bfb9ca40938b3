/*
 * Lays out a portfolio's lots as printable text pages and builds the print title. Holdings_Layout
 * fills one PageWriter at a time, printing into a text block by line number, and has it finished
 * into a page when the lot lines are used up or the lots end. The writer remembers a failure, so
 * its callers print without checking and learn of it when they finish the page; one failed page
 * empties the whole result.
 */
#include "valuation/core/holdings_pages.h"

#include <cstring>

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/paths.h"

namespace {

constexpr int kWidth = 80;
constexpr int kLines = 66;
constexpr int kMargin = 4;
constexpr int kLastLotLine = 55;
constexpr int kPageNumberLine = 57;
constexpr int kRightEnd = 72;
constexpr const char* kHeading = "      Identifier             Shares/Par ";
constexpr const char* kRule = "      ---------------------  -----------";

int Centred(const std::string& text) {
    // 36 is half of the 72 columns between the margins; "Page 1", six characters long, starts at
    // column 33.
    return 36 - static_cast<int>(text.size()) / 2;
}

// One page being filled: a block whose line numbers are the page's lines from the top margin.
class PageWriter {
public:
    PageWriter(int number, bool training) : training_(training) {
        block_ = TextBlock_Make(0);
        ok_ = block_ != nullptr;
        const std::string page = "Page " + std::to_string(number);
        Put(Centred(page), kPageNumberLine, page);
        if (training_) {
            Put(16, line_, kHoldingsTrainingMark);
            line_ += 2;
        }
    }
    void Put(int column, int line, const std::string& text) {
        // The "%s" keeps a percent sign in a title or name from being read as a format.
        if (ok_ && TextBlock_Print(block_.get(), column, 0, line, "%s", text.c_str()) != kStatusOk)
            ok_ = false;
    }
    int& Line() { return line_; }
    TextPagePtr Finish() {
        TextPage* page = nullptr;
        if (!ok_ || Page_Create(&page, kWidth, kLines, 0, kMargin, kMargin, kMargin, kMargin,
                                training_ ? kHoldingsTrainingMark : nullptr) != kStatusOk)
            return nullptr;
        // Owned before the block is put on it, so the page is released if that step fails.
        TextPagePtr owned(page);
        int position = 0;
        if (Page_PutBlock(page, &position, block_.get(), -1) != kStatusOk) return nullptr;
        return owned;
    }

private:
    bool training_;
    bool ok_ = false;
    int line_ = 0;
    TextBlockPtr block_;
};

void PutColumnHeading(PageWriter& page) {
    const int column = 31 - static_cast<int>(std::strlen(kHeading)) / 2;
    page.Put(column, page.Line()++, kHeading);
    page.Put(column, page.Line()++, kRule);
}

void PutFirstHeading(PageWriter& page, const Portfolio* portfolio, const std::string& file_title,
                     int lot_count) {
    bool any_title = false;
    for (const auto& title : portfolio->titles) {
        if (!*title) continue;
        page.Put(Centred(title), page.Line()++, title);
        any_title = true;
    }
    if (any_title) ++page.Line();
    const int estate_line = page.Line();
    if (*portfolio->name) page.Put(0, estate_line, std::string("Estate of: ") + portfolio->name);
    const std::string count = "Number of Securities: " + std::to_string(lot_count);
    // Ends at column 72. The file title below ends there too: it starts at 63 less its length, and
    // "File ID: " adds 9.
    page.Put(kRightEnd - static_cast<int>(count.size()), estate_line, count);
    if (*portfolio->account) {
        const int line = *portfolio->name ? estate_line + 1 : estate_line;
        page.Put(0, line, std::string("Account: ") + portfolio->account);
    }
    if (!file_title.empty())
        page.Put(63 - static_cast<int>(file_title.size()), estate_line + 1,
                 "File ID: " + file_title);
    // Covers the estate line, the line under it and a blank one, even when the name or account is
    // empty.
    page.Line() = estate_line + 3;
}

}  // namespace

std::vector<TextPagePtr> Holdings_Layout(const Portfolio* portfolio,
                                         const std::string& file_title) {
    std::vector<TextPagePtr> pages;
    if (!portfolio) return pages;
    const bool training = portfolio->kind == kPortKindTraining;
    const auto lots = List_Items<const PortLot>(portfolio->lots);
    const int heading_column = 31 - static_cast<int>(std::strlen(kHeading)) / 2;

    auto page = std::make_unique<PageWriter>(1, training);
    PutFirstHeading(*page, portfolio, file_title, static_cast<int>(lots.size()));
    PutColumnHeading(*page);
    int running = 0;
    for (const PortLot* lot : lots) {
        // Tested before a lot is printed, so a further page starts only when a lot needs it, and a
        // portfolio without lots still gives one page of headings. The running number goes on
        // across pages.
        if (page->Line() > kLastLotLine) {
            pages.push_back(page->Finish());
            if (!pages.back()) return {};
            page = std::make_unique<PageWriter>(static_cast<int>(pages.size()) + 1, training);
            PutColumnHeading(*page);
        }
        char line[128];
        std::snprintf(line, sizeof line, "%4d) %-*s  %-*s", ++running, 21, lot->identifier, 11,
                      lot->death.shares);
        page->Put(heading_column, page->Line()++, line);
    }
    pages.push_back(page->Finish());
    if (!pages.back()) return {};
    return pages;
}

std::string Holdings_Title(const Portfolio* portfolio) {
    const char* path = portfolio ? portfolio->path : "";
    std::string title = *path ? Path_RemoveExtension(path) : "Untitled";
    return title + " (Holdings)";
}
