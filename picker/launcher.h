// The portfolio launcher: which valuation program wrote a portfolio file, and starting that
// program with it.
//
// Only the three valuation programs of the table can ever be started; a file's second line only
// chooses among them. The program gets the portfolio's absolute, normalised path as its only
// argument, so no file name (such as "-LOGIN" or a vendor word) can pass for a switch.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct PickerProgram {
    const char* executable;  // "tolvane32", found beside the launcher or in $PATH
    const char* name;        // "Tolvane", the program's name in messages
    const char* marker;      // what line 2 of its files holds; null for the default
};

// The program table, the default first.
std::span<const PickerProgram> Picker_Programs();

// The portfolio path of the command line: the arguments joined by blanks; when no file has
// that name, the same with every double quote removed (quotes are legal in file names). Empty
// when nothing is left.
std::string Picker_PathFromArguments(const std::vector<std::string>& args);

// The path made absolute against the working folder and normalised ("." and ".." steps and
// repeated slashes taken out, links left as they are). Empty when the working folder is
// unknown.
std::string Picker_AbsolutePath(const std::string& path);

// The program that wrote the portfolio, by a case-sensitive search of its second line (read
// up to 1,023 characters, CR LF or LF): the first program whose marker it holds. The default
// when the file cannot be opened, is no regular file or has no second line. Reads without
// taking a lock, so a file a program holds open is still read.
const PickerProgram& Picker_ChooseProgram(const std::string& path);

// The message for a start without a portfolio.
std::string Picker_UsageMessage();
// The message for a program that could not be started.
std::string Picker_FailedMessage(const PickerProgram& program);

// Starts the executable with the path as its only argument, without waiting for it; false when
// it could not be started.
using PickerStarter = std::function<bool(const std::string& executable, const std::string& path)>;
// Tells the user a message.
using PickerReporter = std::function<void(const std::string& text)>;

// The launcher's run over its command-line arguments: 0 when the chosen program was started;
// -1 after reporting a message when there is no portfolio, its path exceeds the system's path
// limit, or the program could not be started.
int Picker_Run(const std::vector<std::string>& args, const PickerStarter& start,
               const PickerReporter& report);
