/*
 * Turns each lot's stored research into text blocks and stacks them on fixed-size pages.
 * Report_Research creates the page list and runs a ResearchReport, whose Run passes the lots in
 * order to Security. Security fetches the record, builds its blocks and calls NewPage when a block
 * does not fit. NewPage first hands the finished page to the list, then draws the foot, titles and
 * headings of the next. The page being filled, its position and its remaining room are shared by
 * these methods, and Run appends the last page at the end.
 */
#include "reports/report_research.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/maker_contact.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/report_types.h"
#include "engine/shortcuts.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "reports/report_place.h"

namespace {

constexpr int kWidth = 136;
constexpr int kMargin = 7;
constexpr int kTop = 4;
constexpr int kBottom = 4;
constexpr int kPortraitLines = 96;
constexpr int kLandscapeLines = 55;
constexpr const char* kCenter = "center;122";
constexpr const char* kTrainingTitle = "*** Training Research - NOT REAL DATA ***";
// The entry number in front takes six characters up to 9999, as in "  12) ". A text of 45
// therefore brings the line to 51 characters, right up against details placed at 52.
constexpr std::size_t kLongSecurityLine = 45;  // reaches the details column
constexpr const char* kHeadings =
    "      Name                  Date      Action        Details                             "
    "              \n      ____________________  ________  ____________  "
    "______________________________________________________________________";

std::string Notice() {
    return std::string(
               "The research data in this report is supplied by Vornix and may not be "
               "reproduced or passed on, in whole or in part, without the written permission "
               "of Vornix. Each reproduction must carry Vornix's notice of rights. The data is "
               "believed to be reliable, but neither Vornix nor ") +
           kMakerCompany + " guarantees its completeness or accuracy.";
}

bool ReportOn(const char* key) {
    return Setting_GetBool("Report", key) != 0;
}

std::string LongDate(DateSerial date) {
    return Date_Format(date, kDateMmDdYyyy);
}

// "name (identifiers)" of the record: the CUSIP with its check digit and the identifier when
// they differ, else the identifier.
std::string SecurityText(const Qsip& record) {
    // A copy, because Port_AddCheckDigit writes the digit into its buffer and the record is const.
    char cusip[kQsipCusipMax + 2];
    std::snprintf(cusip, sizeof cusip, "%s", record.cusip);
    std::string ids = record.identifier;
    if (cusip[0] != '\0') {
        Port_AddCheckDigit(cusip, sizeof cusip, 1);
        // Equal texts are printed once. A record with a CUSIP and the identifier IBM gives the
        // CUSIP, "; " and IBM.
        if (std::strncmp(cusip, record.identifier, 20) != 0)
            ids = std::string(cusip) + "; " + record.identifier;
    }
    if (record.name[0] == '\0') return "[UNKNOWN SECURITY] (" + ids + ")";
    return std::string(record.name) + " (" + ids + ")";
}

// A null text gives an empty string. Blanks and line breaks inside the text stay; just the end is
// cut.
std::string TrimRight(const char* text) {
    std::string out = text ? text : "";
    while (!out.empty() &&
           (out.back() == ' ' || out.back() == '\t' || out.back() == '\r' || out.back() == '\n'))
        out.pop_back();
    return out;
}

// The job and the list are borrowed and must outlive the object. The page being filled belongs to
// it until AppendPage hands it to the list.
class ResearchReport {
public:
    ResearchReport(QueryJob* job, List* pages) : job_(job), pages_(pages) {
        const Portfolio* p = job->portfolio;
        research_date_ = job->date2 ? job->date2 : job->date1;
        const char* style = Setting_GetString("Report", "Research Style");
        // The text must match exactly. A missing setting or another style gives the portrait page.
        landscape_ = style && std::strcmp(style, "136 Columns, Landscape") == 0;
        training_ = p->kind == kPortKindTraining;
        lot_count_ = List_Count(p->lots);
    }
    // A page is still held here after a run that failed; AppendPage sets page_ to null once the
    // list has taken it.
    ~ResearchReport() { (void)Page_Free(&page_); }

    // Stops at the first failure, and pages appended before it stay in the list. Without lots no
    // page was begun, so AppendPage has nothing to do and the list stays empty.
    StatusCode Run() {
        Portfolio* p = job_->portfolio;
        int started = 0;
        for (const PortLot* lot : List_Items<const PortLot>(p->lots)) {
            // Counted before the call, so that the progress shown by NewPage includes the current
            // lot: the fifth of 20 lots gives 25 percent.
            ++started;
            const StatusCode status = Security(*lot, started);
            if (status != kStatusOk) return status;
        }
        return AppendPage();
    }

private:
    // The blocks of one lot's security: its actions, a pointer to an earlier entry, or the
    // note that none is relevant.
    StatusCode Security(const PortLot& lot, int started) {
        QsipPtr record = Qsip_Make();
        if (!record) return kStatusNoMemory;
        const StatusCode fetched =
            Qsip_Fetch(record.get(), job_->portfolio->securities, lot.identifier, research_date_);
        if (fetched != kStatusOk) return fetched;
        const std::vector<QsipResearch*> items = List_Items<QsipResearch>(record->research);
        const std::string line = SecurityText(*record);
        // Two more line breaks push a note below a security line that would otherwise run into it.
        const char* below = line.size() >= kLongSecurityLine ? "\n\n" : "";
        // An item dated on the cutoff day itself counts as additional, since the test below is a
        // plain less-than.
        const DateSerial cutoff = Date_AddMonths(research_date_, -6, true);
        const int number = lot.number;
        // 0 means that no earlier entry exists, so the lot numbers have to be above 0 for the
        // pointer to work. The comparison uses the identifier of the fetched record, not the one
        // on the lot.
        int earlier = 0;
        for (const auto& [identifier, lot_number] : printed_) {
            if (identifier == record->identifier) {
                earlier = lot_number;
                break;
            }
        }
        int shown = 0;
        // A security without items still gets one pass, which prints the note that nothing was
        // found.
        const std::size_t positions = items.empty() ? 1 : items.size();
        for (std::size_t at = 0; at < positions; ++at) {
            TextBlockPtr block = TextBlock_Make(0);
            if (!block) return kStatusNoMemory;
            TextBlock* b = block.get();
            // A block in which nothing gets listed is dropped, so the number and name are written
            // again into each block until one is shown.
            if (shown == 0) (void)Report_PutLines(b, "0", 0, "\n%4d) %s", number, line.c_str());
            bool skip_rest = false;
            if (earlier > 0) {
                (void)Report_PutLines(b, "52", 0, "\n%s[SEE ENTRY %d.]", below, earlier);
                // One pointer stands for the whole security; its items are not gone through again.
                skip_rest = true;
                ++shown;
            } else if (!items.empty()) {
                const QsipResearch& item = *items[at];
                const bool details = item.text && item.text[0] != '\0';
                const bool before = item.date < cutoff;
                // Details win over both settings. With a research date of March 10, 2023, an item
                // of May 2022 without details needs "Research Historical", and one of January 2023
                // needs "Research Additional".
                if (details || (before && ReportOn("Research Historical")) ||
                    (!before && ReportOn("Research Additional"))) {
                    (void)Report_PutLines(b, "28", 1, "\n%s",
                                          Date_Format(item.date, kDateMmDdYy).c_str());
                    (void)Report_PutLines(b, "38", 1, "\n%s", item.type ? item.type : "");
                    // The number printed below details loses its last digit, 123456 becoming
                    // 12345, while the two search pointers print it whole.
                    const long reference = item.number;
                    if (details) {
                        (void)Report_PutLines(b, "52", 1, "\n%s", TrimRight(item.text).c_str());
                        (void)Report_PutLines(b, "52", 2, "Vornix Number: %ld", reference / 10);
                    } else if (before) {
                        (void)Report_PutLines(
                            b, "52", 1,
                            "\n[HISTORICAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH \"#%ld\".]",
                            reference);
                    } else {
                        (void)Report_PutLines(
                            b, "52", 1,
                            "\n[ADDITIONAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH \"#%ld\".]",
                            reference);
                    }
                    ++shown;
                }
            }
            // Reached on the last item when none was listed. This block already carries the number
            // and name, and setting shown to 1 lets it through to the page.
            if (at + 1 == positions && shown == 0) {
                (void)Report_PutLines(b, "52", 0, "\n%s[NO RELEVANT RESEARCH FOUND.]", below);
                shown = 1;
            }
            const int lines = TextBlock_LineCount(b);
            // A page without security blocks is kept even if the block is too tall, because a new
            // page would offer no more room. At the start room_ is 0 and there is no page, so the
            // first block with a line in it opens page 1.
            if (lines > room_ && (!page_ || placed_ > 0)) {
                const StatusCode paged = NewPage(started);
                if (paged != kStatusOk) return paged;
            }
            if (shown > 0) {
                // A block taller than an empty page is cut to the room.
                int position = position_;
                (void)Page_PutBlock(page_, &position, b, lines > room_ ? std::max(room_, 0) : -1);
                position_ = position;
                // The full height is subtracted even when the block was cut. A block of 90 lines
                // in a room of 80 leaves -10, which sends the next block to a new page.
                room_ -= lines;
                ++placed_;
            }
            if (skip_rest) break;
        }
        // Entered for the first lot alone, so the third lot of a security also points to the first
        // and not to the second. A security with no relevant research is entered too.
        if (earlier == 0) printed_.emplace_back(record->identifier, number);
        return kStatusOk;
    }

    // Places a heading block uncut and keeps room_ in step with position_. NewPage calls it before
    // any security block, so placed_ is left alone.
    StatusCode Put(const TextBlock* block) {
        room_ -= TextBlock_LineCount(block);
        return Page_PutBlock(page_, &position_, block, -1);
    }

    // Hands the page over to the list. page_ is cleared so that the destructor does not free a
    // page the list now holds; when the append fails it stays set and the destructor frees it.
    StatusCode AppendPage() {
        if (!page_) return kStatusOk;
        if (List_Append(pages_, page_) != 1) return kStatusNoMemory;
        page_ = nullptr;
        return kStatusOk;
    }

    // Fills the fixed parts of a page in an order that matters: the foot first, since its height
    // sets the room, then the blocks at the top, each of which takes its lines from that room.
    StatusCode NewPage(int started) {
        StatusCode status = AppendPage();
        if (status != kStatusOk) return status;
        ++page_number_;
        (void)Progress_Update(started * 100 / std::max(lot_count_, 1), "Generating Page %d...",
                              page_number_);
        const int lines = landscape_ ? kLandscapeLines : kPortraitLines;
        if (Page_Create(&page_, kWidth, lines, landscape_ ? 1 : 0, kMargin, kMargin, kTop, kBottom,
                        training_ ? kTrainingTitle : nullptr) != kStatusOk)
            return kStatusNoMemory;
        position_ = 0;
        placed_ = 0;
        // 96 - 4 - 4 = 88 lines in portrait, 55 - 4 - 4 = 47 in landscape.
        const int usable = lines - kTop - kBottom;

        TextBlockPtr foot = TextBlock_Make(0);
        TextBlockPtr banner = TextBlock_Make(1);
        TextBlockPtr titles = TextBlock_Make(1);
        TextBlockPtr left = TextBlock_Make(0);
        TextBlockPtr right = TextBlock_Make(0);
        TextBlockPtr head = TextBlock_Make(1);
        TextBlockPtr headings = TextBlock_Make(0);
        if (!foot || !banner || !titles || !left || !right || !head || !headings)
            return kStatusNoMemory;
        (void)Report_PutLines(foot.get(), kCenter, 1, "\n\n\n%s", Notice().c_str());
        (void)Report_PutLines(foot.get(), kCenter, 1, "\nPage %d", page_number_);
        const int foot_lines = TextBlock_LineCount(foot.get());
        int at = usable - foot_lines;
        (void)Page_PutBlock(page_, &at, foot.get(), -1);
        room_ = usable - foot_lines;

        const Portfolio* p = job_->portfolio;
        if (training_) {
            (void)Report_PutLines(banner.get(), kCenter, 1, "%s", kTrainingTitle);
            (void)Put(banner.get());
        }
        // Page 1 has the titles regardless of the setting; "Title All" repeats them on the later
        // pages.
        if (page_number_ == 1 || ReportOn("Title All")) {
            // The index is passed on as the row, so an empty title does not move the ones after it
            // up.
            for (int i = 0; i < kPortTitleLines; ++i) {
                if (p->titles[i][0] != '\0')
                    (void)Report_PutLines(titles.get(), kCenter, i, "%s", p->titles[i]);
            }
            (void)Put(titles.get());
        }
        const std::string death = LongDate(job_->date1);
        const std::string from = LongDate(Date_AddMonths(research_date_, -6, false));
        const std::string to = LongDate(research_date_);
        const std::string today = LongDate(Date_Today());
        (void)Report_PutLines(left.get(), "0", 0, "Date of Death:  %s", death.c_str());
        (void)Report_PutLines(left.get(), "0", 1, "Research Dates: %s - %s", from.c_str(),
                              to.c_str());
        (void)Report_PutLines(left.get(), "0", 2, "Printing Date:  %s", today.c_str());
        const auto type = static_cast<ReportType>(job_->report_type);
        if (ReportOn("Include Report Type"))
            (void)Report_PutLines(right.get(), "right;122", 0, "Report: %s",
                                  Report_GetDateName(type));
        (void)Report_PutLines(right.get(), "right;122", 1, "Number of Securities: %d", lot_count_);
        if (ReportOn("Include Filename")) {
            const char* title = Path_GetTitle(p->path);
            (void)Report_PutLines(right.get(), "right;122", 2, "File: %s", title ? title : "");
        }
        // Merged into one block, the two columns stand side by side and their shared rows are
        // taken from the room once.
        if (TextBlock_Merge(head.get(), left.get()) != kStatusOk ||
            TextBlock_Merge(head.get(), right.get()) != kStatusOk)
            return kStatusNoMemory;
        (void)Put(head.get());
        (void)Report_PutLines(headings.get(), "0", 1, "%s", kHeadings);
        (void)Put(headings.get());
        return kStatusOk;
    }

    QueryJob* job_;
    List* pages_;
    DateSerial research_date_ = 0;
    bool landscape_ = false;
    bool training_ = false;
    int lot_count_ = 0;
    std::vector<std::pair<std::string, int>> printed_;  // identifier, lot it was printed under
    // Null before the first page and again after a page was handed over.
    TextPage* page_ = nullptr;
    int page_number_ = 0;
    int position_ = 0;
    // Lines left for security blocks above the foot; below zero after a block was cut.
    int room_ = 0;
    int placed_ = 0;  // security blocks put on the current page
};

}  // namespace

// After a failed run *pages still holds the pages finished so far, and the caller has to free the
// list in that case too.
StatusCode Report_Research(List** pages, QueryJob* job) {
    if (!pages || !job || !job->portfolio) return kStatusBadArgument;
    *pages = nullptr;
    if (List_Create(pages) != 1) return kStatusNoMemory;
    (void)Progress_Push(0, 0, "Generating...");
    StatusCode status = kStatusOk;
    {
        // The inner scope destroys the report, and with it a page left unfinished, before the
        // progress entry is popped.
        ResearchReport report(job, *pages);
        status = report.Run();
    }
    (void)Progress_Pop();
    return status;
}
