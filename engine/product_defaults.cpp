/*
 * Builds the default settings of a valuation program and stores them, section by section, through
 * Setting_InstallDefaults. Constant tables hold the values the programs share, while a
 * DefaultsFlavor carries what differs: program code, export type and layout set.
 * Defaults_InstallFlavor does the storing; the other install functions settle the flavor and
 * supply the running program's short name and version. A failed key does not stop the run, it only
 * turns the final status into an error. The last two functions start the settings migration for
 * the running program and write the main settings layer out as text.
 */
#include "engine/product_defaults.h"

#include <cstdio>
#include <span>

#include "engine/maker_contact.h"
#include "engine/settings_migration.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// Switches and numbers are kept as text too, because Put hands every value on as a string.
struct Pair {
    const char* key;
    const char* value;
};

// "Report" keys before the footer notice and "Name Text" are known.
constexpr Pair kReportHead[] = {
    {"Print Driver", kLayoutBaseName},
};

constexpr Pair kReportTail[] = {
    {"General Text", "Account"},     {"Include General", "TRUE"},  {"Note Feed", "FALSE"},
    {"Include Report Type", "TRUE"}, {"Include Filename", "TRUE"}, {"Include Page Number", "TRUE"},
    {"Show Zero Shares", "TRUE"},    {"Title All", "FALSE"},       {"PDF Prepend", ""},
    {"Disclaim.Head", ""},           {"Disclaim.Top", ""},         {"Disclaim.Total", ""},
    {"Disclaim.Bottom", ""},         {"Disclaim.Last", ""},        {"Disclaim.Extra", ""},
};

// Kept apart from kReportTail because "Disclaim.Foot", which is put together at run time, is
// stored between the two tables.
constexpr Pair kReportAfterFooter[] = {
    {"Whole Dollars", "FALSE"},         {"Note", ""},
    {"Note Excluded Accruals", "TRUE"}, {"Note Excluded Dividends", "TRUE"},
    {"Font Weight", "Normal"},          {"Research Style", kLayoutBaseName},
    {"Research Additional", "TRUE"},    {"Research Historical", "TRUE"},
};

// The eight standard note lines of the notes page.
constexpr Pair kNote[] = {
    {"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", ""},
};

constexpr Pair kInteraction[] = {
    {"Query Research", "FALSE"},
    {"Query Evaluation", "FALSE"},
};

// "Mean Round" holds a printf-style format, not a number: with "%.6f" a mean of 2.5 reads
// 2.500000.
constexpr Pair kCalc[] = {
    {"Extra Day Accrual", "0"}, {"Coupon Short", "60"},  {"Stale Count", "30"},
    {"Full Coupon", "1"},       {"Mortgage Input", "0"}, {"Trust Fund Days", "0"},
    {"Use Price", "TRUE"},      {"Mean Round", "%.6f"},
};

// "Bill To" is a code: 0 none, 1 printer, 2 screen, 3 both.
constexpr Pair kOutput[] = {
    {"Bill To", "1"},
    {"Default Filename", ""},
    {"Default Separator", " - "},
};

// Bell keys are codes: 0 none, 1 attention, 2 warning.
constexpr Pair kInput[] = {
    {"Check Digit", "TRUE"},       {"IRS", "FALSE"},
    {"Show Status", "TRUE"},       {"Show Name", "TRUE"},
    {"Bad Cusip Bell", "1"},       {"Bad Cusip Dialog", "TRUE"},
    {"Duplicate Cusip Bell", "2"}, {"Duplicate Cusip Color", "TRUE"},
    {"User Cusip Bell", "1"},      {"User Cusip Dialog", "TRUE"},
    {"Portfolio Maximum", "1000"}, {"Cusip Advance", "FALSE"},
    {"General Show", "TRUE"},      {"General Label", "Account"},
    {"Extra Show", "FALSE"},       {"Extra Label", "Extra"},
    {"Use Shortcuts", "TRUE"},     {"Extract Ticker", "FALSE"},
    {"Extract Sum", "TRUE"},       {"Extract Save", "TRUE"},
    {"Extract Cache", "TRUE"},     {"Read Field", "Identifier and Shares"},
    {"Read Speed", "Default"},
};

// One family of keys per text field of the portfolio header: "Field" f switches the check on,
// "Mask" f is the input mask, "Min" f the least length and "Error" f the message.
struct RequiredField {
    // Completes the key names, so "Title 1" leads to "Field Title 1", "Min Title 1" and so on.
    const char* word;
    // When false, no "Mask" key is stored for the field.
    bool has_mask;
    const char* error;
};

// The title numbers count from 0 with the 0 left out, which is why "Title 1" speaks of the second
// title and "Title 2" of the third.
constexpr RequiredField kRequiredFields[] = {
    {"Name", true, "You must provide a Name."},
    {"General", true, "You must provide an Account."},
    {"Extra", false, "You must provide an entry."},
    {"Title", true, "You must provide a Title."},
    {"Title 1", true, "You must provide a second Title."},
    {"Title 2", true, "You must provide a third Title."},
    {"Passthrough", true, "You must provide a Passthrough."},
};

// In the fixed layout the identifier takes columns 1 to 8 and the shares columns 11 to 26 (11 + 16
// - 1), so columns 9 and 10 belong to neither.
constexpr Pair kImport[] = {
    {"Path", "<Desktop>"},
    {"Extension", "CSV"},
    {"Type", "Cusip/Shares"},
    {"Name", "Custom"},
    {"Header", "None"},
    {"Fixed Cusip Column", "1"},
    {"Fixed Cusip Length", "8"},
    {"Fixed Shares Column", "11"},
    {"Fixed Shares Length", "16"},
    {"Fixed Shares Decimal", "0"},
    {"Field Cusip", "1"},
    {"Field Shares", "2"},
    {"Field Delimiter", "Comma"},
};

// Follows "Path" and "Type", which are stored singly because the type depends on the flavor.
constexpr Pair kExportTail[] = {
    {"Schedule", "B"},
    {"Use Version", "TRUE"},
};

constexpr Pair kMerrillLynch[] = {
    {"Require Account", "TRUE"},
};

constexpr Pair kRequest[] = {
    {"Security Count", "10"},
};

constexpr Pair kInterface[] = {
    {"Busy", "Progress"},
};

constexpr Pair kXml[] = {
    {"Output", "FALSE"},
    {"File", ""},
};

constexpr Pair kControls[] = {
    {"Old File Dialog", "FALSE"},
    {"Scale", "1.0"},
};

// Dividend kinds counted as cash; every other kind has no key and is not counted.
constexpr int kCashDividendKinds[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   9,   12,  15,  16,  17,  18,  19,  23,  24,
    40,  41,  50,  51,  201, 202, 203, 204, 205, 206, 208, 209, 210, 211, 212, 213, 214,
    215, 217, 218, 219, 220, 221, 270, 271, 272, 273, 274, 275, 277, 284, 285, 286, 295,
    301, 302, 303, 304, 305, 306, 309, 311, 312, 313, 314, 315, 316, 317, 318,
};

const char* NameText(int code) {
    return code == 0 ? "Estate of" : "Portfolio of";
}

// A code without a case gets a blank first title, which is a valid default and not an error.
const char* FirstTitle(int code) {
    switch (code) {
        case kApplEstate:
            return "Estate Valuation";
        case kApplBasis:
            return "Basis Valuation";
        case kApplGift:
            return "Gift Valuation";
        default:
            return "";
    }
}

// Stores defaults and remembers the first failure, so the installer runs to its end.
class Installer {
public:
    // Any result other than 1 counts as a failure. The pointer from key.c_str() is needed only
    // during the call, so callers may pass a temporary string.
    void Put(const char* section, const std::string& key, const char* value) {
        if (Setting_InstallDefaults(section, {{key.c_str(), value}}) != 1) ok_ = false;
    }

    void Put(const char* section, std::span<const Pair> pairs) {
        for (const Pair& pair : pairs) Put(section, pair.key, pair.value);
    }

    // For steps that do not go through Put, such as the layouts, so that they count in the same
    // result.
    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }

private:
    // Goes from true to false and never back, so a later success cannot hide an earlier failure.
    bool ok_ = true;
};

// The format must take a text and then an int, in that order: "%s.%d" with "Cash" and 318 gives
// "Cash.318". Results longer than 63 characters are cut.
std::string Formatted(const char* format, const char* text, int number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, text, number);
    return buffer;
}

constexpr const char* kEstateExportType = "Cusip/Shares";  // export type 1
constexpr const char* kXlsxExportType = "Excel (XLSX)";    // export type 4

}  // namespace

// An empty result means the program has no defaults to install. Unlisted codes share the estate's
// export type and layouts but keep their own code, which later selects the title texts.
std::optional<DefaultsFlavor> Defaults_ProgramFlavor(int code) {
    switch (code) {
        case kApplBasis:
            return DefaultsFlavor{code, kXlsxExportType, LayoutSet::kBasic};
        case kApplChanges:
            return std::nullopt;
        case kApplGift:
            return DefaultsFlavor{code, kXlsxExportType, LayoutSet::kAll};
        default:
            return DefaultsFlavor{code, kEstateExportType, LayoutSet::kAll};
    }
}

// A null name or version is treated as empty text, since appending a null pointer to a std::string
// is undefined.
std::string Defaults_FooterNotice(const char* short_name, const char* version) {
    std::string notice = "This report was produced with ";
    notice += short_name ? short_name : "";
    notice +=
        ", a product of Quenmark, Inc.  If you have questions, please contact QMK Systems at ";
    notice += kMakerPhone;
    notice += " or ";
    notice += kMakerWebAddress;
    notice += ".  (Revision ";
    notice += version ? version : "";
    notice += ")";
    return notice;
}

// Runs through all steps even after a failure and does not take back keys already stored. Every
// kind of failure is reported as kStatusNoMemory, with a single log entry naming the flavor's
// code.
StatusCode Defaults_InstallFlavor(const DefaultsFlavor& flavor, const char* short_name,
                                  const char* version) {
    Installer in;
    const std::string footer = Defaults_FooterNotice(short_name, version);

    in.Put("Report", kReportHead);
    in.Put("Report", "Name Text", NameText(flavor.code));
    in.Put("Report", kReportTail);
    in.Put("Report", "Disclaim.Foot", footer.c_str());
    in.Put("Report", kReportAfterFooter);
    in.Put("Note", kNote);
    in.Put("Interaction", kInteraction);
    // Port_Create takes the three title lines of a new portfolio from these keys; only the first
    // depends on the program.
    in.Put("Report", Formatted("%s.%d", "Title Default", 0), FirstTitle(flavor.code));
    in.Put("Report", Formatted("%s.%d", "Title Default", 1), "");
    in.Put("Report", Formatted("%s.%d", "Title Default", 2), "");

    if (Layouts_InstallDefaults(flavor.layouts) != kStatusOk) in.Fail();

    in.Put("Calc", kCalc);
    // Code 0 is stored by its table name, not as a number, so the setting follows the reference
    // table's wording.
    in.Put("Calc", "Hilo Mode", HiloMode_GetName(0));
    in.Put("Calc", "User Defined Default", UserDefaultBasis_GetName(3));
    in.Put("Output", kOutput);
    in.Put("Input", kInput);
    // Each field gets four keys, or three without a mask: "Extra" yields "Field Extra", "Min
    // Extra" and "Error Extra". All checks start switched off, with the messages already in place.
    for (const RequiredField& field : kRequiredFields) {
        const std::string word = field.word;
        in.Put("Input", "Field " + word, "FALSE");
        if (field.has_mask) in.Put("Input", "Mask " + word, "");
        in.Put("Input", "Min " + word, "0");
        in.Put("Input", "Error " + word, field.error);
    }
    in.Put("Import", kImport);
    in.Put("Export", "Path", "<Desktop>");
    in.Put("Export", "Type", flavor.export_type ? flavor.export_type : "");
    in.Put("Export", kExportTail);
    in.Put("Export.Merrill Lynch", kMerrillLynch);
    in.Put("Request", kRequest);
    in.Put("Interface", kInterface);
    in.Put("XML", kXml);
    in.Put("Controls", kControls);
    // Kind 7 becomes "Cash.7" = "TRUE"; kind 8 is not in the table, so no key is written for it.
    for (const int kind : kCashDividendKinds) {
        in.Put("Dividend", Formatted("%s.%d", "Cash", kind), "TRUE");
    }

    if (!in.ok()) {
        Log_Write(3, "DEFAULTS: product %d defaults could not be installed", flavor.code);
        return kStatusNoMemory;
    }
    return kStatusOk;
}

// Uses the estate's export type and all layouts whatever the code; the code still decides the name
// text and first title. Defaults_InstallForKind is the one that looks the flavor up by code.
StatusCode Defaults_Install(int code) {
    return Defaults_InstallFlavor({code, kEstateExportType, LayoutSet::kAll}, Appl_GetShortName(),
                                  Appl_GetVersion(1));
}

StatusCode Defaults_InstallGift(int code) {
    return Defaults_InstallFlavor({code, kXlsxExportType, LayoutSet::kAll}, Appl_GetShortName(),
                                  Appl_GetVersion(1));
}

StatusCode Defaults_InstallCost(int code) {
    return Defaults_InstallFlavor({code, kXlsxExportType, LayoutSet::kBasic}, Appl_GetShortName(),
                                  Appl_GetVersion(1));
}

// Takes no argument and installs the estate defaults regardless of which program is running.
StatusCode Defaults_InstallCallback() {
    return Defaults_Install(kApplEstate);
}

// A program without a flavor counts as success and nothing is stored.
StatusCode Defaults_InstallForKind(int kind) {
    const std::optional<DefaultsFlavor> flavor = Defaults_ProgramFlavor(kind);
    if (!flavor) return kStatusOk;
    return Defaults_InstallFlavor(*flavor, Appl_GetShortName(), Appl_GetVersion(1));
}

StatusCode Defaults_InstallRunning() {
    return Defaults_InstallForKind(Appl_GetKind());
}

StatusCode Defaults_MigrateRunning() {
    // Checked first, so this program returns success without entering the migration.
    if (Appl_GetKind() == kApplChanges) return kStatusOk;
    return Defaults_Migrate();
}

std::string Defaults_DumpMainLayer() {
    // Held until the function returns, because the loops below walk the layer's own sections and
    // entries, which must not change meanwhile.
    auto lock = Setting_Lock();
    const PrefStore* main = Setting_GetLayer(SettingLayer::kMain);
    std::string out;
    if (main == nullptr) return out;
    for (const auto& section : main->sections) {
        // Puts a blank line between sections but none before the first, so a section reads
        // "[Request]", then "Security Count=10", each ended by CR LF.
        if (!out.empty()) out += "\r\n";
        out += "[" + section->name + "]\r\n";
        for (const auto& entry : section->entries) out += entry->key + "=" + entry->value + "\r\n";
    }
    return out;
}
