#include "valuation/tv_res.h"

#include "framework/app.h"
#include "framework/bill_viewer.h"
#include "framework/command_images.h"
#include "framework/frame.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "valuation/opt_standard_res.h"
#include "valuation/tv_doc.h"

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace plat::res;
using plat::res::MenuItem;

constexpr uint16_t kCtrl = FVIRTKEY | FCONTROL;
constexpr int kSep = 0;
// Virtual-key codes of the keys that are no letters.
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_F1 = 0x70;

// The shared commands drawn as the program's letters (the framework draws the standard ones).
const CommandMark kTvMarks[] = {
    {1521, "O", QColor(90, 90, 90)},   {1522, "$", QColor(40, 130, 80)},
    {1523, "B", QColor(200, 140, 20)}, {1524, "M", QColor(130, 100, 60)},
    {19014, "F", QColor(70, 70, 150)}, {19016, "G", QColor(50, 140, 140)},
};

MenuTemplate BuildMenu(const TvResProfile& profile) {
    std::vector<MenuItem> report = profile.report_dates;
    report.push_back({kSep, ""});
    report.push_back({ID_REPORT_LIST, "&List..."});
    MenuTemplate menu = {
        kTvResource,
        {{0,
          "&File",
          0,
          {{plat::ID_FILE_NEW, "&New\tCtrl+N"},
           {plat::ID_FILE_OPEN, "&Open...\tCtrl+O"},
           {plat::ID_FILE_CLOSE, "&Close..."},
           {plat::ID_FILE_SAVE, "&Save\tCtrl+S"},
           {plat::ID_FILE_SAVE_AS, "Save &As..."},
           {kSep, ""},
           {ID_MERGE, "&Merge..."},
           {0,
            "&Import",
            0,
            {{ID_IMPORT_TOLVANE, profile.import_item}, {ID_IMPORT_FILES, "To &Files..."}}},
           {0,
            "&Export",
            0,
            {{0, profile.export_from, 0, profile.export_program},
             {0, "From &Files", 0, profile.export_files}}},
           {kSep, ""},
           {plat::ID_FILE_PRINT, "&Print...\tCtrl+P"},
           {kSep, ""},
           {kCmdRecentFirst, "Recent File"},
           {kSep, ""},
           {plat::ID_APP_EXIT, "E&xit"}}},
         {0,
          "&Edit",
          0,
          {{57643, "&Undo\tCtrl+Z"},
           {kSep, ""},
           {57635, "Cu&t\tCtrl+X"},
           {57634, "&Copy\tCtrl+C"},
           {57637, "&Paste\tCtrl+V"},
           {kSep, ""},
           {1100, "&Insert Row\tCtrl+I"},
           {1101, "&Delete Row\tCtrl+D"},
           {1102, "Shift &Row Up\tCtrl+Up"},
           {1103, "Shift R&ow Down\tCtrl+Down"},
           {kSep, ""},
           {1500, "&Find...\tCtrl+F"},
           {kSep, ""},
           {0,
            "&Sort",
            0,
            {{ID_SORT_IDENTIFIER, "By &Identifier"},
             {ID_SORT_CUSIP, "By &CUSIP/SEDOL/ISIN"},
             {ID_SORT_NAME, "By &Name"},
             {ID_SORT_TYPE, "By &Type"}}},
           {kSep, ""},
           {0,
            "&Notes",
            0,
            {{1531, "Note 1\tAlt+F1"},
             {1532, "Note 2\tAlt+F2"},
             {1533, "Note 3\tAlt+F3"},
             {1534, "Note 4\tAlt+F4"},
             {1535, "Note 5\tAlt+F5"},
             {1536, "Note 6\tAlt+F6"},
             {1537, "Note 7\tAlt+F7"},
             {1538, "Note 8\tAlt+F8"}}}}},
         {0,
          "&Lookup",
          0,
          {{1521, "&Put/Call Identifier...\tCtrl+L"},
           {1522, "C&urrency Identifier...\tCtrl+U"},
           {1523, "C&ryptocurrency Identifier...\tCtrl+R"},
           {1524, "Co&mmodity Identifier...\tCtrl+M"},
           {kSep, ""},
           {19014, "&Extract from File...\tShift+Ctrl+X"},
           {19015, "Read from &Grid\tCtrl+G"}}},
         // Alt+V belongs to View.
         {0, "Ev&aluate", 0, profile.evaluate},
         {0, "Re&port", 0, report},
         {0,
          "&Tools",
          0,
          {{kCmdOptions, "&Options..."},
           {ID_TRAINING_MODE, "&Training Mode"},
           {kSep, ""},
           {0,
            "&Billing",
            0,
            {{kCmdBillingViewRecord, "&View Record..."},
             {kCmdBillingPrintMonth, "&Print Month..."},
             {kCmdBillingExportMonth, "&Export Month..."}}},
           {kSep, ""},
           {kCmdIdentity, "&Identity..."},
           {kCmdUpdateUser, "Update User..."}}},
         {0,
          "&View",
          0,
          {{plat::ID_VIEW_TOOLBAR, "&Toolbar"}, {plat::ID_VIEW_STATUS_BAR, "&Status Bar"}}},
         {0,
          "&Help",
          0,
          {{kCmdWebPage, profile.web_item},
           {kCmdContact, "&Contact Us"},
           {kSep, ""},
           {plat::ID_APP_ABOUT, profile.about_item}}}}};
    if (profile.research_menu) {
        // Before Evaluate, after Lookup.
        const MenuItem research = {0,
                                   "&Research",
                                   0,
                                   {{ID_RESEARCH_DEATH, "&Date of Death"},
                                    {ID_RESEARCH_ALTERNATE, "&Alternate Date"},
                                    {ID_RESEARCH_LIST, "&List..."}}};
        menu.items.insert(menu.items.begin() + 3, research);
    }
    return menu;
}

// The platform keeps a pointer to the menu: each profile's lives for the process.
const MenuTemplate& Menu(const TvResProfile& profile) {
    static std::map<const TvResProfile*, std::unique_ptr<MenuTemplate>> built;
    std::unique_ptr<MenuTemplate>& menu = built[&profile];
    if (!menu) menu = std::make_unique<MenuTemplate>(BuildMenu(profile));
    return *menu;
}

void RegisterKeys(const TvResProfile& profile) {
    const uint16_t kAlt = FVIRTKEY | FALT;
    const uint16_t kShiftCtrl = FVIRTKEY | FCONTROL | FSHIFT;
    std::vector<Accel> keys = {
        {kCtrl, 'N', plat::ID_FILE_NEW},
        {kCtrl, 'O', plat::ID_FILE_OPEN},
        {kCtrl, 'S', plat::ID_FILE_SAVE},
        {kCtrl, 'P', plat::ID_FILE_PRINT},
        {kCtrl, 'Z', 57643},
        {kCtrl, 'X', 57635},
        {kCtrl, 'C', 57634},
        {kCtrl, 'V', 57637},
        {kCtrl, 'I', 1100},
        {kCtrl, 'D', 1101},
        {kCtrl, VK_UP, 1102},
        {kCtrl, VK_DOWN, 1103},
        {kCtrl, 'F', 1500},
        {kCtrl, 'L', 1521},
        {kCtrl, 'U', 1522},
        {kCtrl, 'R', 1523},
        {kCtrl, 'M', 1524},
        {kShiftCtrl, 'X', 19014},
        {kCtrl, 'G', 19015},
    };
    keys.insert(keys.end(), profile.date_keys.begin(), profile.date_keys.end());
    for (int n = 0; n < 8; ++n) keys.push_back({kAlt, static_cast<uint16_t>(VK_F1 + n), 1531 + n});
    plat::RegisterAccelerators({kTvResource, keys});
}

void RegisterToolBar(const TvResProfile& profile) {
    std::vector<int> buttons = {57600, 57601, 57603, kSep, 57635, 57634, 57637, kSep};
    buttons.insert(buttons.end(), profile.tool_dates.begin(), profile.tool_dates.end());
    buttons.insert(buttons.end(), {kSep, 1521, 1522, 1523, 1524, kSep, 19014, 19016, kSep, 57643,
                                   19013, 19100, kSep, ID_NEWS_BUTTON, ID_UPGRADE_BUTTON});
    plat::RegisterToolBar({kFrameToolBarId, buttons});
}

void RegisterTexts(const TvResProfile& profile) {
    RegisterStrings({{kTvResource, profile.doc_string}});
    RegisterStrings(profile.texts);
    RegisterStrings({
        {57600, "Create a new portfolio\nNew"},
        {57601, "Open an existing portfolio\nOpen"},
        {57603, "Save the portfolio\nSave"},
        {57607, "Print the holdings\nPrint"},
        {57635, "Cut the selection to the clipboard\nCut"},
        {57634, "Copy the selection to the clipboard\nCopy"},
        {57637, "Paste from the clipboard\nPaste"},
        {57643, "Undo the last action\nUndo"},
        {1521, "Look up a put or call identifier\nPut/Call Identifier"},
        {1522, "Insert a currency\nCurrency Identifier"},
        {1523, "Insert a cryptocurrency\nCryptocurrency Identifier"},
        {1524, "Insert a commodity\nCommodity Identifier"},
        {19013, "Change the program's options\nOptions"},
        {19014, "Extract holdings from a document\nExtract from File"},
        {19016, "Read the grid aloud\nRead from Grid"},
    });
    std::vector<CommandMark> marks = profile.date_marks;
    marks.insert(marks.end(), std::begin(kTvMarks), std::end(kTvMarks));
    CommandImages_Register(profile.menu_bitmaps, marks);
}

}  // namespace

const TvResProfile& TvRes_EstateProfile() {
    static const TvResProfile profile = {
        .doc_string = kTvDocString,
        .import_item = "To &Tolvane...",
        .export_from = "From &Tolvane",
        .export_program = {{1001, "&Date of Death..."},
                           {1002, "&Alternate Date..."},
                           {1003, "D&istribution Date..."},
                           {1004, "A&ppraisal Date..."}},
        .export_files = {{1011, "&Date of Death..."},
                         {1012, "&Alternate Date..."},
                         {1013, "D&istribution Date..."},
                         {1014, "A&ppraisal Date..."}},
        .research_menu = true,
        .evaluate = {{1300, "&Date of Death\tCtrl+E"},
                     {1301, "&Alternate Date\tCtrl+A"},
                     {1302, "D&istribution Date"},
                     {1303, "A&ppraisal Date"}},
        .report_dates = {{1401, "&Date of Death"},
                         {1402, "&Alternate Date"},
                         {1403, "D&istribution Date"},
                         {1404, "A&ppraisal Date"}},
        .web_item = "Tolvane on the & Web...",
        .about_item = "&About Tolvane",
        .date_keys = {{kCtrl, 'E', 1300}, {kCtrl, 'A', 1301}},
        .tool_dates = {1200, 1300, 1401, kSep, 1201, 1301, 1402},
        .texts = {{ID_IMPORT_TOLVANE, "Import portfolio\nImport"},
                  {ID_IMPORT_FILES, "Import data to portfolio files\nImport to Files"},
                  {1200, "Research the date of death\nResearch Date of Death"},
                  {1201, "Research the alternate date\nResearch Alternate Date"},
                  {1300, "Evaluate the date of death\nEvaluate Date of Death"},
                  {1301, "Evaluate the alternate date\nEvaluate Alternate Date"},
                  {1401, "Report the date of death\nReport Date of Death"},
                  {1402, "Report the alternate date\nReport Alternate Date"},
                  {19100, "Visit QMK Systems' Web Site\nTolvane on the Web"}},
        .date_marks = {{1200, "R", QColor(120, 80, 150)},
                       {1300, "E", QColor(40, 120, 160)},
                       {1401, "P", QColor(170, 110, 30)},
                       {1201, "R", QColor(150, 110, 180)},
                       {1301, "E", QColor(80, 160, 200)},
                       {1402, "P", QColor(210, 150, 60)}},
        .menu_bitmaps = kTvMenuBitmaps,
    };
    return profile;
}

void TvRes_Register(const TvResProfile& profile) {
    Register(Menu(profile));
    RegisterKeys(profile);
    RegisterToolBar(profile);
    RegisterTexts(profile);
    OptStandardRes_Register();
}
