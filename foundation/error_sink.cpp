/*
 * Sends a message to the one sink held in an atomic pointer, or to the default when that pointer
 * is null. ErrorSink_Format builds the text and passes through ErrorSink_Report, where a depth
 * counter per thread tells a report made by a running sink from an outside one.
 */
#include "foundation/error_sink.h"

#include "foundation/log.h"
#include "foundation/strings.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Longest text ErrorSink_Format reports.
constexpr std::size_t kFormatMax = 8191;

std::atomic<ErrorSinkFn> g_sink{nullptr};
thread_local int t_depth = 0;

const char* KindName(int kind) {
    switch (kind) {
        case kSinkQuestion:
            return "question";
        case kSinkInformation:
            return "information";
        case kSinkError:
            return "error";
        case kSinkWarning:
            return "warning";
    }
    return "message";
}

}  // namespace

ErrorSinkFn ErrorSink_Register(ErrorSinkFn sink) {
    return g_sink.exchange(sink);
}

int ErrorSink_Default(int kind, const char* text) {
    const char* shown = text ? text : "";
    Log_Write(1, "MESSAGE %s: %s", KindName(kind), shown);
    std::fprintf(stderr, "%s: %s\n", KindName(kind), shown);
    return kAnswerSecond;
}

int ErrorSink_Report(int kind, const char* text) {
    const char* shown = text ? text : "";
    // Loaded once, so the null test and the call use the same pointer even when another thread
    // registers a different sink in between.
    const ErrorSinkFn sink = g_sink.load();
    if (sink == nullptr || t_depth > 0) return ErrorSink_Default(kind, shown);
    ++t_depth;
    const int answer = sink(kind, shown);
    --t_depth;
    return answer;
}

int ErrorSink_Format(int kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Str_FormatV(format, args);
    va_end(args);
    if (text.size() > kFormatMax) text.resize(kFormatMax);
    return ErrorSink_Report(kind, text.c_str());
}
