#include "platform/core/file_types.h"

#include "platform/core/atomic_file.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat {
namespace {

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A desktop-entry value: no line breaks may end the entry early.
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line: quoted, with the characters the quoting rules reserve escaped,
// and '%' doubled so that it is not a field code.
std::string ExecArgument(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The entry's own escaping applies on top of the Exec quoting.
    return EntryValue(quoted);
}

bool MakeFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/') continue;
        const std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool WriteWithFolder(const std::string& path, const std::string& text) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) return false;
    return WriteFileAtomic(path, text, 0644);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines of a key file, each with its own line end (the last one may have none), so that
// every line the edit does not touch is written back byte for byte.
std::vector<std::string> RawLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A line as desktop key-file readers see it: one CR before the line end dropped, then the
// leading blanks.
std::string Logical(const std::string& raw) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    return line.substr(first);
}

// "[name]" followed by nothing but blanks and tabs: a group header (name without brackets).
bool IsGroupLine(const std::string& line, std::string* name) {
    if (line.empty() || line[0] != '[') return false;
    const size_t close = line.find(']');
    if (close == std::string::npos) return false;
    for (size_t i = close + 1; i < line.size(); ++i) {
        if (line[i] != ' ' && line[i] != '\t') return false;
    }
    *name = line.substr(1, close - 1);
    return true;
}

// "key = value": the key is what stands before the first '=', trailing blanks dropped.
bool IsKeyLine(const std::string& line, const std::string& key) {
    if (line.empty() || line[0] == '#') return false;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    size_t end = equals;
    while (end > 0 && IsBlank(line[end - 1])) --end;
    return line.compare(0, end, key) == 0 && end == key.size();
}

// Adds the line at the end of the group that ends out: after its last non-empty line, before
// the blank lines that part it from what follows.
void AddToGroupEnd(std::vector<std::string>* out, const std::string& line) {
    size_t at = out->size();
    while (at > 0 && Logical((*out)[at - 1]).empty()) --at;
    if (at > 0 && (*out)[at - 1].back() != '\n') (*out)[at - 1] += '\n';
    out->insert(out->begin() + static_cast<std::ptrdiff_t>(at), line);
}

// Sets (value non-null) or removes the key in [Default Applications]; every [Default
// Applications] group counts, as readers merge repeated groups.
std::string EditDefault(const std::string& list, const std::string& key, const std::string* value) {
    const std::string section = "Default Applications";
    const std::string key_line = value ? key + "=" + *value + "\n" : std::string();
    std::vector<std::string> out;
    bool in_section = false;
    bool seen_section = false;
    bool done = false;
    for (const std::string& raw : RawLines(list)) {
        const std::string line = Logical(raw);
        std::string group;
        if (IsGroupLine(line, &group)) {
            if (in_section && value && !done) {
                AddToGroupEnd(&out, key_line);
                done = true;
            }
            in_section = group == section;
            seen_section = seen_section || in_section;
        } else if (in_section && IsKeyLine(line, key)) {
            if (value && !done) {
                out.push_back(key_line);
                done = true;
            }
            continue;
        }
        out.push_back(raw);
    }
    if (value && !done) {
        if (!seen_section) {
            if (!out.empty() && out.back().back() != '\n') out.back() += '\n';
            if (!out.empty() && !Logical(out.back()).empty()) out.push_back("\n");
            out.push_back("[" + section + "]\n");
        }
        AddToGroupEnd(&out, key_line);
    }
    std::string text;
    for (const std::string& raw : out) text += raw;
    return text;
}

void RefreshMimeDatabase() {
    const std::string tool = FindProgram("update-mime-database");
    if (tool.empty()) return;
    const pid_t pid = StartProcess({tool, DataFolder() + "/mime"});
    int code = 0;
    if (pid > 0 && !WaitProcess(pid, 10000, &code)) DetachProcess(pid);
}

}  // namespace

std::string FileType_MimePackagePath(const FileTypeSpec& spec) {
    const std::string data = DataFolder();
    if (data.empty()) return {};
    std::string id = spec.mime_type;
    for (char& c : id)
        if (c == '/') c = '-';
    return data + "/mime/packages/" + id + ".xml";
}

std::string FileType_DesktopEntryPath(const FileTypeSpec& spec) {
    const std::string data = DataFolder();
    if (data.empty()) return {};
    return data + "/applications/" + spec.desktop_id;
}

std::string FileType_MimeAppsPath() {
    const std::string config = ConfigFolder();
    if (config.empty()) return {};
    return config + "/mimeapps.list";
}

std::string FileType_MimePackage(const FileTypeSpec& spec) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           XmlEscape(spec.mime_type) + "\">\n    <comment>" + XmlEscape(spec.description) +
           "</comment>\n    <glob pattern=\"*." + XmlEscape(spec.extension) +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string FileType_DesktopEntry(const FileTypeSpec& spec) {
    return "[Desktop Entry]\nType=Application\nName=" + EntryValue(spec.app_name) +
           "\nComment=" + EntryValue(spec.description) + "\nExec=" + ExecArgument(spec.program) +
           " %f\nMimeType=" + EntryValue(spec.mime_type) + ";\nNoDisplay=true\nTerminal=false\n";
}

std::string FileType_SetDefault(const std::string& list, const std::string& mime_type,
                                const std::string& desktop_id) {
    const std::string value = desktop_id + ";";
    return EditDefault(list, mime_type, &value);
}

std::string FileType_RemoveDefault(const std::string& list, const std::string& mime_type) {
    return EditDefault(list, mime_type, nullptr);
}

bool FileType_Register(const FileTypeSpec& spec) {
    if (!WriteWithFolder(FileType_MimePackagePath(spec), FileType_MimePackage(spec))) return false;
    if (!WriteWithFolder(FileType_DesktopEntryPath(spec), FileType_DesktopEntry(spec)))
        return false;
    const std::string apps = FileType_MimeAppsPath();
    if (!WriteWithFolder(apps, FileType_SetDefault(ReadAll(apps), spec.mime_type, spec.desktop_id)))
        return false;
    RefreshMimeDatabase();
    return true;
}

bool FileType_Unregister(const FileTypeSpec& spec) {
    bool ok = true;
    for (const std::string& path :
         {FileType_MimePackagePath(spec), FileType_DesktopEntryPath(spec)}) {
        if (!path.empty() && unlink(path.c_str()) != 0 && errno != ENOENT) ok = false;
    }
    const std::string apps = FileType_MimeAppsPath();
    if (!apps.empty() && access(apps.c_str(), F_OK) == 0) {
        const int saved = errno;
        if (!WriteFileAtomic(apps, FileType_RemoveDefault(ReadAll(apps), spec.mime_type), 0644))
            ok = false;
        else
            errno = saved;
    }
    return ok;
}

}  // namespace plat
