// Resources as C++ tables: dialog templates in dialog units, menus, accelerators, string
// tables and images, each registered by id at start by the program that owns it.
//
// Style bits keep their Win32 names and values so that the templates read like resource
// scripts. Positions and sizes are dialog units: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
#pragma once

#include "platform/ui/command_ids.h"

#include <QKeySequence>
#include <QPixmap>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::res {

// Dialog end codes and the standard command ids of dialog buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;
constexpr int IDC_STATIC = -1;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_EX_STATICEDGE = 0x00020000;
// Not a Win32 bit: an item whose ex_style has it starts hidden (the resource script's
// "NOT WS_VISIBLE"; items are visible otherwise, as resource statements make them).
constexpr uint32_t ITEM_HIDDEN = 0x40000000;

// Dialog styles.
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t DS_CONTROL = 0x400;
constexpr uint32_t DS_CENTER = 0x800;

// Static styles.
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_ICON = 0x3;
constexpr uint32_t SS_BITMAP = 0xE;
constexpr uint32_t SS_ETCHEDHORZ = 0x10;
constexpr uint32_t SS_NOPREFIX = 0x80;
constexpr uint32_t SS_NOTIFY = 0x100;
constexpr uint32_t SS_CENTERIMAGE = 0x200;
constexpr uint32_t SS_SUNKEN = 0x1000;

// Edit styles.
constexpr uint32_t ES_LEFT = 0x0;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_UPPERCASE = 0x8;
constexpr uint32_t ES_LOWERCASE = 0x10;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOVSCROLL = 0x40;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_WANTRETURN = 0x1000;
constexpr uint32_t ES_NUMBER = 0x2000;

// Button styles (the kind decides push, check, radio or group box).
constexpr uint32_t BS_LEFTTEXT = 0x20;
constexpr uint32_t BS_MULTILINE = 0x2000;

// Combo box styles.
constexpr uint32_t CBS_SIMPLE = 0x1;
constexpr uint32_t CBS_DROPDOWN = 0x2;
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr uint32_t CBS_AUTOHSCROLL = 0x40;
constexpr uint32_t CBS_SORT = 0x100;

// List box styles.
constexpr uint32_t LBS_NOTIFY = 0x1;
constexpr uint32_t LBS_SORT = 0x2;
constexpr uint32_t LBS_MULTIPLESEL = 0x8;
constexpr uint32_t LBS_OWNERDRAWFIXED = 0x10;
constexpr uint32_t LBS_USETABSTOPS = 0x80;
constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
constexpr uint32_t LBS_EXTENDEDSEL = 0x800;

// List view (report) and tree styles.
constexpr uint32_t LVS_SINGLESEL = 0x4;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x8;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t TVS_HASBUTTONS = 0x1;
constexpr uint32_t TVS_HASLINES = 0x2;
constexpr uint32_t TVS_LINESATROOT = 0x4;

// What a template item creates.
enum class Kind {
    LText,       // static text, left aligned
    RText,       // static text, right aligned
    CText,       // static text, centred
    EditText,    // edit field (multi-line with ES_MULTILINE)
    PushButton,  // push button
    DefPush,     // the default push button
    CheckBox,    // check box that toggles itself
    Radio,       // radio button; WS_GROUP starts a new group of exclusive buttons
    GroupBox,    // frame with a title around other items
    ComboBox,    // drop-down list (CBS_DROPDOWNLIST) or editable (CBS_DROPDOWN); cy = open height
    ListBox,     // list of rows
    ListView,    // report list: columns and rows
    TreeView,    // tree of items
    Progress,    // progress bar, range 0-100
    Picture,     // image by id (image_id)
    Placeholder  // empty area that the owner replaces by a control made at run time
};

struct ItemTemplate {
    Kind kind;
    int id;
    const char* text;  // Windows-1252; '&' marks a mnemonic, "&&" is a plain '&'
    int x, y, cx, cy;  // dialog units
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int image_id = 0;  // Picture: the image shown
};

struct FontRef {
    const char* face;
    int points;
};

struct DialogTemplate {
    int id;
    const char* caption;
    uint32_t style;
    FontRef font;  // used when style has DS_SETFONT; "MS Shell Dlg" 8 otherwise
    int cx, cy;    // client size in dialog units
    std::vector<ItemTemplate> items;
    uint32_t ex_style = 0;
};

// Registers a template for look-up by its id; a later one with the same id replaces it.
// The template must outlive its use (templates are constants).
void Register(const DialogTemplate& tpl);

// The registered template, or null.
const DialogTemplate* FindDialog(int id);

// Menus: a tree of items; id 0 with no text is a separator, an item with children a submenu.
constexpr uint32_t MF_GRAYED = 0x1;
constexpr uint32_t MF_CHECKED = 0x8;

struct MenuItem {
    CommandId id;      // kNoCommand for a submenu, ID_SEPARATOR with no text for a separator
    const char* text;  // "&Copy\tCtrl+C": the part after the tab is shown as the shortcut
    uint32_t flags = 0;
    // A submenu's items; "{}" lets lists of {id, text} leave them out without a warning.
    std::vector<MenuItem> items{};
    int image_id = 0;  // an image shown beside the item (0: none)
};

struct MenuTemplate {
    int id;
    // A submenu's items; "{}" lets lists of {id, text} leave them out without a warning.
    std::vector<MenuItem> items{};
};

void Register(const MenuTemplate& menu);
const MenuTemplate* FindMenu(int id);

// Accelerators: virtual-key code with modifier flags.
constexpr uint16_t FVIRTKEY = 0x1;
constexpr uint16_t FSHIFT = 0x4;
constexpr uint16_t FCONTROL = 0x8;
constexpr uint16_t FALT = 0x10;

struct Accel {
    uint16_t flags;
    uint16_t key;  // virtual-key code (FVIRTKEY) or a character
    CommandId command;
};

// The key sequence of an accelerator; empty for a key that has no Qt equivalent.
QKeySequence ToKeySequence(const Accel& accel);

// String tables.
struct StringEntry {
    int id;
    const char* text;
};

void RegisterStrings(const std::vector<StringEntry>& entries);

// A command's string: "prompt\ntip", the status bar's prompt and the tool bar's tip.
struct CommandString {
    CommandId id;
    const char* text;
};

void RegisterStrings(const std::vector<CommandString>& entries);

// The string of id; empty when there is none.
std::string LoadString(int id);
std::string LoadString(CommandId id);

// Images by id: a registered image first, else the program's ":/res/<id>.png".
// A missing image gives a null pixmap.
void RegisterImage(int id, const QPixmap& image);
QPixmap LoadImage(int id);

// The index-th square (size x size, left to right) of an image strip; null when outside.
QPixmap ImageFromStrip(int id, int index, int size);

}  // namespace plat::res
