// The control kinds of the templates, as handles the framework binds by id.
//
// A control object is bound to its window by a dialog (Dialog::Bind) or by its own Create.
// While bound, the window's notifications reach the control first (OnReflect, which may
// consume them) and then the dialog's OnCommand(id, code). Just before the window is
// destroyed the dialog calls OnWindowDestroying, so a control can keep its value for getters
// called after the dialog has closed. Every operation on a control without a window does
// nothing and answers the empty value (-1 for an index). Texts are Windows-1252.
//
// Notification codes are those of Win32 WM_COMMAND; the report list and the tree deliver
// their changes in the same form (code 1 for a selection change, 2 for a double-click).
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainter;
class QTreeWidgetItem;

namespace plat {

constexpr int BN_CLICKED = 0;
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_SETFOCUS = 0x100;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int EN_CHANGE = 0x300;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_EDITUPDATE = 6;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
constexpr int CBN_SELENDOK = 9;
constexpr int CBN_SELENDCANCEL = 10;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int STN_CLICKED = 0;
constexpr int LVN_ITEMCHANGED = 1;
constexpr int LVN_DBLCLK = 2;
constexpr int TVN_SELCHANGED = 1;
constexpr int TVN_DBLCLK = 2;

// A colour argument that means "the system's own".
constexpr ColorRef kDefaultColor = 0xFFFFFFFF;

class Control;

// What owns bound controls and receives their notifications (a dialog or a page).
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // A notification of the window with this control id.
    virtual void Notify(QWidget* from, int id, int code) = 0;
    // The control is going away: forget it.
    virtual void Unbind(Control* control) = 0;
    // A control made at run time inside the host's window: treat it as bound.
    virtual void Adopt(Control* control) = 0;
};

// Makes host receive the notifications of the controls inside window (null removes it).
void SetControlHost(QWidget* window, ControlHost* host);

// The widget of one template item at a pixel rectangle, child of parent, with its control id,
// styles and notifications wired. Owned by parent.
QWidget* CreateControlWidget(QWidget* parent, const res::ItemTemplate& item, const QRect& rect);

class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool IsWindow() const { return !widget_.isNull(); }
    Wnd Window() const { return Wnd(widget_); }
    QWidget* widget() const { return widget_.data(); }
    int Id() const { return CtrlIdOf(widget_); }

    // Binds to a window; host (may be null) is told when this object goes away first.
    void Attach(QWidget* widget, ControlHost* host);
    void Detach();

    // The bound control of a window, or null.
    static Control* FromWidget(const QWidget* widget);

    // Just before the window is destroyed: keep what getters must still answer.
    virtual void OnWindowDestroying() {}

    // A notification of this control; true consumes it.
    virtual bool OnReflect(int code) { return false; }

    // A key pressed in the control (virtual-key code), before the control sees it; true
    // consumes the key.
    virtual bool OnKeyDown(int vk) { return false; }

    // Text and background colours (kDefaultColor for the system's).
    void SetColors(ColorRef text, ColorRef back);

    // Sends a command to the window that hosts this control (its dialog's OnCommand), as a
    // WM_COMMAND to the parent does; nothing without a window or host.
    void NotifyParent(int id, int code);

protected:
    // Right after Attach.
    virtual void OnAttached() {}

    // Creates the window of an item at a pixel rectangle inside parent and binds to it; the
    // dialog of parent adopts the control (notifications, destroy notification).
    bool CreateItem(QWidget* parent, const res::ItemTemplate& item, const QRect& rect);

private:
    QPointer<QWidget> widget_;
    ControlHost* host_ = nullptr;
};

class StaticCtl : public Control {
public:
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    // Shows an image instead of text (a null pixmap clears it).
    void SetImage(const QPixmap& image);
};

class ButtonCtl : public Control {
public:
    bool Create(QWidget* parent, int id, res::Kind kind, uint32_t style, std::string_view label,
                const QRect& rect);
    // 0 unchecked, 1 checked, 2 indeterminate.
    int GetCheck() const;
    void SetCheck(int state);
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    // Clicks it as the user would (notifications included).
    void Click();
};

class EditCtl : public Control {
public:
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    bool IsMultiLine() const;
    // Most characters the user may enter (0: no limit).
    void LimitText(int max_chars);
    int GetLimitText() const;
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

class ComboCtl : public Control {
public:
    bool Create(QWidget* parent, int id, uint32_t style, const QRect& rect);
    bool IsEditable() const;
    int GetCount() const;
    // Adds (in sorted place with CBS_SORT, else at the end); returns the index.
    int AddString(std::string_view text);
    // Inserts at index (-1 appends); returns the index.
    int InsertString(int index, std::string_view text);
    // Returns the count left, -1 for a bad index.
    int DeleteString(int index);
    void ResetContent();
    // Selects index; -1 or an index outside the list removes the selection and returns -1.
    int SetCurSel(int index);
    int GetCurSel() const;
    std::string GetLBText(int index) const;  // empty for a bad index
    // First item after start (-1: from the top) whose whole text equals text, ignoring case,
    // searching round to start; -1 when none.
    int FindStringExact(int start, std::string_view text) const;
    // The same for the first item that begins with text.
    int FindString(int start, std::string_view text) const;
    // The window text: the edit field's text, or the selected item's.
    std::string GetText() const { return Window().Text(); }
    void SetText(std::string_view text) { Window().SetText(text); }
    // Edit-field selection [start, end) (-1 end = to the end); the caret twice when none.
    void SetEditSel(int start, int end);
    std::pair<int, int> GetEditSel() const;
    int GetDroppedWidth() const;
    void SetDroppedWidth(int pixels);
    void ShowDropDown(bool show);
    bool GetDroppedState() const;
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Height of the selection field in pixels.
    void SetFieldHeight(int pixels);
};

class ListBoxCtl : public Control {
public:
    int GetCount() const;
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);
    void ResetContent();
    // Selects index (single selection); -1 or a bad index removes the selection, returns -1.
    int SetCurSel(int index);
    int GetCurSel() const;
    std::string GetText(int index) const;
    int FindStringExact(int start, std::string_view text) const;
    // Multiple selection.
    void SetSel(int index, bool selected);
    std::vector<int> GetSelItems() const;
    void SetTopIndex(int index);
    int GetTopIndex() const;
    // Tab stops in dialog units of the list's font (tabs in row texts align to them).
    void SetTabStops(const std::vector<int>& dialog_units);
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Owner drawing: paints one row (rect in the list's coordinates).
    using DrawItemFn =
        std::function<void(QPainter& painter, const QRect& rect, int row, bool selected)>;
    void SetDrawItem(DrawItemFn draw);
};

class ReportListCtl : public Control {
public:
    ~ReportListCtl() override;
    // Columns (widths in pixels); alignment 0 left, 1 right, 2 centre.
    int InsertColumn(int column, std::string_view title, int width, int alignment = 0);
    int GetColumnCount() const;
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void DeleteAllColumns();
    // Rows: image is an index into the image list, -1 none.
    int InsertItem(int row, std::string_view text, int image = -1);
    void SetItemText(int row, int column, std::string_view text);
    std::string GetItemText(int row, int column) const;
    void SetItemImage(int row, int image);
    int GetItemCount() const;
    void DeleteItem(int row);
    void DeleteAllItems();
    // The selected row (-1 none); selecting -1 clears it. Changes notify as the user's do.
    int GetSelectedRow() const;
    void SetSelectedRow(int row);
    void EnsureVisible(int row);
    void SetImageList(const std::vector<QPixmap>& images);
    // Asked before a row becomes selected; false refuses it.
    virtual bool OnItemChanging(int row) { return true; }

private:
    std::vector<QPixmap> images_;
};

class TreeCtl : public Control {
public:
    using Item = QTreeWidgetItem*;
    // Adds an item under parent (null: at the top) after the last child; returns it.
    Item InsertItem(std::string_view text, Item parent = nullptr);
    void DeleteAllItems();
    int GetCount() const;
    Item GetSelectedItem() const;
    void SelectItem(Item item);
    std::string GetItemText(Item item) const;
    void SetItemData(Item item, intptr_t data);
    intptr_t GetItemData(Item item) const;
    Item GetParentItem(Item item) const;
    Item GetChildItem(Item item) const;  // first child
    Item GetNextSiblingItem(Item item) const;
    bool ItemHasChildren(Item item) const;
    void Expand(Item item, bool expand);
};

class ProgressCtl : public Control {
public:
    void SetRange(int low, int high);
    // Returns the previous position.
    int SetPos(int pos);
    int GetPos() const;
};

// Tool tips on controls of a window.
class ToolTip {
public:
    void AddTool(Wnd control, std::string_view text);
    void UpdateTipText(Wnd control, std::string_view text);
    // Off removes the tips from their controls; on puts them back.
    void Activate(bool active);

private:
    struct Tool {
        QPointer<QWidget> widget;
        QString text;
    };
    std::vector<Tool> tools_;
    bool active_ = true;
};

}  // namespace plat
