/*
 * Fills the settings with the framework's defaults, moves values from old keys to new ones and
 * gives typed access to the folder and proxy settings. Setting_InstallFrameworkDefaults goes
 * section by section and stops at the first failure; its order matters, since the billing folder
 * is taken from the portfolio folder just installed. Setting_MigrateOldKeys then works on what the
 * settings hold. The folder getters share FolderPath, which replaces a folder that cannot be used
 * here by the desktop alias, and each hands it a buffer of its own.
 */
#include "foundation/framework_settings.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/entr.h"
#include "foundation/folder_alias.h"
#include "foundation/log.h"
#include "foundation/os_version.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/secret.h"
#include "foundation/settings.h"

namespace {

// Written over an old key once its value has moved. IsPresent treats it like a missing value,
// which is what keeps a later migration from moving the mark itself.
constexpr const char* kUnused = "*UNUSED*";
constexpr const char* kDesktop = "<Desktop>";

// In this list and the ones below, the position of a name is its code in the matching enum of the
// header, so a name must not be inserted or moved without the enum. The closing null ends the list
// for those who walk it.
const char* const kCommMethodNames[] = {"Internet", "Modem", nullptr};
const char* const kProxyTypeNames[] = {"None",
                                       "SOCKS4",
                                       "SOCKS5",
                                       "HTTP Tunnel",
                                       "HTTP Tunnel with Authorization",
                                       "Network Address Trans. (NAT)",
                                       nullptr};
const char* const kSecureProxyTypeNames[] = {"None", "SOCKS4", "SOCKS5", "HTTP", "HTTPS", nullptr};
const char* const kBusyNames[] = {"Progress",
                                  "Top Stories",
                                  "Business Headlines",
                                  "Sports Headlines",
                                  "Entertainment Headlines",
                                  "World Headlines",
                                  "Politics Headlines",
                                  "Technology Headlines",
                                  "Science Headlines",
                                  "Health Headlines",
                                  "Odd Headlines",
                                  "Quotes",
                                  nullptr};

// Billing prices: one column is installed, chosen by the date the layers are built. The first
// two columns are the user's prices, the later ones the maker's.
constexpr int kPriceColumns = 7;
// Column c applies before kColumnEnds[c]; the last column from the last date on.
const char* const kColumnEnds[kPriceColumns - 1] = {"2001/11/01", "2013/11/01", "2019/01/01",
                                                    "2023/01/01", "2025/01/01", "2025/11/01"};
// Runs parallel to the columns of kPrices: a new price column needs an entry here, one more end
// date and a value in each row. The dates must stay in ascending order, because PriceColumn takes
// the first one that lies after today.
const char* const kColumnSections[kPriceColumns] = {
    "Billing",
    "Billing",
    "Billing (QMK Price)",
    "Billing (QMK Price)",
    "Billing (QMK Price)",
    "Billing (QMK Price)",
    "Billing (QMK Price)",
};

// The key is the name of the setting within the column's section. Prices are kept as text and
// installed as they stand, so "0.00" is a real default while null installs nothing.
struct PriceRow {
    const char* key;
    const char* prices[kPriceColumns];  // null: no default in that column
};

const PriceRow kPrices[] = {
    {"0", {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
    {"16", {"1.30", "1.55", "2.00", "2.20", "2.40", "2.65", "2.65"}},
    {"17", {"1.30", "1.55", "2.00", "2.20", "2.40", "2.65", "2.65"}},
    {"18", {"0.60", "0.70", "1.00", "1.20", "1.30", "1.45", "1.45"}},
    {"19", {"0.60", "0.70", "0.75", "1.00", "1.10", "1.20", "1.20"}},
    {"20", {"0.25", "0.30", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"21", {"12.00", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"22", {"2.60", "4.00", "5.00", "5.50", "6.00", "6.60", "6.60"}},
    {"23", {"0.60", "0.70", "1.00", "1.20", "1.30", "1.45", "1.45"}},
    {"24", {nullptr, "0.50", "0.75", "1.00", "1.10", "1.20", "1.20"}},
    {"32", {"0.50", "0.50", "0.75", "1.00", "1.10", "1.20", "1.20"}},
    {"33", {"0.50", "0.50", "0.75", "1.00", "1.10", "1.20", "1.20"}},
    {"34", {nullptr, nullptr, "2.00", "2.20", "2.40", "2.65", "2.65"}},
    {"Foreign Surcharge", {nullptr, "2.45", "3.00", "3.30", "3.60", "3.95", "3.95"}},
    {"Extraction Surcharge", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0.00"}},
};

// Finds the first column whose end date is still ahead. For 2024/06/15 the ends up to 2023/01/01
// have passed and 2025/01/01 has not, so the result is column 4, where key "16" costs "2.40".
int PriceColumn(DateSerial today) {
    // A clock that cannot be read gives no date: the newest prices are the likely ones.
    if (today == 0) return kPriceColumns - 1;
    for (int c = 0; c < kPriceColumns - 1; ++c) {
        // The comparison is strict, so an end date already belongs to the next column: on
        // 2025/01/01 column 5 applies.
        if (today < Date_Parse(kColumnEnds[c], kDateYyyyMmDdAny)) return c;
    }
    return kPriceColumns - 1;
}

// Reads errno, so it must be called straight after the call that failed, before anything else can
// change it.
int Failed() {
    return errno == ENOMEM ? kStatusNoMemory : kStatusSystemError;
}

bool Install(const char* section, const char* key, const char* value) {
    return Setting_InstallDefaults(section, {{key, value}}) != 0;
}

// Installs the rows of a single column, in the section that column names. A failure ends the loop
// and leaves the rows before it installed.
bool InstallPrices() {
    const int column = PriceColumn(Date_Today());
    for (const PriceRow& row : kPrices) {
        // Key "21", for example, has a price in column 0 alone and gets no default from the later
        // ones.
        if (!row.prices[column]) continue;
        if (!Install(kColumnSections[column], row.key, row.prices[column])) return false;
    }
    return true;
}

// An empty text counts as present, so an old key that was deliberately left empty is moved too.
bool IsPresent(const char* value) {
    return value && std::strcmp(value, kUnused) != 0;
}

// Sets the new key to the old one's value and marks the old key, so the move happens once.
void MoveKey(const char* old_section, const char* old_key, const char* new_section,
             const char* new_key) {
    const char* value = Setting_GetString(old_section, old_key);
    if (!IsPresent(value)) return;
    // Copied so that the text does not depend on the pointer from Setting_GetString once the
    // settings are written.
    const std::string copy = value;
    Log_Write(3, "PREF MIGRATE: %s/%s moved to %s/%s", old_section, old_key, new_section, new_key);
    (void)Setting_SetString(new_section, new_key, copy.c_str());
    (void)Setting_SetString(old_section, old_key, kUnused);
}

// Keeps the key's name and changes its section. The value is read and written as a boolean instead
// of being copied as text, so the new key holds whatever form Setting_SetBool writes.
void MoveBool(const char* old_section, const char* key, const char* new_section) {
    if (!IsPresent(Setting_GetString(old_section, key))) return;
    Log_Write(3, "PREF MIGRATE: %s/%s moved to %s/%s", old_section, key, new_section, key);
    (void)Setting_SetBool(new_section, key, Setting_GetBool(old_section, key));
    (void)Setting_SetString(old_section, key, kUnused);
}

// Older releases kept portfolios in a fixed folder. Those folders name drives, which this
// system does not have: a candidate that is not absolute is never taken.
void TryLegacyPortfolioFolder() {
    const char* current = Path_Expand(Setting_GetString("File", "Path"));
    // A setting that leads to an existing folder is left alone; the old places are tried only when
    // it does not.
    if (current && *current && Path_IsFolder(current)) return;
    std::string candidate;
    if (Path_IsSame(Appl_GetProgramFolder(), "C:\\TOLVANES")) {
        switch (Appl_GetKind()) {
            case kApplBasis:
                candidate = "C:\\TOLVANES\\DATA\\QR";
                break;
            case kApplChanges:
                candidate = "C:\\TOLVANES\\DATA\\FD";
                break;
            default:
                candidate = "C:\\TOLVANES";
                break;
        }
    } else {
        candidate = std::string("C:\\My Documents\\QMK Systems\\") + Appl_GetShortName();
    }
    if (!Path_HasDrive(candidate.c_str()) || !Path_IsFolder(candidate.c_str())) return;
    (void)Setting_SetString("File", "Path", candidate.c_str());
}

// Checks the expanded form even when the caller wants the unexpanded one, since only expansion
// shows whether the folder is absolute. With expand 0 a stored "<My Documents>\x" therefore comes
// back as written, provided it expands to an absolute folder.
const char* FolderPath(int expand, const char* section, const char* key, std::string* buffer) {
    const char* value = Setting_GetString(section, key);
    std::string text = value && *value ? value : kDesktop;
    const char* expanded = Path_Expand(text.c_str());
    if (!expanded) return nullptr;
    // The desktop alias is not tried a second time: if it expands to something that is not
    // absolute either, that text is returned.
    if (!Path_HasDrive(expanded) && text != kDesktop) {
        // Not a folder of this system: writing there would make "C:/..." below the current one.
        text = kDesktop;
        expanded = Path_Expand(text.c_str());
        if (!expanded) return nullptr;
    }
    *buffer = expand ? std::string(expanded) : text;
    return buffer->c_str();
}

// Null here means that no stored credential is to be used, whether the switch is on or the key is
// absent; callers cannot tell the two apart.
const char* SecureProxyCredential(const char* key) {
    if (Setting_GetBool("Communication", "Internet Proxy SSPI (Secure)")) return nullptr;
    return Setting_GetString("Communication", key);
}

}  // namespace

StatusCode Setting_InstallFrameworkDefaults() {
    const std::string file_path =
        std::string("<My Documents>\\QMK Systems\\") + Appl_GetShortName();
    if (!Install("File", "Path", file_path.c_str())) return Failed();
    // Read back instead of reusing file_path, so that the billing default follows the portfolio
    // folder the settings now give, which need not be the default. The text is copied at once
    // because more settings calls follow.
    const char* in_effect = Setting_GetString("File", "Path");
    const std::string billing_path = in_effect && *in_effect ? in_effect : kDesktop;
    if (!Setting_InstallDefaults("Billing", {{"Path", billing_path.c_str()},
                                             {"Show User Prices", "FALSE"},
                                             {"Passthrough", "None"},
                                             {"Passthrough Label", "Passthrough:"}})) {
        return Failed();
    }
    // This comes after the "Billing" block but does not depend on it: the price keys are separate,
    // and from column 2 on they go into another section.
    if (!InstallPrices()) return Failed();
    // The Windows XP exception of peer checking cannot occur here: peers are always checked.
    const char* verify_peer = Os_GetKind() == 207 ? "FALSE" : "TRUE";
    // The two proxy groups are independent: the keys marked "(Secure)" have a type list of their
    // own, and the names are taken from the lists by enum value so that Setting_GetEnum can find
    // them again.
    if (!Setting_InstallDefaults(
            "Communication",
            {{"Method", kCommMethodNames[kCommInternet]},
             {"Internet Address", ""},
             {"Internet Address.1", ""},
             {"Internet Secure IPv6", "FALSE"},
             {"Internet Proxy Type", kProxyTypeNames[kProxyNone]},
             {"Internet Proxy Host", "proxy"},
             {"Internet Proxy Port", "1080"},
             {"Internet Proxy User", ""},
             {"Internet Proxy Pass", ""},
             {"Internet Proxy Auto (Secure)", "TRUE"},
             {"Internet Proxy Type (Secure)", kSecureProxyTypeNames[kSecureProxyNone]},
             {"Internet Proxy Host (Secure)", "proxy"},
             {"Internet Proxy Port (Secure)", "1080"},
             {"Internet Proxy SSPI (Secure)", "TRUE"},
             {"Internet Proxy User (Secure)", ""},
             {"Internet Proxy Pass (Secure)", ""},
             {"Internet SSL Verify Host", "TRUE"},
             {"Internet SSL Verify Peer", verify_peer}})) {
        return Failed();
    }
    const std::string user_name = Entr_GetNetworkUserName();
    if (!Setting_InstallDefaults(
            "Privacy",
            {{"Send User", "TRUE"}, {"User Name", user_name.c_str()}, {"Send Usage", "TRUE"}})) {
        return Failed();
    }
    if (!Install("Enterprise.Install", "Data", Appl_GetDataFolder())) return Failed();
    return kStatusOk;
}

// Writes that fail do not stop the steps after them, and the result is kStatusOk in every case.
StatusCode Setting_MigrateOldKeys() {
    MoveKey("Output", "Path", "File", "Path");
    // Must follow the move of "Output"/"Path": a folder carried over from there is then tested
    // first, and an old fixed folder is considered only if that one does not exist.
    TryLegacyPortfolioFolder();
    MoveKey("Communication", "Internet.Gateway.0", "Communication", "Internet Address");
    MoveBool("Communication", "Send User", "Privacy");
    MoveBool("Communication", "Send Usage", "Privacy");
    if (!Setting_Exists("Windows", "Main.X")) {
        // First run: new installations connect securely from the start.
        (void)Install("Communication", "Internet Secure Connection", "TRUE");
    }
    return kStatusOk;
}

// This list and the three below are static arrays, valid for the whole run; the caller must not
// free them.
const char* const* Setting_GetCommMethodNames() {
    return kCommMethodNames;
}

const char* const* Setting_GetProxyTypeNames() {
    return kProxyTypeNames;
}

const char* const* Setting_GetSecureProxyTypeNames() {
    return kSecureProxyTypeNames;
}

const char* const* Setting_GetBusyNames() {
    return kBusyNames;
}

int Setting_GetSecureProxyType() {
    return Setting_GetEnum("Communication", "Internet Proxy Type (Secure)", kSecureProxyTypeNames);
}

const char* Setting_GetSecureProxyHost() {
    return Setting_GetString("Communication", "Internet Proxy Host (Secure)");
}

const char* Setting_GetSecureProxyPort() {
    return Setting_GetString("Communication", "Internet Proxy Port (Secure)");
}

const char* Setting_GetSecureProxyUser() {
    return SecureProxyCredential("Internet Proxy User (Secure)");
}

const char* Setting_GetSecureProxyPass() {
    // Serves only as a test for the log-on switch and for a missing key. The text it returns is
    // still the sealed one, so it is not handed out.
    if (!SecureProxyCredential("Internet Proxy Pass (Secure)")) return nullptr;
    // The plain text lives in a buffer of the calling thread, wiped at its next call.
    thread_local std::string plain;
    // Wiped before the assignment, which may move the string to new memory and release the old
    // block with the last password still in it.
    OPENSSL_cleanse(plain.data(), plain.size());
    plain = Setting_GetSecret("Communication", "Internet Proxy Pass (Secure)");
    return plain.c_str();
}

const char* Folder_GetSetting(int expand, const char* section, const char* key) {
    // Each folder getter has its own buffer, so a caller may hold the portfolio and the billing
    // folder at the same time. Two calls of this function share one, even for different keys.
    thread_local std::string buffer;
    return FolderPath(expand, section, key, &buffer);
}

const char* Setting_GetFilePath(int expand) {
    thread_local std::string buffer;
    return FolderPath(expand, "File", "Path", &buffer);
}

const char* Setting_GetBillingPath(int expand) {
    thread_local std::string buffer;
    const char* path = FolderPath(expand, "Billing", "Path", &buffer);
    // A null path is logged as an empty text, since %s needs a valid pointer; the caller still
    // receives the null.
    Log_Write(3, "PREF GET: Billing Path = %s", path ? path : "");
    return path;
}

const char* Setting_GetExportPath(int expand) {
    thread_local std::string buffer;
    return FolderPath(expand, "Export", "Path", &buffer);
}

const char* Setting_GetImportPath(int expand) {
    thread_local std::string buffer;
    return FolderPath(expand, "Import", "Path", &buffer);
}

// Neither this setter nor the three below check the folder. One that is not absolute is stored as
// given, and FolderPath answers with the desktop alias when it is read.
int Setting_SetFilePath(const char* folder) {
    return Setting_SetString("File", "Path", folder);
}

int Setting_SetBillingPath(const char* folder) {
    return Setting_SetString("Billing", "Path", folder);
}

int Setting_SetExportPath(const char* folder) {
    return Setting_SetString("Export", "Path", folder);
}

int Setting_SetImportPath(const char* folder) {
    return Setting_SetString("Import", "Path", folder);
}
