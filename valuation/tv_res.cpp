/*
 * Builds the main window's menu, keys, tool bar, strings and command images from fixed shared
 * entries plus one profile's data, and registers them with the platform. TvRes_Register drives the
 * builders one after another, and they meet only through command ids: a menu item, its key, its
 * button, its tool tip and its image belong together because they carry the same id. The menu is
 * cached for each profile, while the other tables are built afresh on each call.
 */
#include "valuation/tv_res.h"

#include "engine/report_types.h"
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

// FVIRTKEY makes the key a virtual-key code instead of a character; for letters that code equals
// the upper-case ASCII letter, so 'N' works as it stands.
constexpr uint16_t kCtrl = FVIRTKEY | FCONTROL;
constexpr plat::CommandId kSep = plat::ID_SEPARATOR;
// Virtual-key codes of the keys that are no letters.
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_DOWN = 0x28;
// The function keys have consecutive codes, which RegisterKeys relies on when it adds n to this
// one.
constexpr uint16_t VK_F1 = 0x70;

// The shared commands drawn as the program's letters (the framework draws the standard ones).
const CommandMark kTvMarks[] = {
    {kCmdLookupPutCall, "O", QColor(90, 90, 90)},  {kCmdLookupCurrency, "$", QColor(40, 130, 80)},
    {kCmdLookupCrypto, "B", QColor(200, 140, 20)}, {kCmdLookupCommodity, "M", QColor(130, 100, 60)},
    {kCmdExtract, "F", QColor(70, 70, 150)},       {kCmdReadGridButton, "G", QColor(50, 140, 140)},
};

// Returns the menu by value, with the profile's items placed among the shared ones. An entry with
// kNoCommand is a submenu and holds its own items. The key named after a tab is only text: the
// working key comes from RegisterKeys or the profile's date_keys, so a changed shortcut must be
// edited in both places.
MenuTemplate BuildMenu(const TvResProfile& profile) {
    // A copy, because the profile is const and is used again. The estate program's four dates
    // become six entries here: the dates, a separator and the list command.
    std::vector<MenuItem> report = profile.report_dates;
    report.push_back({kSep, ""});
    report.push_back({ID_REPORT_LIST, "&List..."});
    MenuTemplate menu = {
        kTvResource,
        {{plat::kNoCommand,
          "&File",
          0,
          {{plat::ID_FILE_NEW, "&New\tCtrl+N"},
           {plat::ID_FILE_OPEN, "&Open...\tCtrl+O"},
           {plat::ID_FILE_CLOSE, "&Close..."},
           {plat::ID_FILE_SAVE, "&Save\tCtrl+S"},
           {plat::ID_FILE_SAVE_AS, "Save &As..."},
           {kSep, ""},
           {ID_MERGE, "&Merge..."},
           {plat::kNoCommand,
            "&Import",
            0,
            {{ID_IMPORT_TOLVANE, profile.import_item}, {ID_IMPORT_FILES, "To &Files..."}}},
           {plat::kNoCommand,
            "&Export",
            0,
            {{plat::kNoCommand, profile.export_from, 0, profile.export_program},
             {plat::kNoCommand, "From &Files", 0, profile.export_files}}},
           {kSep, ""},
           {plat::ID_FILE_PRINT, "&Print...\tCtrl+P"},
           {kSep, ""},
           {ID_FILE_MRU_FIRST, "Recent File"},
           {kSep, ""},
           {plat::ID_APP_EXIT, "E&xit"}}},
         {plat::kNoCommand,
          "&Edit",
          0,
          {{ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
           {kSep, ""},
           {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
           {ID_EDIT_COPY, "&Copy\tCtrl+C"},
           {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
           {kSep, ""},
           {kCmdInsertRow, "&Insert Row\tCtrl+I"},
           {kCmdDeleteRow, "&Delete Row\tCtrl+D"},
           {kCmdRowUp, "Shift &Row Up\tCtrl+Up"},
           {kCmdRowDown, "Shift R&ow Down\tCtrl+Down"},
           {kSep, ""},
           {kCmdFind, "&Find...\tCtrl+F"},
           {kSep, ""},
           {plat::kNoCommand,
            "&Sort",
            0,
            {{ID_SORT_IDENTIFIER, "By &Identifier"},
             {ID_SORT_CUSIP, "By &CUSIP/SEDOL/ISIN"},
             {ID_SORT_NAME, "By &Name"},
             {ID_SORT_TYPE, "By &Type"}}},
           {kSep, ""},
           {plat::kNoCommand,
            "&Notes",
            0,
            {{kCmdNoteFirst + 0, "Note 1\tAlt+F1"},
             {kCmdNoteFirst + 1, "Note 2\tAlt+F2"},
             {kCmdNoteFirst + 2, "Note 3\tAlt+F3"},
             {kCmdNoteFirst + 3, "Note 4\tAlt+F4"},
             {kCmdNoteFirst + 4, "Note 5\tAlt+F5"},
             {kCmdNoteFirst + 5, "Note 6\tAlt+F6"},
             {kCmdNoteFirst + 6, "Note 7\tAlt+F7"},
             {kCmdNoteFirst + 7, "Note 8\tAlt+F8"}}}}},
         {plat::kNoCommand,
          "&Lookup",
          0,
          {{kCmdLookupPutCall, "&Put/Call Identifier...\tCtrl+L"},
           {kCmdLookupCurrency, "C&urrency Identifier...\tCtrl+U"},
           {kCmdLookupCrypto, "C&ryptocurrency Identifier...\tCtrl+R"},
           {kCmdLookupCommodity, "Co&mmodity Identifier...\tCtrl+M"},
           {kSep, ""},
           {kCmdExtract, "&Extract from File...\tShift+Ctrl+X"},
           {kCmdReadGrid, "Read from &Grid\tCtrl+G"}}},
         // Alt+V belongs to View.
         {plat::kNoCommand, "Ev&aluate", 0, profile.evaluate},
         {plat::kNoCommand, "Re&port", 0, report},
         {plat::kNoCommand,
          "&Tools",
          0,
          {{kCmdOptions, "&Options..."},
           {kCmdTrainingMode, "&Training Mode"},
           {kSep, ""},
           {plat::kNoCommand,
            "&Billing",
            0,
            {{kCmdBillingViewRecord, "&View Record..."},
             {kCmdBillingPrintMonth, "&Print Month..."},
             {kCmdBillingExportMonth, "&Export Month..."}}},
           {kSep, ""},
           {kCmdIdentity, "&Identity..."},
           {kCmdUpdateUser, "Update User..."}}},
         {plat::kNoCommand,
          "&View",
          0,
          {{plat::ID_VIEW_TOOLBAR, "&Toolbar"}, {plat::ID_VIEW_STATUS_BAR, "&Status Bar"}}},
         {plat::kNoCommand,
          "&Help",
          0,
          {{kCmdWebPage, profile.web_item},
           {kCmdContact, "&Contact Us"},
           {kSep, ""},
           {plat::ID_APP_ABOUT, profile.about_item}}}}};
    if (profile.research_menu) {
        // Before Evaluate, after Lookup.
        const MenuItem research = {plat::kNoCommand,
                                   "&Research",
                                   0,
                                   {{ID_RESEARCH_DEATH, "&Date of Death"},
                                    {ID_RESEARCH_ALTERNATE, "&Alternate Date"},
                                    {ID_RESEARCH_LIST, "&List..."}}};
        // The position counts top-level menus from 0: File is 0, Edit 1 and Lookup 2, so Research
        // becomes 3 and Evaluate moves to 4. Adding or removing a menu in front of Evaluate means
        // changing this offset too.
        menu.items.insert(menu.items.begin() + 3, research);
    }
    return menu;
}

// The platform keeps a pointer to the menu: each profile's lives for the process.
const MenuTemplate& Menu(const TvResProfile& profile) {
    // Keyed by the profile's address, not its contents. A profile must therefore outlive its use
    // here: a different one later placed at the same address would be given the earlier menu, and
    // changes made to a profile after its first registration do not reach its menu.
    static std::map<const TvResProfile*, std::unique_ptr<MenuTemplate>> built;
    // The first request for a profile creates an empty slot, which the next line fills; later
    // requests find it filled and return the same object. The reference writes straight into the
    // map.
    std::unique_ptr<MenuTemplate>& menu = built[&profile];
    if (!menu) menu = std::make_unique<MenuTemplate>(BuildMenu(profile));
    return *menu;
}

// Joins the shared keys, the profile's date keys and the eight note keys into one table. The keys
// must agree with the shortcuts shown in BuildMenu and in the profile's evaluate items.
void RegisterKeys(const TvResProfile& profile) {
    const uint16_t kAlt = FVIRTKEY | FALT;
    const uint16_t kShiftCtrl = FVIRTKEY | FCONTROL | FSHIFT;
    std::vector<Accel> keys = {
        {kCtrl, 'N', plat::ID_FILE_NEW},
        {kCtrl, 'O', plat::ID_FILE_OPEN},
        {kCtrl, 'S', plat::ID_FILE_SAVE},
        {kCtrl, 'P', plat::ID_FILE_PRINT},
        {kCtrl, 'Z', ID_EDIT_UNDO},
        {kCtrl, 'X', ID_EDIT_CUT},
        {kCtrl, 'C', ID_EDIT_COPY},
        {kCtrl, 'V', ID_EDIT_PASTE},
        {kCtrl, 'I', kCmdInsertRow},
        {kCtrl, 'D', kCmdDeleteRow},
        {kCtrl, VK_UP, kCmdRowUp},
        {kCtrl, VK_DOWN, kCmdRowDown},
        {kCtrl, 'F', kCmdFind},
        {kCtrl, 'L', kCmdLookupPutCall},
        {kCtrl, 'U', kCmdLookupCurrency},
        {kCtrl, 'R', kCmdLookupCrypto},
        {kCtrl, 'M', kCmdLookupCommodity},
        {kShiftCtrl, 'X', kCmdExtract},
        {kCtrl, 'G', kCmdReadGrid},
    };
    // The estate profile adds Ctrl+E and Ctrl+A here. The shared list leaves both free, and a
    // profile's keys should not reuse a combination from that list.
    keys.insert(keys.end(), profile.date_keys.begin(), profile.date_keys.end());
    // The notes' keys and commands run in step: n = 0 pairs Alt+F1 with kCmdNoteFirst, and n = 7
    // gives 0x70 + 7 = 0x77, Alt+F8, with kCmdNoteFirst + 7. The Notes submenu lists the same
    // eight pairs.
    for (int n = 0; n < 8; ++n)
        keys.push_back({kAlt, static_cast<uint16_t>(VK_F1 + n), kCmdNoteFirst + n});
    // Registered under the same resource id as the menu and the document string, which is how the
    // main window's parts belong together.
    plat::RegisterAccelerators({kTvResource, keys});
}

// Lays out the buttons from left to right: file, clipboard, the profile's dates, look-ups,
// extraction and reading, then the general commands.
void RegisterToolBar(const TvResProfile& profile) {
    std::vector<plat::CommandId> buttons = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE,  kSep,
                                            ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, kSep};
    // The shared parts put a separator on both sides of this group, so tool_dates needs separators
    // only between its own buttons, as the estate profile has one between its two dates.
    buttons.insert(buttons.end(), profile.tool_dates.begin(), profile.tool_dates.end());
    // The grid button has its own command, kCmdReadGridButton, while the menu item and Ctrl+G send
    // kCmdReadGrid. A handler or a state change for one id does not cover the other.
    buttons.insert(buttons.end(),
                   {kSep, kCmdLookupPutCall, kCmdLookupCurrency, kCmdLookupCrypto,
                    kCmdLookupCommodity, kSep, kCmdExtract, kCmdReadGridButton, kSep, ID_EDIT_UNDO,
                    kCmdOptions, kCmdWebPage, kSep, kCmdMessageCenter, kCmdUpgrade});
    plat::RegisterToolBar({kFrameToolBarId, buttons});
}

// Registers the document string, the profile's texts and the shared texts, then the images. A
// profile's texts should cover the commands that it alone puts on the tool bar, since the shared
// list has none for the date commands.
void RegisterTexts(const TvResProfile& profile) {
    RegisterStrings({{kTvResource, profile.doc_string}});
    RegisterStrings(profile.texts);
    // Each string holds two parts split by a newline: the longer prompt, then the short tool tip.
    // For ID_FILE_NEW the prompt is "Create a new portfolio" and the tip is "New".
    RegisterStrings({
        {ID_FILE_NEW, "Create a new portfolio\nNew"},
        {ID_FILE_OPEN, "Open an existing portfolio\nOpen"},
        {ID_FILE_SAVE, "Save the portfolio\nSave"},
        {ID_FILE_PRINT, "Print the holdings\nPrint"},
        {ID_EDIT_CUT, "Cut the selection to the clipboard\nCut"},
        {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
        {ID_EDIT_PASTE, "Paste from the clipboard\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {kCmdLookupPutCall, "Look up a put or call identifier\nPut/Call Identifier"},
        {kCmdLookupCurrency, "Insert a currency\nCurrency Identifier"},
        {kCmdLookupCrypto, "Insert a cryptocurrency\nCryptocurrency Identifier"},
        {kCmdLookupCommodity, "Insert a commodity\nCommodity Identifier"},
        {kCmdOptions, "Change the program's options\nOptions"},
        {kCmdExtract, "Extract holdings from a document\nExtract from File"},
        {kCmdReadGridButton, "Read the grid aloud\nRead from Grid"},
    });
    // Copied so that the shared marks can be added without touching the profile; the estate
    // program's six date marks and the six shared ones make twelve.
    std::vector<CommandMark> marks = profile.date_marks;
    marks.insert(marks.end(), std::begin(kTvMarks), std::end(kTvMarks));
    CommandImages_Register(profile.menu_bitmaps, marks);
}

}  // namespace

// The date commands are a group's first id plus a report kind, so ID_EVALUATE_FIRST +
// kReportAlternate names the same command in the menu, the Ctrl+A key, the tool bar, the texts and
// the marks. Only the death and alternate dates have keys and buttons; the distribution and
// appraisal dates are reached through the menus.
const TvResProfile& TvRes_EstateProfile() {
    // Built on the first call and kept for the process, which gives Menu the steady address it
    // needs as a key. The named fields must stay in the order in which TvResProfile declares them,
    // or the initializer does not compile.
    static const TvResProfile profile = {
        .doc_string = kTvDocString,
        .import_item = "To &Tolvane...",
        .export_from = "From &Tolvane",
        .export_program = {{ID_EXPORT_FIRST + kReportDeath, "&Date of Death..."},
                           {ID_EXPORT_FIRST + kReportAlternate, "&Alternate Date..."},
                           {ID_EXPORT_FIRST + kReportDistribution, "D&istribution Date..."},
                           {ID_EXPORT_FIRST + kReportAppraisal, "A&ppraisal Date..."}},
        .export_files = {{ID_EXPORT_FILES_FIRST + kReportDeath, "&Date of Death..."},
                         {ID_EXPORT_FILES_FIRST + kReportAlternate, "&Alternate Date..."},
                         {ID_EXPORT_FILES_FIRST + kReportDistribution, "D&istribution Date..."},
                         {ID_EXPORT_FILES_FIRST + kReportAppraisal, "A&ppraisal Date..."}},
        .research_menu = true,
        .evaluate = {{ID_EVALUATE_FIRST + kReportDeath, "&Date of Death\tCtrl+E"},
                     {ID_EVALUATE_FIRST + kReportAlternate, "&Alternate Date\tCtrl+A"},
                     {ID_EVALUATE_FIRST + kReportDistribution, "D&istribution Date"},
                     {ID_EVALUATE_FIRST + kReportAppraisal, "A&ppraisal Date"}},
        .report_dates = {{ID_REPORT_FIRST + kReportDeath, "&Date of Death"},
                         {ID_REPORT_FIRST + kReportAlternate, "&Alternate Date"},
                         {ID_REPORT_FIRST + kReportDistribution, "D&istribution Date"},
                         {ID_REPORT_FIRST + kReportAppraisal, "A&ppraisal Date"}},
        .web_item = "Tolvane on the & Web...",
        .about_item = "&About Tolvane",
        .date_keys = {{kCtrl, 'E', ID_EVALUATE_FIRST + kReportDeath},
                      {kCtrl, 'A', ID_EVALUATE_FIRST + kReportAlternate}},
        .tool_dates = {ID_RESEARCH_DEATH, ID_EVALUATE_FIRST + kReportDeath,
                       ID_REPORT_FIRST + kReportDeath, kSep, ID_RESEARCH_ALTERNATE,
                       ID_EVALUATE_FIRST + kReportAlternate, ID_REPORT_FIRST + kReportAlternate},
        .texts = {{ID_IMPORT_TOLVANE, "Import portfolio\nImport"},
                  {ID_IMPORT_FILES, "Import data to portfolio files\nImport to Files"},
                  {ID_RESEARCH_DEATH, "Research the date of death\nResearch Date of Death"},
                  {ID_RESEARCH_ALTERNATE, "Research the alternate date\nResearch Alternate Date"},
                  {ID_EVALUATE_FIRST + kReportDeath,
                   "Evaluate the date of death\nEvaluate Date of Death"},
                  {ID_EVALUATE_FIRST + kReportAlternate,
                   "Evaluate the alternate date\nEvaluate Alternate Date"},
                  {ID_REPORT_FIRST + kReportDeath,
                   "Report the date of death\nReport Date of Death"},
                  {ID_REPORT_FIRST + kReportAlternate,
                   "Report the alternate date\nReport Alternate Date"},
                  {kCmdWebPage, "Visit QMK Systems' Web Site\nTolvane on the Web"}},
        .date_marks = {{ID_RESEARCH_DEATH, "R", QColor(120, 80, 150)},
                       {ID_EVALUATE_FIRST + kReportDeath, "E", QColor(40, 120, 160)},
                       {ID_REPORT_FIRST + kReportDeath, "P", QColor(170, 110, 30)},
                       {ID_RESEARCH_ALTERNATE, "R", QColor(150, 110, 180)},
                       {ID_EVALUATE_FIRST + kReportAlternate, "E", QColor(80, 160, 200)},
                       {ID_REPORT_FIRST + kReportAlternate, "P", QColor(210, 150, 60)}},
        .menu_bitmaps = kTvMenuBitmaps,
    };
    return profile;
}

void TvRes_Register(const TvResProfile& profile) {
    // Passes the cached menu, not a fresh one: a temporary from BuildMenu would be gone while the
    // platform still pointed to it.
    Register(Menu(profile));
    RegisterKeys(profile);
    RegisterToolBar(profile);
    RegisterTexts(profile);
    // Takes no profile, since the Standard page's template is the same for every program.
    OptStandardRes_Register();
}
