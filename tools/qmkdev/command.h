// Command groups of the qmkdev test driver.
//
// A group is the first word of the command line ("date", "md5"); its handler gets the words
// after it. Output is tab-separated in the C locale, one result per line. A handler returns 0,
// or reports the error with Qmkdev_Fail and returns 1.
#pragma once

#include <string>
#include <vector>

using QmkdevArgs = std::vector<std::string>;
using QmkdevHandler = int (*)(const QmkdevArgs& args);

struct QmkdevRegistrar {
    // Registers a group at static initialisation; usage is one line per sub-command.
    QmkdevRegistrar(const char* group, const char* usage, QmkdevHandler handler);
};

// Writes "qmkdev: message" to standard error and returns 1.
int Qmkdev_Fail(const std::string& message);

// Parses a whole decimal integer; false when the text is not one.
bool Qmkdev_ParseLong(const std::string& text, long* out);

// Parses a whole C-locale double; false when the text is not one.
bool Qmkdev_ParseDouble(const std::string& text, double* out);

// SECTION/KEY=VALUE into the user layer: the section up to the first '/', the key up to the
// next '='. false when the text has neither.
bool Qmkdev_ApplySetting(const std::string& text);
