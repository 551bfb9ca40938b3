/*
 * Fills the template in one string, placeholder by placeholder, then trims its end and makes the
 * rest a file name.
 */
#include "valuation/core/default_name.h"

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/paths.h"
#include "foundation/settings.h"

namespace {

void ReplaceAll(std::string* text, const std::string& placeholder, const std::string& value) {
    size_t at = 0;
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // cannot loop forever.
    while ((at = text->find(placeholder, at)) != std::string::npos) {
        text->replace(at, placeholder.size(), value);
        at += value.size();
    }
}

}  // namespace

std::string Valuation_DefaultFileName(const Portfolio* portfolio) {
    const char* templ = Setting_GetString("Output", "Default Filename");
    if (!portfolio || !templ || !*templ) return {};
    const char* separator_setting = Setting_GetString("Output", "Default Separator");
    const std::string separator = separator_setting ? separator_setting : "";
    // The separator comes with the value: with "_", "Smith" becomes "Smith_" and an empty value
    // adds nothing.
    auto with_separator = [&](const std::string& value) {
        return value.empty() ? value : value + separator;
    };
    std::string name = templ;
    ReplaceAll(&name, "{{NAME}}", with_separator(portfolio->name));
    ReplaceAll(&name, "{{ACCOUNT}}", with_separator(portfolio->account));
    ReplaceAll(&name, "{{DATE}}",
               with_separator(portfolio->date ? Date_Format(portfolio->date, kDateIso) : ""));
    ReplaceAll(&name, "{{EXTRA}}", with_separator(portfolio->extra));
    const std::string cut = " " + separator;
    // The separator counts as a set of characters here; npos means nothing else is left.
    const size_t last = name.find_last_not_of(cut);
    name.resize(last == std::string::npos ? 0 : last + 1);
    if (name.empty()) return {};
    return SafeFileName(name.c_str());
}
