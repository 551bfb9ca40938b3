// Reading PDF files back in tests with the poppler tools, an independent reader.
#pragma once

#include <string>
#include <vector>

namespace qmk_test {

// The text of each page as pdftotext reads it, blanks and line breaks around it removed; empty
// when the tool cannot run (a test failure is recorded when it fails).
std::vector<std::string> PdfPageTexts(const std::string& path);

}  // namespace qmk_test
