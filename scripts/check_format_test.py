#!/usr/bin/env python3
"""Tests of check_format.py: a formatted file passes, a misformatted one fails and is named."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_format.py")
STYLE = os.path.join(HERE, "..", ".clang-format")


class CheckFormat(unittest.TestCase):
    def run_on(self, text):
        with tempfile.TemporaryDirectory() as root:
            with open(STYLE, encoding="utf-8") as f, \
                    open(os.path.join(root, ".clang-format"), "w", encoding="utf-8") as g:
                g.write(f.read())
            path = os.path.join(root, "a.cpp")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return subprocess.run([sys.executable, CHECKER, root, path], capture_output=True,
                                  text=True)

    def test_formatted_file_passes(self):
        result = self.run_on("int Add(int a, int b) {\n    return a + b;\n}\n")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")

    def test_misformatted_file_fails_and_is_named(self):
        result = self.run_on("int Add(int a,int b){return a+b;}\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("not formatted: a.cpp", result.stdout)


if __name__ == "__main__":
    unittest.main()
