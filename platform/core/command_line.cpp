/*
 * Turns the words of a command line into a filled CommandLineInfo in one left-to-right pass.
 * ParseCommandLine decides whether a word is a flag and strips its dashes, and ParseParam stores
 * it. The fields filled so far steer how later plain words are read, so word order matters.
 */
#include "platform/core/command_line.h"

#include <cctype>
#include <string_view>

namespace plat {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which bytes from 0x80 up can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void CommandLineInfo::ParseParam(const std::string& param, bool is_flag, bool is_last) {
    if (is_flag) {
        if (EqualNoCase(param, "pt")) {
            shell_command = Shell::FilePrintTo;
        } else if (EqualNoCase(param, "p")) {
            shell_command = Shell::FilePrint;
        } else if (EqualNoCase(param, "dde")) {
            shell_command = Shell::FileDde;
        } else if (EqualNoCase(param, "Register") || EqualNoCase(param, "Regserver")) {
            shell_command = Shell::AppRegister;
        } else if (EqualNoCase(param, "Unregister") || EqualNoCase(param, "Unregserver")) {
            shell_command = Shell::AppUnregister;
        } else if (EqualNoCase(param, "Embedding")) {
            run_embedded = true;
        } else if (EqualNoCase(param, "Automation")) {
            run_automated = true;
        }
        return;
    }
    // The file comes first, so "-pt a.txt lp drv" gives file a.txt, printer lp and driver drv.
    // Plain words after the port are dropped.
    if (shell_command == Shell::FilePrintTo && !file_name.empty()) {
        // -pt file printer driver port
        if (printer_name.empty())
            printer_name = param;
        else if (driver_name.empty())
            driver_name = param;
        else if (port_name.empty())
            port_name = param;
        return;
    }
    if (!file_name.empty()) return;
    file_name = param;
    // Only the untouched default changes, so an earlier -p keeps its print command.
    if (shell_command == Shell::FileNew) shell_command = Shell::FileOpen;
}

void ParseCommandLine(const std::vector<std::string>& words, CommandLineInfo& info) {
    bool options_end = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool last = i + 1 == words.size();
        // The first "--" is consumed here; a second one is passed on as a plain word.
        if (!options_end && w == "--") {
            options_end = true;
            continue;
        }
        // Tested before the single dash, so "--pt" and "-pt" both arrive as "pt".
        if (!options_end && w.size() > 2 && w[0] == '-' && w[1] == '-')
            info.ParseParam(w.substr(2), true, last);
        else if (!options_end && w.size() > 1 && w[0] == '-')
            info.ParseParam(w.substr(1), true, last);
        else
            info.ParseParam(w, false, last);
    }
}

}  // namespace plat
