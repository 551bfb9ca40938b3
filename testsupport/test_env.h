// Test environment: a private temporary root per test process.
#pragma once

#include <string>

namespace qmk_test {

// The private root of this test process (HOME, XDG_* and TMPDIR live below it).
const std::string& TempRoot();

// A new empty folder below the root, named after the prefix; created with mode 0700.
std::string MakeTempDir(const std::string& prefix);

// Writes bytes to a file, replacing it; fails the current test on error.
void WriteFile(const std::string& path, const std::string& bytes);

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace qmk_test
