// The option pages' shared rules: each page lists its rows in one table (control id, setting,
// value form and limits, lock) and a binder fills the page's controls from the settings when
// the page is first shown, disables the locked ones and writes every row back on OK. A page
// the user never opened writes nothing (the sheet tells OK only to pages it made).
//
// Value forms: No/Yes lists stored as "TRUE"/"FALSE" (or inverted); lists stored as their
// position or as the chosen text (a stored value that is not in the list leaves no entry
// selected, and OK then keeps the stored value); integer, real and text fields with limits;
// masked secrets sealed at rest; folder lists and file-name fields with a browse button; the
// program size (a zoom name stored as its factor).
//
// A row is locked when, in its lock section (the row's own section unless given), the boolean
// setting lock key + ".Readonly" (the row's key unless given) or "Readonly" is true.
#pragma once

#include "framework/control_page.h"
#include "framework/control_path.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class OptForm {
    kBool,     // "No"/"Yes" (or the two names given), stored as a boolean
    kIndex,    // list of names, stored as the chosen position
    kText,     // list of names, stored as the chosen text
    kInteger,  // integer field
    kReal,     // real-number field
    kString,   // text field of a kind (kind_flags)
    kFolder,   // folder list with a browse button (get_path/set_path, folders)
    kScale,    // the zoom names, stored as the factor
    kSecret,   // masked text field read with Setting_GetSecret, stored with Setting_SetSecret
    kFile,     // file-name field with a browse button, stored as typed
    kCustom,   // filled and written by the page itself; the binder only locks it
};

struct OptRow {
    int id = 0;
    const char* section = nullptr;
    const char* key = nullptr;
    OptForm form = OptForm::kCustom;
    // kIndex and kText: the null-terminated names; kBool: two names instead of "No", "Yes".
    const char* const* (*names)() = nullptr;
    double minimum = 0;
    double maximum = 0;
    int max_length = 0;
    const char* default_text = nullptr;
    const char* number_format = nullptr;
    uint32_t kind_flags = 0;             // kString: the field's kind and flags
    const char* lock_section = nullptr;  // null: section
    const char* lock_key = nullptr;      // null: key
    // kFolder: the stored folder (unexpanded with 0), its setter and the folders offered.
    const char* (*get_path)(int expand) = nullptr;
    int (*set_path)(const char* folder) = nullptr;
    std::vector<std::string> (*folders)() = nullptr;
    bool inverted = false;  // kBool: "Yes" while the setting is false
    bool as_text = false;   // kInteger: stored as the field's text
    bool trim = false;      // kString: stored without leading and trailing blanks
    bool unlocked = false;  // no lock applies
};

// True when the row's lock holds.
bool OptRow_IsLocked(const OptRow& row);

// The listed keys that no row of the table has, in list order: a slip in a page's list of
// written keys (that setting would never be stored).
std::vector<std::string> OptRow_UnknownKeys(std::span<const OptRow> rows,
                                            const std::vector<std::string>& keys);

// The folders the Standard page offers: "<My Documents>/QMK Systems/<short name>",
// "<My Documents>", "<Desktop>".
std::vector<std::string> OptRow_DocumentFolders();

// The hint of a secret field whose stored value cannot be opened (another user's key, a lost key
// file): OK without a new entry keeps that value.
inline constexpr char kSecretUnreadable[] = "(unreadable: type it again)";
// The error when a typed secret cannot be sealed (the key file's path); nothing is written.
inline constexpr char kSecretNotSealed[] =
    "Could not store the password securely!\r\rThe key file \"%s\" could not be made, or "
    "others may read it (it must be the user's own, with mode 0600). Nothing was changed.";

// The notice a change of the program size shows.
inline constexpr char kRestartNotice[] =
    "This change won't take effect until you restart the program.";

class COptionBinder {
public:
    // rows must outlive the binder; locks off for the administrator's pages.
    COptionBinder(plat::Dialog& page, std::span<const OptRow> rows, bool locks = true);
    ~COptionBinder();
    COptionBinder(const COptionBinder&) = delete;
    COptionBinder& operator=(const COptionBinder&) = delete;

    // Fills the list of a kIndex or kText row with other names than its row gives (a program's
    // own choices); before Fill.
    void SetNames(int id, const char* const* (*names)());
    // Makes, fills and locks every row's control (the page's OnInitDialog).
    void Fill();
    // Seals what the secret rows hold, ahead of the write (the sheet's OK asks first); false
    // when a typed secret cannot be sealed: its field then has the focus and nothing of it is
    // written. A secret whose stored value cannot be opened and that was left empty keeps its
    // stored value.
    bool SealSecrets();
    // Writes every row back (the page's OnOK); nothing before Fill. A secret that cannot be
    // sealed is not written.
    void Write();
    // Writes back only the rows whose key is listed; the others keep their stored values. A
    // listed key no row has is a slip of the page: it is logged (level 1) and writes nothing.
    void WriteOnly(const std::vector<std::string>& keys);
    // A notification of the page's control id; true when the binder handled it (the program
    // size's restart notice).
    bool OnCommand(int id, int code);

    // The row of a control id, and its control (null when the row has no such control).
    const OptRow* Row(int id) const;
    CControlSpin* Spin(int id);
    CControlString* Field(int id);
    CControlPath* Path(int id);

    // Fills the row's control from its setting again (after something else stored it).
    void Refill(int id);
    // Enables the row's control unless its lock holds.
    void Enable(int id, bool enable);
    // True when the row's lock holds (and locks are on).
    bool IsLocked(int id) const;

private:
    struct Bound;
    Bound* Find(int id);
    void FillRow(Bound& bound, bool bind);
    void WriteRow(Bound& bound);
    // Seals the secret row's text into bound.sealed (or marks the stored value to stay); false
    // when it cannot be sealed.
    bool SealSecret(Bound& bound);

    plat::Dialog& page_;
    std::span<const OptRow> rows_;
    std::vector<std::unique_ptr<Bound>> bound_;
    bool locks_;
    bool filled_ = false;
};

// An option page over a row table: fills on OnInitDialog, writes on OnOK, and with a help path
// opens "https://" + the maker's web host + path from the sheet's Help button ("Could not open
// Web browser!" when that fails).
class COptionPage : public CControlPage {
public:
    COptionPage(int template_id, std::span<const OptRow> rows, const char* help_path,
                bool locks = true);
    ~COptionPage() override;

    COptionBinder& Binder() { return binder_; }
    // The address the Help button opens; empty without a help path.
    std::string HelpAddress() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    bool OnCommand(int id, int code) override;
    // A password that cannot be sealed keeps the sheet open, with the reason.
    bool OnQueryOk() override;

private:
    COptionBinder binder_;
    const char* help_path_;
};
