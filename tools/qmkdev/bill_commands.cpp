// qmkdev bill dump FILE: every record of a bill file, whatever its product.
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/bill_file.h"
#include "foundation/numtext.h"
#include "foundation/status.h"
#include "tools/qmkdev/command.h"

namespace {

// A text as one column: a tab or line break inside it would split the line.
std::string Column(const char* text) {
    // Each such character becomes one blank, so "a\r\nb" turns into "a" and "b" with two blanks
    // between and the length stays the same. The text must not be null.
    std::string out = text;
    for (char& c : out) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

// Thirteen columns come first, counting the word "record"; the title lines, notes and heads follow
// in that order. Item lines carry no reference to their record: a reader assigns them to the last
// record line above.
void PrintRecord(const BillRecord& r) {
    std::printf("record\t%d\t%s\t%s\t%s\t%s\t%s\t%lld\t%s\t%s\t%s\t%s\t%s", r.product,
                Column(r.title).c_str(), Column(r.name).c_str(), Column(r.code).c_str(),
                Column(r.user_id).c_str(), Column(r.user_name).c_str(),
                static_cast<long long>(r.time), Column(r.report).c_str(), Column(r.file).c_str(),
                Column(r.portfolio_name).c_str(), Column(r.account).c_str(),
                Column(r.extra).c_str());
    for (const auto& text : r.title_lines) std::printf("\t%s", Column(text).c_str());
    for (const auto& text : r.notes) std::printf("\t%s", Column(text).c_str());
    for (const auto& text : r.heads) std::printf("\t%s", Column(text).c_str());
    std::printf("\n");
    for (int i = 0; i < Bill_CountItems(&r); ++i) {
        const BillItem* item = Bill_GetItem(&r, i);
        const std::string user = Num_ToText(15, item->user_price);
        const std::string maker = Num_ToText(15, item->maker_price);
        std::printf("item\t%d\t%d\t%s\t%s\t%s\t%d\t%s\n", item->code, item->flags, user.c_str(),
                    maker.c_str(), Column(item->line).c_str(), item->date,
                    Column(item->identifier).c_str());
    }
}

int Dump(const QmkdevArgs& args) {
    if (args.size() != 2 || args[0] != "dump") return Qmkdev_Fail("usage: bill dump FILE");
    // Closes the file on every return below, also when a record cannot be read. For a null stream
    // fclose is not called.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(Bill_OpenPath(args[1].c_str()),
                                                           std::fclose);
    if (!stream) return Qmkdev_Fail("cannot open " + args[1] + ": " + Status_GetText(-1));
    for (;;) {
        BillRecord* record = nullptr;
        const StatusCode status = Bill_ReadNextRecord(stream.get(), &record);
        // This status is the normal end of the loop and leads to exit code 0. Other failures are
        // reported, after the records read before them have already been printed.
        if (status == kStatusBadArgument) break;
        if (status != kStatusOk) return Qmkdev_Fail(Status_GetText(status));
        // The record belongs to this loop: it is printed first and then freed, before the next
        // turn starts with a null pointer.
        PrintRecord(*record);
        (void)Bill_FreeRecord(&record);
    }
    return 0;
}

// Dump receives all arguments after "bill" and checks the verb itself.
const QmkdevRegistrar kBill("bill",
                            "  bill dump FILE      every record of a bill file: a record line of "
                            "its header fields, then an item line per charge\n",
                            Dump);

}  // namespace
