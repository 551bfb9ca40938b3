// A framework program for the start-up tests: it starts through the application base with the
// words it is given (program folder from QMK_PROBE_FOLDER), closes its main window as soon as
// the start-up is over, and reports on standard output what it saw. Dialogs it did not expect
// are cancelled by the modal test hook and counted, so it never waits for a user.
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "framework/app.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRes = 7400;

StatusCode ProbeDefaults() {
    return Setting_InstallDefaults("Controls", {{"Scale", "1.0"}}) ? kStatusOk : kStatusNoMemory;
}

class ProbeApp : public CApp {
public:
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        const char* folder = std::getenv("QMK_PROBE_FOLDER");
        Appl_SetProgramFolder(folder);
        (void)Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2",
                               "Copyright QMK", nullptr, "qmk", "QMK Portfolio", ProbeDefaults,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        *command_line = std::make_unique<CSwitch>();
        return kStatusOk;
    }
    StatusCode ProcessSwitches(CSwitch&) override { return kStatusOk; }
    std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() override {
        static const plat::res::MenuTemplate kMenu = {
            kRes, {{plat::kNoCommand, "&File", 0, {{plat::ID_FILE_NEW, "&New"}}}}};
        plat::res::Register(kMenu);
        plat::res::RegisterStrings({{kRes, "Tolvane\nPortfolio\n"}});
        return std::make_unique<plat::SingleDocTemplate>(
            kRes, [] { return std::make_unique<plat::Document>(); },
            [] { return std::make_unique<plat::FrameWindow>(); },
            [] { return std::make_unique<plat::View>(); });
    }
    bool InitInstance() override {
        const bool ok = CApp::InitInstance();
        if (plat::FrameWindow* frame = MainFrame()) {
            shown = frame->widget() && frame->widget()->isVisible();
            QTimer::singleShot(0, [frame] { frame->Close(); });
        }
        return ok;
    }
    bool shown = false;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    plat::test::Install();
    int code = 0;
    bool shown = false;
    {
        ProbeApp probe;
        code = probe.Run(app);
        shown = probe.shown;
    }
    const char* user = Appl_GetEnterpriseUser();
    std::printf("shown %d\nuser %s\nunexpected dialogs %zu\n", shown ? 1 : 0,
                user ? user : "(none)", plat::test::TakeFailures().size());
    std::fflush(stdout);
    plat::test::Uninstall();
    return code;
}
