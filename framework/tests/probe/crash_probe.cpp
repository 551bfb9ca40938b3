// A program that crashes on purpose: it installs the crash guard over the debug log and writes
// through a null pointer. Started again by the guard as its own crash reporter, it runs the
// reporter under the modal test hook and prints what the box showed and what the clipboard
// holds, then ends as the reporter does.
#include "framework/crash_report.h"
#include "platform/ui/app.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThrough(int* p) {
    *static_cast<volatile int*>(p) = 1;
}

int Report(int argc, char** argv) {
    plat::Application app(argc, argv);
    plat::test::Install();
    std::string caption;
    std::string text;
    plat::test::ExpectModal([&](plat::test::ModalCtx& c) {
        caption = c.caption;
        text = c.text;
        c.end(plat::res::IDOK);
    });
    const int code = CrashReport_Show(argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
    std::string flat;
    for (char c : text) flat += c == '\n' ? ' ' : c;
    std::printf("caption %s\ntext %s\nclipboard %s\nunexpected dialogs %zu\n", caption.c_str(),
                flat.c_str(), QGuiApplication::clipboard()->text().toStdString().c_str(),
                plat::test::TakeFailures().size());
    std::fflush(stdout);
    plat::test::Uninstall();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (CrashReport_IsRequested(argc, argv)) {
        const char* reporter = std::getenv("QMK_PROBE_REPORTER");
        if (reporter && std::string(reporter) == "real") return CrashReport_Run(argc, argv);
        return Report(argc, argv);
    }
    if (!CrashReport_InstallGuard()) return 3;
    WriteThrough(nullptr);
    return 0;
}
