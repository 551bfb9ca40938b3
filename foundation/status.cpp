/*
 * Turns status codes into texts and keeps the one detail sentence that belongs to code -2.
 * Status_SetMessage stores the sentence in a process-wide buffer under a mutex, and Status_GetText
 * hands each thread its own copy. A later store from another thread replaces the sentence, so read
 * it soon after the failure.
 */
#include "foundation/status.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Characters without the terminator: a 2,000-character message is cut to 1,027, and
// Status_SetMessage then returns 1028.
constexpr size_t kDetailCapacity = 1027;

std::mutex g_detail_mutex;
char g_detail[kDetailCapacity + 1] = "";

// Copies out the shared detail so that a worker storing a new one cannot change the text
// the reader is holding.
const char* DetailCopy() {
    thread_local std::string copy;
    std::lock_guard<std::mutex> lock(g_detail_mutex);
    copy = g_detail;
    return copy.c_str();
}

const char* ErrnoText(int err) {
    if (err == ENOENT) return "No such file, directory or device";
    thread_local char buf[256];
    // GNU strerror_r may return a static text instead of filling buf.
    return strerror_r(err, buf, sizeof buf);
}

}  // namespace

const char* Status_GetText(StatusCode code) {
    // The enum's underlying type is int, so casting an unlisted code such as -5 is well defined;
    // it matches no case and reaches the fallback text after the switch.
    switch (static_cast<StatusCodeValue>(code)) {
        case kStatusOk:
            return "No error";
        case kStatusSystemError:
            // Reads errno at the time of this call, so the caller must not let another library
            // call change it first.
            return ErrnoText(errno);
        case kStatusAppError:
            return DetailCopy();
        case kStatusUnknown:
            return "Unknown error";
        case kStatusUserAbort:
            return "User abort";
        case kStatusNoMemory:
            return "Out of memory";
        case kStatusBadConfig:
            return "Incorrect configuration";
        case kStatusBadBaudRate:
            return "Illegal baud rate";
        case kStatusTimeout:
            return "Time-out";
        case kStatusBusy:
            return "Busy";
        case kStatusBadArgument:
            return "Illegal argument";
        case kStatusNotFound:
            return "Does not exist";
        case kStatusLinkDropped:
            return "Communications link dropped";
        case kStatusDown:
            return "Down";
        case kStatusRetryExceeded:
            return "Re-try count exceeded";
        case kStatusBadFormat:
            return "Illegal format";
        case kStatusAlreadyExists:
            return "Condition already exists";
    }
    thread_local char unknown[64];
    std::snprintf(unknown, sizeof unknown, "REALLY Unknown Error (%d)", code);
    return unknown;
}

int Status_SetMessage(const char* format, ...) {
    // Formatted into a local buffer first, so the mutex is held only for the copy and the length.
    char buf[kDetailCapacity + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_detail_mutex);
    std::memcpy(g_detail, buf, sizeof buf);
    return static_cast<int>(std::strlen(g_detail)) + 1;
}
