/*
 * Turns a document picked by the user into lots in the valuation grid. The operation at the end
 * drives it: it gets consent and a path, reads the file's bytes and hands them to an exchange that
 * calls back into a host object for sending, progress, passwords and waiting. The parsed answer
 * goes to a review dialog, whose two ticks reshape the rows, and the rows it hands back are pasted
 * as text at the grid's current row. The paste comes last, so a cancel or failure on the way
 * inserts nothing.
 */
#include "valuation/tv_extract.h"

#include <QLineEdit>
#include <QPalette>

#include <fstream>
#include <iterator>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/folder_alias.h"
#include "foundation/progress.h"
#include "foundation/proposed_folder.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/control_file.h"
#include "framework/interaction.h"
#include "platform/ui/resources.h"
#include "valuation/tv_grid.h"

namespace {

using namespace plat::res;

// Control ids tie a template's items to the Bind, Item and OnCommand calls that use them, so a
// template and its dialog class must change together.
constexpr int kWarnPanel = 30304;
constexpr int kWarnFrame = 30305;
constexpr int kWarnText = 30306;
constexpr int kHelp = 30303;
constexpr int kCount = 30307;
constexpr int kList = 30302;
constexpr int kTickers = 30300;
constexpr int kSum = 30301;
constexpr int kPrompt = 30321;
constexpr int kPassword = 30322;
constexpr const char* kHelpPath = "/help/tv/tools/extract-from-file.html";

constexpr uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The panel lies behind the warning's frame and text and is slightly larger than both, so painting
// all three gives one coloured block. The count and the list start empty and are filled when the
// dialog opens.
const DialogTemplate kExtractTemplate = {
    kDlgTvExtract,
    "Extracted Lots",
    kModal,
    {"MS Shell Dlg", 8},
    300,
    250,
    {
        {Kind::LText, kWarnPanel, "", 7, 7, 286, 46},
        {Kind::GroupBox, kWarnFrame, "Warning", 11, 9, 278, 41},
        {Kind::LText, kWarnText,
         "Artificial intelligence was used to extract this information from your document. "
         "Please double-check the accuracy of the results before running an evaluation.",
         17, 20, 214, 26},
        {Kind::PushButton, kHelp, "Help", 236, 24, 48, 14, WS_TABSTOP},
        {Kind::LText, kCount, "", 7, 59, 286, 8},
        {Kind::ListView, kList, "", 7, 70, 286, 120, WS_BORDER | WS_TABSTOP},
        {Kind::CheckBox, kTickers, "Use Tickers if Available", 7, 196, 200, 10, WS_TABSTOP},
        {Kind::CheckBox, kSum, "Sum Sequential Lots into Single Holding", 7, 210, 200, 10,
         WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 188, 229, 50, 14, WS_TABSTOP},
        {Kind::DefPush, IDOK, "Insert", 243, 229, 50, 14, WS_TABSTOP},
    },
};

// The prompt text here is only a default: OnInitDialog replaces it with the one passed to Run.
const DialogTemplate kPasswordTemplate = {
    kDlgTvPassword,
    "Password Required",
    kModal,
    {"MS Shell Dlg", 8},
    220,
    80,
    {
        {Kind::LText, kPrompt,
         "A password is required to read the document. Please enter it below.", 7, 7, 206, 24},
        {Kind::EditText, kPassword, "", 7, 36, 206, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 108, 59, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 163, 59, 50, 14, WS_TABSTOP},
    },
};

// Both dialog constructors call this in a comma expression before handing their id to the base
// class, so the template is registered by then. The static initialiser makes later calls do
// nothing.
void RegisterTemplates() {
    static const bool done = [] {
        Register(kExtractTemplate);
        Register(kPasswordTemplate);
        return true;
    }();
    (void)done;
}

// Trailing slashes are dropped because the help path starts with its own; an address ending in
// "//" would otherwise give three in a row.
void OpenHelp() {
    const char* site = Appl_GetWebAddress(0);
    std::string address = site ? site : "";
    while (!address.empty() && address.back() == '/') address.pop_back();
    (void)Appl_ShellOpen((address + kHelpPath).c_str());
}

// The colour holds red in its low byte, then green, then blue: 0x00FFFF gives red 255, green 255,
// blue 0, which is yellow. Without the auto-fill flag a plain child widget would not draw the new
// background.
void Paint(QWidget* widget, plat::ColorRef color) {
    if (!widget) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, color >> 16));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A setting that comes back null reads as an empty string, so callers only test for empty.
std::string Text(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

// The tools host, the busy window, the password prompt and the pumping wait.
class UiHost : public ExtractionHost {
public:
    // Covers an exit that skips Close, such as an exception. Close clears the flag, so the busy
    // level is popped once at most.
    ~UiHost() override {
        if (open_) (void)Progress_Pop();
    }
    StatusCode Send(ToolsExchange& ex) override {
        return ToolsHost_ExchangeInThread(ex, "EXTRACT");
    }
    // The first call opens the busy window and later calls update it; if opening fails, the next
    // call tries again. A negative percent means "no figure": on an open window it changes the
    // text and keeps the bar where it is.
    void Progress(const std::string& text, int percent) override {
        if (!open_) {
            open_ = Progress_Push(percent < 0 ? -1 : percent, 0, "%s", text.c_str()) == 0;
            return;
        }
        (void)Progress_Update(percent < 0 ? kProgressKeepPercent : percent, "%s", text.c_str());
    }
    void HideProgress() override { (void)Progress_Hide(); }
    void ShowProgress() override { (void)Progress_Show(); }
    bool AskPassword(const std::string& prompt, std::string* password) override {
        CTvPassword dialog;
        return dialog.Run(prompt, password) == kStatusOk;
    }
    void Wait(int ms) override { Sys_WaitPumping(ms); }
    void Close() {
        if (open_) (void)Progress_Pop();
        open_ = false;
    }

private:
    // True while this host owns a busy level that still has to be popped.
    bool open_ = false;
};

// Pauses the name look-up for the scope.
class Pause {
public:
    // The form may be null, and then nothing is paused. The destructor switches the look-up on
    // without regard to its earlier state, so two of these must not be nested on one form.
    explicit Pause(CTvGridForm* form) : form_(form) {
        if (form_) form_->SetLookupActive(false);
    }
    ~Pause() {
        if (form_) form_->SetLookupActive(true);
    }

private:
    CTvGridForm* form_;
};

}  // namespace

// ---- CTvExtract

CTvExtract::CTvExtract()
    : CControlDialog((RegisterTemplates(), kDlgTvExtract)), list_(false, false, false) {}

void CTvExtract::DoDataExchange() {
    Bind(list_, kList);
    Bind(tickers_, kTickers);
    Bind(sum_, kSum);
    Bind(count_, kCount);
}

// The ticks are restored before Fill, which reads them to build the list. Run must have set the
// rows by now, as they are dereferenced here.
bool CTvExtract::OnInitDialog() {
    CControlDialog::OnInitDialog();
    for (int id : {kWarnPanel, kWarnFrame, kWarnText})
        Paint(Item(id).widget(), plat::kMarkerYellow);
    tickers_.SetCheck(Setting_GetBool("Input", "Extract Ticker") ? 1 : 0);
    sum_.SetCheck(Setting_GetBool("Input", "Extract Sum") ? 1 : 0);
    Item(kTickers).widget()->setEnabled(Extraction_TickerChoice(*rows_));
    Item(kSum).widget()->setEnabled(Extraction_SumChoice(*rows_));
    Fill();
    return true;
}

// Rebuilds the list from the untouched extracted rows, so ticking and unticking a box loses
// nothing. The selection is carried over by identifier, since summing lots can change the row
// positions.
void CTvExtract::Fill() {
    const int top = list_.GetCurSel();
    const std::string kept = top >= 0 && top < int(shown_.size()) ? shown_[top].identifier : "";
    shown_ = Extraction_DialogRows(*rows_, tickers_.GetCheck() == 1, sum_.GetCheck() == 1);
    // One row with a page other than "-1" is enough to show the Page column: pages "-1" and "4"
    // show it, "-1" and "-1" do not.
    bool pages = false;
    for (const ExtractRow& row : shown_) pages = pages || row.page != "-1";
    std::vector<std::string> lines;
    int select = 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        lines.push_back(shown_[i].identifier + "\t" + shown_[i].shares + "\t" + shown_[i].page);
        if (!kept.empty() && shown_[i].identifier == kept && select == 0) select = int(i);
    }
    // The pointers are taken only after all lines are stored, because a growing vector moves its
    // strings and would leave earlier pointers dangling. The closing null marks the end of the
    // list.
    std::vector<const char*> rows;
    for (const std::string& line : lines) rows.push_back(line.c_str());
    rows.push_back(nullptr);
    static const char* const kWithPage[] = {"Identifier", "Shares", "Page", nullptr};
    static const char* const kNoPage[] = {"Identifier", "Shares", nullptr};
    static const int kWidthsPage[] = {-30, -50, -20};
    static const int kWidthsNoPage[] = {-30, -70};
    list_.SetCheckedRows(pages ? kWithPage : kNoPage, pages ? kWidthsPage : kWidthsNoPage,
                         rows.data(), nullptr, -1, select);
    count_.SetText(Extraction_CountText(int(shown_.size())).c_str());
}

bool CTvExtract::OnCommand(int id, int code) {
    if (id == kTickers || id == kSum) {
        Fill();
        return true;
    }
    if (id == kHelp) {
        OpenHelp();
        return true;
    }
    return CControlDialog::OnCommand(id, code);
}

// The caller's rows are written only here, so Cancel leaves them as they were. They are the rows
// as shown, after the ticker and sum choices.
void CTvExtract::OnOK() {
    if (out_) *out_ = shown_;
    CControlDialog::OnOK();
}

// Keeps pointers to both vectors, not copies, so they must outlive the dialog. The two ticks are
// stored as settings after Cancel as well as after Insert.
int CTvExtract::Run(const std::vector<ExtractedHolding>& rows, std::vector<ExtractRow>* out) {
    rows_ = &rows;
    out_ = out;
    const int code = DoModal();
    (void)Setting_SetString("Input", "Extract Ticker", tickers_.GetCheck() == 1 ? "TRUE" : "FALSE");
    (void)Setting_SetString("Input", "Extract Sum", sum_.GetCheck() == 1 ? "TRUE" : "FALSE");
    return code == IDOK ? kStatusOk : kStatusUserAbort;
}

// ---- CTvPassword

CTvPassword::CTvPassword() : CControlDialog((RegisterTemplates(), kDlgTvPassword)) {}

bool CTvPassword::OnInitDialog() {
    CControlDialog::OnInitDialog();
    Item(kPrompt).SetText(prompt_);
    if (auto* edit = qobject_cast<QLineEdit*>(Item(kPassword).widget())) {
        // The typed text is masked and limited to 64 characters.
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(64);
    }
    return true;
}

// The text is fetched before the base class ends the dialog, and Run then reads the stored copy.
void CTvPassword::OnOK() {
    typed_ = Item(kPassword).Text();
    CControlDialog::OnOK();
}

// The password is written only on OK, and an empty one is still returned as a success.
int CTvPassword::Run(const std::string& prompt, std::string* password) {
    prompt_ = prompt;
    typed_.clear();
    if (DoModal() != IDOK) return kStatusUserAbort;
    *password = typed_;
    return kStatusOk;
}

// ---- the operation

bool TvExtract_Insert(CTvGrid& grid, const std::vector<ExtractRow>& rows, int state) {
    // Returns false without a message when the grid has no portfolio, and with an error box when
    // the lots do not fit.
    Portfolio* portfolio = grid.portfolio();
    if (!portfolio) return false;
    (void)Port_SortByNumber(portfolio);
    const int n = static_cast<int>(rows.size());
    const int row = grid.GetCurrentRow();
    const int maximum = Setting_GetInt("Input", "Portfolio Maximum");
    // A maximum of zero or less counts as 1000. The check comes before the renumbering and the
    // paste, so a refused insert does neither.
    if (!Extraction_Fits(maximum > 0 ? maximum : 1000, grid.Model().HighestNumber(), row, n)) {
        CInteraction box(grid.widget());
        box.Error("There is not enough room in the grid to insert the extracted lots!");
        return false;
    }
    // The renumbering must precede the paste, as both work from the same current row.
    Extraction_Renumber(portfolio, row, n);
    grid.PasteText(false, 0, row, Extraction_InsertText(rows).c_str(), state);
    grid.ShowColumns();
    return true;
}

void TvExtract_LotsFromFile(CTvGrid& grid, CTvGridForm* form, const std::string& given) {
    // The setting's text is both the switch and the message: any non-empty value stops the command
    // and is shown to the user. "Extract Disabled" is looked at first, so its text wins when both
    // are set.
    for (const char* key : {"Extract Disabled", "All Disabled"}) {
        const std::string text = Text("AI", key);
        if (text.empty()) continue;
        CInteraction box(grid.widget());
        box.Information("%s", text.c_str());
        return;
    }
    if (!Setting_GetBool("Interaction", "Extract Lots")) {
        // The tick starts set and is stored only after a Yes, so cancelling never silences the
        // warning. Clearing it stores FALSE and the question comes back next time.
        int check = 1;
        CInteraction box(grid.widget());
        const int answer = box.Show(
            kInteractionWarning, &check, nullptr, false, "&Yes", "Cancel", "Help",
            plat::kMarkerYellow, plat::kDefaultColor,
            "PRIVACY WARNING!\r\rExtracting holdings data from a file requires it to be sent to "
            "%s servers and processed by artificial intelligence. It is transmitted securely and "
            "nothing is retained, but please be sure to abide by your company's "
            "personally-identifiable information or privacy policy before using this "
            "feature.\r\rMore information is available by clicking the \"Help\" button.\r\rWould "
            "you like to extract holdings now?",
            "QMK Systems");
        if (answer == kAnswerThird) OpenHelp();
        if (!Interaction_IsYes(answer)) return;
        (void)Setting_SetString("Interaction", "Extract Lots", check ? "TRUE" : "FALSE");
    }
    // A path given by the caller skips the file dialog and leaves the remembered folder alone.
    std::string path = given;
    if (path.empty()) {
        const std::string setting = Text("File", "Extract Path");
        const char* expanded = setting.empty() ? nullptr : Path_Expand(setting.c_str());
        const Portfolio* portfolio = grid.portfolio();
        const std::string folder =
            Folder_Proposed(expanded ? expanded : "", portfolio ? portfolio->path : "");
        CControlFile dialog(true, Setting_GetBool("Controls", "Old File Dialog"), grid.widget());
        if (dialog.Run(1, 0, "Extract Lots from File", "&Open",
                       "Holdings Files|*.pdf;*.xlsx;*.xls;*.docx;*.doc;*.csv;*.txt;*.png;*.jpg;"
                       "*.jpeg||",
                       "pdf", path, folder.c_str()) != 0)
            return;
        // Only the folder is remembered: "/docs/lots.pdf" stores "/docs".
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            (void)Setting_SetString("File", "Extract Path", path.substr(0, slash).c_str());
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly, so reaching the end sets no failure flag.
    // An empty file therefore passes this test and goes on with no bytes.
    if (!file || file.bad()) {
        CInteraction box(grid.widget());
        box.Error("Read of \"%s\" failed!", path.c_str());
        return;
    }
    if (bytes.size() > kExtractMaxBytes) {
        CInteraction box(grid.widget());
        box.Error("The file \"%s\" is larger than 32 MiB and cannot be extracted.", path.c_str());
        return;
    }
    ExtractionOutcome outcome;
    ExtractionAnswer answer;
    {
        // The host lives in its own block and is closed there, so the busy window is gone before
        // an error box or the review dialog appears.
        UiHost host;
        outcome = Extraction_Exchange(host, bytes, Setting_GetBool("Input", "Extract Cache"));
        if (outcome.code == 0) {
            host.Progress("Processing result...", -1);
            std::string error;
            if (!Extraction_ReadAnswer(outcome.answer, &answer, &error)) {
                // An unreadable answer is recast as a failed outcome, so one error box further
                // down serves both kinds of failure.
                outcome.code = -2;
                outcome.message = "The extraction failed with the message: " + error;
            }
        }
        host.Close();
    }
    // The user stopped the exchange, so it ends without a message.
    if (outcome.code == kStatusUserAbort) return;
    if (outcome.code != kStatusOk) {
        CInteraction box(grid.widget());
        box.Error("%s", outcome.message.c_str());
        return;
    }
    const int state = Extraction_State(answer.billing);
    // The look-up stays off through the review, the warning and the insert, and resumes when the
    // function returns by whichever path.
    Pause pause(form);
    std::vector<ExtractRow> rows;
    CTvExtract review;
    if (review.Run(answer.rows, &rows) != kStatusOk) return;
    if (!Setting_GetBool("Interaction", "Insert Lots")) {
        // A pending state adds the two sentences about charges to the warning; the same state goes
        // along with the pasted lots.
        const bool billable = state == kExtractionPending;
        for (;;) {
            int check = 1;
            CInteraction box(grid.widget());
            const int choice = box.Show(
                kInteractionWarning, &check, nullptr, false, "&Yes", "Cancel", "Help",
                plat::kMarkerYellow, plat::kDefaultColor,
                "ACCURACY WARNING!\r\rThe lots are about to be inserted into the grid.%s\r\rThere "
                "is no guarantee that the identifiers and shares for each lot were extracted "
                "correctly, and you should review them for accuracy before running an "
                "evaluation.%s\r\rMore information is available by clicking the \"Help\" "
                "button.\r\rWould you like to insert the lots now?",
                billable ? " This will result in extra charges when the portfolio is evaluated."
                         : "",
                billable ? " If you evaluate an incorrectly extracted lot, you are still "
                           "responsible for the charge."
                         : "");
            if (choice == kAnswerThird) {
                OpenHelp();
                // Help opens the page and asks again, with the tick back at its default. Yes or
                // Cancel leaves the loop.
                continue;
            }
            if (!Interaction_IsYes(choice)) return;
            (void)Setting_SetString("Interaction", "Insert Lots", check ? "TRUE" : "FALSE");
            break;
        }
    }
    if (rows.empty()) return;
    // The form is laid out again only after a successful insert, and only when there is a form.
    if (TvExtract_Insert(grid, rows, state) && form) form->LayOutForGrid();
}
