// Putting a cover in front of a report PDF: the cover's pages first, then the report's, saved
// as a new PDF. The output is written through a temporary file in its folder and renamed only
// when complete, so a failed merge never leaves a half-written file or destroys an old one.
#pragma once

#include <string>

namespace plat {

// Failure texts of a merge (shown to the user after "PDF merger failed: ").
inline constexpr const char* kPdfMergeNoContext = "Could not create PDF context for merge";
inline constexpr const char* kPdfMergeBadCover = "Could not load cover page \"%s\" for merge";
inline constexpr const char* kPdfMergeBadReport = "Could not load report for merge";
inline constexpr const char* kPdfMergeFailed = "Could not merge cover page and report";
inline constexpr const char* kPdfMergeNotSaved = "Could not save merged cover page and report";

// Results of Pdf_MergeCover: the values of the status codes kStatusOk and kStatusAppError,
// which its callers hand on (this layer stands below the status table).
inline constexpr int kPdfMergeOk = 0;
inline constexpr int kPdfMergeRefused = -2;

// Writes cover's pages followed by report's pages to output (which may be an existing file).
// kPdfMergeOk (0) on success; kPdfMergeRefused (-2) with *message set to one of the texts above
// (the cover's path filled in) when a file cannot be read as a PDF, the pages cannot be joined or
// the output not written. message may be null.
int Pdf_MergeCover(const std::string& cover, const std::string& report, const std::string& output,
                   std::string* message);

// The number of pages of a PDF file; -1 when it cannot be read.
int Pdf_CountPages(const std::string& path);

}  // namespace plat
