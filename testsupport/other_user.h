// Other local users for permission tests, without accounts: a forked child that becomes another
// uid with only the groups given (never root's group 0 kept by accident, which would let a
// permission test pass wrongly), and the test root's folders opened for it to pass through.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace qmk_test {

// Users and groups no account on the machine is expected to have.
inline constexpr uid_t kUserAnn = 47101;
inline constexpr uid_t kUserBob = 47102;
inline constexpr gid_t kGroupShared = 47200;
// "nobody" on Debian: a user who owns nothing of the test's.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr gid_t kOtherGid = 65534;

// Whether this process can become other users (it runs as root, as CI does).
bool CanSwitchUser();

// Runs body in a forked child as uid, with primary group gid and exactly the supplementary
// groups given, under umask 022. The body's result is the child's exit code: the result here;
// 128 + the signal when it was killed, 97 when it could not become the user, -1 when no child
// started.
int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
              const std::function<int()>& body);

// RunAsUser as kOtherUid with its own group and no supplementary group.
int RunAsOtherUser(const std::function<int()>& body);

// Lets every user pass through (search, not list) each folder from path up to the test root.
void OpenWayTo(const std::string& path);

}  // namespace qmk_test
