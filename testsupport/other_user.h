// A second local user for permission tests, without any account: a forked child that drops to
// another uid and gid and clears its supplementary groups (a kept group 0 would let it open
// root's group-readable files and make a permission test pass wrongly).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace qmk_test {

// The other user's uid and gid ("nobody" on Debian).
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

// Runs body in a forked child as the other user: its result is the child's exit code; 90 when
// the drop failed, 128 + the signal when the child was killed. Only root can drop to another
// user: callers skip such tests otherwise.
int RunAsOtherUser(const std::function<int()>& body);

// Lets others pass through the folder and each folder above it up to the test's temporary root
// (adds the search bit), so that only a file's own mode decides what the other user may do.
void LetOthersReach(const std::string& folder);

}  // namespace qmk_test
