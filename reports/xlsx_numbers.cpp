/*
 * Copies a workbook's zip entry by entry into a sibling file, passing one sheet's XML through a
 * number filter on the way, and then renames the copy over the workbook. Xlsx_RewriteSheet drives
 * the loop: the entry named kSheet is inflated by CopySheet into a SheetStream, the others stay
 * compressed in CopyRaw. SheetStream cuts the stream at cell starts, so that Xlsx_ShortenCells
 * sees whole cells and can ask Xlsx_ShortestText for each number's text. A failure at any step
 * leads to the copy being removed instead of renamed.
 */
#include "reports/xlsx_numbers.h"

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Entry names must equal this byte for byte; another sheet is copied raw and keeps its number
// texts.
constexpr char kSheet[] = "xl/worksheets/sheet1.xml";
constexpr std::size_t kChunk = 1 << 16;  // bytes read, and written, at a time

// The sheet streamed through: complete cells are rewritten and written on, the part from the
// last cell's start is kept until the next chunk completes it.
class SheetStream {
public:
    // The stream only borrows out and writes into the entry open there, so it is used between
    // opening and closing that entry.
    SheetStream(zipFile out, bool shorten) : out_(out), shorten_(shorten) {}

    // A chunk can end inside a tag or a number, such as "<v>0.68" with the remaining digits in the
    // next one; shortening it at once would change the value.
    bool Add(const char* bytes, std::size_t size) {
        if (!shorten_) return Write(std::string_view(bytes, size));
        carry_.append(bytes, size);
        // Every cell before the last start is whole.
        const std::size_t last = carry_.rfind("<c ");
        // Without a cell start, or with one only at the very front, nothing is known to be whole
        // yet and the text waits for more.
        if (last == std::string::npos || last == 0) return true;
        // The view points into carry_, so the erase must come after this call has appended the
        // cells to done_.
        Xlsx_ShortenCells(std::string_view(carry_.data(), last), &done_);
        carry_.erase(0, last);
        return Flush(false);
    }

    bool Finish() {
        if (!shorten_) return true;
        // No further cell start will come, so the rest is the last cell and the closing tags, both
        // whole by now.
        Xlsx_ShortenCells(carry_, &done_);
        carry_.clear();
        return Flush(true);
    }

private:
    bool Flush(bool all) {
        // Small results are gathered until 65536 bytes are ready; only Finish forces out a shorter
        // rest.
        if (!all && done_.size() < kChunk) return true;
        const bool ok = Write(done_);
        done_.clear();
        return ok;
    }

    bool Write(std::string_view bytes) {
        return bytes.empty() || zipWriteInFileInZip(out_, bytes.data(),
                                                    static_cast<unsigned>(bytes.size())) == ZIP_OK;
    }

    zipFile out_;
    bool shorten_;
    std::string carry_;
    std::string done_;
};

// The sheet entry, inflated and deflated once.
bool CopySheet(unzFile in, zipFile out, const char* name, const unz_file_info64& info,
               bool shorten) {
    if (unzOpenCurrentFile(in) != UNZ_OK) return false;
    zip_fileinfo zinfo{};
    zinfo.dosDate = info.dosDate;
    // The entry's header is written before its data, so the 64-bit size format must be chosen now,
    // from the uncompressed size of the source: 4294967295 bytes or more take it.
    bool ok = zipOpenNewFileInZip64(out, name, &zinfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION,
                                    info.uncompressed_size >= 0xffffffffu) == ZIP_OK;
    SheetStream stream(out, shorten);
    std::string buffer(kChunk, '\0');
    int n = 0;
    while (ok && (n = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(kChunk))) > 0)
        ok = stream.Add(buffer.data(), static_cast<std::size_t>(n));
    // The read count is 0 at the end of the entry and negative on an error, so a broken read is
    // not taken for a short sheet.
    ok = ok && n == 0 && stream.Finish();
    // The close stands left of ok so that it runs after a failure too; it also reports a checksum
    // mismatch of the inflated data.
    ok = unzCloseCurrentFile(in) == UNZ_OK && ok;
    return zipCloseFileInZip(out) == ZIP_OK && ok;
}

// Another entry, copied still deflated.
bool CopyRaw(unzFile in, zipFile out, const char* name, const unz_file_info64& info) {
    int method = 0;
    int level = 0;
    // The last argument asks for raw bytes; method and level are filled in so the new entry can
    // declare the same compression.
    if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK) return false;
    zip_fileinfo zinfo{};
    zinfo.dosDate = info.dosDate;
    bool ok = zipOpenNewFileInZip2_64(out, name, &zinfo, nullptr, 0, nullptr, 0, nullptr, method,
                                      level, 1, info.uncompressed_size >= 0xffffffffu) == ZIP_OK;
    std::string buffer(kChunk, '\0');
    int n = 0;
    while (ok && (n = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(kChunk))) > 0)
        ok = zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(n)) == ZIP_OK;
    ok = ok && n == 0;
    ok = unzCloseCurrentFile(in) == UNZ_OK && ok;
    // The zip library sees only compressed bytes here and cannot work out the original size and
    // checksum, so both come from the source entry.
    return zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK && ok;
}

}  // namespace

std::string Xlsx_ShortestText(double value) {
    char text[40];
    char* end = text;
    // 17 significant digits identify every finite double, so the loop ends with an exact text.
    // 0.69 reads back equal at 15 digits and stays "0.69"; 0.1 + 0.2 fails at 15 and 16 and
    // becomes "0.30000000000000004".
    for (int digits = 15; digits <= 17; ++digits) {
        end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
        double back = 0;
        const auto read = std::from_chars(text, end, back);
        if (read.ec == std::errc() && back == value) break;
    }
    // to_chars writes no terminating zero, so the length comes from end.
    return std::string(text, end);
}

void Xlsx_ShortenCells(std::string_view xml, std::string* out) {
    // Everything before this position is already in out; each turn copies from here on, so the
    // text between the numbers passes through unchanged.
    std::size_t at = 0;
    for (;;) {
        // The space in the pattern keeps "<col " and "<cols>" from counting as cells.
        const std::size_t cell = xml.find("<c ", at);
        if (cell == std::string_view::npos) break;
        const std::size_t head_end = xml.find('>', cell);
        const std::size_t v = xml.find("<v>", cell);
        const std::size_t v_end = xml.find("</v>", cell);
        const std::size_t next = xml.find("<c ", cell + 3);
        // The value must start before the next cell, or an empty cell would claim its neighbour's
        // number. A head ending in "/" has no content, and a t attribute can mean that the value
        // is not a plain number, such as a string index.
        const bool number =
            head_end != std::string_view::npos && v != std::string_view::npos &&
            v_end != std::string_view::npos && (next == std::string_view::npos || v < next) &&
            xml[head_end - 1] != '/' &&
            xml.substr(cell, head_end - cell).find(" t=\"") == std::string_view::npos;
        if (!number) {
            const std::size_t stop = next == std::string_view::npos ? xml.size() : next;
            out->append(xml.substr(at, stop - at));
            at = stop;
            continue;
        }
        out->append(xml.substr(at, v + 3 - at));
        const std::string_view text = xml.substr(v + 3, v_end - v - 3);
        double value = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
        // Only a text that parses to its last character is replaced. "0.6899999999999999" reads as
        // the same double as 0.69 and becomes "0.69"; anything else is kept as it stands.
        if (read.ec == std::errc() && read.ptr == text.data() + text.size() && !text.empty()) {
            *out += Xlsx_ShortestText(value);
        } else {
            out->append(text);
        }
        at = v_end;
    }
    out->append(xml.substr(at));
}

bool Xlsx_RewriteSheet(const std::string& path, bool shorten) {
    // The copy lies in the same folder, so the final rename stays within one file system and
    // replaces the workbook in one step.
    const std::string rewritten = path + ".numbers";
    unzFile in = unzOpen64(path.c_str());
    if (!in) return false;
    zipFile out = zipOpen64(rewritten.c_str(), APPEND_STATUS_CREATE);
    bool ok = out != nullptr && unzGoToFirstFile(in) == UNZ_OK;
    while (ok) {
        char name[256];
        unz_file_info64 info{};
        ok =
            unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (!ok) break;
        ok = std::strcmp(name, kSheet) == 0 ? CopySheet(in, out, name, info, shorten)
                                            : CopyRaw(in, out, name, info);
        if (!ok) break;
        const int step = unzGoToNextFile(in);
        if (step == UNZ_END_OF_LIST_OF_FILE) break;
        ok = step == UNZ_OK;
    }
    unzClose(in);
    // Closing writes the zip's central directory, without which the copy is unreadable, so its
    // result counts and it must precede the rename.
    if (out && zipClose(out, nullptr) != ZIP_OK) ok = false;
    // The rewritten file takes the place (and the mode) of the one written.
    struct stat written {};
    if (ok) ok = ::stat(path.c_str(), &written) == 0;
    // The mask keeps the permission bits together with the set-user, set-group and sticky bits,
    // and drops the file type.
    if (ok) ok = ::chmod(rewritten.c_str(), written.st_mode & 07777) == 0;
    if (ok) ok = std::rename(rewritten.c_str(), path.c_str()) == 0;
    if (!ok) (void)std::remove(rewritten.c_str());
    return ok;
}
