// qmkdev research: fendral32's session model run headless, step by step, as the view's
// commands would run it.
#include <cstdio>
#include <string>
#include <vector>

#include "comm/session.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/error_sink.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "research/core/fd_identity.h"
#include "research/core/fd_reports.h"
#include "research/core/fd_session.h"
#include "tools/qmkdev/command.h"

namespace {

constexpr const char* kUsage =
    "usage: research [--program-folder DIR] [--title TEXT] STEP... (STEP: search=TEXT, "
    "actions=N, details=N, back, print=actions, print=details)";

// Line breaks would split an output line: each becomes a blank.
std::string OneLine(const char* text) {
    // A null text gives an empty one. The replacement is one for one, so CR LF becomes two blanks.
    std::string out = text ? text : "";
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    return out;
}

// The boxes the view would show, as output lines.
int PrintBox(int kind, const char* text) {
    // Every kind other than kSinkError is labelled "info", questions included. Nobody is there to
    // answer a question, so it gets the fixed reply -4 and the run goes on without waiting.
    std::printf("%s\t%s\n", kind == kSinkError ? "error" : "info", OneLine(text).c_str());
    return kind == kSinkQuestion ? -4 : 0;
}

// Runs after each step that can change the session, so the output shows the mode and the visible
// lines step by step.
void PrintMode(const FdSession& session) {
    std::printf("mode\t%d\n", static_cast<int>(session.Mode()));
    for (const std::string& line : session.ShownLines())
        std::printf("line\t%s\n", OneLine(line.c_str()).c_str());
}

// The report the print command would build, page by page.
void PrintReport(const FdSession& session, const std::string& title, bool actions) {
    ListPtr pages = List_Make();
    const StatusCode rc = actions
                              ? Research_ActionsReport(session.Actions(), session.Name(),
                                                       session.Identifier(), title, pages.get())
                              : Research_DetailsReport(session.Details(), session.Name(),
                                                       session.Identifier(), title, pages.get());
    // An error is reported but does not end the function: the pages built so far are still printed
    // and then freed. Research_FreePages has to run while the list still exists, before ListPtr
    // releases it.
    if (rc != kStatusOk) std::printf("error\t%s\n", Status_GetText(rc));
    std::fputs(Research_PagesText(pages.get()).c_str(), stdout);
    Research_FreePages(pages.get());
}

// Builds fendral32's settings as the program does at start (an installation with users needs
// a log-in, which this tool does not offer).
bool LoadSettings(const std::string& program_folder) {
    // The order matters: the program folder and the identity are set before the installation's
    // file is loaded, and the users can be counted only after that. The old settings are dropped
    // only once these checks have passed.
    Appl_RegisterFolderAliases();
    if (!program_folder.empty()) Appl_SetProgramFolder(program_folder.c_str());
    (void)Fd_SetIdentity();
    StatusCode rc = Entr_LoadFile();
    // Qmkdev_Fail prints the message and gives an exit code. Comparing it with 0 turns a nonzero
    // code into this function's false.
    if (rc != kStatusOk) return Qmkdev_Fail("research: " + std::string(Status_GetText(rc))) == 0;
    if (Entr_CountUsers() > 0) return Qmkdev_Fail("research: the installation lists users") == 0;
    Setting_FreeAll();
    rc = Entr_LoadSettings(nullptr);
    if (rc != kStatusOk) return Qmkdev_Fail("research: " + std::string(Status_GetText(rc))) == 0;
    return true;
}

// A row number from 1 as the list's 0-based row.
bool ParseRow(const std::string& text, int* row) {
    long value = 0;
    // "1" gives row 0 and "1000000" gives row 999999, while "0" and "1000001" are refused. On
    // failure *row is left unchanged.
    if (!Qmkdev_ParseLong(text, &value) || value < 1 || value > 1000000) return false;
    *row = static_cast<int>(value - 1);
    return true;
}

int ResearchCommand(const QmkdevArgs& args) {
    std::string program_folder;
    std::string title;
    std::vector<std::string> steps;
    // The two options may stand anywhere among the steps, and a repeated one takes its last value.
    // Everything else is kept as a step in the order given.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--program-folder" || args[i] == "--title") {
            if (i + 1 >= args.size()) return Qmkdev_Fail(kUsage);
            std::string& value = args[i] == "--title" ? title : program_folder;
            value = args[i + 1];
            ++i;
        } else {
            steps.push_back(args[i]);
        }
    }
    if (steps.empty()) return Qmkdev_Fail(kUsage);
    // Every step is checked before the first one runs a query.
    for (const std::string& step : steps) {
        int row = 0;
        // "actions=" and "details=" are both eight characters long, hence substr(8) for either.
        // The row parsed here is thrown away, as only its validity counts. "search=" with nothing
        // after it passes.
        const bool ok = step == "back" || step == "print=actions" || step == "print=details" ||
                        step.rfind("search=", 0) == 0 ||
                        (step.rfind("actions=", 0) == 0 && ParseRow(step.substr(8), &row)) ||
                        (step.rfind("details=", 0) == 0 && ParseRow(step.substr(8), &row));
        if (!ok) return Qmkdev_Fail("research: bad step \"" + step + "\"\n" + kUsage);
    }
    if (!LoadSettings(program_folder)) return 1;
    // From here on the session's boxes become output lines. The previous sink is kept so that it
    // can be put back at the end.
    const ErrorSinkFn previous = ErrorSink_Register(PrintBox);
    {
        // The inner block makes the session end and be destroyed while PrintBox is still
        // registered and before Entr_Shutdown. Boxes raised during the closing therefore still
        // reach the output.
        FdSession session;
        session.SetTitle(title);
        for (const std::string& step : steps) {
            int row = 0;
            if (step == "print=actions" || step == "print=details") {
                PrintReport(session, title, step == "print=actions");
                // Printing leaves the session as it was, so the mode and lines are not shown
                // again.
                continue;
            }
            // The steps were checked above, so only "details=N" can reach the last branch.
            // ParseRow runs again here to fill row.
            if (step == "back") {
                (void)session.GoBack();
            } else if (step.rfind("search=", 0) == 0) {
                (void)session.Search(step.substr(7));
            } else if (step.rfind("actions=", 0) == 0 && ParseRow(step.substr(8), &row)) {
                (void)session.GetActions(row);
            } else if (ParseRow(step.substr(8), &row)) {
                (void)session.GetDetails(row);
            }
            PrintMode(session);
        }
        // As the window's close: log-off and the bill saved.
        (void)session.EndSession();
    }
    ErrorSink_Register(previous);
    (void)Entr_Shutdown();
    // The exit code is 0 once the steps have run, whatever results they returned; a script has to
    // read the printed lines to learn how a query went.
    return 0;
}

const QmkdevRegistrar kResearch(
    "research",
    "  research [--program-folder DIR] [--title TEXT] STEP...\n"
    "                            fendral32's session headless; STEP: search=TEXT, actions=N,\n"
    "                            details=N (rows from 1), back, print=actions, print=details;\n"
    "                            prints boxes, mode and lines, and the report pages\n",
    ResearchCommand);

}  // namespace
