/*
 * Moves values between settings and the controls of an option page, driven by a table of rows.
 * COptionBinder keeps one Bound per row: Fill makes and loads the controls, SealSecrets prepares
 * the secrets, and Write or WriteOnly stores the values. FillRow and WriteRow switch on the same
 * forms and must stay each other's inverse. The flags filled_ and made keep a page or control that
 * was never set up from overwriting settings. COptionPage ties this to the dialog's events, with
 * OnQueryOk sealing ahead of the write in OnOK.
 */
#include "framework/option_binder.h"

#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/secret.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/dpi.h"
#include "framework/interaction.h"

#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <optional>

#ifndef QMK_MAKER_WEB
// Host name only: HelpAddress puts the scheme in front and the path behind. A build may define
// another one.
#define QMK_MAKER_WEB "www.qmksystems.example"
#endif

namespace {

// The list ends at its first null pointer; a null list counts as 0 names.
int CountNames(const char* const* names) {
    int count = 0;
    while (names && names[count]) ++count;
    return count;
}

// The stored position of an index row, or -1 when the text is no position in the list.
int StoredIndex(const OptRow& row, int count) {
    const char* text = Setting_GetString(row.section, row.key);
    // An empty text must be caught here: strtol would stop at its end and yield 0, which is a
    // valid position.
    if (!text || !*text) return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number within the list. With 5 names "3" gives 3, while "3x", "5"
    // and "-1" all give -1.
    if (*end != '\0' || value < 0 || value >= count) return -1;
    return static_cast<int>(value);
}

}  // namespace

bool OptRow_IsLocked(const OptRow& row) {
    if (row.unlocked) return false;
    const char* section = row.lock_section ? row.lock_section : row.section;
    // A row with key "Paper" asks for "Paper.Readonly" and then for "Readonly" in the same
    // section. Unless the row is unlocked it needs a key or a lock_key, as the string cannot be
    // built from null.
    const std::string key = std::string(row.lock_key ? row.lock_key : row.key) + ".Readonly";
    return Setting_GetBool(section, key.c_str()) || Setting_GetBool(section, "Readonly");
}

std::vector<std::string> OptRow_UnknownKeys(std::span<const OptRow> rows,
                                            const std::vector<std::string>& keys) {
    std::vector<std::string> unknown;
    for (const std::string& key : keys) {
        bool found = false;
        // Rows without a key are passed over, because comparing a string with null is not allowed.
        for (const OptRow& row : rows) found = found || (row.key && key == row.key);
        if (!found) unknown.push_back(key);
    }
    return unknown;
}

std::vector<std::string> OptRow_DocumentFolders() {
    std::vector<std::string> folders;
    const std::string systems = Path_Join("<My Documents>", "QMK Systems");
    folders.emplace_back(Path_Join(systems.c_str(), Appl_GetShortName()));
    folders.emplace_back("<My Documents>");
    folders.emplace_back("<Desktop>");
    return folders;
}

// The run-time side of one row. It has a member for each kind of control, but FillRow sets up just
// the one its form uses; Spin, Field and Path therefore test the member before handing it out.
struct COptionBinder::Bound {
    const OptRow* row = nullptr;
    const char* const* (*names)() = nullptr;  // null: the row's
    CControlSpin spin;
    CControlString field;
    CControlPath path;
    // Set at the end of FillRow. A control that could not be made leaves it false, and the row is
    // then neither refilled, sealed nor written.
    bool made = false;
    // kSecret: the stored value is sealed and cannot be opened (shown empty).
    bool unreadable = false;
    // kSecret: what SealSecrets made of the field's text, which the write stores as it is,
    // or that the stored value stays.
    std::optional<std::string> sealed;
    bool keep_stored = false;
};

COptionBinder::COptionBinder(plat::Dialog& page, std::span<const OptRow> rows, bool locks)
    : page_(page), rows_(rows), locks_(locks) {
    for (const OptRow& row : rows) {
        auto bound = std::make_unique<Bound>();
        // Points into the caller's table, which is why the table must outlive the binder.
        bound->row = &row;
        bound_.push_back(std::move(bound));
    }
}

// Defined here, where Bound is a complete type, as unique_ptr needs that to delete it.
COptionBinder::~COptionBinder() = default;

COptionBinder::Bound* COptionBinder::Find(int id) {
    // In table order, so when two rows share an id the first one is found.
    for (auto& bound : bound_)
        if (bound->row->id == id) return bound.get();
    return nullptr;
}

const OptRow* COptionBinder::Row(int id) const {
    for (const auto& bound : bound_)
        if (bound->row->id == id) return bound->row;
    return nullptr;
}

CControlSpin* COptionBinder::Spin(int id) {
    Bound* bound = Find(id);
    return bound && bound->spin.IsWindow() ? &bound->spin : nullptr;
}

CControlString* COptionBinder::Field(int id) {
    Bound* bound = Find(id);
    return bound && bound->field.IsWindow() ? &bound->field : nullptr;
}

CControlPath* COptionBinder::Path(int id) {
    Bound* bound = Find(id);
    // A path control is tested by its kind, which is nonzero once CreateEdit or CreateCombo has
    // set it up.
    return bound && bound->path.Kind() != 0 ? &bound->path : nullptr;
}

void COptionBinder::SetNames(int id, const char* const* (*names)()) {
    // An id without a row is ignored, and null brings back the row's own names. Bool rows do not
    // look at this.
    if (Bound* bound = Find(id)) bound->names = names;
}

void COptionBinder::Fill() {
    for (auto& bound : bound_) FillRow(*bound, true);
    filled_ = true;
}

// With bind the control is attached first and the lock applied at the end; without it an existing
// control just gets its value again. File and folder rows create their control in either case, so
// Refill does not send them here.
void COptionBinder::FillRow(Bound& bound, bool bind) {
    const OptRow& row = *bound.row;
    const char* const* (*names_of)() = bound.names ? bound.names : row.names;
    switch (row.form) {
        case OptForm::kBool: {
            if (bind && !page_.Bind(bound.spin, row.id)) return;
            // The != works as an exclusive or: a true setting gives 1 ("Yes"), but 0 on an
            // inverted row.
            const int value = (Setting_GetBool(row.section, row.key) != 0) != row.inverted ? 1 : 0;
            if (row.names)
                bound.spin.SetItemsAndSelect(row.names(), value);
            else
                bound.spin.SetBool(CControlSpin::kKindNoYes, value);
            break;
        }
        case OptForm::kIndex: {
            if (bind && !page_.Bind(bound.spin, row.id)) return;
            const char* const* names = names_of ? names_of() : nullptr;
            bound.spin.SetItems(names);
            // -1 leaves no entry selected, which WriteRow takes as the sign to keep the stored
            // value. The qualified call picks the base class's SetCurSel.
            bound.spin.plat::ComboCtl::SetCurSel(StoredIndex(row, CountNames(names)));
            break;
        }
        case OptForm::kText: {
            if (bind && !page_.Bind(bound.spin, row.id)) return;
            bound.spin.SetItems(names_of ? names_of() : nullptr);
            const char* stored = Setting_GetString(row.section, row.key);
            // A stored text that is not in the list clears the selection, again so that WriteRow
            // leaves the setting alone.
            if (!bound.spin.SelectText(stored ? stored : ""))
                bound.spin.plat::ComboCtl::SetCurSel(-1);
            break;
        }
        case OptForm::kScale:
            if (bind && !page_.Bind(bound.spin, row.id)) return;
            bound.spin.SetItems(Dpi_GetZoomNames());
            bound.spin.SelectText(Dpi_GetZoomName(Setting_GetDouble(row.section, row.key)));
            break;
        case OptForm::kInteger:
            if (bind && !page_.Bind(bound.field, row.id)) return;
            bound.field.InitInteger(Setting_GetInt(row.section, row.key), row.minimum, row.maximum,
                                    row.max_length, row.default_text, row.number_format);
            break;
        case OptForm::kReal:
            if (bind && !page_.Bind(bound.field, row.id)) return;
            bound.field.InitReal(Setting_GetDouble(row.section, row.key), row.minimum, row.maximum,
                                 row.max_length, row.default_text, row.number_format);
            break;
        case OptForm::kString: {
            if (bind && !page_.Bind(bound.field, row.id)) return;
            const char* stored = Setting_GetString(row.section, row.key);
            bound.field.InitText(row.kind_flags, stored ? stored : "", row.max_length,
                                 row.default_text);
            break;
        }
        case OptForm::kSecret: {
            if (bind && !page_.Bind(bound.field, row.id)) return;
            const char* stored = Setting_GetString(row.section, row.key);
            std::string plain;
            // An empty setting is not unreadable, just a secret that was never entered.
            bound.unreadable = stored && *stored && !Secret_Reveal(stored, &plain);
            // Drops the result of an earlier SealSecrets; otherwise the next write would store
            // that instead of the text now in the field.
            bound.sealed.reset();
            bound.keep_stored = false;
            bound.field.InitText(row.kind_flags | kStringPassword, plain.c_str(), row.max_length,
                                 row.default_text);
            // The hint is also set when the value can be read, as an empty text, so that a refill
            // removes an old one. A widget that is no QLineEdit gets no hint.
            if (auto* edit = qobject_cast<QLineEdit*>(bound.field.widget()))
                edit->setPlaceholderText(bound.unreadable ? QString::fromLatin1(kSecretUnreadable)
                                                          : QString());
            break;
        }
        case OptForm::kFile: {
            const char* stored = Setting_GetString(row.section, row.key);
            if (!bound.path.CreateEdit(page_, row.id, stored ? stored : "")) return;
            break;
        }
        case OptForm::kFolder: {
            const std::vector<std::string> folders =
                row.folders ? row.folders() : std::vector<std::string>();
            // Holds pointers into the strings of folders, so folders must live until CreateCombo
            // returns. The null added below ends the list.
            std::vector<const char*> list;
            for (const std::string& folder : folders) list.push_back(folder.c_str());
            list.push_back(nullptr);
            const char* stored =
                row.get_path ? row.get_path(0) : Setting_GetString(row.section, row.key);
            if (!bound.path.CreateCombo(page_, row.id, list.data(), stored ? stored : "")) return;
            break;
        }
        case OptForm::kCustom:
            break;
    }
    bound.made = true;
    // Applied on the first fill only, so a refill keeps whatever enabled state the page has set
    // since. Custom rows get here too, so the page must have their control by the time Fill runs.
    if (bind && locks_ && OptRow_IsLocked(row)) page_.Item(row.id).Enable(false);
}

void COptionBinder::Refill(int id) {
    Bound* bound = Find(id);
    if (!bound || !bound->made) return;
    const OptRow& row = *bound->row;
    switch (row.form) {
        case OptForm::kBool:
        case OptForm::kIndex:
        case OptForm::kText:
        case OptForm::kScale:
        case OptForm::kInteger:
        case OptForm::kReal:
        case OptForm::kString:
        case OptForm::kSecret:
            FillRow(*bound, false);
            break;
        case OptForm::kFile:
        case OptForm::kFolder: {
            const char* stored =
                row.get_path ? row.get_path(0) : Setting_GetString(row.section, row.key);
            // Sets the text on the existing control, because FillRow would create the control a
            // second time.
            bound->path.SetPath(stored ? stored : "");
            break;
        }
        case OptForm::kCustom:
            break;
    }
}

bool COptionBinder::IsLocked(int id) const {
    const OptRow* row = Row(id);
    return locks_ && row && OptRow_IsLocked(*row);
}

void COptionBinder::Enable(int id, bool enable) {
    // The lock wins over the page's wish. An id that no row has counts as unlocked, so the request
    // passes through as given.
    page_.Item(id).Enable(enable && !IsLocked(id));
}

bool COptionBinder::SealSecret(Bound& bound) {
    // Starts from neither result, so a new attempt does not inherit the last one. On success
    // exactly one of the two is set: sealed (empty for a cleared secret) or keep_stored.
    bound.sealed.reset();
    bound.keep_stored = false;
    const std::string typed = bound.field.GetRawText();
    if (typed.empty()) {
        // Left empty over a value that cannot be opened: that value stays.
        if (bound.unreadable)
            bound.keep_stored = true;
        else
            bound.sealed = std::string();
        return true;
    }
    std::string sealed = Secret_Protect(typed);
    // An empty result means failure. It cannot be mistaken for a cleared secret, as an empty entry
    // has already returned above.
    if (sealed.empty()) return false;
    bound.sealed = std::move(sealed);
    return true;
}

// Stops at the first secret that fails and puts the user on it. Secrets sealed before it stay in
// memory and are sealed afresh on the next attempt; settings are not touched here.
bool COptionBinder::SealSecrets() {
    if (!filled_) return true;
    for (auto& bound : bound_) {
        if (!bound->made || bound->row->form != OptForm::kSecret) continue;
        if (SealSecret(*bound)) continue;
        bound->field.Window().Focus();
        bound->field.SelectAll();
        return false;
    }
    return true;
}

void COptionBinder::Write() {
    if (!filled_) return;
    for (auto& bound : bound_)
        if (bound->made) WriteRow(*bound);
}

void COptionBinder::WriteOnly(const std::vector<std::string>& keys) {
    if (!filled_) return;
    for (const std::string& key : OptRow_UnknownKeys(rows_, keys))
        Log_Write(1, "OPTIONS: no row of page %d has the key \"%s\" to write", page_.TemplateId(),
                  key.c_str());
    for (auto& bound : bound_) {
        // A row without a key cannot be listed and must not be compared. Several rows may share a
        // key, and then each of them is written.
        if (!bound->made || !bound->row->key) continue;
        for (const std::string& key : keys)
            if (key == bound->row->key) WriteRow(*bound);
    }
}

void COptionBinder::WriteRow(Bound& bound) {
    const OptRow& row = *bound.row;
    switch (row.form) {
        // Position 1 is "Yes", and the != undoes the inversion made in FillRow: "Yes" on an
        // inverted row stores false.
        case OptForm::kBool:
            (void)Setting_SetBool(row.section, row.key,
                                  (bound.spin.GetCurSel() == 1) != row.inverted);
            break;
        case OptForm::kIndex:
            // Nothing chosen: the stored value was not in the list and stays.
            if (bound.spin.GetCurSel() >= 0)
                (void)Setting_SetInt(row.section, row.key, bound.spin.GetCurSel());
            break;
        case OptForm::kText:
            if (bound.spin.GetCurSel() >= 0)
                (void)Setting_SetString(row.section, row.key, bound.spin.GetSelectedText());
            break;
        case OptForm::kScale:
            (void)Setting_SetDouble(row.section, row.key,
                                    Dpi_ParseZoomName(bound.spin.GetSelectedText()));
            break;
        case OptForm::kInteger:
            // Stores the field's own text instead of the parsed number, so the way it is written
            // is kept.
            if (row.as_text)
                (void)Setting_SetString(row.section, row.key, bound.field.GetText().c_str());
            else
                (void)Setting_SetInt(row.section, row.key, bound.field.GetInteger());
            break;
        case OptForm::kReal:
            (void)Setting_SetDouble(row.section, row.key, bound.field.GetReal());
            break;
        case OptForm::kString: {
            const std::string typed = bound.field.GetRawText();
            // trimmed may point into typed, so typed has to stay alive until the setting is
            // stored.
            const char* trimmed = row.trim ? Str_Trim(typed.c_str()) : typed.c_str();
            (void)Setting_SetString(row.section, row.key, trimmed ? trimmed : "");
            break;
        }
        case OptForm::kSecret: {
            // Sealed at rest: a plain value read from an older file is sealed here.
            const bool sealed = bound.sealed || bound.keep_stored || SealSecret(bound);
            // After a failure, or when the stored value is to stay, sealed holds nothing and the
            // setting is left as it is.
            if (sealed && bound.sealed)
                (void)Setting_SetString(row.section, row.key, bound.sealed->c_str());
            // The result serves one write; a later one must seal what the field holds by then.
            bound.sealed.reset();
            bound.keep_stored = false;
            break;
        }
        case OptForm::kFile:
            (void)Setting_SetString(row.section, row.key, bound.path.GetPath().c_str());
            break;
        case OptForm::kFolder: {
            const std::string path = bound.path.GetPath();
            // A row with its own setter stores through that and bypasses its section and key.
            if (row.set_path)
                (void)row.set_path(path.c_str());
            else
                (void)Setting_SetString(row.section, row.key, path.c_str());
            break;
        }
        case OptForm::kCustom:
            break;
    }
}

bool COptionBinder::OnCommand(int id, int code) {
    const OptRow* row = Row(id);
    // Only a new selection in the program size list is handled; false passes other notifications
    // on to the page.
    if (!row || row->form != OptForm::kScale || code != plat::CBN_SELCHANGE) return false;
    CInteraction(page_.widget()).Information("%s", kRestartNotice);
    return true;
}

COptionPage::COptionPage(int template_id, std::span<const OptRow> rows, const char* help_path,
                         bool locks)
    : CControlPage(template_id), binder_(*this, rows, locks), help_path_(help_path) {
    SetHasHelp(help_path != nullptr);
}

COptionPage::~COptionPage() = default;

std::string COptionPage::HelpAddress() const {
    if (!help_path_) return {};
    // The parts are joined without a separator, so the help path must begin with a slash, as in
    // "/help/page.html".
    return std::string("https://") + QMK_MAKER_WEB + help_path_;
}

bool COptionPage::OnInitDialog() {
    const bool result = CControlPage::OnInitDialog();
    // Filled after the base has initialised the page, whose result is returned unchanged.
    binder_.Fill();
    return result;
}

void COptionPage::OnOK() {
    binder_.Write();
}

void COptionPage::OnHelp() {
    if (!help_path_) return;
    if (!Appl_ShellOpen(HelpAddress().c_str()))
        CInteraction(widget()).Error("Could not open Web browser!");
}

bool COptionPage::OnQueryOk() {
    // Must come before OnOK: a failure can still keep the sheet open here, whereas Write would
    // just skip that secret. SealSecrets has already moved the focus to the field concerned.
    if (binder_.SealSecrets()) return true;
    CInteraction(widget()).Error(kSecretNotSealed, Secret_KeyPath().c_str());
    return false;
}

bool COptionPage::OnCommand(int id, int code) {
    if (binder_.OnCommand(id, code)) return true;
    return CControlPage::OnCommand(id, code);
}
