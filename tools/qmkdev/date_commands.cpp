// qmkdev date: day serials from the shell.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/dates.h"
#include "tools/qmkdev/command.h"

namespace {

// A strict YYYY-MM-DD: four digits, '-', two digits, '-', two digits, and a real calendar day.
bool ParseIsoDay(const std::string& text, DateSerial* out) {
    // The length is tested first, so the fixed positions read here and below are within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // These eight positions are the ones left once the two hyphens are fixed, so "2024-1-015"
    // fails here at position 6.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const DateSerial serial = Date_Parse(text.c_str(), kDateYyyyMmDdAny);
    // The parser carries 02-30 into March; a command-line day must be exact.
    if (serial == 0 || text != Date_Format(serial, kDateIso)) return false;
    *out = serial;
    // The caller's serial is written only on this path; a refused text leaves it as it was.
    return true;
}

// Each form needs its exact word count, counting the sub-command itself, so a missing or extra
// word falls through to the usage line.
int DateCommand(const QmkdevArgs& args) {
    if (args.size() == 2 && args[0] == "serial") {
        DateSerial serial = 0;
        if (!ParseIsoDay(args[1], &serial)) return Qmkdev_Fail("not a date YYYY-MM-DD: " + args[1]);
        std::printf("%d\n", serial);
        return 0;
    }
    if (args.size() == 3 && args[0] == "format") {
        long serial = 0;
        long layout = 0;
        // The range is tested while the value is still a long, because the casts below would
        // otherwise change a serial wider than 32 bits without a word.
        if (!Qmkdev_ParseLong(args[1], &serial) || serial < INT32_MIN || serial > INT32_MAX) {
            return Qmkdev_Fail("not a day serial: " + args[1]);
        }
        if (!Qmkdev_ParseLong(args[2], &layout) || layout < INT32_MIN || layout > INT32_MAX) {
            return Qmkdev_Fail("not a layout code: " + args[2]);
        }
        std::printf("%s\n",
                    Date_Format(static_cast<DateSerial>(serial), static_cast<int>(layout)).c_str());
        return 0;
    }
    if (args.size() == 3 && args[0] == "parse") {
        long layout = 0;
        if (!Qmkdev_ParseLong(args[2], &layout) || layout < INT32_MIN || layout > INT32_MAX) {
            return Qmkdev_Fail("not a layout code: " + args[2]);
        }
        // A refused text prints 0 and the command still succeeds, so a script must look at the
        // output and not at the exit code.
        std::printf("%d\n", Date_Parse(args[1].c_str(), static_cast<int>(layout)));
        return 0;
    }
    return Qmkdev_Fail(
        "usage: date serial YYYY-MM-DD | date format SERIAL CODE | date parse TEXT CODE");
}

const QmkdevRegistrar kDate("date",
                            "  date serial YYYY-MM-DD    the day serial of a date\n"
                            "  date format SERIAL CODE   the text of a serial in a layout\n"
                            "  date parse TEXT CODE      the serial of a text (0 when refused)\n",
                            DateCommand);

}  // namespace
