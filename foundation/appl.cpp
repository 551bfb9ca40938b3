/*
 * Fills one process-wide record with the program's names, folders, callbacks and browser command,
 * hands it out through getters, and opens addresses and files in other programs. The folder
 * aliases and a program-folder override must be in place before the record is filled, because the
 * sample file and the data folder are derived from them. The getters return pointers into the
 * record without a lock, so refilling it invalidates texts handed out earlier. The callbacks
 * stored there run later, when the settings layers are built, migrated or saved.
 */
#include "foundation/appl.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/folder_alias.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "platform/core/atomic_file.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"

namespace {

constexpr size_t kNameCapacity = 35;
constexpr size_t kCopyrightCapacity = 135;
constexpr size_t kUserCapacity = 23;
constexpr size_t kExtensionCapacity = 3;
constexpr size_t kWebAddressCapacity = 515;
// kPathCapacity counts the terminator, so the longest text that fits is one character shorter.
constexpr size_t kPathTextCapacity = kPathCapacity - 1;
constexpr size_t kCopyChunk = 65536;
// How long a started opener may take to fail before it counts as started.
constexpr int kLaunchSettleMs = 2000;
constexpr const char* kDesktopOpener = "xdg-open";

// The initial values are what the getters report before Appl_SetIdentity runs, and what it resets
// the record to: the estate kind, empty texts, null callbacks and null lists.
struct ApplIdentity {
    int kind = kApplEstate;
    std::string product_name;
    std::string short_name;
    std::string version[2];
    std::string copyright;
    std::string program_folder;
    std::string enterprise_user;
    std::string help_file;
    std::string file_extension;
    std::string file_type_name;
    std::string browser_command;
    std::string web_address;
    std::string sample_file;
    std::string data_folder;
    ApplDefaultsFn defaults = nullptr;
    ApplMigrateFn migrate = nullptr;
    ApplSaveFn on_save = nullptr;
    const int* menu_bitmap_ids = nullptr;
    const int* indicator_ids = nullptr;
};

// Written at start-up and by the log-in before any worker thread exists; read from any thread.
ApplIdentity g_appl;
// Guards the override text and nothing else; the record itself has no lock.
std::mutex g_override_mutex;
std::string g_program_folder_override;

// Null becomes an empty text; a 40-byte name with capacity 35 keeps its first 35 bytes.
std::string Cut(const char* text, size_t capacity) {
    std::string out = text ? text : "";
    if (out.size() > capacity) out.resize(capacity);
    return out;
}

// A path longer than a path may be would name another file when cut: it is dropped instead.
std::string PathOrEmpty(const char* path, const char* what) {
    // A null path takes the same way out as one that is too long. An empty path passes through
    // unchanged and unlogged, so an undetermined program folder simply stays empty.
    if (!path) {
        Log_Write(3, "INIT: No %s: the path is too long", what);
        return {};
    }
    if (std::strlen(path) > kPathTextCapacity) {
        Log_Write(3, "INIT: No %s: the path is too long", what);
        return {};
    }
    return path;
}

// An override wins over the executable's own folder. When it cannot be made a full path the result
// is empty, with no fall back to the executable.
std::string ExecutableFolder() {
    {
        std::lock_guard<std::mutex> lock(g_override_mutex);
        if (!g_program_folder_override.empty()) {
            const char* norm = Path_GetFullPath(g_program_folder_override.c_str());
            return norm ? std::string(norm) : std::string();
        }
    }
    std::vector<char> buffer(kPathCapacity);
    // readlink writes no terminator, so one byte of the buffer is held back for the one set below.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    buffer[static_cast<size_t>(n)] = '\0';
    const char* folder = Path_GetFolder(buffer.data());
    return folder ? std::string(folder) : std::string();
}

// Copies the file completely or not at all: a cut copy would never be refreshed.
bool CopyWhole(const std::string& from, const std::string& to) {
    // The "e" flag closes the file on exec, so that a program started meanwhile does not inherit
    // the handle.
    std::FILE* in = std::fopen(from.c_str(), "rbe");
    if (!in) return false;
    plat::AtomicFile out;
    bool ok = out.Open(to, 0666);
    std::vector<char> chunk(kCopyChunk);
    while (ok) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        if (n > 0) ok = out.Write(std::string_view(chunk.data(), n));
        // A short read means end of file or an error, and ferror tells them apart. A file of
        // 150,000 bytes takes reads of 65,536, 65,536 and 18,928 bytes, and the third ends the
        // loop.
        if (n < chunk.size()) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    // Commit is reached only when the open, every read and every write succeeded.
    return ok && out.Commit();
}

// Returns the path of the user's copy even when copying failed or the program folder holds no
// sample, so a non-empty result does not prove that the file exists.
std::string SetUpSampleFile(const char* sample_name) {
    const char* documents = Path_Expand("<My Documents>");
    // An alias that is not registered stays in the text as it is; requiring an absolute path
    // catches that case.
    if (!documents || !Path_HasDrive(documents)) {
        Log_Write(3, "INIT: No documents folder for the sample file");
        return {};
    }
    const char* folder_text = Path_Join(documents, "QMK Systems");
    const std::string folder = folder_text ? folder_text : "";
    if (folder.empty()) return {};
    // A failure here is only logged: the copy below then fails and logs its own reason, and
    // start-up goes on.
    if (!Path_MakeFolders(folder.c_str())) {
        Log_Write(3, "INIT: Could not create %s: %s", folder.c_str(), std::strerror(errno));
    }
    const std::string target = PathOrEmpty(Path_Join(folder.c_str(), sample_name), "sample file");
    if (target.empty()) return {};
    const char* source_text = Path_Join(g_appl.program_folder.c_str(), sample_name);
    const std::string source = source_text ? source_text : "";
    // An existing target is left alone, which keeps the user's own changes to the sample from one
    // start to the next.
    if (!File_Exists(target.c_str()) && !source.empty() && Path_IsFile(source.c_str())) {
        if (!CopyWhole(source, target)) {
            Log_Write(3, "INIT: Could not copy the sample file to %s: %s", target.c_str(),
                      std::strerror(errno));
        }
    }
    return target;
}

// Tries the alias first, then the platform's configuration folder, and last the program folder.
// The joined path may still be refused for its length, and the data folder is then empty rather
// than the program folder.
std::string DefaultDataFolder() {
    const char* full = Path_GetFullPath(g_appl.program_folder.c_str());
    if (!full || !Path_IsInProgramFiles(full)) return g_appl.program_folder;
    const char* expanded = Path_Expand("<Application Data>");
    std::string config = expanded ? expanded : "";
    // Without the alias the text stays "<Application Data>", which names no folder.
    if (!Path_HasDrive(config.c_str())) config = plat::ConfigFolder();
    if (config.empty()) return g_appl.program_folder;
    return PathOrEmpty(Path_Join(config.c_str(), "QMK Systems"), "data folder");
}

// The user's ".htm" open command from the registry file, else the desktop's opener.
std::string FindBrowserCommand() {
    // The lookup takes two steps: the extension's default value names a file class, and that class
    // holds the command. With the class "htmlfile" the second key is
    // "HKEY_CLASSES_ROOT\htmlfile\shell\open\command".
    const char* file_class = Reg_GetValue("HKEY_CLASSES_ROOT\\.htm", nullptr);
    if (file_class && *file_class) {
        const std::string key =
            std::string("HKEY_CLASSES_ROOT\\") + file_class + "\\shell\\open\\command";
        const char* command = Reg_GetValue(key.c_str(), nullptr);
        if (command && *command) {
            // A command that is too long is skipped instead of cut, because a cut one could run
            // something else; the desktop opener is tried next.
            if (std::strlen(command) <= kPathTextCapacity) return command;
            Log_Write(3, "INIT: Browser command ignored: too long");
        }
    }
    if (!plat::FindProgram(kDesktopOpener).empty()) return kDesktopOpener;
    return {};
}

// Only null selects the program's own web address. An empty text is returned as it is, and
// Appl_StartBrowser refuses it.
std::string AddressOrDefault(const char* address) {
    if (address) return address;
    return g_appl.web_address + "?VERSION=" + g_appl.version[0];
}

// The text to find must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& find, const std::string& by) {
    size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos) {
        text.replace(pos, find.size(), by);
        // Continues behind the inserted text. An address may itself contain "%1", as in "a%1Fb",
        // and searching it again would insert the address without end.
        pos += by.size();
    }
    return text;
}

}  // namespace

void Appl_RegisterFolderAliases() {
    const struct {
        const char* alias;
        std::string folder;
    } aliases[] = {
        {"<Desktop>", plat::DesktopFolder()},
        {"<My Documents>", plat::DocumentsFolder()},
        {"<Application Data>", plat::ConfigFolder()},
        {"<Local Application Data>", plat::DataFolder()},
        {"<Program Files>", plat::InstallPrefix()},
        {"<Temporary Files>", plat::TempFolder()},
    };
    // One alias that fails does not keep the others from being registered.
    for (const auto& a : aliases) {
        if (a.folder.empty()) continue;
        if (!Path_AddAlias(a.alias, a.folder.c_str(), 1)) {
            Log_Write(3, "INIT: Alias %s not registered: %s", a.alias, std::strerror(errno));
        }
    }
}

// Only stores the text. It is normalised when Appl_SetIdentity reads it, so a later call leaves
// the filled record unchanged.
void Appl_SetProgramFolder(const char* folder) {
    std::lock_guard<std::mutex> lock(g_override_mutex);
    g_program_folder_override = folder ? folder : "";
}

StatusCode Appl_SetIdentity(int kind, const char* product_name, const char* short_name,
                            const char* version0, const char* version1, const char* copyright,
                            const char* help_file, const char* file_extension,
                            const char* file_type_name, ApplDefaultsFn defaults,
                            ApplMigrateFn migrate, ApplSaveFn on_save, const char* web_address,
                            const char* sample_file, const int* menu_bitmap_ids,
                            const int* indicator_ids) {
    // Seeds the process-wide rand sequence from the clock, so it differs between starts.
    std::srand(static_cast<unsigned>(Clock_Now()));
    // Drops everything from an earlier call, including the enterprise user, so a call after the
    // log-in would forget who logged in.
    g_appl = ApplIdentity{};
    // Must come before the help file, the sample file and the data folder, which all build on the
    // program folder.
    g_appl.program_folder = PathOrEmpty(ExecutableFolder().c_str(), "program folder");
    g_appl.kind = kind;
    g_appl.product_name = Cut(product_name, kNameCapacity);
    g_appl.short_name = Cut(short_name, kNameCapacity);
    g_appl.version[0] = Cut(version0, kNameCapacity);
    g_appl.version[1] = Cut(version1, kNameCapacity);
    g_appl.copyright = Cut(copyright, kCopyrightCapacity);
    if (help_file && *help_file) {
        g_appl.help_file =
            Path_HasDrive(help_file)
                ? PathOrEmpty(Path_Normalize(help_file), "help file")
                : PathOrEmpty(Path_Join(g_appl.program_folder.c_str(), help_file), "help file");
    }
    if (file_extension && *file_extension) {
        // The limit counts a leading point too: "html" is stored as "htm", but ".htm" would become
        // ".ht".
        g_appl.file_extension = Cut(file_extension, kExtensionCapacity);
        g_appl.file_type_name = Cut(file_type_name, kNameCapacity);
    }
    g_appl.defaults = defaults;
    g_appl.migrate = migrate;
    g_appl.on_save = on_save;
    g_appl.web_address = Cut(web_address, kWebAddressCapacity);
    if (sample_file && *sample_file) g_appl.sample_file = SetUpSampleFile(sample_file);
    g_appl.data_folder = DefaultDataFolder();
    // The administrator may name the install folder as the data folder.
    if (!g_appl.program_folder.empty()) {
        (void)Path_AddAlias("<Installation Path>", g_appl.program_folder.c_str(), 1);
    }
    g_appl.browser_command = FindBrowserCommand();
    // Only the pointers are kept, so both arrays must outlive the record.
    g_appl.menu_bitmap_ids = menu_bitmap_ids;
    g_appl.indicator_ids = indicator_ids;
    return kStatusOk;
}

int Appl_GetKind() {
    return g_appl.kind;
}

const char* Appl_GetProductName() {
    return g_appl.product_name.c_str();
}

const char* Appl_GetShortName() {
    return g_appl.short_name.c_str();
}

const char* Appl_GetVersion(int which) {
    // Any value but 0 selects the second text, so no argument can index outside the array.
    return g_appl.version[which == 0 ? 0 : 1].c_str();
}

const char* Appl_GetCopyright() {
    return g_appl.copyright.c_str();
}

const char* Appl_GetProgramFolder() {
    return g_appl.program_folder.c_str();
}

const char* Appl_GetDataFolder() {
    return g_appl.data_folder.c_str();
}

const char* Appl_GetSampleFile() {
    return g_appl.sample_file.empty() ? nullptr : g_appl.sample_file.c_str();
}

const char* Appl_GetHelpFile() {
    return g_appl.help_file.c_str();
}

const char* Appl_GetFileExtension() {
    return g_appl.file_extension.c_str();
}

const char* Appl_GetFileTypeName() {
    return g_appl.file_type_name.c_str();
}

StatusCode Appl_CheckDocumentType() {
    return g_appl.file_extension.empty() ? kStatusBadArgument : kStatusOk;
}

const char* Appl_GetEnterpriseUser() {
    return g_appl.enterprise_user.empty() ? nullptr : g_appl.enterprise_user.c_str();
}

void Appl_SetEnterpriseUser(const char* id) {
    // Null keeps the id stored before, while an empty text clears it, after which the getter
    // returns null again.
    if (id) g_appl.enterprise_user = Cut(id, kUserCapacity);
}

const int* Appl_GetIndicators() {
    return g_appl.indicator_ids;
}

const int* Appl_GetMenuBitmapIds() {
    return g_appl.menu_bitmap_ids;
}

const char* Appl_GetWebAddress(int with_version) {
    thread_local std::string buffer;
    buffer = g_appl.web_address;
    if (with_version) buffer += "?VERSION=" + g_appl.version[0];
    return buffer.c_str();
}

const char* Appl_GetBrowserCommandTemplate() {
    return g_appl.browser_command.c_str();
}

// Builds the command as one text: the command "browse %1" with address A gives "browse A", and
// "xdg-open" gives "xdg-open A". Appl_StartBrowser does not use this text but fills its own
// argument list.
const char* Appl_GetBrowserCommand(const char* address) {
    thread_local std::string buffer;
    buffer.clear();
    const std::string& command = g_appl.browser_command;
    if (command.empty()) return buffer.c_str();
    const std::string target = AddressOrDefault(address);
    if (command.find('%') != std::string::npos) {
        buffer = ReplaceAll(command, "%1", target);
    } else {
        buffer = command + " " + target;
    }
    return buffer.c_str();
}

int Appl_StartBrowser(const char* address) {
    const std::string target = AddressOrDefault(address);
    // A leading '-' would turn the address into an option of the browser.
    if (target.empty() || target[0] == '-') return 0;
    const std::string& command = g_appl.browser_command;
    // The command is split before the address is put in. Blanks or quotes in the address therefore
    // cannot create further arguments.
    std::vector<std::string> argv = plat::SplitCommandLine(command);
    if (argv.empty()) return 0;
    if (command.find('%') != std::string::npos) {
        for (std::string& word : argv) word = ReplaceAll(word, "%1", target);
    } else {
        argv.push_back(target);
    }
    if (plat::LaunchProcess(argv, kLaunchSettleMs)) return 1;
    Log_Write(3, "SHELL: Could not start the browser command %s", argv[0].c_str());
    return 0;
}

int Appl_ShellOpen(const char* target) {
    if (!target || !*target) return 0;
    std::string argument = target;
    // A file name beginning with '-' must stay a file name for the opener.
    if (argument[0] == '-') argument = "./" + argument;
    // Without the opener on the PATH the launch is not attempted, and control goes on to the
    // browser command as it does after a failed launch.
    if (!plat::FindProgram(kDesktopOpener).empty() &&
        plat::LaunchProcess({kDesktopOpener, argument}, kLaunchSettleMs)) {
        return 1;
    }
    Log_Write(3, "SHELL: The desktop could not open %s", target);
    // When the browser command is the opener itself, a second try would only repeat the launch
    // that has just failed.
    if (g_appl.browser_command.empty() || g_appl.browser_command == kDesktopOpener) return 0;
    // Passes the adjusted text, not the original: "-a.txt" has become "./-a.txt", which
    // Appl_StartBrowser accepts, while it refuses a leading '-'.
    return Appl_StartBrowser(argument.c_str());
}

namespace {
// Kept apart from the record because Appl_SetIdentity replaces that as a whole and would lose a
// step registered earlier.
ApplDefaultsFn g_interface_defaults = nullptr;
}  // namespace

void Appl_SetInterfaceDefaults(ApplDefaultsFn defaults) {
    g_interface_defaults = defaults;
}

// The layers must exist before any step can install into them. The first negative result stops the
// build and skips the remaining steps; a positive one counts as success.
StatusCode Appl_InstallDefaults() {
    // errno is read directly after the failure, before another call can change it.
    if (!Setting_Create()) return errno == ENOMEM ? kStatusNoMemory : kStatusSystemError;
    StatusCode rc = Setting_InstallFrameworkDefaults();
    if (rc < 0) return rc;
    rc = Window_InstallDefaults();
    if (rc < 0) return rc;
    if (g_appl.defaults) {
        rc = g_appl.defaults();
        if (rc < 0) return rc;
    }
    if (g_interface_defaults) {
        rc = g_interface_defaults();
        if (rc < 0) return rc;
    }
    return kStatusOk;
}

StatusCode Appl_MigrateSettings() {
    (void)Setting_MigrateOldKeys();
    // The result is dropped, so a failed migration does not stop the caller.
    if (g_appl.migrate) (void)g_appl.migrate();
    return kStatusOk;
}

StatusCode Appl_OnSaveSettings() {
    if (g_appl.on_save) g_appl.on_save();
    return kStatusOk;
}
