/*
 * Merges by appending the report's pages to the loaded cover document, writing the result to
 * memory and then handing the finished bytes to an atomic file write. Each stage catches its own
 * failure and turns it into that stage's message and the refused code. The output path is not
 * touched before the last step.
 */
#include "platform/pdf/pdf_merge.h"

#include "platform/core/atomic_file.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace plat {
namespace {

void SetMessage(std::string* message, std::string text) {
    if (message) *message = std::move(text);
}

std::string CoverMessage(const std::string& cover) {
    // The text must contain "%s". The path is joined in, not formatted, so percent signs in it
    // stay as they are.
    const std::string_view format = kPdfMergeBadCover;
    const std::size_t at = format.find("%s");
    return std::string(format.substr(0, at)) + cover + std::string(format.substr(at + 2));
}

// Reads a PDF quietly: qpdf's warnings go nowhere, damage that cannot be recovered throws.
bool Load(QPDF& pdf, const std::string& path) {
    try {
        // Set before processFile, since warnings can already arise while the file is being read.
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        // Touch the page tree so that a file whose pages cannot be found fails here.
        (void)QPDFPageDocumentHelper(pdf).getAllPages();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int Pdf_MergeCover(const std::string& cover, const std::string& report, const std::string& output,
                   std::string* message) {
    std::unique_ptr<QPDF> front;
    // Must live until the writer is done: qpdf may still read the data of copied pages from their
    // source document then.
    std::unique_ptr<QPDF> back;
    try {
        front = std::make_unique<QPDF>();
        back = std::make_unique<QPDF>();
    } catch (const std::exception&) {
        SetMessage(message, kPdfMergeNoContext);
        return kPdfMergeRefused;
    }
    if (!Load(*front, cover)) {
        SetMessage(message, CoverMessage(cover));
        return kPdfMergeRefused;
    }
    if (!Load(*back, report)) {
        SetMessage(message, kPdfMergeBadReport);
        return kPdfMergeRefused;
    }
    try {
        QPDFPageDocumentHelper pages(*front);
        // The false argument appends at the end, which keeps the report's order behind the cover.
        for (auto& page : QPDFPageDocumentHelper(*back).getAllPages()) pages.addPage(page, false);
    } catch (const std::exception&) {
        SetMessage(message, kPdfMergeFailed);
        return kPdfMergeRefused;
    }
    std::string bytes;
    try {
        QPDFWriter writer(*front);
        writer.setOutputMemory();
        writer.write();
        // getBuffer is valid only after write and passes ownership to the caller.
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception&) {
        SetMessage(message, kPdfMergeNotSaved);
        return kPdfMergeRefused;
    }
    if (!WriteFileAtomic(output, bytes, 0644)) {
        SetMessage(message, kPdfMergeNotSaved);
        return kPdfMergeRefused;
    }
    return kPdfMergeOk;
}

int Pdf_CountPages(const std::string& path) {
    QPDF pdf;
    if (!Load(pdf, path)) return -1;
    try {
        return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace plat
