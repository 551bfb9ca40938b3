/*
 * Turns the research lists and the details text into display strings for list controls, the
 * clipboard and the page reports. The functions share no state: each builds a new result from its
 * arguments. The pointers from Research_LinePointers still refer to the caller's strings, while
 * the other results stand alone.
 */
#include "research/core/fd_lines.h"

#include <algorithm>
#include <cstdio>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "research/core/fd_queries.h"

FdLines Research_FormatResults(const List* results) {
    FdLines lines;
    for (const FdQueryRecord* record : List_Items<FdQueryRecord>(results)) {
        // The longest line is 8 + 2 + 80 = 90 characters and a terminator, so 96 bytes hold it
        // uncut.
        char line[kFdIdentChars + kFdNameChars + 8];
        std::snprintf(line, sizeof line, "%-8s  %s", record->identifier, record->name);
        lines.emplace_back(line);
    }
    return lines;
}

FdLines Research_FormatActions(const List* actions) {
    FdLines lines;
    for (const FdActionRecord* record : List_Items<FdActionRecord>(actions))
        lines.push_back(Date_Format(record->date, kDateMmDdYyyy) + "  " + record->text);
    return lines;
}

FdLines Research_SplitDetails(const std::string& details) {
    FdLines lines;
    size_t start = 0;
    while (start < details.size() && static_cast<int>(lines.size()) < kFdDetailLines) {
        size_t end = details.find('\n', start);
        if (end == std::string::npos) end = details.size();
        size_t stop = end;
        // A server that ends its lines with CR LF leaves the CR before each feed.
        if (stop > start && details[stop - 1] == '\r') --stop;
        if (stop > start) lines.push_back(details.substr(start, stop - start));
        // When the last line has no line feed, start becomes size + 1, which ends the loop.
        start = end + 1;
    }
    return lines;
}

std::vector<const char*> Research_LinePointers(const FdLines& lines) {
    std::vector<const char*> pointers;
    pointers.reserve(lines.size() + 1);
    for (const std::string& line : lines) pointers.push_back(line.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

std::string Research_CopyText(const FdLines& lines) {
    // The width must be known before the first line is padded, hence two passes: "ab" and "abcd"
    // become "ab", two blanks, CR LF, "abcd", CR LF.
    size_t width = 0;
    for (const std::string& line : lines) width = std::max(width, line.size());
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text.append(width - line.size(), ' ');
        text += "\r\n";
    }
    return text;
}
