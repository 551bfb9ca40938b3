/*
 * Keeps a copy of the text set on a static control, so that GetText can still answer while there
 * is no window.
 */
#include "framework/control_static.h"

#include <cstdarg>

#include "foundation/strings.h"

namespace {

// Longest text Format shows.
constexpr size_t kFormatMax = 1023;

}  // namespace

void CControlStatic::SetText(const char* text) {
    cached_ = text ? text : "";
    plat::StaticCtl::SetText(cached_);
}

void CControlStatic::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Str_FormatV(format, args);
    va_end(args);
    if (text.size() > kFormatMax) text.resize(kFormatMax);
    // Goes through this class's SetText, so cached_ holds the same cut text as the window.
    SetText(text.c_str());
}

std::string CControlStatic::GetText() const {
    return IsWindow() ? plat::StaticCtl::GetText() : cached_;
}

void CControlStatic::SetFont(int size, const char* face, int weight) {
    font_.Apply(widget(), size, face, weight);
}

void CControlStatic::OnAttached() {
    font_.Apply(widget(), 0, nullptr, -1);
}
