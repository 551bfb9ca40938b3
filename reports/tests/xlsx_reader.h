// Reads a written workbook back for the tests: the cells of its first sheet with their kind, text
// and number format, and its page footer and repeated rows.
#pragma once

#include <map>
#include <string>

namespace xlsx_test {

struct Cell {
    char kind = 0;       // 's' string, 'n' number, 'f' formula, 'b' blank
    std::string text;    // the string, or the number as written
    std::string format;  // the number format code ("General" when none)
};

struct Book {
    bool ok = false;
    std::map<std::string, Cell> cells;  // by reference ("A1")
    std::string sheet_xml;
    std::string workbook_xml;

    const Cell* At(const std::string& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? nullptr : &it->second;
    }
    // The reference of the first string cell holding exactly this text; "" when none.
    std::string Find(const std::string& text) const;
};

// The workbook at path; ok false when it is not a readable workbook.
Book ReadBook(const std::string& path);

}  // namespace xlsx_test
