/*
 * Appends time-stamped lines to a text file that is opened only when a line passes the threshold.
 * Log_Write filters, formats, then opens if needed and writes; Log_SetFile just closes the stream
 * and changes the path, leaving the reopening to the next line. Path, stream and threshold share
 * one mutex, which the functions ending in Locked expect their caller to hold.
 */
#include "foundation/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>

#include "foundation/clock.h"
#include "platform/core/folders.h"

namespace {

constexpr size_t kMessageCapacity = 16384;

// Not recursive, so a Locked function must not take it again.
std::mutex g_mutex;
std::string g_path;
std::FILE* g_stream = nullptr;
int g_threshold = 0;

// "QMKDEBUG_yyyymmdd.TXT" for today minus days_back (local calendar days).
std::string LogName(int days_back) {
    std::tm tm{};
    if (!Clock_LocalTime(Clock_Now(), &tm)) return {};
    // May reach zero or below; mktime carries it into the earlier month: 5 March less 14 is day
    // -9, which becomes 19 February in a 28-day February.
    tm.tm_mday -= days_back;
    tm.tm_hour = 12;  // noon: a day-light saving change cannot move the date
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    const std::time_t t = mktime(&tm);
    std::tm day{};
    if (!Clock_LocalTime(t, &day)) return {};
    char name[40];
    std::snprintf(name, sizeof name, "QMKDEBUG_%04d%02d%02d.TXT", day.tm_year + 1900,
                  day.tm_mon + 1, day.tm_mday);
    return name;
}

void CloseLocked() {
    if (g_stream) std::fclose(g_stream);
    g_stream = nullptr;
}

// Chooses today's file and deletes the logs of 14 to 181 days back.
void ChooseDefaultLocked() {
    const std::string folder = plat::TempFolder();
    if (folder.empty()) return;
    for (int i = 14; i <= 181; ++i) unlink((folder + "/" + LogName(i)).c_str());
    g_path = folder + "/" + LogName(0);
}

void SetFileLocked(const char* path) {
    CloseLocked();
    if (path && *path) {
        g_path = path;
    } else {
        ChooseDefaultLocked();
    }
}

bool OpenLocked() {
    if (g_path.empty()) ChooseDefaultLocked();
    if (g_path.empty()) return false;
    // No symlink following: a planted link must not redirect our lines into another file.
    const int fd =
        open(g_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // On success the stream owns fd and fclose closes it; on failure fd is still ours to close.
    g_stream = fdopen(fd, "a");
    if (!g_stream) {
        close(fd);
        return false;
    }
    return true;
}

}  // namespace

void Log_SetLevel(int level) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_threshold = level;
}

void Log_Write(int level, const char* format, ...) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (level > g_threshold) return;
    }
    // Filled outside the lock, so slow formatting does not hold up other threads.
    char message[kMessageCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::tm tm{};
    Clock_LocalTime(Clock_Now(), &tm);

    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_stream && !OpenLocked()) return;
    std::fprintf(g_stream, "%02d:%02d:%02d %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec, message);
    std::fflush(g_stream);
}

void Log_SetFile(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SetFileLocked(path);
}

std::string Log_GetFileName() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_path.empty()) ChooseDefaultLocked();
    return g_path;
}

// The lock covers only reading the pointer: Log_SetFile closes the stream, so a pointer fetched
// earlier must not be used after it.
std::FILE* Log_GetFile() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_stream;
}
