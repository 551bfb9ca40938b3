/*
 * Turns a PDF into one trimmed string per page by running pdftotext into a text file beside it and
 * cutting that file at its form feeds.
 */
#include "testsupport/pdf_text.h"

#include <gtest/gtest.h>

#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

namespace qmk_test {

std::vector<std::string> PdfPageTexts(const std::string& path) {
    const std::string out = path + ".txt";
    ChildProcess tool;
    if (!tool.Start({"pdftotext", path, out})) return {};
    EXPECT_EQ(tool.Wait(120000), 0);
    const std::string text = ReadFile(out);
    std::vector<std::string> pages;
    std::size_t start = 0;
    // Every page ends with a form feed.
    for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        // For "A\n\fB\n\f" this gives "A" and "B"; a blank page stays as an empty string, so index
        // 0 is still page 1.
        std::string page = text.substr(start, ff - start);
        while (!page.empty() && (page.back() == '\n' || page.back() == ' ')) page.pop_back();
        while (!page.empty() && (page.front() == '\n' || page.front() == ' ')) page.erase(0, 1);
        pages.push_back(page);
        start = ff + 1;
    }
    return pages;
}

}  // namespace qmk_test
