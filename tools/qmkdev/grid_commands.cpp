// qmkdev grid: the portfolio grid's rules on a portfolio file under the estate defaults (or a
// product's, with its own grid): the lot check, the row commands, the share sums, a cell's edit and
// a paste, without widgets.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basis/core/cost_grid_model.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "gift/core/gift_grid_model.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/estate_portfolio.h"
#include "tools/qmkdev/product_option.h"
#include "valuation/core/lot_grid_model.h"

// Handles "grid speak", which needs no portfolio file; it gets all the words, "speak" included.
int GridSpeakCommand(const QmkdevArgs& args);  // grid_speak_commands.cpp

namespace {

constexpr char kUsage[] =
    "  grid check FILE [--set SECTION/KEY=VALUE]...   the lot check of every lot, the summary\n"
    "  grid rows FILE --remove A-B|--clear A-B|--insert R|--up R|--down R [--answer yes|no]\n"
    "       [--set SECTION/KEY=VALUE]...              a row command (rows as numbered)\n"
    "  grid sum FILE [--rows A-B] [--set SECTION/KEY=VALUE]...   Sum Selected or All Shares\n"
    "  grid paste FILE --col C --row R (--text T|--text-file F) [--into-field] [--state N]\n"
    "       [--answer skip|keep] [--set SECTION/KEY=VALUE]...   a paste at the cell (C from 0);\n"
    "       with --into-field a single value goes into the cell's field, which then ends as\n"
    "       Enter ends it\n"
    "  grid edit FILE --col C --row R TEXT [--set SECTION/KEY=VALUE]...   an edit's end\n"
    "  grid speak IDENTIFIER SHARES [--field NAME] [--column C]   the row read aloud\n"
    "  (check, rows, sum, paste, edit: [--product estate|gift|cost] the program's grid,\n"
    "   identity and defaults; [--training] a Training Mode portfolio)\n";

// One structure serves all sub-commands, and each reads only its own part. Rows and columns count
// from 0 here, although rows are typed and printed from 1; -1 means not given.
struct Options {
    std::string command;
    std::string file;
    std::string op;  // --remove, --clear, --insert, --up, --down
    int first = -1;  // rows from 0
    int last = -1;
    bool answer_yes = false;
    int col = -1;  // paste and edit: the cell
    int row = -1;  // from 0
    std::string text;
    // Kept apart from the text itself, because an empty text is a valid edit or paste and must
    // differ from none given.
    bool has_text = false;
    bool into_field = false;
    int state = 0;
    bool skip = false;
};

// Prints the prompts as they come: BOX and BELL lines; questions answered from the options.
class PrintedPrompt : public GridPrompt {
public:
    explicit PrintedPrompt(bool skip) : skip_(skip) {}
    bool AskSkip(const std::string& text) override {
        // The question is printed before it is answered, so it stands in the output in the order
        // the model asked.
        std::printf("BOX\t%s\n", text.c_str());
        return skip_;
    }
    void Box(GridBoxKind, const std::string& text) override {
        std::printf("BOX\t%s\n", text.c_str());
    }
    void Bell(int kind) override { std::printf("BELL\t%d\n", kind); }

private:
    bool skip_;
};

// "A-B" or "R" as 0-based rows.
bool ParseRows(const std::string& text, int* first, int* last) {
    const size_t dash = text.find('-');
    long a = 0;
    long b = 0;
    // Without a dash the position is npos, so substr takes the whole text and the single number
    // serves as both ends.
    if (!Qmkdev_ParseLong(text.substr(0, dash), &a)) return false;
    b = a;
    if (dash != std::string::npos && !Qmkdev_ParseLong(text.substr(dash + 1), &b)) return false;
    if (a < 1 || b < a) return false;
    *first = int(a - 1);
    *last = int(b - 1);
    return true;
}

// Texts with CR LF shown as "|".
std::string Flat(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '|';
            // Skips the LF, which the bar already stands for.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Sorts the portfolio's own list first, so the lines come in lot order whatever order the command
// left behind.
void PrintLots(Portfolio* portfolio) {
    (void)Port_SortByNumber(portfolio);
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        std::printf("LOT\t%d\t%s\t%s\t%s\t%s\t%d\n", lot->number, lot->identifier,
                    lot->death.shares, lot->irs_value, lot->irs_accrual, lot->extraction);
}

// Updates the rows, then prints what the update left in each lot, the texts the model handed out
// for lookup, and the summary.
int Check(LotGridModel& model, Portfolio* portfolio) {
    std::vector<std::string> queued;
    // The sink must be in place before UpdateRows, or the texts queued there would be lost. It
    // refers to a local list, so the model must not update again once this function has returned.
    model.SetNameSink([&](const std::string& text) { queued.push_back(text); });
    model.UpdateRows();
    (void)Port_SortByNumber(portfolio);
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        std::printf("CHECK\t%d\t%s\t%d\t%d\t%d\t%s\t%s\t%s\t%s\n", lot->number, lot->identifier,
                    lot->price_status_death, lot->price_status_alternate, lot->lookup_state,
                    lot->name, Flat(lot->inventory_warning).c_str(), Flat(lot->par_warning).c_str(),
                    Flat(lot->duplicate).c_str());
    // Printed after the CHECK lines, in the order in which the model passed them on.
    for (const std::string& text : queued) std::printf("QUEUED\t%s\n", text.c_str());
    const GridSummary& s = model.Summary();
    std::printf("SUMMARY\t%d\t%d\t%d\t%d\t%d\t%d\n", s.death, s.alternate, s.extraction,
                s.warnings ? 1 : 0, s.duplicates ? 1 : 0, s.unknown ? 1 : 0);
    return 0;
}

// Runs one row command, then updates the rows, so the LOT lines show the portfolio with its checks
// brought up to date.
int Rows(LotGridModel& model, Portfolio* portfolio, const Options& o) {
    // The number of rows comes from a setting, so --set can change it; it is clamped before use
    // and bounds inserting and moving down.
    const int row_count = LotGridModel::ClampRows(Setting_GetInt("Input", "Portfolio Maximum"));
    int result = 0;
    // The row reported as current. Only a move that really happened changes it: row 3 is index 2,
    // and moving it up gives index 1, printed as 2.
    int row = o.first;
    if (o.op == "--insert") {
        // The model calls back when it needs a decision about a lot in use; the question is
        // printed and --answer yes agrees. Without that option the answer is no.
        result = model.InsertRow(o.first, row_count, [&](int number) {
            std::printf(
                "BOX\tLot %d is in use.  Do you want to delete it in order to insert a "
                "new one?\n",
                number);
            return o.answer_yes;
        });
    } else if (o.op == "--remove") {
        model.RemoveRows(o.first, o.last);
    } else if (o.op == "--clear") {
        model.ClearRows(o.first, o.last);
    } else if (o.op == "--up") {
        if (model.MoveRowUp(o.first)) row = o.first - 1;
    } else if (o.op == "--down") {
        if (model.MoveRowDown(o.first, row_count)) row = o.first + 1;
    }
    model.UpdateRows();
    PrintLots(portfolio);
    std::printf("RESULT\t%d\nCURRENT\t0\t%d\n", result, row + 1);
    return 0;
}

int Sum(LotGridModel& model, Portfolio* portfolio, const Options& o) {
    // No --rows leaves first at -1, which selects the sum over all shares.
    const bool all = o.first < 0;
    const GridShareSum sum = all ? model.SumAllShares() : model.SumShares(o.first, o.last);
    std::printf("BOX\t%s\n", Flat(GridSumMessage(sum, all)).c_str());
    PrintLots(portfolio);
    // A sum over all shares reports row 1 as current; a selection reports its first row.
    std::printf("RESULT\t0\nCURRENT\t0\t%d\n", all ? 1 : o.first + 1);
    return 0;
}

// Lets the model place the text, then finishes the field if it was a single value, and prints the
// resulting lots.
int Paste(LotGridModel& model, Portfolio* portfolio, const Options& o) {
    PrintedPrompt prompt(o.skip);
    GridPasteRequest request;
    request.into_field = o.into_field;
    request.col = o.col;
    request.row = o.row;
    request.text = o.text;
    request.extraction = o.state;
    // The same clamped row count as for the row commands, so a paste meets the same lower end of
    // the grid.
    request.row_count = LotGridModel::ClampRows(Setting_GetInt("Input", "Portfolio Maximum"));
    const GridPasteResult result = model.PasteText(request, prompt);
    int status = 0;
    // A single value comes back as field text and is not in the lot yet; FinishEdit puts it there
    // and can refuse it.
    if (result.single) {
        // The field then ends as Enter ends it: its text goes into the row's lot.
        std::printf("FIELD\t%s\n", result.field_text.c_str());
        status = model.FinishEdit(o.col, o.row, result.field_text, prompt).accepted ? 0 : -1;
    }
    model.UpdateRows();
    const std::string limited = GridPaste_LimitedMessage(result.limited_rows);
    // The message about limited rows belongs to a paste over several cells, so it is left out for
    // a single value and when it is empty.
    if (!result.single && !limited.empty()) prompt.Box(GridBoxKind::kWarning, limited);
    PrintLots(portfolio);
    std::printf("RESULT\t%d\nCURRENT\t%d\t%d\n", status, o.col, o.row + 1);
    // A refused value shows as RESULT -1, while the command itself still succeeds.
    return 0;
}

int Edit(LotGridModel& model, Portfolio* portfolio, const Options& o) {
    // An edit has no answer of its own to give, so any question to skip is answered with no.
    PrintedPrompt prompt(false);
    const GridEditResult result = model.FinishEdit(o.col, o.row, o.text, prompt);
    model.UpdateRows();
    PrintLots(portfolio);
    // The current cell stays where the edit was, unless the model sends it on to the shares
    // column.
    std::printf("RESULT\t%d\nCURRENT\t%d\t%d\n", result.accepted ? 0 : -1,
                result.to_shares ? int(GridCol::kShares) : o.col, o.row + 1);
    return 0;
}

// The whole file as a text.
bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

// Reads the words in two passes: the product first, since installing its defaults must come before
// the settings, then everything else. After that it reads the file, picks the grid model and runs
// one sub-command.
int GridCommand(const QmkdevArgs& args) {
    // Taken before any settings are touched, and before the test that demands a file name.
    if (!args.empty() && args[0] == "speak") return GridSpeakCommand(args);
    if (args.size() < 2 || (args[0] != "check" && args[0] != "rows" && args[0] != "sum" &&
                            args[0] != "paste" && args[0] != "edit"))
        return Qmkdev_Fail(kUsage);
    Options o;
    o.command = args[0];
    o.file = args[1];
    // The product first: its defaults come before the settings given.
    const QmkdevProduct* product = nullptr;
    // Looks only for --product, wherever it stands; if it is given twice, the last one counts.
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] != "--product") continue;
        std::string error;
        if (!Qmkdev_ParseProduct(args, &i, &product, &error)) return Qmkdev_Fail(error);
    }
    if (product != nullptr) {
        std::string error;
        if (!Qmkdev_UseProduct(*product, &error)) return Qmkdev_Fail(error);
    } else {
        Setting_FreeAll();
        if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
        const auto flavor = Defaults_ProgramFlavor(0);
        if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk)
            return Qmkdev_Fail("defaults could not be installed");
    }
    // Settings are applied in the order given, on top of the defaults, and all of them before the
    // file is read.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        // The name was checked in the first pass, so here it is only stepped over.
        if (a == "--product" && has_value) {
            ++i;  // read above
        } else if (a == "--training") {
            Setting_SetString("Input", "Portfolio Kind", "training");
        } else if (a == "--set" && has_value) {
            if (!Qmkdev_ApplySetting(args[++i]))
                return Qmkdev_Fail("not SECTION/KEY=VALUE: " + args[i]);
        } else if (a == "--answer" && has_value) {
            // One option serves two questions: "yes" agrees to the deletion for an insert, and
            // "skip" answers a paste. The index has already moved, so both tests read the same
            // word.
            o.answer_yes = args[++i] == "yes";
            o.skip = args[i] == "skip";
        } else if ((o.command == "paste" || o.command == "edit") &&
                   (a == "--col" || a == "--row" || a == "--state") && has_value) {
            long n = 0;
            // Rows are typed from 1, columns and states from 0, so the lower limit depends on the
            // option. "--row 1" is stored as 0 below.
            if (!Qmkdev_ParseLong(args[++i], &n) || n < (a == "--row" ? 1 : 0))
                return Qmkdev_Fail(kUsage);
            if (a == "--col") o.col = int(n);
            if (a == "--row") o.row = int(n - 1);
            if (a == "--state") o.state = int(n);
        } else if (o.command == "paste" && a == "--into-field") {
            o.into_field = true;
        } else if (o.command == "paste" && a == "--text" && has_value) {
            o.text = args[++i];
            o.has_text = true;
        } else if (o.command == "paste" && a == "--text-file" && has_value) {
            if (!ReadText(args[++i], &o.text)) return Qmkdev_Fail("cannot read " + args[i]);
            o.has_text = true;
        } else if (o.command == "edit" && !o.has_text && a.rfind("--", 0) != 0) {
            o.text = a;
            o.has_text = true;
        } else if (o.command == "rows" && o.op.empty() && has_value &&
                   (a == "--remove" || a == "--clear" || a == "--insert" || a == "--up" ||
                    a == "--down")) {
            o.op = a;
            if (!ParseRows(args[++i], &o.first, &o.last)) return Qmkdev_Fail(kUsage);
        } else if (o.command == "sum" && a == "--rows" && has_value) {
            if (!ParseRows(args[++i], &o.first, &o.last)) return Qmkdev_Fail(kUsage);
        } else {
            return Qmkdev_Fail(kUsage);
        }
    }
    if (o.command == "rows" && o.op.empty()) return Qmkdev_Fail(kUsage);
    // Checked after all words are read, so the cell and the text can be given in any order. An
    // index still at -1 was not given.
    if ((o.command == "paste" || o.command == "edit") && (o.col < 0 || o.row < 0 || !o.has_text))
        return Qmkdev_Fail(kUsage);
    // Declared before the model, so it is destroyed after it; the model is built on a plain
    // pointer to this portfolio.
    PortfolioPtr portfolio;
    {
        Portfolio* p = nullptr;
        if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
        portfolio.reset(p);
    }
    const StatusCode read = Port_Read(portfolio.get(), o.file.c_str());
    if (read != kStatusOk)
        return Qmkdev_Fail("cannot read " + o.file + ": " + Status_GetText(read));
    std::unique_ptr<LotGridModel> owned;
    // The product's report type picks the gift or the cost grid. The estate product and no product
    // at all share the basic lot grid.
    if (product != nullptr && product->type == kReportGift) {
        owned = std::make_unique<GiftGridModel>(portfolio.get());
    } else if (product != nullptr && product->type == kReportBasis) {
        owned = std::make_unique<CostGridModel>(portfolio.get());
    } else {
        owned = std::make_unique<LotGridModel>(portfolio.get());
    }
    LotGridModel& model = *owned;
    // Done once on the lots as read, before a sub-command changes them.
    model.CountIdentifiers();
    int status = 0;
    if (o.command == "check")
        status = Check(model, portfolio.get());
    else if (o.command == "rows")
        status = Rows(model, portfolio.get(), o);
    else if (o.command == "paste")
        status = Paste(model, portfolio.get(), o);
    else if (o.command == "edit")
        status = Edit(model, portfolio.get(), o);
    else
        status = Sum(model, portfolio.get(), o);
    // The sub-commands print their outcome in the RESULT line, so a refused edit does not become
    // an exit code here.
    if (status != 0) return status;
    // Buffered lines are written out here, so a full disk or a closed pipe is reported and does
    // not pass as success.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("grid", kUsage, GridCommand);

}  // namespace
