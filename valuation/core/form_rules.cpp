/*
 * Implements the form's text and date rules as plain functions over strings, settings and date
 * serials. The Extra history is loaded into a list, changed by ExtraHistory_Apply and written back
 * by ExtraHistory_Save, so a change lasts only once the caller saves it. The note functions build
 * menu captions, append a note to the field's text and convert line ends between the stored and
 * the displayed form.
 */
#include "valuation/core/form_rules.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "foundation/settings.h"
#include "foundation/window_settings.h"

namespace {

std::string ExtraKey(int i) {
    return "Default Extra." + std::to_string(i);
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The size test comes first because the subtraction would otherwise wrap round and compare would
// throw.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> ExtraHistory_Load() {
    std::vector<std::string> list;
    // A missing key is skipped and does not end the loop, so later entries move up to close the
    // gap.
    for (int i = 0; i < kExtraHistoryMax; ++i) {
        const char* value = Setting_GetString("Input", ExtraKey(i).c_str());
        if (value) list.emplace_back(value);
    }
    return list;
}

void ExtraHistory_Save(const std::vector<std::string>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        (void)Setting_SetString("Input", ExtraKey(static_cast<int>(i)).c_str(), list[i].c_str());
}

// With A, B, C in the list, " b " gives b, A, C and returns 0. Typing "a" returns -1 and leaves A
// as it was written, since it already stands at the top.
int ExtraHistory_Apply(std::vector<std::string>& list, const std::string& text) {
    const std::string entry = Trim(text);
    if (entry.empty()) return -1;
    const auto found = std::find_if(list.begin(), list.end(), [&](const std::string& item) {
        return strcasecmp(item.c_str(), entry.c_str()) == 0;
    });
    if (found != list.end() && found == list.begin()) return -1;
    if (found != list.end()) list.erase(found);
    list.insert(list.begin(), entry);
    if (list.size() > static_cast<std::size_t>(kExtraHistoryMax)) list.resize(kExtraHistoryMax);
    return 0;
}

std::string NoteMenu_Caption(int n) {
    const char* value = Setting_GetString("Note", std::to_string(n).c_str());
    std::string caption = value ? value : "";
    // A caption of 20 characters stays whole; one of 21 becomes 17 characters and three dots,
    // again 20.
    if (caption.size() > 20) caption = caption.substr(0, 17) + "...";
    if (caption.empty()) caption = "Note " + std::to_string(n);
    return caption + "\tAlt+F" + std::to_string(n);
}

NoteInsertion Note_Insert(const std::string& field, const std::string& note) {
    NoteInsertion out;
    out.text = field;
    // Only the missing line ends are added: two after plain text, one after a text that ends in a
    // single line end, none when an empty line is already there or the field is empty.
    if (!out.text.empty() && !EndsWith(out.text, "\r\n\r\n")) {
        if (!EndsWith(out.text, "\r\n")) out.text += "\r\n";
        out.text += "\r\n";
    }
    out.text += note;
    if (out.text.size() > static_cast<std::size_t>(kNoteFieldMax)) out.text.resize(kNoteFieldMax);
    // The positions are taken after the cut, so the selection lies inside the final text. Field
    // "x" with note "a _" gives the last CR at 3 and the "_" at 7, so 7 to 8 is selected.
    const auto last_cr = out.text.rfind('\r');
    const auto blank = out.text.rfind('_');
    const bool to_type =
        blank != std::string::npos && (last_cr == std::string::npos || blank > last_cr);
    out.sel_start = static_cast<int>(to_type ? blank : out.text.size());
    out.sel_end = static_cast<int>(to_type ? blank + 1 : out.text.size());
    return out;
}

bool OldDate_Warns(DateSerial date, DateSerial today) {
    if (date == 0 || today == 0) return false;
    const DateSerial limit = Date_AddMonths(today, -120, true);
    return date <= limit && Popups_IsEnabled("Old Date") != 0;
}

std::string Note_ToField(const std::string& note) {
    std::string out;
    out.reserve(note.size() + note.size() / 16);
    for (char c : note) {
        // A CR goes before each LF, even one that already has a CR. Note_FromField removes just
        // that one CR again, so a note survives the round trip unchanged.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string Note_FromField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}
