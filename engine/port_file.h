// The portfolio file formats behind Port_Read and Port_Save: the XML portfolio file and the
// legacy text file.
//
// Port_Read and Port_Save reach the readers and the writer through one table of handlers, the
// built-in formats unless a test installs its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

struct Portfolio;

// The root texts of a portfolio file: the writing program and the maker's contact data.
struct PortFileInfo {
    std::string creator;  // "<short name>/<version>"
    std::string company;
    std::string address;
    std::string phone;
    std::string href;
    std::string mail;
};

// Parses the XML portfolio file into the portfolio; the root texts go to *info when given.
// 0; -202 when the file is not XML at all (the caller then tries the legacy format); -2 with
// "The file is currently in use by another application" when another program holds it; -1 when
// it cannot be opened otherwise; else a status with a stored message.
[[nodiscard]] StatusCode Port_ReadXml(const char* path, PortFileInfo* info, Portfolio* portfolio);

// Reads a legacy text portfolio file (versions 1 to 7) into the portfolio. 0; -2 with "The file
// is currently in use by another application" when another holds it, or with the version
// messages; -1 when it cannot be opened otherwise.
[[nodiscard]] StatusCode Port_ReadLegacy(Portfolio* portfolio, const char* path);

// Writes the portfolio as an XML file with the root texts through a temporary file in the same
// folder; sorts the security list by key. 0; -2 with the in-use message when another program
// holds the file; -1 with errno when any step fails (EACCES for a read-only file), the previous
// file then untouched.
[[nodiscard]] StatusCode Port_WriteXml(const char* path, const PortFileInfo& info,
                                       Portfolio* portfolio);

// The bytes Port_WriteXml writes for the portfolio with the root texts; "" for null. Room for
// expected_size bytes is made at once (the size of the file last written, say).
std::string Port_RenderXml(const PortFileInfo& info, Portfolio* portfolio,
                           std::size_t expected_size = 0);

// True when the bytes Port_WriteXml writes for the portfolio are exactly text; the render stops
// at the first difference and keeps no copy. False for null.
bool Port_RendersAs(const PortFileInfo& info, Portfolio* portfolio, std::string_view text);

// True when the portfolio as Port_Save would write it now is what its file held when it was
// last read (Port_Read) or written (Port_Save), as the writer writes it: a close saves only a
// portfolio that changed, so an untouched file stays as it is. False for a new, cleared or
// imported portfolio and for null.
bool Port_IsUnchanged(Portfolio* portfolio);

// The texts the last read could not keep as the file has them (cut to their field, a number cut
// to another, characters outside the code page), one line each: "Lot 3: Identifier, Shares",
// "Portfolio: Name". Empty after a read that kept everything, and for a new or cleared portfolio.
std::vector<std::string> Port_ReadCuts(const Portfolio* portfolio);
// The readers' notes of those texts.
void Port_SetReadCuts(const Portfolio* portfolio, std::vector<std::string> cuts);

// The text with "&", "<" and the double quote written as "&amp;", "&lt;" and "&quot;" (">" and
// "'" stay), tab, line feed and carriage return as "&#9;", "&#10;" and "&#13;" (so they read back
// as they are), and without the other control characters, which XML cannot carry; in the
// calling thread's buffer until its next call.
const char* Port_XmlEscape(const char* text);

// The UTF-8 text as a CDATA section: line feeds written as CR LF, a carriage return of the text
// as "&#13;" between two sections, the control characters XML cannot carry dropped, and "]]>"
// split over two sections. Null counts as "".
std::string Port_XmlCdata(const char* utf8);

// The status of a reader whose locked open of path failed (errno still the open's): -2 with the
// in-use message when another program holds a lock that conflicts with the reader's (exclusive
// or shared), else -1 with errno kept.
[[nodiscard]] StatusCode Port_OpenFailure(const char* path, bool exclusive);

// The handlers Port_Read and Port_Save call.
struct PortFileHandlers {
    StatusCode (*read_xml)(const char* path, PortFileInfo* info, Portfolio* portfolio);
    StatusCode (*read_legacy)(Portfolio* portfolio, const char* path);
    StatusCode (*write_xml)(const char* path, const PortFileInfo& info, Portfolio* portfolio);
};

// Installs handlers (copied; null restores the built-in formats). For tests of the portfolio's
// own steps around the formats.
void PortFile_SetHandlers(const PortFileHandlers* handlers);

// A copy of the handlers in use.
PortFileHandlers PortFile_GetHandlers();
