// Texts at the Qt boundary. The procedural layers keep Windows-1252 bytes; Qt keeps UTF-16.
// Every text that crosses into or out of a widget goes through these two functions.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace plat {

// The Windows-1252 bytes as a Qt string.
QString Qs(std::string_view cp1252);

// The Qt string in Windows-1252; a character outside the code page becomes '?'.
std::string Ansi(const QString& text);

// Win32 mnemonic text without its markers: "&&" becomes "&", a single '&' goes.
std::string MnemonicToPlain(std::string_view text);

}  // namespace plat
