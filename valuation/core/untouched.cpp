/*
 * Compares a portfolio with the state a new one starts in, testing lots, date and the blank texts
 * first and then the title lines and note against the Report settings; a null portfolio counts as
 * untouched.
 */
#include "valuation/core/untouched.h"

#include <string>

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"

namespace {

bool Blank(const char* text) {
    return std::string(text).find_first_not_of(' ') == std::string::npos;
}

// A missing setting reads as empty, so a title line with text but no default counts as changed.
std::string SettingText(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

}  // namespace

bool Valuation_IsUntouched(const Portfolio* portfolio) {
    if (!portfolio) return true;
    if (List_Count(portfolio->lots) > 0 || portfolio->date != 0) return false;
    if (!Blank(portfolio->name) || !Blank(portfolio->account) || !Blank(portfolio->passthrough))
        return false;
    for (int i = 0; i < kPortTitleLines; ++i) {
        const std::string key = "Title Default." + std::to_string(i);
        if (portfolio->titles[i][0] && portfolio->titles[i] != SettingText("Report", key.c_str()))
            return false;
    }
    if (!portfolio->note[0]) return true;
    std::string note;
    for (const char* p = portfolio->note; *p; ++p) {
        // A "\r\n" pair counts as one break: "A\r\nB" becomes "A{{NEWLINE}}B", the form in which
        // the setting is compared.
        if (*p == '\r' && p[1] == '\n') continue;
        if (*p == '\n')
            note += "{{NEWLINE}}";
        else
            note += *p;
    }
    return note == SettingText("Report", "Note");
}
