#!/usr/bin/env python3
"""Tests of check_layers.py on tiny trees made in a temporary folder.

Each case writes a few files, runs the checker's main on them and compares its exit status and
the lines it prints; one case runs the script itself as ctest does.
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
import check_layers  # noqa: E402

CHECKER = check_layers.__file__

# A tree every case starts from: one file per layer, each including the one below.
CLEAN = {
    "platform/core/files.h": "#pragma once\n#include <string>\n",
    "foundation/list.h": '#include "platform/core/files.h"\n',
    "comm/mesg.cpp": '#include "foundation/list.h"\n',
    "engine/portfolio.cpp": '#include "comm/mesg.h"\n#include "foundation/list.h"\n',
    "engine/tests/engine_fixture.h": '#include "testsupport/test_env.h"\n',
    "reports/report_gate.cpp": '#include "engine/portfolio.h"\n',
    "reports/tests/report_gate_test.cpp":
        '#include <gtest/gtest.h>\n#include "engine/tests/engine_fixture.h"\n',
    "platform/pdf/pdf_merge.cpp": '#include "platform/core/files.h"\n#include <qpdf/QPDF.hh>\n',
    "platform/ui/dialogs.cpp": '#include <QDialog>\n#include "platform/core/files.h"\n',
    "framework/frame.cpp":
        '#include <QtWidgets/QMainWindow>\n#include "platform/ui/dialogs.h"\n'
        '#include "reports/report_gate.h"\n#include "platform/pdf/pdf_merge.h"\n',
    "framework/tests/frame_test.cpp": '#include "comm/tests/peer.h"\n#include "testsupport/x.h"\n',
    "valuation/main.cpp": '#include "framework/frame.h"\n#include <QApplication>\n',
    "tools/qmkdev/main.cpp": '#include "reports/report_gate.h"\n#include "testsupport/clock.h"\n',
    "fuzz/port_fuzz.cpp": '#include "engine/portfolio.h"\n',
    "testsupport/test_env.cpp": '#include "foundation/list.h"\n',
    "scripts/tool.cpp": '#include "framework/frame.h"\n',
    "engine/CMakeLists.txt": "qmk_add_library(qmk_engine DEPS qmk_foundation qmk_comm)\n"
                             "qmk_add_tests(engine_tests engine CORE DEPS qmk_engine)\n",
    "reports/CMakeLists.txt": "# target_link_libraries(qmk_engine PUBLIC qmk_reports) no more\n"
                              "qmk_add_library(qmk_reports DEPS qmk_engine)\n",
    "framework/CMakeLists.txt": "qmk_add_library(qmk_framework\n    DEPS qmk_platform_ui\n"
                                "    qmk_platform_pdf qmk_reports Qt6::Widgets)\n"
                                "target_link_libraries(framework_probe PRIVATE qmk_framework)\n",
}


class CheckLayers(unittest.TestCase):
    @staticmethod
    def write_tree(root, extra):
        for rel, text in {**CLEAN, **extra}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def run_on(self, extra):
        with tempfile.TemporaryDirectory() as root:
            self.write_tree(root, extra)
            out = io.StringIO()
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                status = check_layers.main(["check_layers.py", root])
        lines = out.getvalue().splitlines()
        # The closing line of a clean run is not a finding.
        return status, [line for line in lines if not line.startswith("check_layers:")]

    def assert_fails_with(self, extra, line):
        status, lines = self.run_on(extra)
        self.assertEqual(status, 1, lines)
        self.assertEqual(lines, [line])

    def test_clean_tree_passes(self):
        status, lines = self.run_on({})
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines, [])

    def test_script_exit_status_fails_the_run(self):
        with tempfile.TemporaryDirectory() as root:
            self.write_tree(root, {"comm/sock.cpp": '#include "engine/train.h"\n'})
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout.splitlines(), [
            "comm/sock.cpp:1: upward include of engine/train.h from comm; comm may include only "
            "foundation, platform/core"])
        self.assertIn("1 include(s) or link(s) against the layer order", done.stderr)

    def test_engine_including_reports_fails(self):
        self.assert_fails_with(
            {"engine/port_xml.cpp": '#include "engine/portfolio.h"\n\n#include "reports/report_names.h"\n'},
            "engine/port_xml.cpp:3: upward include of reports/report_names.h from engine; "
            "engine may include only comm, foundation, platform/core")

    def test_upward_includes_fail(self):
        cases = [
            ("platform/core/threads.cpp", '#include "foundation/log.h"\n',
             "platform/core/threads.cpp:1: upward include of foundation/log.h from platform/core;"
             " platform/core may include only nothing"),
            ("foundation/tests/list_test.cpp", '#include "comm/mesg.h"\n',
             "foundation/tests/list_test.cpp:1: upward include of comm/mesg.h from "
             "foundation/tests; foundation may include only platform/core"),
            ("reports/report_layout.h", '#include "framework/frame.h"\n',
             "reports/report_layout.h:1: upward include of framework/frame.h from reports; "
             "reports may include only comm, engine, foundation, platform/core"),
            ("platform/ui/app.cpp", '  #  include "framework/app.h"\n',
             "platform/ui/app.cpp:1: upward include of framework/app.h from platform/ui; "
             "platform/ui may include only platform/core"),
            ("framework/app.cpp", '#include "picker/picker.h"\n',
             "framework/app.cpp:1: upward include of picker/picker.h from framework; framework "
             "may include only comm, engine, foundation, platform/core, platform/pdf, "
             "platform/ui, reports"),
        ]
        for rel, text, line in cases:
            with self.subTest(rel):
                self.assert_fails_with({rel: text}, line)

    def test_sideways_includes_fail(self):
        cases = [
            ("research/main.cpp", '#include "valuation/doc.h"\n',
             "research/main.cpp:1: sideways include of valuation/doc.h from research; research "
             "may include only comm, engine, foundation, framework, platform/core, platform/pdf,"
             " platform/ui, reports, research/core"),
            ("valuation/core/rules.cpp", '#include "framework/app.h"\n',
             "valuation/core/rules.cpp:1: sideways include of framework/app.h from "
             "valuation/core; valuation/core may include only comm, engine, foundation, "
             "platform/core, reports"),
            ("engine/calc.cpp", '#include "platform/pdf/pdf_merge.h"\n',
             "engine/calc.cpp:1: sideways include of platform/pdf/pdf_merge.h from engine; "
             "engine may include only comm, foundation, platform/core"),
        ]
        for rel, text, line in cases:
            with self.subTest(rel):
                self.assert_fails_with({rel: text}, line)

    def test_qt_below_the_ui_fails(self):
        cases = [
            ("engine/portfolio.h", "#include <QString>\n", "engine", "QString"),
            ("foundation/tests/x_test.cpp", "#include <QtCore/QDate>\n", "foundation/tests",
             "QtCore/QDate"),
            ("tools/qmkdev/x.cpp", "#include <QtWidgets>\n", "tools/qmkdev", "QtWidgets"),
            ("fuzz/x.cpp", "#include <qglobal.h>\n", "fuzz", "qglobal.h"),
        ]
        for rel, text, where, header in cases:
            lib = where.removesuffix("/tests")
            with self.subTest(rel):
                self.assert_fails_with(
                    {rel: text},
                    f"{rel}:1: {where} includes the Qt header <{header}>; {lib} is below Qt and "
                    f"must not use it")

    def test_qt_layers_from_tools_fail(self):
        status, lines = self.run_on({"fuzz/ui_fuzz.cpp": '#include "platform/ui/edit.h"\n'})
        self.assertEqual(status, 1)
        self.assertRegex(lines[0], r"^fuzz/ui_fuzz.cpp:1: sideways include of platform/ui/edit.h")

    def test_test_helpers_stay_in_tests(self):
        cases = [
            ("engine/calc.cpp", '#include "testsupport/clock_override.h"\n',
             "engine/calc.cpp:1: upward include of testsupport/clock_override.h from engine; "
             "engine may include only comm, foundation, platform/core"),
            ("reports/report_gate.cpp", '#include "engine/tests/engine_fixture.h"\n',
             "reports/report_gate.cpp:1: reports includes engine/tests/engine_fixture.h: "
             "test helpers are for tests only"),
        ]
        for rel, text, line in cases:
            with self.subTest(rel):
                self.assert_fails_with({rel: text}, line)

    def test_upward_links_fail(self):
        cases = [
            ("reports/CMakeLists.txt",
             "qmk_add_library(qmk_reports DEPS qmk_engine)\n"
             "target_link_libraries(qmk_engine PUBLIC qmk_reports)\n",
             "reports/CMakeLists.txt:2: upward link of qmk_reports to engine; engine may link "
             "only comm, foundation, platform/core"),
            ("engine/CMakeLists.txt",
             "qmk_add_library(qmk_engine\n    DEPS qmk_foundation\n    qmk_reports)\n",
             "engine/CMakeLists.txt:1: upward link of qmk_reports to engine; engine may link only"
             " comm, foundation, platform/core"),
            ("foundation/CMakeLists.txt",
             "qmk_add_tests(foundation_tests foundation CORE DEPS qmk_foundation qmk_comm)\n",
             "foundation/CMakeLists.txt:1: upward link of qmk_comm to foundation; foundation may"
             " link only platform/core"),
            ("platform/pdf/CMakeLists.txt",
             "target_link_libraries(pdf_probe PRIVATE qmk_platform_ui)\n",
             "platform/pdf/CMakeLists.txt:1: sideways link of qmk_platform_ui to platform/pdf; "
             "platform/pdf may link only platform/core"),
        ]
        for rel, text, line in cases:
            with self.subTest(rel):
                self.assert_fails_with({rel: text}, line)

    def test_unplaced_folder_fails(self):
        self.assert_fails_with(
            {"platform/chart/chart.cpp": '#include "platform/ui/app.h"\n'},
            "platform/chart/chart.cpp:1: platform/chart is no library of the layer table in "
            "scripts/check_layers.py; give it its place there")

    def test_build_trees_and_hidden_folders_are_skipped(self):
        status, lines = self.run_on({
            "build/CMakeCache.txt": "",
            "build/generated/engine/x.h": '#include "framework/frame.h"\n',
            ".git/hooks/x.cpp": '#include "framework/frame.h"\n',
        })
        self.assertEqual(status, 0, lines)


if __name__ == "__main__":
    unittest.main()
