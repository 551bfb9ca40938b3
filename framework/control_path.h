// CControlPath: a path field for option pages, made in place of a placeholder item: a combo
// box of folders (kind 1) or a file-name field (kind 2), each with a "..." button beside it
// that asks for a folder or a PDF file. The typed text goes through a file-name field
// (CControlString of kind 5, at most 260 characters), also in the combo box, whose folder may
// be typed as well as chosen. The path is kept after the window has gone.
#pragma once

#include "framework/control_button.h"
#include "framework/control_spin.h"
#include "framework/control_string.h"
#include "platform/ui/control.h"

#include <memory>
#include <string>

namespace plat {
class Dialog;
}

class CControlPath : public plat::Control, public plat::ControlHost {
public:
    static constexpr int kKindCombo = 1;
    static constexpr int kKindEdit = 2;
    // The ids of the field and the "..." button inside the path window: none of a dialog's
    // or sheet's own (IDOK, IDCANCEL), which a search of the whole window would find first.
    static constexpr int kFieldId = 0x7F01;
    static constexpr int kButtonId = 0x7F02;

    CControlPath();
    ~CControlPath() override;

    // Turns the placeholder item id of parent into a file-name field showing path. False
    // when the item is missing.
    bool CreateEdit(plat::Dialog& parent, int id, const char* path);
    // Turns the placeholder item id of page into a combo box of the folders (null-terminated
    // list) with path selected (added first when missing). False when the item is missing.
    bool CreateCombo(plat::Dialog& page, int id, const char* const* folders, const char* path);

    // Combo kind: the chosen or typed folder; edit kind: the field's text. Paths are shown
    // with slashes; an unchanged one gives back the text it was set with.
    std::string GetPath() const;
    // Combo kind: selects path, adding it first when missing; edit kind: sets the text.
    void SetPath(const char* path);

    int Kind() const { return kind_; }

    // The "..." button's command: asks for a folder or a file as the kind says.
    void Browse();

    // ControlHost: the children's notifications.
    void Notify(QWidget* from, int id, int code) override;
    void Unbind(plat::Control* control) override {}
    void Adopt(plat::Control* control) override {}

    void OnWindowDestroying() override;

private:
    class Field;
    bool MakeWindow(plat::Dialog& parent, int id, int kind);

    int kind_ = 0;
    CControlSpin combo_;
    std::unique_ptr<Field> edit_;
    CControlButton button_;
    plat::Dialog* dialog_ = nullptr;
    std::string cached_;
    std::string given_;  // the path as set, before it is shown
};
