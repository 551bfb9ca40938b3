#!/usr/bin/env python3
"""Fails when a C++ source of the tree is not laid out as .clang-format says.

Usage: check_format.py SOURCE_ROOT [FILE ...]
Without files it checks every *.cpp and *.h the repository tracks (every one below the root
outside build folders when git is not there). The formatter is clang-format-14, the version
scripts/install-deps.sh installs, so a newer release's other opinions never fail the check.
Prints each file that would change and exits 1; exits 0 when all are as formatted.
"""

import concurrent.futures
import os
import subprocess
import sys

FORMATTER = "clang-format-14"
BATCH = 40


def tracked_sources(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], check=True,
                             capture_output=True, text=True).stdout
        return [os.path.join(root, name) for name in out.splitlines() if name]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith("build") and not d.startswith(".")]
            found += [os.path.join(folder, f) for f in files if f.endswith((".cpp", ".h"))]
        return sorted(found)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    files = argv[2:] or tracked_sources(root)
    style = "file:" + os.path.join(root, ".clang-format")

    def unformatted(batch):
        # One run per batch; each file that would change is named on its error lines.
        result = subprocess.run([FORMATTER, "--style=" + style, "--dry-run", "-Werror"] + batch,
                                capture_output=True, text=True)
        if result.returncode == 0:
            return []
        return [path for path in batch if path + ":" in result.stderr]

    batches = [files[i:i + BATCH] for i in range(0, len(files), BATCH)]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        bad = [path for found in pool.map(unformatted, batches) for path in found]
    for path in bad:
        print("not formatted: %s (%s -i %s)" % (os.path.relpath(path, root), FORMATTER, path))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
