// Bill files: the month's billing records of one product, appended by every charged run.
//
// One text file per product and month, "<code>-<yymm>.QMB" in the billing folder (product codes
// TV, QR, FD, BM; XX for any other). Each record is a header line followed by its item lines
// (each beginning with a tab); fields end at '|'. The writer produces header version "I" and
// item version "H" with CR LF line ends:
//   I|<product letter>|title|name|code|user id|user name|time|report|file|portfolio name|
//     account|extra|title line 1..3|note 1..5|column head 1..2|
//   <TAB>H|<code %02d>|<flags %02d>|<user price>|<maker price>|line|<date>|identifier
// (time is seconds since 1970 in decimal, 64 bits; prices are Num_ToText with 15 places). A
// '|' in a text is written as '/', and CR, LF and TAB as a blank, so that no text can shift
// the fields after it; an empty item line text is written as one blank. The readers accept
// header versions A to I and item versions A to H, lines of any length (fields cut to their
// capacities) and LF or CR LF line ends.
//
// Several programs and users share the billing folder: writers take an exclusive advisory lock,
// readers a shared one. A lock held by another is retried once a second, 15 attempts in all;
// other failures are not retried.
#pragma once

#include <cstdio>
#include <string>

#include "foundation/bill_record.h"
#include "foundation/status.h"

// Open attempts on a locked file, one second apart.
inline constexpr int kBillOpenAttempts = 15;

// The running product's code ("TV", "QR", "FD", "BM" or "XX"); a constant text.
const char* Bill_GetProductCode();

// The code of a product (ApplKind); a constant text.
const char* Bill_GetProductCodeFor(int product);

// "<code>-<yy><mm>.QMB" for a product, a year (taken modulo 100) and a month; empty for a month
// outside 1 to 12.
std::string Bill_GetFileName(int product, int year, int month);

// The year and month of a bill file name: a name of exactly the running product code's length
// plus 9 characters, with digits yymm after the code and one more character; yy below 50 is
// 20yy, else 19yy. 0; -202 for any other name or a month outside 1 to 12.
[[nodiscard]] StatusCode Bill_ParseFileName(const char* name, int* year, int* month);

// As Bill_ParseFileName for a product code of that length.
[[nodiscard]] StatusCode Bill_ParseFileNameFor(int product, const char* name, int* year,
                                               int* month);

// Appends the record and its charges to the file at path, or, for a null path, to the month's
// file of the record's product in the billing folder (created when missing). A record without
// charges writes nothing. The file is never opened through a link. The saver's own file takes
// its folder's group, and read and write for each class the folder lets write, so that every
// user of a shared billing folder can append to it; a refused change is logged, never a
// failure. 0; -2 when the file cannot be opened or written, the detail "Failed to open file %s
// (%d): <the reason in words>" (or "Failed to write file %s (%d)") with the path and errno
// stored; a failed write leaves the file as it was. -202 for a null record or a product outside
// 0 to 25.
[[nodiscard]] StatusCode Bill_SaveRecord(const BillRecord* record, const char* path);

// As Bill_SaveRecord to a file of the saver's alone: made with mode 0600, and one the saver
// owns narrowed to it. -202 for a null path.
[[nodiscard]] StatusCode Bill_SavePrivateRecord(const BillRecord* record, const char* path);

// As Bill_SaveRecord for count records with a null path, in one write (all or nothing); -202
// when those with charges do not all go to one month's file.
[[nodiscard]] StatusCode Bill_SaveRecords(const BillRecord* const* records, int count);

// Opens the file at path (a regular file, never through a link) for reading and writing under
// an exclusive lock, retried as the saves are. The descriptor is the caller's (closing it
// releases the lock); -1 with errno when it cannot be opened or locked.
int Bill_OpenForUpdate(const char* path);

// Opens the running product's file of that month for reading under a shared lock (retried as
// above); the stream is the caller's (fclose releases the lock), or null with errno.
std::FILE* Bill_OpenFile(int year, int month);

// As Bill_OpenFile for a path.
std::FILE* Bill_OpenPath(const char* path);

// Reads lines up to the next header line. With a null record: 0 at the first header of any
// product. With a record: headers of products other than record->product are passed over, and
// the next one of that product fills the record's texts and time (fields its version lacks are
// emptied; items are not read). -202 at the end of the stream.
[[nodiscard]] StatusCode Bill_ReadHeader(std::FILE* stream, BillRecord* record);

// The next record of any product with its items, in *record (the caller frees it with
// Bill_FreeRecord); its product is the header's (-1 when the header names none). 0; -202 at the
// end of the stream; -1 without memory.
[[nodiscard]] StatusCode Bill_ReadNextRecord(std::FILE* stream, BillRecord** record);

// The number of header lines (of every product) in the running product's file of that month.
// 0; -1 when the file cannot be opened.
[[nodiscard]] StatusCode Bill_CountRecords(int year, int month, int* count);

// As Bill_CountRecords for a path.
[[nodiscard]] StatusCode Bill_CountRecordsAt(const char* path, int* count);

// Record n (from 0, counting the running product's headers only) of the running product's file
// of that month, with its items, in *record (free it with Bill_FreeRecord). 0; -1 when the file
// cannot be opened or memory is short; -203 when there is no record n (*record null in every
// failure). The file is closed in every case.
[[nodiscard]] StatusCode Bill_ReadRecord(BillRecord** record, int year, int month, int n);

// As Bill_ReadRecord for a path and a product.
[[nodiscard]] StatusCode Bill_ReadRecordAt(BillRecord** record, const char* path, int product,
                                           int n);
