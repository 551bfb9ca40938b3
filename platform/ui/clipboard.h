// The clipboard's plain text, in Windows-1252 with CR LF line ends as the programs use it
// (the clipboard itself holds LF line ends, as Linux programs expect).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Puts text on the clipboard; false when there is no clipboard.
bool SetClipboardText(std::string_view text);

// The clipboard's text; nullopt when it holds none (or there is no clipboard).
std::optional<std::string> GetClipboardText();

bool ClipboardHasText();

}  // namespace plat
