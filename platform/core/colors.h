// Colours the programs' windows share, as Win32 COLORREF values (0x00BBGGRR). Plain numbers, so
// the Qt-free rules can name them as well; platform/ui turns them into QColor.
#pragma once

#include <cstdint>

namespace plat {

using ColorRef = uint32_t;

// The light yellow of whatever needs the user's attention: marked grid rows and headings,
// fields that failed their check, the background of warning boxes.
inline constexpr ColorRef kMarkerYellow = 0x99FFFF;

}  // namespace plat
