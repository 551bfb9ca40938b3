// picker: started by the desktop with a portfolio file, it starts the valuation program that
// wrote the file. No window of its own: only its messages may show a box.
#include "picker/launcher.h"
#include "picker/message.h"
#include "picker/starter.h"
#include "platform/ui/app.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Taken before Qt sees the command line: Qt would take words such as "-style" as its own.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string folder = Picker_OwnFolder();
    const bool box = Picker_DisplayAvailable();

    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    std::unique_ptr<plat::Application> app;
    const auto report = [&](const std::string& text) {
        // Written first, so the message is there even when no box can be shown.
        Picker_WriteMessage(text);
        if (!box) return;
        if (!app) app = std::make_unique<plat::Application>(qt_argc, qt_argv);
        Picker_ShowMessage(text);
    };
    const auto start = [&](const std::string& executable, const std::string& path) {
        return Picker_StartProgram(folder, executable, path);
    };
    return Picker_Run(args, start, report);
}
