/*
 * Builds the option sheet from tables of rows and moves values between the settings and the
 * controls. Admin_RunOptionsSheet makes one page object per entry of Admin_SheetPages. A page's
 * constructor has its template laid out and picks one control per id; OnInitDialog fills the
 * controls and OnOK writes them back. Templates are shared by all programs, so what differs
 * between programs is done afterwards by showing, hiding and moving controls. The pages with a
 * type list show and hide further groups of rows through ShowRows.
 */
#include "admin/qa_pages.h"

#include "admin/core/admin_app.h"
#include "engine/product_options.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "framework/control_sheet.h"
#include "framework/dpi.h"
#include "platform/ui/resources.h"
#include "reports/exchange_types.h"
#include "reports/report_layout.h"

#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

using namespace plat::res;
using K = AdminRowKind;

// Labels without an id of their own get one from their field's id (headings from their place).
constexpr int kLabelIdBase = 30000;
constexpr int kHeadingIdBase = 31000;

// Horizontal places in dialog units: the Billing page's are fixed, the others leave room for
// the longest labels.
constexpr int kLabelX = 7;
constexpr int kBillFieldX = 107;
constexpr int kFieldX = 127;
constexpr int kRowPitch = 15;
constexpr int kFirstPriceTop = 39;
constexpr int kPathPitch = 18;
constexpr int kPageWidth = 304;

// The position matters just for a heading without a label id of its own, so callers may pass 0 for
// other rows. Field 1084 without a label id gets label 31084; a heading in position 3 gets 31003.
int LabelId(const AdminOptionRow& row, int position) {
    if (row.label_id) return row.label_id;
    return row.kind == K::kHeading ? kHeadingIdBase + position : kLabelIdBase + row.id;
}

int FieldWidth(const AdminOptionRow& row) {
    switch (row.kind) {
        case K::kPath:
            return 170;
        case K::kNoYes:
            return 50;
        case K::kIndexList:
        case K::kTextList:
            return 160;
        case K::kText:
            // Short entries such as a five-character number get a narrow field, longer texts the
            // width of a list.
            return row.length <= 5 ? 30 : 160;
        default:
            return 40;
    }
}

ItemTemplate FieldItem(const AdminOptionRow& row, int x, int y) {
    const int cx = FieldWidth(row);
    switch (row.kind) {
        case K::kPath:
            // Holds the place and id of the path control, which ReadRow creates there when the
            // page opens.
            return {Kind::Placeholder, row.id, "[Path]", x, y, cx, 14, WS_TABSTOP};
        case K::kNoYes:
        case K::kIndexList:
        case K::kTextList:
            // As in a Windows dialog template, the height of a combo box includes its dropped
            // list, hence 120 against 12 for an edit field.
            return {Kind::ComboBox,
                    row.id,
                    "",
                    x,
                    y,
                    cx,
                    120,
                    CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
        default:
            return {Kind::EditText,
                    row.id,
                    "",
                    x,
                    y,
                    cx,
                    12,
                    ES_AUTOHSCROLL | WS_TABSTOP,
                    row.kind == K::kUnused ? ITEM_HIDDEN : 0u};
    }
}

// The page's template: one line per row, label then field; each control made once (the
// Billing page's destination is one control for two settings).
const DialogTemplate& PageTemplate(const AdminOptionPage& page) {
    // Each template is laid out once and then found by its id, so nothing that depends on the
    // chosen program may go into it. A deque leaves its elements where they are when one is added
    // at the end, so references returned earlier remain valid.
    static std::deque<DialogTemplate> made;
    for (const DialogTemplate& tpl : made) {
        if (tpl.id == page.template_id) return tpl;
    }
    const bool bill = page.kind == AdminPageKind::kBill;
    const int field_x = bill ? kBillFieldX : kFieldX;
    DialogTemplate tpl{page.template_id,
                       page.caption,
                       WS_CHILD | DS_SETFONT,
                       {"MS Shell Dlg", 8},
                       kPageWidth,
                       0,
                       {}};
    std::vector<int> ids;
    int y = 7;
    for (size_t i = 0; i < page.rows.size(); ++i) {
        const AdminOptionRow& row = page.rows[i];
        if (row.kind != K::kHeading) {
            // A second row on the same control adds no item and takes up no line. Headings are
            // exempt, since they have no field.
            if (std::find(ids.begin(), ids.end(), row.id) != ids.end()) continue;
            ids.push_back(row.id);
        }
        // The prices start on their own line under the path and the destination.
        const bool price = row.kind == K::kPrice || row.kind == K::kUnused;
        // Two lines above at 7 and 22 would put the first price at 37; it is moved down to 39.
        // Later prices are already below that and follow at the normal pitch.
        if (bill && price && y < kFirstPriceTop) y = kFirstPriceTop;
        const int label = LabelId(row, static_cast<int>(i));
        // The label of an unused row is hidden together with its field, but the row still takes up
        // its line.
        const uint32_t hidden = row.kind == K::kUnused ? ITEM_HIDDEN : 0u;
        if (row.kind == K::kHeading) {
            tpl.items.push_back(
                {Kind::LText, label, row.label, kLabelX, y + 2, 200, 8, SS_NOPREFIX});
        } else {
            if (row.label) {
                tpl.items.push_back({Kind::LText, label, row.label, kLabelX, y + 2,
                                     field_x - kLabelX, 8, SS_NOPREFIX, hidden});
            }
            tpl.items.push_back(FieldItem(row, field_x, y));
        }
        // Path rows get a little more room, 18 units instead of 15, except on the Billing page.
        y += row.kind == K::kPath && !bill ? kPathPitch : kRowPitch;
    }
    // The height was unknown when the template was begun with 0; it is the end of the last line
    // plus a small margin.
    tpl.cy = y + 4;
    made.push_back(std::move(tpl));
    Register(made.back());
    return made.back();
}

// Offers the program's own folder first, then the two general ones. If the join gives nothing, the
// general ones are still offered.
std::vector<std::string> FolderChoices(int index) {
    std::vector<std::string> folders;
    const char* program = Admin_ApplicationName(index);
    std::string own = Path_Join("QMK Systems", program ? program : "");
    const char* joined = Path_Join("<My Documents>", own.c_str());
    if (joined) folders.push_back(joined);
    folders.push_back("<My Documents>");
    folders.push_back("<Desktop>");
    return folders;
}

// Counts up to the closing null; a null table counts as empty.
int CountNames(const char* const* names) {
    int count = 0;
    while (names && names[count]) ++count;
    return count;
}

int FindExact(const std::vector<const char*>& names, const char* text) {
    // The last element is the closing null and is left out of the search by i + 1. A null text
    // matches nothing, and the comparison respects case.
    for (size_t i = 0; text && i + 1 < names.size(); ++i) {
        if (std::strcmp(names[i], text) == 0) return static_cast<int>(i);
    }
    return -1;
}

// A text list without a name function takes its names from the report drivers found at run time.
// This has to be tested before row.names is called.
bool IsPrintDriverRow(const AdminOptionRow& row) {
    return row.kind == K::kTextList && !row.names;
}

}  // namespace

CQaPage::CQaPage(AdminPageKind kind, int index)
    : CControlPage(PageTemplate(Admin_OptionPage(kind)).id),
      page_(Admin_OptionPage(kind)),
      index_(index) {
    for (const AdminOptionRow& row : page_.rows) {
        if (row.kind == K::kHeading) continue;
        auto [it, added] = fields_.try_emplace(row.id);
        Field& field = it->second;
        // Of two rows on one control, the one the index shows decides the setting.
        if (!added && !Admin_RowShown(row, index_)) continue;
        field.row = &row;
        // The control was made for the first row with this id and is kept, so rows sharing an id
        // must be of kinds that use the same sort of control.
        if (!added) continue;
        switch (row.kind) {
            case K::kNoYes:
            case K::kIndexList:
            case K::kTextList:
                field.spin = std::make_unique<CControlSpin>();
                break;
            case K::kPath:
                field.path = std::make_unique<CControlPath>();
                break;
            default:
                field.text = std::make_unique<CControlString>();
                break;
        }
    }
}

CQaPage::~CQaPage() = default;

std::string CQaPage::DebugName() const {
    return std::string("CQaPage ") + page_.caption;
}

void CQaPage::DoDataExchange() {
    for (auto& [id, field] : fields_) {
        if (field.spin) Bind(*field.spin, id);
        if (field.text) Bind(*field.text, id);
    }
}

bool CQaPage::OnInitDialog() {
    CControlPage::OnInitDialog();
    // Loaded before the rows are read, because ReadRow takes the driver names from drivers_.
    if (page_.kind == AdminPageKind::kReport) drivers_ = Opt_ListReportDrivers();
    for (auto& [id, field] : fields_) {
        ReadRow(field);
        const AdminOptionRow& row = *field.row;
        // Recorded with the value for OnOK. The value is taken from the control after it was
        // filled, so anything the control does to the text on the way in does not count as a
        // change by the user.
        field.absent = row.section && !Setting_Exists(row.section, row.key);
        field.shown = ValueOf(field);
    }
    for (size_t i = 0; i < page_.rows.size(); ++i) {
        const AdminOptionRow& row = page_.rows[i];
        if (row.kind == K::kHeading) {
            const plat::Wnd heading = Item(LabelId(row, static_cast<int>(i)));
            if (QWidget* text = heading.widget()) {
                QFont bold = text->font();
                bold.setBold(true);
                text->setFont(bold);
            }
            heading.Show(Admin_RowShown(row, index_));
            continue;
        }
        // Where two rows share a control, the one that did not win in the constructor must not
        // touch its visibility, or it could hide the control of the other.
        if (fields_[row.id].row != &row) continue;
        ShowRow(row, Admin_RowShown(row, index_) && !(row.flags & kRowAlwaysHidden) &&
                         row.kind != K::kUnused);
    }
    // Comes last, as it moves controls that are already filled and shown or hidden.
    if (page_.kind == AdminPageKind::kBill) PlacePriceRows();
    return true;
}

void CQaPage::ReadRow(Field& field) {
    const AdminOptionRow& row = *field.row;
    const char* stored = row.section ? Setting_GetString(row.section, row.key) : nullptr;
    switch (row.kind) {
        case K::kNoYes:
            field.spin->SetBool(CControlSpin::kKindNoYes, Setting_GetBool(row.section, row.key));
            break;
        case K::kIndexList: {
            const int value = Setting_GetInt(row.section, row.key);
            // With four names, a stored 2 selects the third one, while a stored 7 or -1 leaves the
            // box without a selection. WriteRow then skips the row, so the stored number survives
            // an OK unless the user picks a name.
            if (value >= 0 && value < CountNames(row.names())) {
                field.spin->SetItemsAndSelect(row.names(), value);
            } else {
                field.spin->SetItems(row.names());
                // The qualified name calls the base class's SetCurSel directly; -1 clears the
                // selection.
                field.spin->plat::ComboCtl::SetCurSel(-1);
                field.unlisted = true;
            }
            break;
        }
        case K::kTextList: {
            std::vector<const char*> names;
            if (IsPrintDriverRow(row)) {
                // The list borrows the texts of drivers_, which must not change while names is in
                // use.
                for (const std::string& name : drivers_) names.push_back(name.c_str());
                // The driver in effect is asked for, replacing the setting's own text read above.
                stored = Report_GetPrintDriver();
            } else {
                for (const char* const* n = row.names(); *n; ++n) names.push_back(*n);
            }
            names.push_back(nullptr);
            // A stored text that is not in the list gives -1, so no name is selected and OK leaves
            // the stored text alone.
            const int found = FindExact(names, stored);
            field.spin->SetItems(names.data());
            field.spin->plat::ComboCtl::SetCurSel(found);
            field.unlisted = found < 0;
            break;
        }
        case K::kInteger: {
            // Some numbers are kept as text. A missing one reads as 0, and atoi stops at the first
            // character that is not part of the number.
            const int value = (row.flags & kRowAsText) ? std::atoi(stored ? stored : "")
                                                       : Setting_GetInt(row.section, row.key);
            field.text->InitInteger(value, row.minimum, row.maximum, row.length, row.default_text,
                                    nullptr);
            break;
        }
        case K::kText:
            field.text->InitText(static_cast<uint32_t>(row.text_kind), stored ? stored : "",
                                 row.length, row.default_text);
            break;
        case K::kPath: {
            const std::vector<std::string> folders = FolderChoices(index_);
            std::vector<const char*> list;
            for (const std::string& folder : folders) list.push_back(folder.c_str());
            list.push_back(nullptr);
            // The text as stored, so that OK without a change stores the same text; the
            // folder getter's fallback only when there is none.
            const char* path =
                stored && *stored ? stored : Folder_GetSetting(0, row.section, row.key);
            // Creates the control at the placeholder's id. This is why DoDataExchange binds the
            // lists and edit fields but not the paths.
            field.path->CreateCombo(*this, row.id, list.data(), path ? path : "");
            // The control reserves room for a drop-down below its field: keep the rows close.
            if (QWidget* box = Item(row.id).widget())
                box->resize(box->width(), box->childrenRect().bottom() + 1);
            break;
        }
        case K::kPrice:
            // The field shows the price in effect, with the maker's price as its default text, and
            // accepts 0 to 99.99.
            field.text->InitReal(Bill_GetUserPrice(row.bill_code, row.bill_flags), 0, 99.99,
                                 row.length, Admin_MakerPriceText(row).c_str(), "%.2f");
            break;
        case K::kUnused:
            field.text->InitText(kStringText, "", 5, "");
            break;
        case K::kHeading:
            break;
    }
}

// Rows the program does not have are skipped. Rows hidden because of the chosen type are still
// written, since Admin_RowShown is given just the row and the program and not what is on the
// screen.
void CQaPage::OnOK() {
    for (const auto& [id, field] : fields_) {
        if (!Admin_RowShown(*field.row, index_)) continue;
        // A setting no layer holds stays missing unless the user changed what was shown.
        if (field.absent && ValueOf(field) == field.shown) continue;
        WriteRow(field);
    }
}

// Turns the state of a control into text so that OnInitDialog and OnOK can compare before and
// after whatever the control is. A list gives its position, for example "2", and not its text.
std::string CQaPage::ValueOf(const Field& field) {
    if (field.spin) return std::to_string(field.spin->GetCurSel());
    if (field.text) return field.text->GetRawText();
    if (field.path) return field.path->GetPath();
    return "";
}

void CQaPage::WriteRow(const Field& field) {
    const AdminOptionRow& row = *field.row;
    const char* section = row.section;
    const char* key = row.key;
    switch (row.kind) {
        case K::kNoYes:
            (void)Setting_SetBool(section, key, field.spin->GetCurSel() == 1);
            break;
        case K::kIndexList:
            // Without a selection there is no number to store, and the value that is not in the
            // list stays.
            if (field.spin->GetCurSel() >= 0)
                (void)Setting_SetInt(section, key, field.spin->GetCurSel());
            break;
        case K::kTextList:
            if (field.spin->GetCurSel() >= 0) {
                const char* text = field.spin->GetSelectedText();
                (void)Setting_SetString(section, key, text ? text : "");
            }
            break;
        case K::kInteger:
            // Written back in the form in which ReadRow expects it.
            if (row.flags & kRowAsText) {
                (void)Setting_SetString(section, key, field.text->GetText().c_str());
            } else {
                (void)Setting_SetInt(section, key, field.text->GetInteger());
            }
            break;
        case K::kText:
            (void)Setting_SetString(section, key, field.text->GetRawText().c_str());
            break;
        case K::kPath:
            (void)Setting_SetString(section, key, field.path->GetPath().c_str());
            break;
        case K::kPrice: {
            // Today's maker price is what a missing key means, so it is not stored.
            const double typed = std::atof(field.text->GetText().c_str());
            const double maker = Bill_GetMakerPrice(Date_Today(), row.bill_code, row.bill_flags);
            // Compared in whole cents, because two doubles for the same price may differ in their
            // last digits. With a maker price of 12.5, a typed "12.50" gives 1250 on both sides
            // and the key is deleted; "12.51" gives 1251 and is stored.
            if (std::llround(typed * 100) == std::llround(maker * 100)) {
                (void)Setting_Delete(section, key);
            } else {
                (void)Setting_SetString(section, key, field.text->GetRawText().c_str());
            }
            break;
        }
        case K::kUnused:
        case K::kHeading:
            break;
    }
}

// Null stands for three cases: no field with this id, a field that is not a list, or a list
// without a selection. Callers have to test for it.
const char* CQaPage::SelectedText(int id) const {
    const auto it = fields_.find(id);
    if (it == fields_.end() || !it->second.spin || it->second.spin->GetCurSel() < 0) return nullptr;
    return it->second.spin->GetSelectedText();
}

void CQaPage::ShowRows(unsigned flags, bool show) {
    for (const AdminOptionRow& row : page_.rows) {
        // One common flag is enough, so a mask of several groups reaches the rows of all of them.
        // Rows the program does not have are left alone, so showing a group cannot bring them up.
        if ((row.flags & flags) && Admin_RowShown(row, index_)) ShowRow(row, show);
    }
}

void CQaPage::ShowRow(const AdminOptionRow& row, bool show) {
    // The label has its own window and must be switched along with the field.
    if (row.label) Item(LabelId(row, 0)).Show(show);
    Item(row.id).Show(show);
}

// Puts the price rows where they belong for this program, since the shared template gives each row
// a line whether the program shows it or not.
void CQaPage::PlacePriceRows() {
    for (const AdminOptionRow& row : page_.rows) {
        const int top = Admin_PriceRowTop(page_, row, index_);
        // A negative top means that the row is not to be moved.
        if (top < 0) continue;
        const plat::Wnd label = Item(LabelId(row, 0));
        const plat::Wnd field = Item(row.id);
        // The sizes are read in pixels and reused unchanged; just the positions are converted from
        // dialog units. The label sits 2 units lower than its field, as in PageTemplate.
        const QRect label_rect = label.Rect();
        const QRect field_rect = field.Rect();
        label.Move(Dpi_DialogUnitsToPixelsX(kLabelX), Dpi_DialogUnitsToPixelsY(top + 2),
                   label_rect.width(), label_rect.height());
        field.Move(Dpi_DialogUnitsToPixelsX(kBillFieldX), Dpi_DialogUnitsToPixelsY(top),
                   field_rect.width(), field_rect.height());
    }
}

bool CQaPageComm::OnInitDialog() {
    CQaPage::OnInitDialog();
    // Run once by hand so that the proxy rows fit the stored type before the user picks another.
    OnTypeChange();
    return true;
}

bool CQaPageComm::OnCommand(int id, int code) {
    if (id == 1084 && code == plat::CBN_SELCHANGE) {
        OnTypeChange();
        return true;
    }
    return CQaPage::OnCommand(id, code);
}

void CQaPageComm::OnTypeChange() {
    const char* type = SelectedText(1084);
    // The proxy rows go away just for the first type name. With no type selected they are shown.
    ShowRows(kRowProxy, !(type && std::strcmp(type, Setting_GetProxyTypeNames()[0]) == 0));
}

bool CQaPageImport::OnInitDialog() {
    CQaPage::OnInitDialog();
    // The base class has shown the rows of all groups by now; this leaves those that the stored
    // type uses.
    OnTypeChange();
    return true;
}

bool CQaPageImport::OnCommand(int id, int code) {
    if (id == 1353 && code == plat::CBN_SELCHANGE) {
        OnTypeChange();
        return true;
    }
    return CQaPage::OnCommand(id, code);
}

void CQaPageImport::OnTypeChange() {
    int custom = 0, fixed_columns = 0, fields = 0;
    const char* type = SelectedText(1353);
    // With no type, or one that Import_FindType does not know, the three values stay 0 and the
    // groups stay hidden.
    const int position = type ? Import_FindType(type) : -1;
    if (position >= 0) (void)Import_GetTypeOptions(position, &custom, &fixed_columns, &fields);
    // The groups appear without taking the focus: it stays where the user had it, and a field
    // whose group goes hands it to the type rather than to the next control in the chain.
    QWidget* const window = Item(1353).widget() ? Item(1353).widget()->window() : nullptr;
    // Noted before any row is hidden, because Qt moves the focus away from a widget that is being
    // hidden.
    QWidget* const focused = window ? window->focusWidget() : nullptr;
    // Hides everything first and then shows the groups in use, so a row flagged for both custom
    // and fixed types stays visible if either applies.
    ShowRows(kRowCustom | kRowFixed | kRowFields, false);
    if (custom) ShowRows(kRowCustom, true);
    if (fixed_columns) ShowRows(kRowFixed, true);
    if (fields) ShowRows(kRowFields, true);
    if (!window || !focused) return;
    // Asks whether the field would be visible within the window, which also gives the right answer
    // while the window itself is not on the screen yet, as during OnInitDialog.
    if (!focused->isVisibleTo(window)) {
        Item(1353).Focus();
    } else if (window->focusWidget() != focused) {
        focused->setFocus(Qt::OtherFocusReason);
    }
}

bool CQaPageExport::OnCommand(int id, int code) {
    if (id == 1011 && code == plat::CBN_SELCHANGE) {
        OnTypeChange();
        return true;
    }
    return CQaPage::OnCommand(id, code);
}

void CQaPageExport::OnTypeChange() {
    // Whatever type is chosen, these rows stay hidden, as CQaPage::OnInitDialog left them.
    ShowRows(kRowAlwaysHidden, false);
}

int Admin_RunOptionsSheet(int index, const std::string& caption, QWidget* parent) {
    // An index without a program name opens no sheet.
    if (!Admin_ApplicationName(index)) return plat::kDialogNotRun;
    // Owns the pages. Because it is declared before the sheet, the sheet, which is given plain
    // pointers, is destroyed first.
    std::vector<std::unique_ptr<CQaPage>> pages;
    // The order of this list is the order in which the pages are added to the sheet.
    for (const AdminOptionPage* page : Admin_SheetPages(index)) {
        switch (page->kind) {
            case AdminPageKind::kMain:
                pages.push_back(std::make_unique<CQaPageMain>(index));
                break;
            case AdminPageKind::kCalc:
                pages.push_back(std::make_unique<CQaPageCalc>(index));
                break;
            case AdminPageKind::kComm:
                pages.push_back(std::make_unique<CQaPageComm>(index));
                break;
            case AdminPageKind::kImport:
                pages.push_back(std::make_unique<CQaPageImport>());
                break;
            case AdminPageKind::kExport:
                pages.push_back(std::make_unique<CQaPageExport>());
                break;
            case AdminPageKind::kReport:
                pages.push_back(std::make_unique<CQaPageReport>(index));
                break;
            case AdminPageKind::kBill:
                pages.push_back(std::make_unique<CQaPageBill>(index));
                break;
        }
    }
    CControlSheet sheet(caption, parent, 0, true);
    for (auto& page : pages) sheet.AddPage(page.get());
    return sheet.DoModal();
}
