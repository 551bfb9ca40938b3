#!/usr/bin/env python3
"""Fails when a source file includes a header of a library it may not depend on.

Usage: check_layers.py SOURCE_ROOT

The libraries point one way:
    platform/core < foundation < comm < engine < reports   (no Qt; platform/pdf beside them)
    platform/ui < framework < the programs                 (Qt; platform/grid beside framework)
Each library may include its own headers and those of the libraries below it. A library's
tests/ count as that library and may also include the shared test helpers (testsupport/) and the
test helpers of the libraries below. The tools, fuzz entries, benchmarks and test helpers sit on
top of the Qt-free core. Only platform/ui and the libraries above it include Qt headers.

The same order holds for the links in each library's CMakeLists.txt (qmk_add_library DEPS,
qmk_add_tests DEPS, target_link_libraries), so a library cannot be linked to one above it either.

Every problem is printed as "FILE:LINE: ..." naming the include or link; the exit status is 1 when there
is any, 0 when the tree is clean.
"""

import os
import re
import sys


# Library folder -> the libraries it may include directly besides itself (the closure is taken
# below), and whether it may include Qt.
LAYERS = {
    "platform/core": ([], False),
    "platform/pdf": (["platform/core"], False),
    "foundation": (["platform/core"], False),
    "comm": (["foundation"], False),
    "engine": (["comm"], False),
    "reports": (["engine"], False),
    "platform/ui": (["platform/core"], True),
    "platform/grid": (["platform/ui"], True),
    "framework": (["platform/ui", "reports", "platform/pdf"], True),
    "testsupport": (["reports", "platform/pdf"], False),
    # The programs' Qt-free rules: the valuation programs stack (cost basis on gift on estate);
    # research and the administrator stand beside them.
    "valuation/core": (["reports"], False),
    "gift/core": (["valuation/core"], False),
    "basis/core": (["gift/core"], False),
    "research/core": (["reports"], False),
    "admin/core": (["reports"], False),
    # The programs' user interfaces, each over its own rules.
    "valuation": (["framework", "valuation/core", "platform/grid"], True),
    "gift": (["valuation", "gift/core"], True),
    "basis": (["gift", "basis/core"], True),
    "research": (["framework", "research/core"], True),
    "admin": (["framework", "admin/core"], True),
    "picker": (["framework"], True),
}
# The tools sit on every Qt-free library.
CORE_TOP = ["reports", "platform/pdf", "testsupport", "basis/core", "research/core", "admin/core"]
for tool in ("tools/qmkdev", "fuzz", "bench"):
    LAYERS[tool] = (CORE_TOP, False)
# The PDF tool prints through the framework's view.
LAYERS["tools/qmkpdf"] = (["framework"], True)
# The grid's benchmark paints: it sits on the valuation program's user interface.
LAYERS["bench/grid"] = (["valuation", "bench"], True)

# Folders outside every library: no C++ sources of the product live there.
NOT_LIBRARIES = {"cmake", "scripts"}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# <QString>, <QtWidgets/QDialog>, <QtCore>, <qglobal.h>: Qt's own header names.
QT_HEADER = re.compile(r"^(Q[A-Z][A-Za-z0-9]*|Qt([A-Z][A-Za-z0-9]*)?(/.*)?)$")
QT_LOWER_HEADERS = {"qglobal.h", "qconfig.h", "qtconfig.h", "qtcore-config.h"}

# CMake target -> library folder ("qmk_platform_core" -> platform/core).
TARGETS = {"qmk_" + lib.replace("/", "_"): lib for lib in LAYERS}
TARGETS["qmk_ui_test_env"] = "platform/ui"
LINK_COMMAND = re.compile(r"\b(qmk_add_library|qmk_add_tests|target_link_libraries)\s*\(([^)]*)\)")


def closure():
    """Library -> every library it may include, itself included."""
    reach = {}

    def visit(lib):
        if lib not in reach:
            below = {lib}
            for dep in LAYERS[lib][0]:
                below |= visit(dep)
            reach[lib] = below
        return reach[lib]

    for lib in LAYERS:
        visit(lib)
    return reach


def library_of(path):
    """The library a path inside the tree belongs to ("engine/x.h" -> engine), and whether it is
    under that library's tests/; (None, False) for a path outside every library."""
    for lib in sorted(LAYERS, key=len, reverse=True):
        if path == lib or path.startswith(lib + "/"):
            rest = path[len(lib) + 1:]
            return lib, rest.startswith("tests/")
    return None, False


def is_qt_header(name):
    return name in QT_LOWER_HEADERS or bool(QT_HEADER.match(name))


def check_file(root, rel, reach, problems):
    lib, in_tests = library_of(rel)
    allowed = reach[lib]
    qt_allowed = LAYERS[lib][1]
    where = lib + ("/tests" if in_tests else "")
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            if bracket == "<" and is_qt_header(name):
                if not qt_allowed:
                    problems.append(f"{rel}:{number}: {where} includes the Qt header <{name}>; "
                                    f"{lib} is below Qt and must not use it")
                continue
            target, target_tests = library_of(name)
            if target is None:
                continue
            if target not in allowed and not (target == "testsupport" and in_tests):
                kind = "upward" if lib in reach[target] else "sideways"
                below = ", ".join(sorted(allowed - {lib})) or "nothing"
                problems.append(f"{rel}:{number}: {kind} include of {name} from {where}; "
                                f"{lib} may include only {below}")
            elif target_tests and not in_tests:
                problems.append(f"{rel}:{number}: {where} includes {name}: test helpers are "
                                f"for tests only")


def strip_cmake_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.split("\n"))


def check_cmake_links(root, rel, reach, problems):
    """The links a library's CMakeLists.txt adds: each must point down from the linked target."""
    folder_lib = library_of(rel)[0]
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        text = strip_cmake_comments(f.read())
    for match in LINK_COMMAND.finditer(text):
        command, args = match.group(1), match.group(2).split()
        number = text.count("\n", 0, match.start()) + 1
        if command == "qmk_add_tests":
            lib, deps = folder_lib, args[2:]
        else:
            lib, deps = TARGETS.get(args[0], folder_lib) if args else folder_lib, args[1:]
        for dep in deps:
            target = TARGETS.get(dep)
            if target is None or target in reach[lib] or target == "testsupport":
                continue
            kind = "upward" if lib in reach[target] else "sideways"
            below = ", ".join(sorted(reach[lib] - {lib})) or "nothing"
            problems.append(f"{rel}:{number}: {kind} link of {dep} to {lib}; {lib} may link "
                            f"only {below}")


def is_build_tree(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def scan(root):
    reach = closure()
    problems = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        rel_folder = "" if rel_folder == "." else rel_folder.replace(os.sep, "/")
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith(".") and not is_build_tree(os.path.join(folder, d))
                         and (rel_folder or d not in NOT_LIBRARIES))
        for name in sorted(files):
            rel = f"{rel_folder}/{name}" if rel_folder else name
            if name == "CMakeLists.txt" and library_of(rel)[0] is not None:
                check_cmake_links(root, rel, reach, problems)
                continue
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            if library_of(rel)[0] is None:
                problems.append(f"{rel}:1: {rel_folder or 'the top folder'} is no library of the "
                                f"layer table in scripts/check_layers.py; give it its place there")
                continue
            check_file(root, rel, reach, problems)
    return problems


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_layers.py SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = scan(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) or link(s) against the layer order",
              file=sys.stderr)
        return 1
    print("check_layers: every include and link points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
