// The debug log: one text file a day, "QMKDEBUG_yyyymmdd.TXT" in the per-user temporary folder
// (mode 0600), one line "hh:mm:ss message" per call. Every module starts its lines with its
// module word ("INIT: ", "PREF LOAD: ", ...). Levels in use: 2 bill-file save failures, 3 every
// progress line, 4 crash stack lines; nothing is written until start-up raises the threshold
// from 0. The log never reports a failure: a line that cannot be written is lost.
// Never log a password, token, key or personal data.
#pragma once

#include <cstdio>
#include <string>

// Sets the threshold: lines of a higher level are dropped.
void Log_SetLevel(int level);

// Appends one line (message cut to 16,383 characters) when level is at or below the threshold,
// flushed at once. Safe from any thread; lines never mix.
void Log_Write(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Closes the open log and sets its path; null or empty chooses today's default file, which
// first deletes the logs of 14 to 181 days back. The next line opens the file anew.
void Log_SetFile(const char* path);

// The log's path, choosing the default file when none was chosen yet.
std::string Log_GetFileName();

// The open log stream (for an HTTP library's trace), or null before the first line.
std::FILE* Log_GetFile();
