/*
 * Runs an open or save dialog, checks what the user picks and returns the chosen paths. Run and
 * RunMultiple store the normalise setting first, because RunDialog reads it; RunDialog logs the
 * request, fills the platform options and passes a check that answers a wrong extension or a file
 * in use with a message. After OK it rewrites the names to their stored form when normalising is
 * on. The filter entry stays in the object, so a second call starts from the one the previous
 * dialog left.
 */
#include "framework/control_file.h"

#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/status.h"
#include "platform/core/files.h"
#include "platform/ui/app.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/resources.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The patterns of each filter entry, 1-based like the dialog's filter index.
std::vector<std::string> FilterPatterns(const char* filter) {
    std::vector<std::string> patterns;
    if (!filter) return patterns;
    std::vector<std::string> parts;
    std::string part;
    // Empty parts between two bars are kept, so descriptions stay at even and patterns at odd
    // positions: A|*.a|B|*.b| gives the parts A, *.a, B, *.b and the result *.a, *.b.
    for (const char* p = filter; *p; ++p) {
        if (*p == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    // A filter without its closing bar still yields its last pattern; with the bar, part is empty
    // here and nothing is added.
    if (!part.empty()) parts.push_back(part);
    for (size_t i = 1; i < parts.size(); i += 2) patterns.push_back(parts[i]);
    return patterns;
}

// Cuts at semicolons, trims blanks and drops empty pieces, so "*.csv; *.txt;" gives *.csv and
// *.txt. Callers may rely on no returned pattern being empty.
std::vector<std::string> SplitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string one = patterns.substr(start, end - start);
        const size_t first = one.find_first_not_of(' ');
        const size_t last = one.find_last_not_of(' ');
        one = first == std::string::npos ? std::string() : one.substr(first, last - first + 1);
        if (!one.empty()) out.push_back(one);
        // After the last piece end is the text's size, so start lands one past it and the loop
        // ends.
        start = end + 1;
    }
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which Windows-1252 letters above 127 would
        // give where char is signed.
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// Errors go through the framework's message box; until it is there, the system's.
void ShowError(const std::string& text) {
    // Works on a copy. In the text of InUseMessage both CRs of the pair become line feeds, which
    // keeps the blank line; a CR already followed by a line feed stays as it is.
    std::string shown = text;
    // The message texts break lines with a lone CR, as the Windows box does.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == '\r' && (i + 1 >= shown.size() || shown[i + 1] != '\n')) shown[i] = '\n';
    const char* product = Appl_GetProductName();
    plat::SystemMessageBox(product && *product ? product : "Error", shown,
                           plat::MB_OK | plat::MB_ICONERROR);
}

// True when another program holds the existing file under a lock that keeps us out.
bool InUse(const std::string& path) {
    // The file test comes first, so a new name for saving counts as free without asking about
    // locks.
    return Path_IsFile(path.c_str()) && plat::HeldByAnother(path, plat::LockMode::kShared);
}

// A null pointer may neither be printed with %s nor added to a std::string, so optional texts pass
// through here.
const char* OrNull(const char* text) {
    return text ? text : "(null)";
}

}  // namespace

CControlFile::CControlFile(bool open, bool old_style, QWidget* parent)
    : open_(open), old_style_(old_style), parent_(parent) {}

// An empty result also covers a path without extension, an index outside the filter and an entry
// without patterns. Otherwise the extension is compared as a whole pattern: report.XLSX becomes
// *.XLSX and passes under *.xlsx.
std::string CControlFile::CheckExtension(const char* filter, int index, const char* path) {
    const char* ext = Path_GetExtension(path);
    if (!ext || !*ext) return {};
    const std::vector<std::string> entries = FilterPatterns(filter);
    if (index < 1 || index > static_cast<int>(entries.size())) return {};
    const std::string& patterns = entries[index - 1];
    const std::vector<std::string> list = SplitPatterns(patterns);
    if (list.empty()) return {};
    const std::string wanted = std::string("*.") + ext;
    for (const std::string& pattern : list) {
        if (pattern == "*" || pattern == "*.*" || EqualNoCase(pattern, wanted)) return {};
    }
    if (patterns.find(';') != std::string::npos)
        return "Please select a filename with an appropriate extension.";
    const std::string& pattern = list.front();
    const size_t dot = pattern.find('.');
    // Takes what follows the first dot, so *.ods gives ods. SplitPatterns returns no empty
    // pattern, so substr cannot start past the end.
    const std::string allowed = pattern.substr(dot == std::string::npos ? 1 : dot + 1);
    // Chooses "an" for ods and "a" for xlsx. The empty test is needed because strchr also finds
    // the terminating zero, which would count as a vowel.
    const bool vowel = !allowed.empty() && std::strchr("aeiouAEIOU", allowed[0]) != nullptr;
    char text[512];
    std::snprintf(text, sizeof text, "Please select a filename with a%s \".%s\" extension.",
                  vowel ? "n" : "", allowed.c_str());
    return text;
}

std::string CControlFile::InUseMessage(const char* path) {
    return std::string("The file ") + OrNull(path) +
           " is currently in use by another application!\r\rYou must either choose a new name "
           "or close the other program.";
}

std::string CControlFile::InitialFolder(const char* folder) {
    if (!folder || !*folder) return {};
    if (Path_IsFolder(folder)) return folder;
    // For /data/old.csv this gives /data if that folder exists; if neither is a folder, the
    // request is handed on unchanged.
    const char* parent = Path_GetFolder(folder);
    if (parent && *parent && Path_IsFolder(parent)) return parent;
    return folder;
}

int CControlFile::RunDialog(uint32_t flags, const char* title, const char* ok_text,
                            const char* filter, const char* default_ext, const std::string& name,
                            const char* folder, bool multi, std::vector<std::string>* paths) {
    // An open request for one file with OFN_FILEMUSTEXIST in the newer look gives 0x6 | 0x1000 |
    // 0x80000 = 0x81006; the same request for several files gives 0x1206.
    const uint32_t all = flags_ | flags | (old_style_ || multi ? 0 : OFN_EXPLORER) |
                         (multi ? OFN_ALLOWMULTISELECT : 0);
    const std::string initial = InitialFolder(folder);
    Log_Write(3,
              "FILE DIAL: CControlFile:\n"
              "      lStructSize: %zu\n"
              "        hwndOwner: %p\n"
              "        hInstance: (null)\n"
              "      lpstrFilter: %s\n"
              "lpstrCustomFilter: (null)\n"
              "   nMaxCustFilter: 0\n"
              "     nFilterIndex: %d\n"
              "        lpstrFile: %s\n"
              "         nMaxFile: %zu\n"
              "   lpstrFileTitle: (null)\n"
              "    nMaxFileTitle: 0\n"
              "  lpstrInitialDir: %s\n"
              "       lpstrTitle: %s\n"
              "            Flags: 0x%08X\n"
              "     nFileOffsert: 0\n"
              "   nFileExtension: 0\n"
              "      lpstrDefExt: %s\n"
              "        lCustData: 0\n"
              "         lpfnHook: (null)\n"
              "   lpTemplateName: (null)\n"
              "       pvReserved: (null)\n"
              "       dwReserved: 0\n"
              "          FlagsEx: 0",
              sizeof(plat::FileDialogOptions), static_cast<void*>(parent_), OrNull(filter),
              filter_index_, name.c_str(), kPathCapacity,
              initial.empty() ? "(null)" : initial.c_str(), OrNull(title), all,
              OrNull(default_ext));

    plat::FileDialogOptions options;
    options.open = open_;
    options.multi = multi;
    // Only three of the merged flags reach the dialog options from here on; the others just show
    // in the log. flags_ starts with OFN_OVERWRITEPROMPT and is not changed, so the overwrite
    // prompt is set for every save dialog.
    options.must_exist = all & OFN_FILEMUSTEXIST;
    options.overwrite_prompt = !open_ && (all & OFN_OVERWRITEPROMPT);
    options.path_must_exist = !open_ && (all & OFN_PATHMUSTEXIST);
    options.ignore_case = normalise_ != 0;
    options.title = title ? title : "";
    options.ok_text = ok_text ? ok_text : "";
    options.folder = initial;
    options.name = name;
    options.default_ext = default_ext ? default_ext : "";
    options.filter = filter ? filter : "";
    options.filter_index = filter_index_;

    const std::string filter_text = options.filter;
    // Stops at the first refused path, so one attempt brings at most one message. filter_text is
    // captured by reference and has to outlive the dialog call.
    const auto check = [&filter_text](const std::vector<std::string>& chosen, int index) {
        for (const std::string& path : chosen) {
            const std::string message = CheckExtension(filter_text.c_str(), index, path.c_str());
            if (!message.empty()) {
                ShowError(message);
                return false;
            }
            if (InUse(path)) {
                ShowError(InUseMessage(path.c_str()));
                return false;
            }
        }
        return true;
    };
    if (multi)
        Log_Write(3, "FILE DIAL: Calling DoModal()...");
    else
        Log_Write(3, "FILE DIAL: Calling DoModal()%s...",
                  old_style_ ? " using the old-style flag" : "");
    const int result = plat::RunFileDialog(parent_, options, check, paths, &filter_index_);
    if (result != plat::res::IDOK) {
        Log_Write(3, "FILE DIAL: Returning DoModal() as CANCEL");
        return kStatusUserAbort;
    }
    Log_Write(3, "FILE DIAL: Returning DoModal() as OK");
    if (normalise_) {
        for (std::string& path : *paths) {
            Log_Write(3, "FILE DIAL: Normalizing file \"%s\"...", path.c_str());
            const std::string stored = plat::StoredPathName(path);
            // When no stored name is found, the path keeps the spelling the dialog returned.
            if (!stored.empty()) {
                path = stored;
                Log_Write(3, "FILE DIAL: ...to \"%s\"", path.c_str());
            }
        }
    }
    return kStatusOk;
}

int CControlFile::Run(int normalise, uint32_t flags, const char* title, const char* ok_text,
                      const char* filter, const char* default_ext, std::string& path,
                      const char* folder) {
    normalise_ = normalise;
    std::vector<std::string> paths;
    const int rc =
        RunDialog(flags, title, ok_text, filter, default_ext, path, folder, false, &paths);
    // OK without a path counts as a cancel, which also keeps front() valid below. The caller's
    // path still holds the initial name at this point.
    if (rc != kStatusOk || paths.empty()) return kStatusUserAbort;
    path = paths.front();
    Log_Write(3, "FILE DIAL: Returning file \"%s\"", path.c_str());
    return kStatusOk;
}

int CControlFile::RunMultiple(int normalise, uint32_t flags, const char* title, const char* ok_text,
                              const char* filter, const char* default_ext, const char* initial_name,
                              const char* folder, List** list) {
    normalise_ = normalise;
    std::vector<std::string> paths;
    const int rc = RunDialog(flags, title, ok_text, filter, default_ext,
                             initial_name ? initial_name : "", folder, true, &paths);
    if (rc != kStatusOk || paths.empty()) return kStatusUserAbort;
    // The list is created only after a choice was made, so a cancel leaves *list untouched.
    if (!list || !List_Create(list)) return kStatusNoMemory;
    for (const std::string& path : paths) {
        // The size includes the terminating zero, so each entry is a complete C string. When an
        // append fails, the partly filled list is freed here and the caller gets only the status.
        if (!List_AppendCopy(*list, path.c_str(), path.size() + 1)) {
            List_Free(list);
            return kStatusNoMemory;
        }
        Log_Write(3, "FILE DIAL: Returning file \"%s\"", path.c_str());
    }
    return kStatusOk;
}
