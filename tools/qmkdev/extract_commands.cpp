// qmkdev extract: a saved answer of the extraction service read as the program reads it under
// the estate defaults: the lots' state, the review dialog's rows and the lines handed to the
// grid's paste.
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/product_defaults.h"
#include "foundation/dates.h"
#include "foundation/settings.h"
#include "testsupport/clock_override.h"
#include "tools/qmkdev/command.h"
#include "valuation/core/extraction.h"

namespace {

constexpr char kUsage[] =
    "  extract rows ANSWER [--tickers] [--no-sum] [--today YYYY-MM-DD]\n"
    "       [--set SECTION/KEY=VALUE]...   STATE, the dialog's ROWs and the INSERT lines\n";

// Noon UTC of the day as seconds since 1970: 1 January 1970 itself gives 0 * 86400 + 43200 =
// 43200.
std::time_t NoonOf(DateSerial day) {
    const DateParts epoch{1, 1, 1970};
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

int ExtractCommand(const QmkdevArgs& args) {
    // Both the sub-command and the answer file are required, so args[1] can be used below without
    // another test.
    if (args.size() < 2 || args[0] != "rows") return Qmkdev_Fail(kUsage);
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != 0)
        return Qmkdev_Fail("defaults could not be installed");
    // The installed defaults give the starting values. --tickers can only switch the first on, and
    // --no-sum can only switch the second off.
    bool tickers = Setting_GetBool("Input", "Extract Ticker");
    bool sum = Setting_GetBool("Input", "Extract Sum");
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--tickers") {
            tickers = true;
        } else if (a == "--no-sum") {
            sum = false;
        } else if (a == "--today" && has_value) {
            const DateSerial today = Date_Parse(args[++i].c_str(), kDateYyyyMmDdAny);
            if (today == 0) return Qmkdev_Fail("not a date: " + args[i]);
            // The clock is changed while the words are read, which is still before the answer is
            // opened and interpreted.
            qmk_test::SetClock(NoonOf(today));
        } else if (a == "--set" && has_value) {
            if (!Qmkdev_ApplySetting(args[++i]))
                return Qmkdev_Fail("not SECTION/KEY=VALUE: " + args[i]);
        } else {
            return Qmkdev_Fail(kUsage);
        }
    }
    // Opened in binary, so the bytes reach the reader without any line-end translation.
    std::FILE* file = std::fopen(args[1].c_str(), "rb");
    if (!file) return Qmkdev_Fail("cannot read " + args[1]);
    std::string text;
    char buffer[65536];
    // Each block is appended by its count, so zero bytes in the file do not cut the text short; a
    // read of no bytes ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    ExtractionAnswer answer;
    std::string error;
    if (!Extraction_ReadAnswer(text, &answer, &error))
        return Qmkdev_Fail("The extraction failed with the message: " + error);
    std::printf("STATE\t%d\n", Extraction_State(answer.billing));
    // The two switches act here, and the insert text is built from these same rows, so the ROW and
    // INSERT lines follow the same choice.
    const std::vector<ExtractRow> rows = Extraction_DialogRows(answer.rows, tickers, sum);
    for (const ExtractRow& row : rows)
        std::printf("ROW\t%s\t%s\t%s\n", row.identifier.c_str(), row.shares.c_str(),
                    row.page.c_str());
    const std::string insert = Extraction_InsertText(rows);
    // Splits the text at CR LF. For "A\r\nB\r\n" the first end is 1 and the next start 3, the
    // second end is 4 and the next start 6, which is the size, so two lines are printed and no
    // empty third.
    for (size_t at = 0; at < insert.size();) {
        const size_t end = insert.find("\r\n", at);
        std::printf("INSERT\t%s\n", insert.substr(at, end - at).c_str());
        at = end + 2;
    }
    // The flush brings out a write error that the buffered printing has not shown yet.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("extract", kUsage, ExtractCommand);

}  // namespace
