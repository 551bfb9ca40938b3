/*
 * Parses the vendor part of the command line one word at a time and then runs the import and
 * export it describes. VendorArgs_Take is a small state machine: state 0 waits for a vendor word,
 * and a higher state tells TakeArgument which argument comes next. Refused words do not stop the
 * parsing; the first one leaves its text in error. VendorArgs_Run looks at that text before it
 * imports anything, so all words should be taken before it is called.
 */
#include "valuation/core/vendor_args.h"

#include <strings.h>

#include "engine/portfolio.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "reports/runners.h"

namespace {

bool Is(const std::string& word, const char* text) {
    return strcasecmp(word.c_str(), text) == 0;
}

// Keeps the first refusal, so the message names the word that went wrong first and not a later
// one.
void Refuse(VendorArgs* args, const std::string& text) {
    if (args->error.empty()) args->error = text;
}

// Words that name files must fit a path; a longer one is refused, never cut.
bool Path(VendorArgs* args, const std::string& word, std::string* out) {
    // A length equal to kPathCapacity is refused too. On refusal *out keeps its former value.
    if (word.size() >= kPathCapacity) {
        Refuse(args, "Path too long: " + word.substr(0, 64) + "...");
        return false;
    }
    *out = word;
    return true;
}

bool FullPath(VendorArgs* args, const std::string& word, std::string* out) {
    if (!Path(args, word, out)) return false;
    const char* full = Path_GetFullPath(word.c_str());
    // By now *out already holds the word as typed and keeps it on this failure; the error set here
    // is what stops the run.
    if (!full) {
        Refuse(args, "Path too long: " + word.substr(0, 64) + "...");
        return false;
    }
    *out = full;
    return true;
}

// yyyymmdd; a day or month out of range is no date (the parser would carry it over).
DateSerial ParseDate(const std::string& word) {
    const DateSerial date = Date_Parse(word.c_str(), kDateYyyymmdd);
    // Formatting the date back exposes a day that was carried over: 20240230 would come back as a
    // day in March and differ from the word. It also refuses other spellings, such as 2024-03-15.
    if (date == 0 || Date_Format(date, kDateYyyymmdd) != word) return 0;
    return date;
}

// alt is null for a vendor without an alternate type. A word that matches nothing leaves
// report_type as it was, and the callers still move on to the next argument.
void TakeType(VendorArgs* args, const std::string& word, const char* alt, const char* appraisal) {
    if (Is(word, "DOD"))
        args->report_type = kReportDeath;
    else if (alt && Is(word, alt))
        args->report_type = kReportAlternate;
    else if (Is(word, appraisal))
        args->report_type = kReportAppraisal;
}

// One argument of the current vendor; false when the vendor takes no more.
bool TakeArgument(VendorArgs* args, const std::string& word) {
    const int state = args->state;
    switch (args->vendor) {
        case kVendorLackner:
            if (state == 1) (void)Path(args, word, &args->input);
            if (state == 2) (void)Path(args, word, &args->output);
            // State advances even when the path was refused, so the following word is not mistaken
            // for this argument.
            args->state = state == 1 ? 2 : 0;
            return true;
        case kVendorFaster:
            if (state == 1) {
                TakeType(args, word, "ALT", "APR");
                args->state = 2;
                return true;
            }
            // FASTER names one file, and the output is that path without its extension: /b/x.fai
            // gives /b/x.
            if (Path(args, word, &args->input)) args->output = Path_RemoveExtension(word.c_str());
            args->state = 0;
            return true;
        case kVendorPnc:
            if (state == 1) {
                (void)FullPath(args, word, &args->input);
                args->state = 2;
                return true;
            }
            // An output name without a folder is put in the folder of the input, which state 1 has
            // already made a full path. With input /a/in and output "res", the result lies in /a.
            if (Path(args, word, &args->output) && !Path_HasFolder(word.c_str())) {
                const std::string folder = Path_GetFolder(args->input.c_str());
                const char* joined = Path_Join(folder.c_str(), word.c_str());
                if (joined)
                    args->output = joined;
                else
                    Refuse(args, "Path too long: " + word.substr(0, 64) + "...");
            }
            args->state = 0;
            return true;
        case kVendorNcas:
            if (state == 1) {
                TakeType(args, word, nullptr, "APR");
            } else if (state == 2) {
                args->date = ParseDate(word);
                if (args->date == 0) Refuse(args, "Invalid date: " + word.substr(0, 64));
            } else if (state == 3) {
                (void)FullPath(args, word, &args->input);
            } else if (state == 4) {
                (void)FullPath(args, word, &args->output);
            } else {
                return false;  // complete: the next word may start a new vendor
            }
            // NCAS ends in state 5 instead of returning to 0, so later words come back to this
            // case and are passed on from its last branch.
            args->state = state + 1;
            return true;
        case kVendorEpscom:
            if (state == 1) {
                // This vendor's word for an appraisal is SPL; APR would leave the type unchanged.
                TakeType(args, word, "ALT", "SPL");
                args->state = 2;
                return true;
            }
            (void)Path(args, word, &args->input);
            args->state = 0;
            return true;
        case kVendorFtts:
            if (state == 1) {
                // The input serves as the output as well until a second word replaces it, so the
                // file alone is enough.
                if (Path(args, word, &args->input)) args->output = args->input;
                args->state = 2;
                return true;
            }
            (void)Path(args, word, &args->output);
            args->state = 0;
            return true;
        default:
            return false;
    }
}

struct VendorWord {
    const char* word;
    int vendor;
    // An int and not a ReportType, so that -1 can mean no type. LACKNER and PNC fix theirs because
    // they take no type word; WZANE takes none either and keeps whatever was set before.
    int report_type;  // -1: left as it is
};

constexpr VendorWord kWords[] = {
    {"LACKNER", kVendorLackner, kReportDeath},
    {"WZANE", kVendorFtts, -1},
    {"FETCOM", kVendorEpscom, -1},
    {"FASTER", kVendorFaster, -1},
    {"PNC", kVendorPnc, kReportAppraisal},
    {"NCAS", kVendorNcas, -1},
};

}  // namespace

bool VendorArgs_Take(VendorArgs* args, const std::string& word) {
    // Pending arguments come before vendor words: in "LACKNER PNC" the second word is the input
    // path, not a new vendor.
    if (args->state > 0 && TakeArgument(args, word)) return true;
    for (const VendorWord& vendor : kWords) {
        if (!Is(word, vendor.word)) continue;
        // Paths, date and error of an earlier vendor are not cleared, so an earlier refusal still
        // ends the run.
        args->vendor = vendor.vendor;
        if (vendor.report_type >= 0)
            args->report_type = static_cast<ReportType>(vendor.report_type);
        args->state = 1;
        return true;
    }
    return false;
}

VendorRunResult VendorArgs_Run(const VendorArgs& args, const std::string& folder) {
    VendorRunResult result;
    Portfolio* portfolio = nullptr;
    if (!args.error.empty()) {
        Status_SetMessage("%s", args.error.c_str());
        result.status = kStatusAppError;
    } else {
        // The import may change the type through this pointer, and the export must use the changed
        // one; args itself is const.
        ReportType type = args.report_type;
        std::string note;
        result.status = Thread_RunVendorImport(&portfolio, args.vendor, args.input.c_str(),
                                               folder.c_str(), &type, args.date, &note);
        if (result.status == kStatusOk) {
            result.note = note;
            // A note means that the portfolio was not kept, so no path is reported for it.
            if (note.empty()) result.portfolio = portfolio->path;
            const char* schedule = Setting_GetString("Export", "Schedule");
            result.status = Thread_RunVendorExport(portfolio, args.vendor, args.output.c_str(),
                                                   folder.c_str(), type, schedule ? schedule : "B");
        }
    }
    // When only the export failed, the note or portfolio path from the import stays in the result
    // beside this text. The clean-up below runs for a refused word too, with portfolio still null.
    if (result.status != kStatusOk) result.text = Status_GetText(result.status);
    (void)Port_Destroy(&portfolio);
    Log_Write(1, "VENDOR: %s exchange ended with status %d%s%s", Vendor_GetName(args.vendor),
              result.status, result.text.empty() ? "" : ": ", result.text.c_str());
    return result;
}
