// qmkdev value: values every lot of a portfolio file from the security records and rates
// stored in it, with the estate program's defaults (or a product's identity, defaults and
// valuation rules) and without any evaluation or network.
#include <cstdio>
#include <string>

#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/product_option.h"
#include "tools/qmkdev/value_print.h"

namespace {

constexpr char kUsage[] =
    "  value FILE [--product estate|gift|cost] [--type N] [--dates D1[,D2]] [--format NAME]\n"
    "        LOT and TOTAL lines of report type N (the product's own, else 0); with a product\n"
    "        also NOTE and INCOME lines; dates yyyy-mm-dd instead of the portfolio's; NAME\n"
    "        the format name an export hands the row builder (\"Excel (XLSX)\")\n";

// What the command line asked for. A type of -1 and dates of 0 mean "not given" and are settled
// later by ValueCommand and Qmkdev_PrintValues.
struct Options {
    std::string file;
    const QmkdevProduct* product = nullptr;
    long type = -1;
    DateSerial date1 = 0;
    DateSerial date2 = 0;
    std::string format;
    // Tells an empty name given on purpose from no name at all; only the latter leaves the null
    // default in the print options.
    bool has_format = false;
};

// A day that does not exist (2024-02-30) is refused, not moved on to the next month.
bool ParseDate(const std::string& text, DateSerial* out, std::string* error) {
    *out = Date_Parse(text.c_str(), kDateYyyyMmDdAny);
    // The date is written back and compared with the text, so any spelling other than the ISO form
    // is refused as well.
    if (*out != 0 && Date_Format(*out, kDateIso) == text) return true;
    *error = "not a date (yyyy-mm-dd): " + text;
    return false;
}

// Unlike free-order commands, this one wants the file first and then pairs of option and value,
// which is why the loop starts at 1 and steps by 2.
bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    if (args.empty()) {
        *error = kUsage;
        return false;
    }
    o->file = args[0];
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            *error = kUsage;
            return false;
        }
        const std::string& word = args[i];
        const std::string& value = args[i + 1];
        if (word == "--type") {
            // Negative numbers are refused here, so -1 can keep its meaning of "no type given".
            if (!Qmkdev_ParseLong(value, &o->type) || o->type < 0 || o->type > 6) {
                *error = "not a report type 0 to 6: " + value;
                return false;
            }
        } else if (word == "--product") {
            o->product = Qmkdev_FindProduct(value);
            if (o->product == nullptr) {
                *error = "not a product (estate, gift, cost): " + value;
                return false;
            }
        } else if (word == "--dates") {
            const size_t comma = value.find(',');
            // Without a comma find gives npos, and substr(0, npos) is the whole text, so a single
            // date works too. In "2024-01-05,2024-06-30" the comma is at 10, and the second part
            // starts at 11.
            if (!ParseDate(value.substr(0, comma), &o->date1, error)) return false;
            // A comma promises a second date: "2024-01-05," leaves an empty text, which ParseDate
            // refuses.
            if (comma != std::string::npos &&
                !ParseDate(value.substr(comma + 1), &o->date2, error)) {
                return false;
            }
        } else if (word == "--format") {
            o->format = value;
            o->has_format = true;
        } else {
            *error = kUsage;
            return false;
        }
    }
    return true;
}

// Installs a product's setup or, without one, the defaults of flavor 0 into fresh settings.
// ValueCommand runs it before the portfolio is created and read.
bool InstallDefaults(const Options& o, std::string* error) {
    if (o.product != nullptr) return Qmkdev_UseProduct(*o.product, error);
    Setting_FreeAll();
    // Success is 1 here, not kStatusOk as with the calls that return a status.
    if (Setting_Create() != 1) {
        *error = "out of memory";
        return false;
    }
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) {
        *error = "defaults could not be installed";
        return false;
    }
    return true;
}

int ValueCommand(const QmkdevArgs& args) {
    Options o;
    std::string error;
    // The order of the two calls matters: settings are touched only once the command line has
    // proved valid, and either failure leaves its message in error.
    if (!Parse(args, &o, &error) || !InstallDefaults(o, &error)) return Qmkdev_Fail(error);
    long type = o.type;
    // An explicit --type wins over the product's own type, and 0 is used when there is neither.
    if (type < 0) type = o.product != nullptr ? o.product->type : 0;

    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return Qmkdev_Fail("out of memory");
    const StatusCode read = Port_Read(p, o.file.c_str());
    if (read != kStatusOk) {
        // The reason is copied into a string before the portfolio is destroyed and the message is
        // put together.
        const std::string why = Status_GetText(read);
        (void)Port_Destroy(&p);
        return Qmkdev_Fail("cannot read " + o.file + ": " + why);
    }
    // The run's first date stands for the portfolio's, as in a stored report's run.
    if (o.date1 != 0) p->date = o.date1;
    QmkdevValueOptions options;
    // Notes and income lines belong to a product run only, so plain output keeps to LOT and TOTAL
    // lines.
    options.notes = o.product != nullptr;
    options.date2 = o.date2;
    // Borrows the characters of o.format, which lives until the command returns.
    if (o.has_format) options.format_name = o.format.c_str();
    // The result is kept rather than tested at once, so the portfolio is destroyed on both the
    // good and the failed path.
    const bool printed = Qmkdev_PrintValues(p, static_cast<ReportType>(type), &error, options);
    (void)Port_Destroy(&p);
    if (!printed) return Qmkdev_Fail(error);
    // A write error may surface only when the buffer is flushed, so the exit code waits for it.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("value", kUsage, ValueCommand);

}  // namespace
