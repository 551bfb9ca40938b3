/*
 * Prices charges, gathers them in a BillRecord and lays that record out as the text pages of a
 * bill. A record is created first, Bill_AddCharge then fixes both prices of a charge and appends a
 * copy to the record's list, and Bill_FreeRecord releases list and record. For output,
 * Bill_Paginate measures the same blocks that Bill_BuildPage later places, so both need the same
 * record, footer and price setting. The page starts that Bill_Paginate hands out lie in a
 * per-thread vector and last only until its next call on that thread.
 */
#include "foundation/bill_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/appl.h"
#include "foundation/clock.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

constexpr const char* kUserSection = "Billing";
constexpr const char* kMakerSection = "Billing (QMK Price)";
constexpr const char* kForeignKey = "Foreign Surcharge";
constexpr const char* kExtractionKey = "Extraction Surcharge";
// Applies to dates from November 2001 up to November 2013; earlier dates get no surcharge and
// later ones read theirs from the settings.
constexpr double kForeignSurcharge2001 = 2.45;

// Column of the prices and the end of the texts right-aligned before them.
constexpr int kPriceColumn = kBillMiddle + 14;
// The column just after the last character: a text of length n starts at kTextEnd - n, which
// leaves two blank columns before the price.
constexpr int kTextEnd = kBillMiddle + 12;
constexpr int kTotalLabelColumn = kBillMiddle + 7;
// Usable lines of a bill page.
constexpr int kUsableLines = kBillPageLines - 2 * kBillMargin;

// One code's price in each of the two periods that do not use the settings.
struct BuiltInPrice {
    int code;
    double before_2001;
    double before_2013;
};

// Searched from the front, so the order is free but a code must appear only once. Code 22, for
// example, costs 2.60 before November 2001 and 4.00 from then until November 2013.
constexpr BuiltInPrice kBuiltInPrices[] = {
    {16, 1.30, 1.55}, {17, 1.30, 1.55}, {18, 0.60, 0.70},   {19, 0.60, 0.70},
    {23, 0.60, 0.70}, {20, 0.25, 0.30}, {21, 12.00, 12.00}, {22, 2.60, 4.00},
    {24, 0.50, 0.50}, {32, 0.50, 0.50}, {33, 0.50, 0.50},
};

// Parsed once, on the first call. The comparisons use "before", so the first of November itself
// already belongs to the new period; the same holds for Nov2013.
DateSerial Nov2001() {
    static const DateSerial date = Date_Parse("2001/11/01", kDateYyyyMmDdAny);
    return date;
}

DateSerial Nov2013() {
    static const DateSerial date = Date_Parse("2013/11/01", kDateYyyyMmDdAny);
    return date;
}

const BuiltInPrice* FindBuiltIn(int code) {
    for (const BuiltInPrice& price : kBuiltInPrices) {
        if (price.code == code) return &price;
    }
    return nullptr;
}

std::string CodeKey(int code) {
    return std::to_string(code);
}

// Adds the setting's value to *sum when the key exists; false when it does not.
bool AddSetting(const char* section, const char* key, double* sum) {
    // Existence is tested apart from the value so that a price set to 0 counts as a price and does
    // not send Bill_GetUserPrice to its fallback.
    if (!Setting_Exists(section, key)) return false;
    *sum += Setting_GetDouble(section, key);
    return true;
}

// The capacity is taken from the array's type, so a plain pointer as destination does not compile.
// A null source gives an empty text.
template <std::size_t N>
void CopyCut(char (&dest)[N], const char* source) {
    Str_Copy(dest, source != nullptr ? source : "", N);
}

// A builder's block (null when it failed) in an owning pointer; the builder's result.
template <typename Build>
StatusCode Own(TextBlockPtr* block, Build build) {
    TextBlock* made = nullptr;
    const StatusCode status = build(&made);
    // Taken over even when the builder failed, so a block it left behind is still freed.
    block->reset(made);
    return status;
}

int TextLength(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// Prints every part of a block; the first failure wins.
class Printer {
public:
    explicit Printer(TextBlock* block) : block_(block) {}
    template <typename... Args>
    void operator()(int column, int row, int line, const char* format, Args... args) {
        // After a failure the remaining prints do nothing, so a filler can print everything and
        // look at status() once at the end.
        if (status_ != kStatusOk) return;
        status_ = TextBlock_Print(block_, column, row, line, format, args...);
    }
    StatusCode status() const { return status_; }

private:
    TextBlock* block_;
    StatusCode status_ = kStatusOk;
};

// Row 0 holds the title, report, processing details and notes; row 1 holds the column heads above
// the charges.
StatusCode FillHeader(TextBlock* block, const BillRecord& record) {
    Printer print(block);
    const int title_length = TextLength(record.title);
    const int title_column = (kBillUsableWidth - title_length) / 2;
    print(title_column, 0, 0, "%s", record.title);
    print(title_column, 0, 1, "%s",
          std::string(static_cast<std::size_t>(title_length), '-').c_str());
    print(std::max(0, (kBillUsableWidth - TextLength(record.report)) / 2), 0, 2, "%s",
          record.report);

    std::tm local{};
    // When the time cannot be converted the bill still prints, with 00:00:00 as its time.
    if (!Clock_LocalTime(static_cast<std::time_t>(record.time), &local)) local = std::tm{};
    print(0, 0, 4, "Processed on: %s",
          Date_Format(Date_FromTime(record.time), kDateMmDdYyyy).c_str());
    print(0, 0, 5, "Processed at: %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // The code is printed in every case. A user name goes in brackets after the user id, or takes
    // the id's place when there is none.
    if (record.user_id[0] != '\0') {
        if (record.user_name[0] != '\0') {
            print(0, 0, 6, "Processed by: %s, %s (%s)", record.code, record.user_id,
                  record.user_name);
        } else {
            print(0, 0, 6, "Processed by: %s, %s", record.code, record.user_id);
        }
    } else if (record.user_name[0] != '\0') {
        print(0, 0, 6, "Processed by: %s, %s", record.code, record.user_name);
    } else {
        print(0, 0, 6, "Processed by: %s", record.code);
    }
    int note_line = 4;
    for (const auto& note : record.notes) {
        if (note[0] == '\0') continue;
        print(kBillUsableWidth - TextLength(note), 0, note_line++, "%s", note);
    }

    print(0, 1, 0, "%s", "");
    // Unlike the notes, an empty head keeps its line, so the first head stays level with "Cost"
    // and the second with the rule below it.
    for (int i = 0; i < kBillHeads; ++i) {
        const char* head = record.heads[i];
        if (head[0] != '\0') print(kTextEnd - TextLength(head), 1, 1 + i, "%s", head);
    }
    print(kPriceColumn, 1, 1, "%s", "Cost");
    print(kPriceColumn, 1, 2, "%s", "----------");
    return print.status();
}

// Makes a block with the filler; the block is handed over only when it is complete.
template <typename Fill>
StatusCode BuildBlock(TextBlock** out, Fill fill) {
    if (out == nullptr) return kStatusBadArgument;
    *out = nullptr;
    // The filler works on this local block, so a failure frees it and leaves *out null.
    TextBlockPtr block;
    StatusCode status = Own(&block, [](TextBlock** made) { return TextBlock_Create(made, 0); });
    if (status == kStatusOk) status = fill(block.get());
    if (status == kStatusOk) *out = block.release();
    return status;
}

// The charges of a record in list order; empty for a record without items.
std::vector<const BillItem*> ItemsOf(const BillRecord* record) {
    if (Bill_CountItems(record) <= 0) return {};
    return List_Items<const BillItem>(record->items);
}

// Backs the starts pointer returned by Bill_Paginate. It is per thread, so paginating on one
// thread does not disturb another, but a second call on the same thread overwrites the first
// result.
thread_local std::vector<int> t_page_starts;

}  // namespace

// The date picks one of three price sources. Before November 2001 the flags are ignored; until
// November 2013 only kBillForeign adds to the price; after that each part comes from the settings.
// Code 16 with kBillForeign costs 1.30 in 2000 and 1.55 + 2.45 = 4.00 in 2005. A code missing from
// the table counts as 0 in the first two periods.
double Bill_GetMakerPrice(DateSerial date, int code, int flags) {
    const BuiltInPrice* built_in = FindBuiltIn(code);
    if (date < Nov2001()) return built_in != nullptr ? built_in->before_2001 : 0.0;
    if (date < Nov2013()) {
        double price = built_in != nullptr ? built_in->before_2013 : 0.0;
        if ((flags & kBillForeign) != 0) price += kForeignSurcharge2001;
        return price;
    }
    double price = 0;
    // The result is ignored on purpose of the sum: a key that does not exist adds nothing, so a
    // code without a setting costs 0 plus its surcharges.
    AddSetting(kMakerSection, CodeKey(code).c_str(), &price);
    if ((flags & kBillForeign) != 0) AddSetting(kMakerSection, kForeignKey, &price);
    if ((flags & kBillExtraction) != 0) AddSetting(kMakerSection, kExtractionKey, &price);
    return price;
}

// The base price and each surcharge fall back to the maker price separately. With a user price of
// 2.00 for the code, no user foreign surcharge and a maker one of 3.00, a foreign charge costs
// 5.00.
double Bill_GetUserPrice(int code, int flags) {
    const DateSerial today = Date_Today();
    double price = 0;
    if (!AddSetting(kUserSection, CodeKey(code).c_str(), &price)) {
        price += Bill_GetMakerPrice(today, code, 0);
    }
    if ((flags & kBillForeign) != 0 && !AddSetting(kUserSection, kForeignKey, &price)) {
        // Code 0 asks for the surcharge alone. That holds while the maker section has no price
        // under the key "0", since Bill_GetMakerPrice looks that key up as well.
        price += Bill_GetMakerPrice(today, 0, kBillForeign);
    }
    if ((flags & kBillExtraction) != 0 && !AddSetting(kUserSection, kExtractionKey, &price)) {
        price += Bill_GetMakerPrice(today, 0, kBillExtraction);
    }
    return price;
}

// The setting is read on every call, so the total from Bill_Paginate matches the printed amounts
// only if the setting stays the same until the pages are built.
double Bill_GetShownPrice(const BillItem* item) {
    if (item == nullptr) return 0;
    return Setting_GetBool(kUserSection, "Show User Prices") ? item->user_price : item->maker_price;
}

StatusCode Bill_CreateRecord(BillRecord** record, const char* title, const char* const* title_lines,
                             const char* name, const char* code, const char* user_id,
                             const char* user_name, const char* report, const char* const* notes,
                             const char* const* heads, const char* file, const char* portfolio_name,
                             const char* account, const char* extra) {
    return Bill_CreateRecordFor(record, Appl_GetKind(), title, title_lines, name, code, user_id,
                                user_name, report, notes, heads, file, portfolio_name, account,
                                extra);
}

StatusCode Bill_CreateRecordFor(BillRecord** record, int product, const char* title,
                                const char* const* title_lines, const char* name, const char* code,
                                const char* user_id, const char* user_name, const char* report,
                                const char* const* notes, const char* const* heads,
                                const char* file, const char* portfolio_name, const char* account,
                                const char* extra) {
    if (record == nullptr) return kStatusBadArgument;
    *record = nullptr;
    // The braces zero the whole record, so fields not filled below are empty texts.
    auto made = std::unique_ptr<BillRecord>(new (std::nothrow) BillRecord{});
    if (!made) return kStatusSystemError;
    // The last step that can return early. This unique_ptr would delete the record without freeing
    // its list, which is the work of Bill_FreeRecord.
    if (!List_Create(&made->items)) return kStatusSystemError;
    made->product = product;
    CopyCut(made->title, title);
    // A non-null title_lines must have kBillTitleLines entries, because all are read; single
    // entries may be null.
    for (int i = 0; i < kBillTitleLines; ++i) {
        CopyCut(made->title_lines[i], title_lines != nullptr ? title_lines[i] : nullptr);
    }
    CopyCut(made->name, name);
    CopyCut(made->code, code);
    CopyCut(made->user_id, user_id);
    CopyCut(made->user_name, user_name);
    CopyCut(made->report, report);
    // Notes end at the first null entry, as do the heads below, so a shorter array needs a closing
    // null.
    for (int i = 0; notes != nullptr && i < kBillNotes && notes[i] != nullptr; ++i) {
        CopyCut(made->notes[i], notes[i]);
    }
    for (int i = 0; heads != nullptr && i < kBillHeads && heads[i] != nullptr; ++i) {
        CopyCut(made->heads[i], heads[i]);
    }
    made->time = static_cast<std::int64_t>(Clock_Now());
    // The file is kept only together with a portfolio name; without one the field stays empty.
    if (portfolio_name != nullptr) CopyCut(made->file, file);
    CopyCut(made->portfolio_name, portfolio_name);
    CopyCut(made->account, account);
    CopyCut(made->extra, extra);
    *record = made.release();
    return kStatusOk;
}

StatusCode Bill_AppendItem(BillRecord* record, const BillItem* item) {
    if (record == nullptr || item == nullptr || record->items == nullptr) {
        return kStatusBadArgument;
    }
    // The caller's item is const and its texts may fill their arrays, so the terminators are set
    // in a copy, which is what the list receives.
    BillItem copy = *item;
    copy.line[kBillLineChars] = '\0';
    copy.identifier[kBillIdentChars] = '\0';
    if (!List_AppendCopy(record->items, &copy, sizeof copy)) return kStatusSystemError;
    return kStatusOk;
}

StatusCode Bill_AddCharge(BillRecord* record, int code, int flags, const char* line,
                          DateSerial date, const char* identifier) {
    BillItem item{};
    item.code = code;
    item.flags = flags;
    // Priced as of today; the date parameter is only stored with the charge. Both prices are kept
    // in the item, so later changes to the settings do not alter it.
    item.maker_price = Bill_GetMakerPrice(Date_Today(), code, flags);
    item.user_price = Bill_GetUserPrice(code, flags);
    CopyCut(item.line, line);
    item.date = date;
    CopyCut(item.identifier, identifier);
    return Bill_AppendItem(record, &item);
}

int Bill_CountItems(const BillRecord* record) {
    if (record == nullptr || record->items == nullptr) return 0;
    // A negative count from the list is taken as an empty list.
    return std::max(0, List_Count(record->items));
}

const BillItem* Bill_GetItem(const BillRecord* record, int index) {
    BillItem* item = nullptr;
    if (record == nullptr || record->items == nullptr) return nullptr;
    if (!List_PeekAt(record->items, index, &item)) return nullptr;
    return item;
}

StatusCode Bill_FreeRecord(BillRecord** record) {
    if (record == nullptr || *record == nullptr) return kStatusOk;
    // The list goes first, as deleting the record would lose the only pointer to it. The caller's
    // pointer is then nulled, which makes a second call harmless.
    if ((*record)->items != nullptr) List_Free(&(*record)->items);
    delete *record;
    *record = nullptr;
    return kStatusOk;
}

StatusCode Bill_BuildHeaderBlock(TextBlock** block, const BillRecord* record) {
    if (record == nullptr) return kStatusBadArgument;
    return BuildBlock(block, [record](TextBlock* b) { return FillHeader(b, *record); });
}

StatusCode Bill_BuildItemBlock(TextBlock** block, const BillItem* item) {
    if (item == nullptr) return kStatusBadArgument;
    return BuildBlock(block, [item](TextBlock* b) {
        Printer print(b);
        print(kTextEnd - TextLength(item->line), 0, 0, "%s", item->line);
        // The dollar sign and nine places give ten columns, the width of the dashed rules: 4.00
        // prints as "$     4.00".
        print(kPriceColumn, 0, 0, "$%9.2f", Bill_GetShownPrice(item));
        return print.status();
    });
}

// Its two lines do not depend on the amount, which lets Bill_Paginate measure it with a total of
// 0.
StatusCode Bill_BuildTotalBlock(TextBlock** block, double total) {
    return BuildBlock(block, [total](TextBlock* b) {
        Printer print(b);
        print(kPriceColumn, 0, 0, "%s", "----------");
        print(kTotalLabelColumn, 0, 1, "%s", "Total");
        print(kPriceColumn, 0, 1, "$%9s", Num_FormatMoney(total, "%.2f"));
        return print.status();
    });
}

StatusCode Bill_BuildFooterBlock(TextBlock** block, int page_number, const char* footer) {
    return BuildBlock(block, [page_number, footer](TextBlock* b) {
        Printer print(b);
        char page_text[32];
        std::snprintf(page_text, sizeof page_text, "Page %d", page_number);
        const int length = TextLength(page_text);
        print(0, 0, 0, "%s", "");
        // Without a footer text the page number is centred; with one, the text stands at the left
        // and the number moves to the right edge of the same line.
        if (footer == nullptr) {
            print((kBillUsableWidth - length) / 2, 0, 1, "%s", page_text);
        } else {
            print(0, 0, 1, "%s", footer);
            print(kBillUsableWidth - length, 0, 1, "%s", page_text);
        }
        return print.status();
    });
}

// Page p holds the items from starts[p] up to but not including starts[p + 1], so starts has
// page_count + 1 entries. With room for 5 lines on the first page and 10 on later ones, twelve
// one-line charges and a two-line total give starts 0, 5, 12 and two pages. A record without items
// gives no pages and a total of 0.
StatusCode Bill_Paginate(BillRecord* record, const int** starts, int* page_count, double* total,
                         const char* footer) {
    if (record == nullptr || starts == nullptr || page_count == nullptr || total == nullptr) {
        return kStatusBadArgument;
    }
    TextBlockPtr heading, footing, totals, charge;
    StatusCode status =
        Own(&heading, [&](TextBlock** made) { return Bill_BuildHeaderBlock(made, record); });
    if (status == kStatusOk) {
        status =
            Own(&footing, [&](TextBlock** made) { return Bill_BuildFooterBlock(made, 1, footer); });
    }
    if (status == kStatusOk) {
        status = Own(&totals, [](TextBlock** made) { return Bill_BuildTotalBlock(made, 0); });
    }
    if (status != kStatusOk) return status;
    const int capacity = kUsableLines - TextBlock_LineCount(footing.get());
    // Only the first page carries the heading, so only it loses those lines.
    const int first_capacity = capacity - TextBlock_LineCount(heading.get());
    const int total_lines = TextBlock_LineCount(totals.get());

    const std::vector<const BillItem*> items = ItemsOf(record);
    double sum = 0;
    try {
        t_page_starts.clear();
        // No room yet, so the first charge opens the first page.
        int room = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            status =
                Own(&charge, [&](TextBlock** made) { return Bill_BuildItemBlock(made, items[i]); });
            if (status != kStatusOk) return status;
            int need = TextBlock_LineCount(charge.get());
            // The last charge is measured together with the total, so the total never lands on a
            // page without a charge.
            if (i + 1 == items.size()) need += total_lines;
            // A fresh page takes the charge even when it would not fit there either: placing
            // drops what runs off the page, and waiting for more room would never end.
            if (need > room) {
                room = t_page_starts.empty() ? first_capacity : capacity;
                t_page_starts.push_back(static_cast<int>(i));
            }
            room -= need;
            sum += Bill_GetShownPrice(items[i]);
        }
        // Closes the last page's range; it is not a page itself, hence the - 1 in the page count.
        t_page_starts.push_back(static_cast<int>(items.size()));
    } catch (const std::bad_alloc&) {
        t_page_starts.clear();
        return kStatusSystemError;
    }
    *starts = t_page_starts.data();
    *page_count = static_cast<int>(t_page_starts.size()) - 1;
    *total = sum;
    return kStatusOk;
}

// Takes first and end from two neighbouring entries of Bill_Paginate's starts. page_index counts
// from 0, while the printed page number counts from 1.
StatusCode Bill_BuildPage(TextPage** page, BillRecord* record, int first, int end, int page_index,
                          int page_count, double total, const char* footer) {
    if (page == nullptr || record == nullptr) return kStatusBadArgument;
    *page = nullptr;
    const std::vector<const BillItem*> items = ItemsOf(record);
    if (first < 0 || end < first || static_cast<std::size_t>(end) > items.size()) {
        return kStatusBadArgument;
    }
    TextPage* made = nullptr;
    StatusCode status = Page_Create(&made, kBillPageWidth, kBillPageLines, 0, kBillMargin,
                                    kBillMargin, kBillMargin, kBillMargin, nullptr);
    if (status != kStatusOk) return status;
    TextPagePtr owned(made);

    // Shared by the heading, the charges and the total. Nothing here changes it directly; it is
    // passed by address to Page_PutBlock so that each block follows the one before.
    int position = 0;
    // Builds one block and places it at *at.
    auto put = [&](auto build, int* at) {
        TextBlockPtr block;
        const StatusCode built = Own(&block, build);
        // The first failure is kept: later blocks may still be built, but they are neither placed
        // nor allowed to replace the status.
        if (status == kStatusOk) status = built;
        if (status == kStatusOk) status = Page_PutBlock(made, at, block.get(), -1);
    };
    if (page_index == 0) {
        put([&](TextBlock** b) { return Bill_BuildHeaderBlock(b, record); }, &position);
    }
    for (int i = first; i < end && status == kStatusOk; ++i) {
        const BillItem* item = items[static_cast<std::size_t>(i)];
        put([&](TextBlock** b) { return Bill_BuildItemBlock(b, item); }, &position);
    }
    if (page_index + 1 == page_count) {
        put([&](TextBlock** b) { return Bill_BuildTotalBlock(b, total); }, &position);
    }
    TextBlockPtr footing;
    const StatusCode built = Own(
        &footing, [&](TextBlock** b) { return Bill_BuildFooterBlock(b, page_index + 1, footer); });
    // Placed by its own height up from the last usable line, the space Bill_Paginate kept free,
    // however few charges the page has.
    int footer_at = kUsableLines - TextBlock_LineCount(footing.get());
    if (status == kStatusOk) status = built;
    if (status == kStatusOk) status = Page_PutBlock(made, &footer_at, footing.get(), -1);
    // The unfinished page is freed by its owning pointer and *page stays null.
    if (status != kStatusOk) return status;
    *page = owned.release();
    return kStatusOk;
}
