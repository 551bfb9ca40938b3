// qmkdev eval: evaluates a portfolio file as the estate-valuation program would (the report gate,
// the estimate, the real run on a worker) and prints the values, the estimate and the billing
// lines.
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/eval_requests.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/bill_record.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"
#include "testsupport/clock_override.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/product_option.h"
#include "tools/qmkdev/value_print.h"

namespace {

constexpr char kUsage[] =
    "  eval FILE [--training] [--type N] [--today YYYY-MM-DD] [--estimate-only] [--save OUT]\n"
    "       [--product estate|gift|cost]\n"
    "        evaluates FILE: LOT and TOTAL lines, ESTIMATE count, BILL lines; with a product\n"
    "        its identity, defaults and rules, its own type by default, NOTE and INCOME lines\n";

// What the command line asks for. A type of -1 means none was given, and a today of 0 leaves the
// clock alone.
struct Options {
    std::string file;
    bool training = false;
    const QmkdevProduct* product = nullptr;
    long type = -1;
    DateSerial today = 0;
    bool estimate_only = false;
    std::string save;
};

// Goes through the words once, in any order. An option that lacks its value matches no branch of
// its own and ends in the usage, as does a second file name.
bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--estimate-only") {
            o->estimate_only = true;
        } else if (a == "--type" && has_value) {
            // The index moves onto the value inside the test, so the message below quotes the
            // value and not the option.
            if (!Qmkdev_ParseLong(args[++i], &o->type) || o->type < 0 || o->type > 6) {
                *error = "not a report type 0 to 6: " + args[i];
                return false;
            }
        } else if (a == "--product" && has_value) {
            o->product = Qmkdev_FindProduct(args[++i]);
            if (o->product == nullptr) {
                *error = "not a product (estate, gift, cost): " + args[i];
                return false;
            }
        } else if (a == "--today" && has_value) {
            // This parser is more lenient than the strict check of "date serial"; only a result of
            // 0 is refused.
            o->today = Date_Parse(args[++i].c_str(), kDateYyyyMmDdAny);
            if (o->today == 0) {
                *error = "not a date: " + args[i];
                return false;
            }
        } else if (a == "--save" && has_value) {
            o->save = args[++i];
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            o->file = a;
        } else {
            *error = kUsage;
            return false;
        }
    }
    // Resolved after the loop, so a type given by hand wins over the product's own type whichever
    // comes first. With neither, the type is 0.
    if (o->type < 0) o->type = o->product != nullptr ? o->product->type : 0;
    if (o->file.empty()) *error = kUsage;
    return !o->file.empty();
}

// Noon UTC of the day, as the clock's "now".
std::time_t NoonOf(DateSerial day) {
    // The distance in days from 1 January 1970, in seconds, plus half a day: 2 January 1970 gives
    // 1 * 86400 + 43200 = 129600.
    const DateParts epoch{1, 1, 1970};
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

// The status goes through Query_ShowError as well, so a failed preparation or run is shown that
// way before its text is put into the command's own message.
std::string Failure(StatusCode status) {
    Query_ShowError(status);
    return Status_GetText(status);
}

// Holds the portfolio and the job for one evaluation, so that every early return in Main releases
// both. The job is freed before the portfolio it was prepared with.
class Run {
public:
    ~Run() {
        (void)Query_FreeJob(&job_);
        (void)Port_Destroy(&portfolio_);
    }

    // Installs the settings, reads the file, prepares the job, estimates, runs, prints and saves,
    // in that order; the first step that fails ends the command with exit code 1.
    int Main(const Options& o) {
        if (o.product != nullptr) {
            std::string error;
            if (!Qmkdev_UseProduct(*o.product, &error)) return Qmkdev_Fail(error);
        } else {
            Setting_FreeAll();
            if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
            const auto flavor = Defaults_ProgramFlavor(0);
            if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) {
                return Qmkdev_Fail("defaults could not be installed");
            }
        }
        // This follows the defaults, which would otherwise be installed over it, and comes before
        // the portfolio is created and read.
        if (o.training) Setting_SetString("Input", "Portfolio Kind", "training");
        if (Port_Create(&portfolio_) != kStatusOk) return Qmkdev_Fail("out of memory");
        PortFileInfo info;
        StatusCode status = Port_ReadXml(o.file.c_str(), &info, portfolio_);
        // The XML reader goes first. Only a bad-argument status sends the file on to the legacy
        // reader; other failures are reported as they are.
        if (status == kStatusBadArgument) status = Port_ReadLegacy(portfolio_, o.file.c_str());
        if (status != kStatusOk) {
            return Qmkdev_Fail("cannot read " + o.file + ": " + Status_GetText(status));
        }
        Str_Copy(portfolio_->path, o.file.c_str(), sizeof portfolio_->path);
        const auto type = static_cast<ReportType>(o.type);

        // The last argument is 0 here and 1 in the second call, which stands for the user's yes to
        // the confirmation.
        status = Report_Prepare(&job_, type, 0, 0, portfolio_, 0);
        if (status == kReportNeedsConfirmation) {
            std::fprintf(stderr, "qmkdev: the alternate date is not past yet; evaluating anyway\n");
            // The status is replaced, so a refusal for another reason is still caught by the test
            // below.
            status = Report_Prepare(&job_, type, 0, 0, portfolio_, 1);
        }
        if (status != kStatusOk) return Qmkdev_Fail("not evaluated: " + Failure(status));

        QueryEstimate count = 0;
        // With a place for the count the thread only estimates; the null pointer further down asks
        // for the real run. The estimate always comes first, so its line can be printed in both
        // modes.
        status = Thread_RunQuery(&job_, &count);
        if (status != kStatusOk) return Qmkdev_Fail("estimate failed: " + Failure(status));
        if (!o.estimate_only) {
            status = Thread_RunQuery(&job_, nullptr);
            if (status != kStatusOk) return Qmkdev_Fail("evaluation failed: " + Failure(status));
        }

        std::string error;
        QmkdevValueOptions options;
        // Notes are asked for only with a product, so the plain estate output keeps its lines.
        options.notes = o.product != nullptr;
        // With --estimate-only the real run was left out, so these are the values the portfolio
        // holds without it.
        if (!Qmkdev_PrintValues(portfolio_, type, &error, options)) return Qmkdev_Fail(error);
        std::printf("ESTIMATE\t%d\n", count);
        for (int i = 0; i < Bill_CountItems(job_.bill); ++i) {
            const BillItem* item = Bill_GetItem(job_.bill, i);
            std::printf("BILL\t%d\t%d\t%s\t%s\n", item->code, item->flags, item->identifier,
                        Date_Format(item->date, kDateIso).c_str());
        }
        if (!o.save.empty()) {
            // The file information from the reading goes back into the written file. Saving comes
            // last, so OUT holds the evaluated portfolio, and a failed save still leaves the
            // printed lines.
            status = Port_WriteXml(o.save.c_str(), info, portfolio_);
            if (status != kStatusOk) return Qmkdev_Fail(o.save + ": " + Status_GetText(status));
        }
        return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
    }

private:
    // Both members start empty because Main can return before either is filled, and the destructor
    // runs regardless.
    Portfolio* portfolio_ = nullptr;
    QueryJob job_{};
};

int EvalCommand(const QmkdevArgs& args) {
    Options options;
    std::string error;
    if (!Parse(args, &options, &error)) return Qmkdev_Fail(error);
    // The clock is set before the run starts, so the gate's date check and the evaluation see the
    // same day.
    if (options.today != 0) qmk_test::SetClock(NoonOf(options.today));
    Run run;
    return run.Main(options);
}

const QmkdevRegistrar kRegistrar("eval", kUsage, EvalCommand);

}  // namespace
