#include "picker/launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string_view>

namespace {

// Row order matters: the first row is the fallback, and its null marker keeps it out of the
// search; of the others the earlier wins when a line holds both markers.
constexpr PickerProgram kPrograms[] = {
    {.executable = "tolvane32", .name = "Tolvane", .marker = nullptr},
    {.executable = "brismel32", .name = "Brismel", .marker = "application=\"Brismel"},
    {.executable = "quorrin32", .name = "Quorrin", .marker = "application=\"Quorrin"},
};

// The portfolio writer puts its root element, naming the program, on line 2; that line is
// read up to this many characters.
constexpr size_t kLineCapacity = 1023;

// Line 2 of the file, up to its capacity and without its line end; false when the file has no
// second line. Line 1 is passed over whatever its length.
bool ReadSecondLine(int fd, std::string* line) {
    char chunk[4096];
    bool in_second = false;
    bool any = false;
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::string_view text(chunk, static_cast<size_t>(n));
        if (!in_second) {
            const size_t end = text.find('\n');
            if (end == std::string_view::npos) continue;
            in_second = true;
            text.remove_prefix(end + 1);
        }
        // Only bytes after the first line feed count, so a file that ends right there has no
        // second line, while an empty second line with its own line feed does count.
        if (!text.empty()) any = true;
        const size_t end = text.find('\n');
        line->append(text.substr(0, end));
        if (end != std::string_view::npos || line->size() >= kLineCapacity) break;
    }
    // One chunk can overshoot the limit, so the cut comes after the append: a marker ending at
    // character 1,024 is lost.
    if (line->size() > kLineCapacity) line->resize(kLineCapacity);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::span<const PickerProgram> Picker_Programs() {
    return kPrograms;
}

std::string Picker_PathFromArguments(const std::vector<std::string>& args) {
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) path += ' ';
        path += args[i];
    }
    // lstat() finds a dangling link too, so its name also keeps its quotes.
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) == 0) return path;
    std::string unquoted;
    for (char c : path)
        if (c != '"') unquoted += c;
    return unquoted;
}

std::string Picker_AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    return absolute.lexically_normal().string();
}

const PickerProgram& Picker_ChooseProgram(const std::string& path) {
    const PickerProgram& fallback = kPrograms[0];
    // Checked before the open too, so that a device or a FIFO is never opened at all.
    if (!IsRegularFile(path)) return fallback;
    // The path may name something else since the check above: O_NONBLOCK keeps the open of a FIFO
    // from waiting for a writer, and fstat() below tests what was really opened.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fallback;
    struct stat st {};
    std::string line;
    const bool has_line = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadSecondLine(fd, &line);
    close(fd);
    if (!has_line) return fallback;
    for (const PickerProgram& program : kPrograms) {
        if (program.marker && line.find(program.marker) != std::string::npos) return program;
    }
    return fallback;
}

std::string Picker_UsageMessage() {
    return "This program is intended to be run by double-clicking on QMK Systems Portfolio (.qmk) "
           "files, not executed directly. It launches the appropriate QMK Office application for "
           "the portfolio.";
}

std::string Picker_FailedMessage(const PickerProgram& program) {
    return std::string("\"") + program.name +
           "\" failed to run.\n\nPlease launch it manually and use the \"File \u00bb Open\u2026\" "
           "menu item to open the portfolio file.";
}

int Picker_Run(const std::vector<std::string>& args, const PickerStarter& start,
               const PickerReporter& report) {
    const std::string path = Picker_PathFromArguments(args);
    if (path.empty()) {
        report(Picker_UsageMessage());
        return -1;
    }
    const std::string absolute = Picker_AbsolutePath(path);
    // PATH_MAX counts the closing null, so the longest accepted path has PATH_MAX - 1 characters.
    // No program is chosen yet, hence the default's name in the message.
    if (absolute.empty() || absolute.size() >= PATH_MAX) {
        report(Picker_FailedMessage(kPrograms[0]));
        return -1;
    }
    const PickerProgram& program = Picker_ChooseProgram(absolute);
    if (!start(program.executable, absolute)) {
        report(Picker_FailedMessage(program));
        return -1;
    }
    return 0;
}
