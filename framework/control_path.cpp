/*
 * Puts a frame widget in place of a dialog item and fills it with a text field or a combo box and
 * a browse button. MakeWindow makes this object the frame's host, so the children's notifications
 * arrive in Notify, which deals with the button and passes field changes to the dialog under the
 * frame's id. SetPath keeps the path as given and shows it with slashes; GetPath compares the two
 * to return the original spelling. Before the window goes, OnWindowDestroying saves the path and
 * tells the children.
 */
#include "framework/control_path.h"

#include "framework/control_file.h"
#include "framework/dpi.h"
#include "framework/folder_browse.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

// The typed path: a file-name field (kind 5) made inside the path window, or bound to the
// edit part of the folder combo box.
class CControlPath::Field : public CControlString {
public:
    bool Make(QWidget* parent, const QRect& rect) {
        const plat::res::ItemTemplate item{
            plat::res::Kind::EditText,
            kFieldId,
            "",
            0,
            0,
            0,
            0,
            plat::res::ES_AUTOHSCROLL | plat::res::WS_TABSTOP | plat::res::WS_BORDER};
        return CreateItem(parent, item, rect);
    }
};

namespace {

int ScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

constexpr int kPathChars = 260;

// A path as this system writes it: stored texts may separate with back-slashes, which read
// the same as slashes.
std::string Shown(std::string path) {
    // "docs\a.pdf" becomes "docs/a.pdf"; one character replaces one, so the length stays the same.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

CControlPath::CControlPath() = default;

CControlPath::~CControlPath() {
    // Should the frame outlive this object, its children must no longer find a destroyed host
    // through it.
    if (QWidget* w = widget()) plat::SetControlHost(w, nullptr);
}

bool CControlPath::MakeWindow(plat::Dialog& parent, int id, int kind) {
    plat::Wnd placeholder = parent.Item(id);
    if (!placeholder.IsWindow()) return false;
    auto* window = new QWidget();
    // Until ReplaceItem succeeds the new widget belongs to this function, so the failure path
    // deletes it.
    if (!parent.ReplaceItem(id, window)) {
        delete window;
        return false;
    }
    kind_ = kind;
    dialog_ = &parent;
    // Tab moves through the children, not the frame.
    window->setFocusPolicy(Qt::NoFocus);
    QRect rect = window->geometry();
    // Just the height is set here, by kind; position and width stay as ReplaceItem left them.
    rect.setHeight(Dpi_DialogUnitsToPixelsY(kind == kKindEdit ? 12 : 22));
    window->setGeometry(rect);
    Attach(window, &parent);
    parent.Adopt(this);
    plat::SetControlHost(window, this);
    return true;
}

bool CControlPath::CreateEdit(plat::Dialog& parent, int id, const char* path) {
    if (!MakeWindow(parent, id, kKindEdit)) return false;
    QWidget* window = widget();
    const int width = window->width();
    const int height = window->height();
    const int s = Dpi_Scale(ScrollBarWidth());
    edit_ = std::make_unique<Field>();
    // With a width of 200, a scroll bar of 16 and no scaling, the field is 182 wide and the button
    // starts at 184, which leaves a gap of 2.
    edit_->Make(window, QRect(0, 1, width - Dpi_Scale(ScrollBarWidth() + 2), height - 1));
    edit_->InitText(kStringFileName, path ? path : "", kPathChars, "");
    const int field_height = edit_->Window().Rect().height();
    // The field starts at y 1 and the button at 0, so one extra pixel of height makes their
    // bottoms level.
    button_.Create(window, kButtonId, 0, "...", width - s, 0, s, field_height + 1);
    return true;
}

bool CControlPath::CreateCombo(plat::Dialog& page, int id, const char* const* folders,
                               const char* path) {
    if (!MakeWindow(page, id, kKindCombo)) return false;
    QWidget* window = widget();
    const int width = window->width();
    const int s = Dpi_Scale(ScrollBarWidth());
    // An editable list: a folder may be typed as well as chosen.
    combo_.plat::ComboCtl::Create(window, kFieldId, plat::res::CBS_DROPDOWN | plat::res::WS_VSCROLL,
                                  QRect(0, 1, width - Dpi_Scale(ScrollBarWidth() + 2), 200));
    combo_.SetFieldHeight(12 + 6);
    // Without a line edit edit_ stays null, which is why the other methods test it before use.
    if (auto* combo = qobject_cast<QComboBox*>(combo_.widget()); combo && combo->lineEdit()) {
        edit_ = std::make_unique<Field>();
        edit_->Attach(combo->lineEdit(), this);
        // The field starts empty; its text comes from SetPath below, once the list is filled.
        edit_->InitText(kStringFileName, "", kPathChars, "");
    }
    std::vector<std::string> shown;
    for (const char* const* folder = folders; folder && *folder; ++folder)
        shown.push_back(Shown(*folder));
    // These pointers lead into the strings of shown, so shown must be complete first and outlive
    // the SetItems call.
    std::vector<const char*> items;
    for (const std::string& folder : shown) items.push_back(folder.c_str());
    items.push_back(nullptr);
    combo_.SetItems(items.data());
    // Follows SetItems, which selects the first folder. A null path counts as empty text, which is
    // added as an item when no folder equals it.
    SetPath(path);
    const int field_height = combo_.Window().Rect().height();
    button_.Create(window, kButtonId, 0, "...", width - s, 0, s, field_height + 2);
    return true;
}

// A path set as "a\b" is shown as "a/b" and comes back as "a\b" while the text still reads "a/b";
// once edited to "a/bc" it comes back as "a/bc".
std::string CControlPath::GetPath() const {
    if (!IsWindow()) return cached_;
    // The combo's window text is its edit part: the chosen or the typed folder.
    std::string text;
    if (kind_ == kKindCombo)
        text = combo_.GetText();
    else if (edit_)
        text = edit_->GetRawText();
    // Unchanged, the path keeps the text it was given.
    return text == Shown(given_) ? given_ : text;
}

void CControlPath::SetPath(const char* path) {
    // Both copies are stored before the early returns, so a call without a window still changes
    // what GetPath gives.
    given_ = path ? path : "";
    cached_ = given_;
    const std::string text = Shown(given_);
    if (kind_ == kKindEdit) {
        if (edit_) edit_->SetText(text.c_str());
        return;
    }
    if (kind_ != kKindCombo || !combo_.IsWindow()) return;
    // Paths differ by letter case on Linux: compare whole texts exactly.
    int found = -1;
    for (int i = 0; i < combo_.GetCount() && found < 0; ++i)
        if (combo_.GetLBText(i) == text) found = i;
    if (found < 0) found = combo_.AddString(text);
    combo_.plat::ComboCtl::SetCurSel(found);
}

void CControlPath::Browse() {
    if (kind_ == kKindCombo) {
        const char* folder = Folder_Browse(widget(), "Select a Path:");
        // A null result leaves the path as it was.
        if (folder) SetPath(folder);
        return;
    }
    if (kind_ != kKindEdit || !edit_) return;
    CControlFile dialog(true, false, widget());
    std::string path = edit_->GetRawText();
    // The dialog gets the current text in path, and the field is rewritten just for a result of 0.
    if (dialog.Run(1, OFN_FILEMUSTEXIST, "Select Cover Page for PDF Reports", "&Select",
                   "PDF Files (*.pdf)|*.pdf|", "pdf", path, nullptr) == 0)
        edit_->SetText(path.c_str());
}

void CControlPath::Notify(QWidget* from, int id, int code) {
    // The child gets the first look. The combo box takes CBN_DROPDOWN and CBN_EDITUPDATE for
    // itself, so those two end here and do not reach the dialog.
    if (plat::Control* control = plat::Control::FromWidget(from);
        control && control->OnReflect(code))
        return;
    if (id == kButtonId) {
        if (code == plat::BN_CLICKED) Browse();
        return;
    }
    // The field's changes reach the page as the path item's own.
    if (dialog_ && IsWindow()) dialog_->Notify(widget(), Id(), code);
}

void CControlPath::OnWindowDestroying() {
    // Comes first, because GetPath reads the live children while the window exists.
    cached_ = GetPath();
    // This host's Adopt keeps no list of its children, so each one is told here.
    combo_.OnWindowDestroying();
    if (edit_) edit_->OnWindowDestroying();
    button_.OnWindowDestroying();
}
