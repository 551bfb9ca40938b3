/*
 * Edits the four installation values in one pass: read from the enterprise file, shown, cut to
 * length and stored again. Admin_EditInstallation does the reading and storing inside the callback
 * it gives Admin_EditEnterprise, and CQaInst::Run handles the dialog between them. The values
 * travel in a fixed order (installation name, administrator, contact, data path) through values_,
 * out and edited, so a new value has to take the same place in all three.
 */
#include "admin/qa_inst.h"

#include "admin/admin_res.h"
#include "admin/core/edit_cycles.h"
#include "admin/core/entr_records.h"
#include "admin/qa_appl.h"
#include "foundation/entr.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "framework/interaction.h"

#include <vector>

namespace {

constexpr int kTextChars = 32;
constexpr size_t kPathChars = 263;

// The limit counts bytes, as std::string does: a text of 40 bytes keeps its first 32, a shorter
// one is returned unchanged.
std::string Cut(std::string text, size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// The folder choices; the stored path is added by the path control when it is not among them.
std::vector<std::string> DataFolderChoices() {
    std::vector<std::string> folders = {"<Installation Path>"};
    for (const char* alias : {"<Application Data>", "<My Documents>"}) {
        const char* joined = Path_Join(alias, "QMK Systems");
        // A join that gives no result leaves its choice out, so the list may have one to three
        // entries.
        if (joined) folders.push_back(joined);
    }
    return folders;
}

}  // namespace

CQaInst::CQaInst(QWidget* parent) : CControlDialog(kDlgAdminInstallation, parent) {
    AdminRes_Register();
}

CQaInst::~CQaInst() = default;

void CQaInst::DoDataExchange() {
    Bind(name_, kInstName);
    Bind(admin_, kInstAdmin);
    Bind(contact_, kInstContact);
}

bool CQaInst::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Window().Center();
    name_.InitText(kStringText, values_[0].c_str(), kTextChars, "");
    admin_.InitText(kStringText, values_[1].c_str(), kTextChars, "");
    contact_.InitText(kStringText, values_[2].c_str(), kTextChars, "");
    const std::vector<std::string> folders = DataFolderChoices();
    // These pointers lead into the strings of folders, which must therefore stay unchanged until
    // CreateCombo has returned. The null at the end marks the end of the list.
    std::vector<const char*> list;
    for (const std::string& folder : folders) list.push_back(folder.c_str());
    list.push_back(nullptr);
    data_path_.CreateCombo(*this, kInstDataPath, list.data(), values_[3].c_str());
    return true;
}

StatusCode CQaInst::Run(std::string* install_name, std::string* admin_name, std::string* contact,
                        std::string* data_path) {
    std::string* out[] = {install_name, admin_name, contact, data_path};
    // A null argument is allowed: its field starts empty and the edited text is not handed back.
    for (int i = 0; i < 4; ++i) values_[i] = out[i] ? *out[i] : std::string();
    if (DoModal() != plat::res::IDOK) return kStatusUserAbort;
    // Read after DoModal has returned, so the controls must still give their texts once the dialog
    // has ended.
    const std::string edited[] = {name_.GetRawText(), admin_.GetRawText(), contact_.GetRawText(),
                                  data_path_.GetPath()};
    for (int i = 0; i < 4; ++i) {
        // Places 0 to 2 are the texts, place 3 is the path with its longer limit.
        if (out[i]) *out[i] = Cut(edited[i], i < 3 ? kTextChars : kPathChars);
    }
    return kStatusOk;
}

StatusCode Admin_EditInstallation(QWidget* parent) {
    const StatusCode rc = Admin_EditEnterprise(
        [parent] {
            // The values are read inside the callback, so when the dialog runs again after a
            // conflict it shows what the file holds by then, not the values of the first pass.
            std::string name = Entr_GetInstallName();
            std::string admin = Entr_GetAdminName();
            std::string contact = Entr_GetContact();
            // Missing, it is the default data folder the framework puts beneath the file.
            const char* data = Setting_GetString("Enterprise.Install", "Data");
            std::string data_path = data ? data : "";
            CQaInst dialog(parent);
            // False tells the run that the user gave up; none of the four setters has been called
            // at this point.
            if (dialog.Run(&name, &admin, &contact, &data_path) != kStatusOk) return false;
            (void)Entr_SetInstallName(name.c_str());
            (void)Entr_SetAdminName(admin.c_str());
            (void)Entr_SetContact(contact.c_str());
            (void)Entr_SetDataPath(data_path.c_str());
            return true;
        },
        [parent](const char* message) { return Admin_ShowConflict(parent, message); });
    // Cancel is passed on to the caller without a message.
    if (rc != kStatusOk && rc != kStatusUserAbort)
        CInteraction(parent).Error("%s", Status_GetText(rc));
    return rc;
}
