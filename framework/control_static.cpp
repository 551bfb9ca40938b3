#include "framework/control_static.h"

#include <cstdarg>
#include <cstdio>

void CControlStatic::SetText(const char* text) {
    cached_ = text ? text : "";
    plat::StaticCtl::SetText(cached_);
}

void CControlStatic::Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetText(buffer);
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
