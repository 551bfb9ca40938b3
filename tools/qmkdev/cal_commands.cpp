// qmkdev cal: the trading-day calendar from the shell.
#include <cstdio>
#include <string>

#include "foundation/calendar.h"
#include "foundation/dates.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "tools/qmkdev/command.h"

namespace {

constexpr char kUsage[] =
    "usage: cal open YYYY-MM-DD [OPTIONS] | cal closed FROM TO [OPTIONS] | "
    "cal count FROM TO BASIS [OPTIONS]";

// A strict YYYY-MM-DD of a real calendar day.
bool ParseDay(const std::string& text, DateSerial* out) {
    // Formatting the day again and comparing is what makes the check strict: 2024-2-5 would come
    // back as 2024-02-05 and is refused. A serial of 0 means the text was no date. On failure *out
    // is left as it was.
    const DateSerial serial = Date_Parse(text.c_str(), kDateYyyyMmDdAny);
    if (serial == 0 || text != Date_Format(serial, kDateIso)) return false;
    *out = serial;
    return true;
}

// The security the options describe; has_record stays false when none is given.
struct Target {
    // The record starts zeroed, so fields without an option stay 0 or empty. get() gives null
    // until an option was read, which lets the calendar calls tell "no security" from an empty
    // one; the pointer is good only while this Target lives.
    Qsip record{};
    bool has_record = false;
    const Qsip* get() const { return has_record ? &record : nullptr; }
};

// Reads "--country NAME --currency ISO --type N --source TEXT" from args[first] on.
bool ParseOptions(const QmkdevArgs& args, size_t first, Target* target, std::string* error) {
    // Options come in pairs, so the step is 2 and the word after an option is its value even when
    // it starts with "--". When an option is repeated, the later one wins.
    for (size_t i = first; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            *error = "missing value after " + args[i];
            return false;
        }
        const std::string& value = args[i + 1];
        if (args[i] == "--country") {
            target->record.country = Country_FromText(value.c_str());
            if (target->record.country == 0) {
                *error = "unknown country: " + value;
                return false;
            }
        } else if (args[i] == "--currency") {
            target->record.currency = Currency_FromText(value.c_str());
            if (target->record.currency == 0) {
                *error = "unknown currency: " + value;
                return false;
            }
        } else if (args[i] == "--type") {
            long type = 0;
            // Checked as a long, before the cast to int.
            if (!Qmkdev_ParseLong(value, &type) || type < -1 || type > 99) {
                *error = "not a security type: " + value;
                return false;
            }
            target->record.sec_type = static_cast<int>(type);
        } else if (args[i] == "--source") {
            // A longer text is cut to fit the field and is still terminated.
            std::snprintf(target->record.source, sizeof target->record.source, "%s", value.c_str());
        } else {
            *error = "unknown option: " + args[i];
            return false;
        }
        target->has_record = true;
    }
    return true;
}

int CalCommand(const QmkdevArgs& args) {
    if (args.empty()) return Qmkdev_Fail(kUsage);
    const std::string& verb = args[0];
    // The number of dates per verb; 0 marks an unknown verb and leads to the usage text.
    const size_t dates = verb == "open" ? 1 : verb == "closed" ? 2 : verb == "count" ? 2 : 0;
    // Index of the first option. For count it is 1 + 2 + 1 = 4, with the basis at args[3]; for
    // open it is 2.
    const size_t fixed = 1 + dates + (verb == "count" ? 1 : 0);
    if (dates == 0 || args.size() < fixed) return Qmkdev_Fail(kUsage);

    DateSerial day[2] = {0, 0};
    for (size_t i = 0; i < dates; ++i) {
        if (!ParseDay(args[1 + i], &day[i])) {
            return Qmkdev_Fail("not a date YYYY-MM-DD: " + args[1 + i]);
        }
    }
    Target target;
    std::string error;
    if (!ParseOptions(args, fixed, &target, &error)) return Qmkdev_Fail(error);

    if (verb == "open") {
        std::printf("%d\n", Cal_IsTradingDay(target.get(), day[0]));
    } else if (verb == "closed") {
        // Both ends are included, and nothing is printed when FROM is later than TO. Weekends are
        // left out, so what remains are weekdays without trading.
        for (DateSerial d = day[0]; d <= day[1]; ++d) {
            if (!Date_IsWeekend(d) && Cal_IsTradingDay(target.get(), d) == 0) {
                std::printf("%s\n", Date_Format(d, kDateIso).c_str());
            }
        }
    } else {
        long basis = 0;
        // The range is tested before the cast to int; which basis values have a meaning is left to
        // Cal_CountDays.
        if (!Qmkdev_ParseLong(args[3], &basis) || basis < -1000 || basis > 1000) {
            return Qmkdev_Fail("not a basis: " + args[3]);
        }
        std::printf("%d\n", Cal_CountDays(target.get(), day[0], day[1], static_cast<int>(basis)));
    }
    return 0;
}

const QmkdevRegistrar kCal(
    "cal",
    "  cal open YYYY-MM-DD [OPTIONS]       1 when the market is open that day, else 0\n"
    "  cal closed FROM TO [OPTIONS]        the closed weekdays, one YYYY-MM-DD a line\n"
    "  cal count FROM TO BASIS [OPTIONS]   days between the dates (basis 0-4)\n"
    "      OPTIONS: --country NAME|XX --currency ISO --type N --source TEXT\n",
    CalCommand);

}  // namespace
