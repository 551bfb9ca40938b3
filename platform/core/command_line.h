// The command line of the programs: the words after the program name, told apart as flags
// and plain words. No Qt here: the words come in as Windows-1252 texts.
#pragma once

#include <string>
#include <vector>

namespace plat {

// What the command line asks for. Only '-' (or "--") starts a flag: '/' starts a path.
class CommandLineInfo {
public:
    enum class Shell {
        FileNew,        // no file named
        FileOpen,       // file_name
        FilePrint,      // -p file: print and exit
        FilePrintTo,    // -pt file printer [driver [port]]
        FileDde,        // -dde (ignored here)
        AppRegister,    // -Register / -Regserver
        AppUnregister,  // -Unregister / -Unregserver
    };

    virtual ~CommandLineInfo() = default;

    // One word: a flag without its '-' (is_flag), or a plain word. The base takes the first
    // plain word as the file and knows the print, DDE, registration and embedding flags
    // (compared without case); other flags are ignored.
    virtual void ParseParam(const std::string& param, bool is_flag, bool is_last);

    Shell shell_command = Shell::FileNew;
    std::string file_name;
    std::string printer_name;
    std::string driver_name;
    std::string port_name;
    bool run_embedded = false;
    bool run_automated = false;
};

// Hands every word to info.ParseParam, telling flags from plain words ("-" alone and words
// after "--" alone are plain).
void ParseCommandLine(const std::vector<std::string>& words, CommandLineInfo& info);

}  // namespace plat
