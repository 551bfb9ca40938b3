// Lets tests choose the screen dpi, the text scale and the user scale (and forget the cached
// fonts and the last layout). Production code has no way to set these.
#pragma once

namespace qmk_test {

// screen_dpi or text_percent -1: read again on the next use.
void SetDpiState(int screen_dpi, int text_percent, double user_scale);

}  // namespace qmk_test
