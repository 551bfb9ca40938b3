/*
 * Turns a written workbook back into cells that tests can compare, by unpacking parts of its zip
 * container and matching them with regular expressions instead of an XML parser. ReadBook loads
 * the sheet, styles and workbook parts, all three required, and the shared strings, which may be
 * absent. Each cell then finds its text and number format by index in tables built from those
 * parts, so the tables must keep their order and their empty entries. The patterns expect
 * attributes in a set order and do not make a general reader.
 */
#include "reports/tests/xlsx_reader.h"

#include <unzip.h>

#include <regex>
#include <vector>

namespace xlsx_test {

namespace {

// Gives false when the member is missing, cannot be opened or breaks off with a read error. A
// missing member leaves the output string untouched.
bool ReadMember(unzFile zip, const char* name, std::string* out) {
    if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return false;
    out->clear();
    char buffer[8192];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out->append(buffer, n);
    unzCloseCurrentFile(zip);
    // The read returns 0 at the end of the member and a negative number on an error, so 0 means it
    // was read to its end.
    return n == 0;
}

std::string Unescape(std::string s) {
    // The ampersand must come last. Otherwise the escaped text "&amp;lt;" would first become
    // "&lt;" and then "<", though it stands for the literal text "&lt;".
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : kEntities) {
        // Every replacement is one character long, so stepping by 1 passes over it and the result
        // is not unescaped twice.
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += 1) {
            s.replace(at, std::string(from).size(), to);
        }
    }
    return s;
}

std::vector<std::string> SharedStrings(const std::string& xml) {
    std::vector<std::string> out;
    static const std::regex si("<si>([\\s\\S]*?)</si>");
    static const std::regex t("<t[^>]*>([\\s\\S]*?)</t>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), si), end; it != end; ++it) {
        const std::string inner = (*it)[1];
        std::string text;
        // A string with mixed formatting is split over several t elements inside one si; their
        // texts are joined into one entry. Entries are added even when empty, since cells refer to
        // them by position.
        for (std::sregex_iterator jt(inner.begin(), inner.end(), t); jt != end; ++jt) {
            text += Unescape((*jt)[1]);
        }
        out.push_back(text);
    }
    return out;
}

// The number format code of each cell style index.
std::vector<std::string> StyleFormats(const std::string& xml) {
    // Built-in formats are referred to by id without a definition in the file, so the ones listed
    // here are supplied by hand. An id found in neither place shows as "id 9", for example.
    std::map<int, std::string> codes = {{0, "General"}, {2, "0.00"}, {4, "#,##0.00"}};
    static const std::regex fmt("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"");
    for (std::sregex_iterator it(xml.begin(), xml.end(), fmt), end; it != end; ++it) {
        codes[std::stoi((*it)[1])] = Unescape((*it)[2]);
    }
    std::vector<std::string> out;
    // Limits the search to cellXfs because other style lists hold xf elements too, and counting
    // those would shift the indexes that the cells use.
    const size_t start = xml.find("<cellXfs");
    const size_t stop = xml.find("</cellXfs>");
    if (start == std::string::npos || stop == std::string::npos) return out;
    const std::string xfs = xml.substr(start, stop - start);
    static const std::regex xf("<xf numFmtId=\"(\\d+)\"");
    for (std::sregex_iterator it(xfs.begin(), xfs.end(), xf), end; it != end; ++it) {
        const int id = std::stoi((*it)[1]);
        out.push_back(codes.count(id) ? codes[id] : "id " + std::to_string(id));
    }
    return out;
}

}  // namespace

std::string Book::Find(const std::string& text) const {
    // The map is ordered by reference as text, so A10 comes before A2; with duplicates, the first
    // in that order is returned.
    for (const auto& [ref, cell] : cells) {
        if (cell.kind == 's' && cell.text == text) return ref;
    }
    return "";
}

Book ReadBook(const std::string& path) {
    Book book;
    unzFile zip = unzOpen(path.c_str());
    if (!zip) return book;
    std::string strings_xml, styles_xml;
    const bool read = ReadMember(zip, "xl/worksheets/sheet1.xml", &book.sheet_xml) &&
                      ReadMember(zip, "xl/styles.xml", &styles_xml) &&
                      ReadMember(zip, "xl/workbook.xml", &book.workbook_xml);
    (void)ReadMember(zip, "xl/sharedStrings.xml", &strings_xml);  // absent without strings
    unzClose(zip);
    if (!read) return book;
    const std::vector<std::string> strings = SharedStrings(strings_xml);
    const std::vector<std::string> formats = StyleFormats(styles_xml);
    // A cell is either self-closing or has content up to its closing tag. Group 4 stays empty for
    // the self-closing form, which then counts as blank.
    static const std::regex cell("<c r=\"([A-Z]+\\d+)\"([^>]*?)(/>|>([\\s\\S]*?)</c>)");
    static const std::regex style("s=\"(\\d+)\"");
    static const std::regex type("t=\"(\\w+)\"");
    static const std::regex value("<v>([^<]*)</v>");
    const std::string& xml = book.sheet_xml;
    for (std::sregex_iterator it(xml.begin(), xml.end(), cell), end; it != end; ++it) {
        const std::string attributes = (*it)[2];
        const std::string inner = (*it)[4];
        Cell c;
        std::smatch m;
        size_t style_index = 0;
        // A cell without a style attribute uses style 0.
        if (std::regex_search(attributes, m, style)) style_index = std::stoul(m[1]);
        c.format = style_index < formats.size() ? formats[style_index] : "General";
        std::string v;
        if (std::regex_search(inner, m, value)) v = m[1];
        const bool has_type = std::regex_search(attributes, m, type);
        // Formulas are tested first because such a cell can also carry a stored result in v and
        // would otherwise pass for a number. The type search above must stay the last one before
        // this chain, since the next branch reads its match from m.
        if (inner.find("<f>") != std::string::npos) {
            c.kind = 'f';
        } else if (has_type && m[1] == "s") {
            c.kind = 's';
            // A missing value is given an index just past the table, so it fails the range check
            // below and yields an empty text.
            const size_t index = v.empty() ? strings.size() : std::stoul(v);
            c.text = index < strings.size() ? strings[index] : "";
        } else if (v.empty()) {
            c.kind = 'b';
        } else {
            c.kind = 'n';
            c.text = v;
        }
        book.cells[(*it)[1]] = c;
    }
    book.ok = true;
    return book;
}

}  // namespace xlsx_test
