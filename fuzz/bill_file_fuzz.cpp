// Bill files from outside (shared folders, copies from other machines) through the readers:
// every record of any product, the product-filtered header reader and the file-name parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/bill_file.h"

namespace {

template <std::size_t N>
void CheckText(const char (&text)[N]) {
    if (std::memchr(text, '\0', N) == nullptr) __builtin_trap();
}

void CheckRecord(const BillRecord& r) {
    CheckText(r.title);
    for (const auto& t : r.title_lines) CheckText(t);
    CheckText(r.name);
    CheckText(r.code);
    CheckText(r.user_id);
    CheckText(r.user_name);
    CheckText(r.report);
    for (const auto& t : r.notes) CheckText(t);
    for (const auto& t : r.heads) CheckText(t);
    CheckText(r.file);
    CheckText(r.portfolio_name);
    CheckText(r.account);
    CheckText(r.extra);
    for (int i = 0; i < Bill_CountItems(&r); ++i) {
        const BillItem* item = Bill_GetItem(&r, i);
        if (item == nullptr) __builtin_trap();
        CheckText(item->line);
        CheckText(item->identifier);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);

    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "r");
    if (stream == nullptr) return 0;
    std::size_t records = 0;
    for (;;) {
        BillRecord* record = nullptr;
        if (Bill_ReadNextRecord(stream, &record) != 0) break;
        CheckRecord(*record);
        (void)Bill_FreeRecord(&record);
        if (++records > size) __builtin_trap();  // every record takes at least one byte
    }
    std::fclose(stream);

    // The filtered reader sees only headers of the product the first byte names.
    stream = fmemopen(bytes.data(), bytes.size(), "r");
    if (stream == nullptr) return 0;
    BillRecord* record = nullptr;
    if (Bill_CreateRecordFor(&record, data[0] % 5, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr) == 0) {
        std::size_t headers = 0;
        while (Bill_ReadHeader(stream, record) == 0) {
            CheckRecord(*record);
            if (++headers > records) __builtin_trap();
        }
        (void)Bill_FreeRecord(&record);
    }
    std::fclose(stream);

    int year = 0;
    int month = 0;
    if (Bill_ParseFileNameFor(0, bytes.c_str(), &year, &month) == 0) {
        if (month < 1 || month > 12 || year < 1950 || year > 2049) __builtin_trap();
    }
    return 0;
}
