// Cases about the state a process holds before its first use of a module (an empty detail
// text, a send buffer not yet grown, an empty registry) cannot share a process with cases that
// use that module first. Such a case starts with
//     if (!qmk_test::InFreshProcess()) return;
// and then runs in a new process of the test executable that runs this case alone.
#pragma once

namespace qmk_test {

// True when the current case is the only one this process runs: the case goes on. Otherwise
// it runs the case again in a new process of this executable, alone, fails the current case
// with that run's output when that run fails, and gives false: the caller returns.
bool InFreshProcess();

// Files an ordinary user cannot write, root can: a case about such a file runs as both. In a
// process of root it runs the current case again in a new process of this executable as an
// ordinary user (uid and gid 65534, no supplementary groups, its own temporary root under
// /tmp), fails the current case with that run's output when that run fails, and gives false:
// the caller returns. In a process of an ordinary user it gives true: the case goes on.
bool AsOrdinaryUser();

}  // namespace qmk_test
