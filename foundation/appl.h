// The running program's identity: which product it is, its names, versions and folders, and
// the settings steps that every build of the settings layers runs.
//
// One process-wide record, filled once at start by Appl_SetIdentity (before anything reads a
// setting) and never freed. Texts are copied into fields of fixed capacity (characters, the
// terminator not counted) and cut to fit: names and versions 35, copyright 135, web address
// 515, enterprise user 23, file extension 3. Paths (program, data and help file, sample file,
// browser command) hold up to kPathCapacity - 1 characters; a longer one is refused and leaves
// its field empty. Getters hand back the record's own storage; the two id lists are the
// program's own static arrays, never copied.
#pragma once

#include "foundation/status.h"

// Product code of the running program.
enum ApplKind : int {
    kApplEstate = 0,   // estate valuation (tolvane32)
    kApplBasis = 1,    // cost basis (quorrin32)
    kApplChanges = 2,  // capital changes (fendral32)
    kApplGift = 3,     // gift valuation (brismel32)
};

// Installs the product's default settings into the main layer; a negative result fails the
// build of the layers.
using ApplDefaultsFn = StatusCode (*)();
// Renames or converts the product's old settings keys.
using ApplMigrateFn = StatusCode (*)();
// Runs before the user layer is saved.
using ApplSaveFn = void (*)();

// Registers the folder aliases of the user's folders ("<Desktop>", "<My Documents>",
// "<Application Data>", "<Local Application Data>", "<Program Files>", "<Temporary Files>"),
// each flagged; a folder the system does not give is not registered. Start-up calls it once,
// before Appl_SetIdentity.
void Appl_RegisterFolderAliases();

// Makes Appl_SetIdentity take this folder as the program folder instead of the executable's
// (test drivers, or a program that works on another installation). Null or empty restores the
// executable's folder. Call before Appl_SetIdentity.
void Appl_SetProgramFolder(const char* folder);

// Fills the record: the program folder, names and versions, the help file (joined to the
// program folder unless absolute), the document type, the callbacks, the web address, the
// user's copy of the sample file (copied from the program folder into "<My Documents>/QMK
// Systems" when the user has none), the data folder and the browser command. Null texts leave
// their fields empty, the file type name is read only with an extension. Always 0: a step that
// fails leaves its field empty or the user without a sample copy, and is logged.
[[nodiscard]] StatusCode Appl_SetIdentity(int kind, const char* product_name,
                                          const char* short_name, const char* version0,
                                          const char* version1, const char* copyright,
                                          const char* help_file, const char* file_extension,
                                          const char* file_type_name, ApplDefaultsFn defaults,
                                          ApplMigrateFn migrate, ApplSaveFn on_save,
                                          const char* web_address, const char* sample_file,
                                          const int* menu_bitmap_ids, const int* indicator_ids);

int Appl_GetKind();                 // the ApplKind
const char* Appl_GetProductName();  // display name of the program
const char* Appl_GetShortName();    // product word (titles, profile, settings file names)
// Version text 0 (reported to services, written into files) for which 0, else version text 1
// (shown to the user).
const char* Appl_GetVersion(int which);
const char* Appl_GetCopyright();      // copyright line
const char* Appl_GetProgramFolder();  // folder of the running program, no trailing '/'
// The default data folder: "<Application Data>/QMK Systems" expanded for a program installed in
// a program-files folder, else the program folder. Not created here.
const char* Appl_GetDataFolder();
const char* Appl_GetSampleFile();     // the user's sample file path; null when there is none
const char* Appl_GetHelpFile();       // full path of the help file (empty when none)
const char* Appl_GetFileExtension();  // document extension without the point; empty when none
const char* Appl_GetFileTypeName();   // document type name for file-dialog filters

// 0 when the program has a document file extension, -202 when it has none.
[[nodiscard]] StatusCode Appl_CheckDocumentType();

// The id of the enterprise user who logged in; null before any log-in.
const char* Appl_GetEnterpriseUser();
// Stores the logged-in enterprise user's id (cut to 23 characters); null stores nothing.
void Appl_SetEnterpriseUser(const char* id);

const int* Appl_GetIndicators();     // status-bar indicator ids ended by -1, or null
const int* Appl_GetMenuBitmapIds();  // menu command ids with bitmaps ended by -1, or null

// The web address; with_version non-zero appends "?VERSION=" and version text 0. A text of the
// calling thread, valid until its next call.
const char* Appl_GetWebAddress(int with_version);

// The browser command: the user's ".htm" open command from the per-user registry file, else
// "xdg-open" when it is on the PATH; empty when there is none.
const char* Appl_GetBrowserCommandTemplate();

// The command line that opens the address (null: the web address with "?VERSION=" and version
// text 0) in the browser: every "%1" of the command replaced by the address when the command
// holds a '%', else the command, one blank and the address. Empty when there is no browser
// command. A text of the calling thread, valid until its next call.
const char* Appl_GetBrowserCommand(const char* address);

// Starts the browser command for the address (null as above) as an argument vector, never
// through a shell: the address always stays one argument. 1 when the browser started, 0 when
// there is no browser command or it could not be started or failed at once.
int Appl_StartBrowser(const char* address);

// Opens a file or address with the desktop's handler (xdg-open); when that fails, with the
// browser command. 1 on success, 0 on failure.
int Appl_ShellOpen(const char* target);

// Registers the user interface's own defaults step, run after the program's defaults callback
// at every build of the layers (null removes it); it lives outside the identity record, so it
// may be registered before or after Appl_SetIdentity.
void Appl_SetInterfaceDefaults(ApplDefaultsFn defaults);

// Builds the settings layers' defaults: creates the layers when they do not exist, installs
// the framework defaults, the window and pop-up defaults, then calls the defaults callback and
// the interface's defaults step. The first negative result, else 0.
[[nodiscard]] StatusCode Appl_InstallDefaults();

// The framework's migration of old keys, then the migration callback. 0.
[[nodiscard]] StatusCode Appl_MigrateSettings();

// Calls the save callback when there is one. 0.
[[nodiscard]] StatusCode Appl_OnSaveSettings();
