#!/usr/bin/env python3
"""Tests of check_buffers.py on tiny trees made in a temporary folder.

Each case writes a header declaring the buffer functions and one source, runs the checker's main
on them and compares its exit status and the lines it prints; one case runs the script itself as
ctest does.
"""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

# No byte code beside the sources: the test runs from the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_buffers  # noqa: E402

CHECKER = check_buffers.__file__

HEADERS = {
    "foundation/numtext.h": "const char* Num_ToText(int places, double value);\n"
                            "const char* Num_ToTextGrouped(int places, double value);\n"
                            "const char* Num_IntToText(int value);\n",
    "foundation/strings.h": "const char* Str_TrimRight(const char* text);\n"
                            "const char* Str_Trim(const char* text);\n"
                            "const char* Text_AnsiToUtf8(const char* text);\n",
    "foundation/status.h": "const char* Status_GetText(StatusCode code);\n",
    # A copy handed back: never a shared buffer.
    "foundation/dates.h": "std::string Date_Format(DateSerial serial, int layout);\n",
}

# The two lines of the workbook writer that read one buffer twice, as they stood.
MEAN_LINE = (
    "        if (mean_accrual != 0 || mean_value != 0) {\n"
    "            Line(std::string(\"Mean is \") + Num_ToText(8, mean_accrual) + \" accraul, \" +\n"
    "                 Num_ToText(8, mean_value) + \" principal\");\n"
    "        }\n")
POOL_LINE = (
    "        if (!c.mbs_maturity || c.mbs_rate == 0 || c.factors[0] == 0) return;\n"
    "        Line(\"Mat: \" + Date(c.mbs_maturity) + \" Rate: \" + Num_ToText(6, c.mbs_rate) +\n"
    "             \"% Fact: \" + Num_ToText(8, c.factors[0]));\n")


def message(rel, line, second, first, first_line):
    return (f"{rel}:{line}: {second} overwrites the buffer of the {first} call of line "
            f"{first_line} in the same expression; copy the first text before the second call")


class CheckBuffers(unittest.TestCase):
    @staticmethod
    def write_tree(root, source):
        for rel, text in {**HEADERS, "reports/export.cpp": source}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def run_on(self, source):
        with tempfile.TemporaryDirectory() as root:
            self.write_tree(root, source)
            out = io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                status = check_buffers.main(["check_buffers.py", root])
        lines = out.getvalue().splitlines()
        return status, [line for line in lines if not line.startswith("check_buffers:")]

    def test_the_workbook_lines_as_they_stood_fail(self):
        status, lines = self.run_on("void Mean() {\n" + MEAN_LINE + "}\n"
                                    "void Pool() {\n" + POOL_LINE + "}\n")
        self.assertEqual(status, 1, lines)
        self.assertEqual(lines, [
            message("reports/export.cpp", 4, "Num_ToText", "Num_ToText", 3),
            message("reports/export.cpp", 10, "Num_ToText", "Num_ToText", 9),
        ])

    def test_script_exit_status_fails_the_run(self):
        with tempfile.TemporaryDirectory() as root:
            self.write_tree(root, "void Pool() {\n" + POOL_LINE + "}\n")
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout.splitlines(),
                         [message("reports/export.cpp", 4, "Num_ToText", "Num_ToText", 3)])
        self.assertIn("1 expression(s) read one buffer twice", done.stderr)

    def test_shared_buffers_fail(self):
        cases = [
            ("Str_Format(\"%s %s\", Num_ToText(2, a), Num_ToTextGrouped(2, b));\n",
             "Num_ToTextGrouped", "Num_ToText"),
            ("Show(Str_Trim(a), Str_TrimRight(b));\n", "Str_TrimRight", "Str_Trim"),
            ("Place(block, {Num_IntToText(1), Num_IntToText(2)});\n", "Num_IntToText",
             "Num_IntToText"),
            ("out = std::string(Text_AnsiToUtf8(a)) + Text_AnsiToUtf8(b);\n", "Text_AnsiToUtf8",
             "Text_AnsiToUtf8"),
            ("f(x ? Num_ToText(1, a) : \"\", Num_ToText(2, b));\n", "Num_ToText", "Num_ToText"),
        ]
        for source, second, first in cases:
            with self.subTest(source):
                status, lines = self.run_on(source)
                self.assertEqual(status, 1, lines)
                self.assertEqual(lines, [message("reports/export.cpp", 1, second, first, 1)])

    def test_copied_or_separate_calls_pass(self):
        cases = [
            # Each text copied in a statement of its own.
            "std::string line = Num_ToText(8, a);\nline += Num_ToText(8, b);\n",
            # Different buffers.
            "Str_Format(\"%s %s\", Num_ToText(2, a), Num_IntToText(3));\n",
            # The two results of one conditional never both run.
            "const char* t = x ? Num_ToText(1, a) : Num_ToText(2, b);\n",
            # Functions handing back a copy.
            "s = Date_Format(a, 0) + Date_Format(b, 0);\n",
            # Names in comments and texts are no calls.
            "// Num_ToText(1, a) + Num_ToText(2, b)\nLog(\"Num_ToText(1)\", Num_ToText(2, b));\n",
            # A test's condition is whole before its message is streamed.
            "EXPECT_NE(std::string(Status_GetText(rc)).find(\"x\"), npos) << Status_GetText(rc);\n",
            # The elements of a table's row are sequenced, the first copied.
            "Row rows[] = {\n    {\"a\", std::string(Num_IntToText(1)), *Num_IntToText(2)},\n};\n",
            # The parts of a for statement's head.
            "for (p = Num_ToText(1, a); p; p = Num_ToText(2, b)) {}\n",
            # A member of another class of the same name.
            "s = std::string(Num_ToText(1, a)) + fmt.Num_ToText(2, b);\n",
        ]
        for source in cases:
            with self.subTest(source):
                status, lines = self.run_on(source)
                self.assertEqual(status, 0, lines)
                self.assertEqual(lines, [])

    def test_mended_workbook_lines_pass(self):
        status, lines = self.run_on(
            "void Mean() {\n"
            "    std::string line = \"Mean is \";\n"
            "    line += Num_ToText(8, mean_accrual);\n"
            "    line += \" accraul, \";\n"
            "    line += Num_ToText(8, mean_value);\n"
            "    Line(line + \" principal\");\n"
            "}\n")
        self.assertEqual(status, 0, lines)

    def test_build_trees_and_hidden_folders_are_skipped(self):
        with tempfile.TemporaryDirectory() as root:
            self.write_tree(root, "")
            for rel in ("build/CMakeCache.txt", ".git/x.cpp", "build/gen/x.cpp"):
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(POOL_LINE if rel.endswith(".cpp") else "")
            self.assertEqual(check_buffers.scan(root), [])


if __name__ == "__main__":
    unittest.main()
