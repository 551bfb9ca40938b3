/*
 * Judges the form's texts against a fixed rule table whose switches, minimum lengths and messages
 * come from the settings. CheckInput walks the table and InputCheck_Fails decides each rule, so
 * the list and a single field's marking cannot disagree. Settings are read on each call and no
 * state is kept between calls.
 */
#include "valuation/core/input_check.h"

#include <cstring>

#include "engine/portfolio.h"
#include "foundation/settings.h"

namespace {

// The position in this table is the rule's index: FieldOf and the special cases for 2 and 3 in
// InputCheck_Fails depend on it, so a reordering must change all of them.
constexpr InputRule kRules[] = {
    {"Name"}, {"General"}, {"Extra"}, {"Passthrough"}, {"Title"}, {"Title 1"}, {"Title 2"},
};
constexpr int kRuleCount = static_cast<int>(sizeof kRules / sizeof kRules[0]);
constexpr size_t kExtraMax = 64;
// Bullet, blank and the two line breaks around a message.
constexpr size_t kEntryFrame = 6;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of blanks only has no first character to keep and counts as length 0.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const std::string& FieldOf(int index, const InputFields& fields) {
    switch (index) {
        case 0:
            return fields.name;
        case 1:
            return fields.general;
        case 2:
            return fields.extra;
        case 3:
            return fields.passthrough;
        case 4:
            return fields.titles[0];
        case 5:
            return fields.titles[1];
        default:
            return fields.titles[2];
    }
}

std::string Key(const char* prefix, const char* word) {
    return std::string(prefix) + word;
}

}  // namespace

const InputRule* InputCheck_Rules(int* count) {
    if (count) *count = kRuleCount;
    return kRules;
}

int InputCheck_FindRule(const char* word) {
    for (int i = 0; i < kRuleCount; ++i)
        if (word && std::strcmp(kRules[i].word, word) == 0) return i;
    return -1;
}

bool InputCheck_Fails(int index, const InputFields& fields, std::string* message) {
    if (index < 0 || index >= kRuleCount) return false;
    const char* word = kRules[index].word;
    if (!Setting_GetBool("Input", Key("Field ", word).c_str())) return false;
    // The pass-through text is the user's only when the billing page asks for a custom one.
    if (index == 3) {
        // A missing choice counts as not custom, so the rule is skipped.
        const char* choice = Setting_GetString("Billing", "Passthrough");
        if (!choice || std::strcmp(choice, "Custom") != 0) return false;
    }
    std::string text = FieldOf(index, fields);
    // The cut comes before the trimming, so 64 blanks followed by a word count as empty.
    if (index == 2 && text.size() > kExtraMax) text.resize(kExtraMax);
    const int minimum = Setting_GetInt("Input", Key("Min ", word).c_str());
    // The comparison is strict: with a minimum of 3, "ab " has length 2 and fails while "abc"
    // passes; a minimum of 0 cannot fail.
    if (static_cast<int>(Trimmed(text).size()) >= minimum) return false;
    const char* stored = Setting_GetString("Input", Key("Error ", word).c_str());
    if (message) *message = stored ? stored : "";
    return true;
}

std::string CheckInput(const InputFields& fields) {
    std::string list;
    for (int i = 0; i < kRuleCount; ++i) {
        std::string message;
        if (!InputCheck_Fails(i, fields, &message)) continue;
        if (message.size() > kInputEntryMax - kEntryFrame)
            message.resize(kInputEntryMax - kEntryFrame);
        const std::string entry = "\x95 " + message + "\r\n\r\n";
        // Four full entries take 4 * 255 = 1020 bytes, so a fifth cannot fit in 1023. The loop
        // stops at the first entry that does not fit, even if a later one is shorter.
        if (list.size() + entry.size() > static_cast<size_t>(kInputListMax)) break;
        list += entry;
    }
    return list;
}

InputFields InputCheck_FromPortfolio(const Portfolio* portfolio) {
    InputFields fields;
    // Without a portfolio all fields stay empty, and the enabled rules then judge empty text.
    if (!portfolio) return fields;
    fields.name = portfolio->name;
    fields.general = portfolio->account;
    fields.extra = portfolio->extra;
    fields.passthrough = portfolio->passthrough;
    for (int i = 0; i < kPortTitleLines; ++i) fields.titles[i] = portfolio->titles[i];
    return fields;
}
