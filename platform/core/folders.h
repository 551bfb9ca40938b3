// Per-user folders of the operating system.
#pragma once

#include <string>

// The per-user temporary folder: $TMPDIR (or /tmp) + "/qmk-<uid>", created with mode 0700 on
// first use. Refuses (empty result) a folder that is a symbolic link, belongs to another user or
// is open to others, so that nobody else can plant or read our files there.
namespace plat {

std::string TempFolder();

}  // namespace plat
