// EditCtl: the one-line and multi-line edit fields. The length limit holds the user's typing
// and pasting only: text the program sets is never cut.
#pragma once

#include "platform/ui/control.h"

#include <string>
#include <string_view>
#include <utility>

class QPlainTextEdit;

namespace plat {

// Inserts the clipboard's text as plain text at the caret of a multi-line field; false (and
// nothing changed) when the clipboard holds no text or the field is read-only.
bool PasteClipboardText(QPlainTextEdit* editor);

class EditCtl : public Control {
public:
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    bool IsMultiLine() const;
    // Most characters the user's typing and pasting may fill (0: no limit); text set by the
    // program is never cut.
    void LimitText(int max_chars);
    int GetLimitText() const;
    // Inserts text at the caret (replacing the selection) as the user's typing or pasting:
    // what would pass the length limit is left out.
    void InsertTyped(std::string_view text);
    // Selects [start, end); end -1 = to the end; start -1 removes the selection.
    void SetSel(int start, int end);
    // The selection [start, end), or the caret position twice.
    std::pair<int, int> GetSel() const;
    void ReplaceSel(std::string_view text);
    void SetReadOnly(bool read_only);
    bool IsReadOnly() const;
    bool CanUndo() const;
    void Undo();
    void Copy();
    void Cut();
    void Paste();
    void Clear();  // deletes the selection
    // Hides what is typed behind a character (0 shows it).
    void SetPasswordChar(char ch);
};

}  // namespace plat
