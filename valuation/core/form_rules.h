// The portfolio form's rules that need no widgets: the Extra history, the note captions and
// note insertion, the old-date warning and the note's line ends.
#pragma once

#include <string>
#include <vector>

#include "foundation/dates.h"

inline constexpr int kExtraHistoryMax = 20;
inline constexpr int kNoteFieldMax = 8192;
inline constexpr int kNoteCount = 8;

// The history in the settings: Input/"Default Extra.<i>" for i from 0 to 19, those that exist,
// in that order.
std::vector<std::string> ExtraHistory_Load();
// Writes the list entry by entry to Input/"Default Extra.<i>" from 0 (user layer).
void ExtraHistory_Save(const std::vector<std::string>& list);
// The history rule for the text the user chose or typed (blanks around it do not count): an
// entry equal without regard to case moves to the top as now typed, a new text goes to the
// top, the top entry stays; the list keeps 20 entries. The index to select (0), or -1 when the
// list did not change.
int ExtraHistory_Apply(std::vector<std::string>& list, const std::string& text);

// The caption of note n (1 to 8): its Note setting (over 20 characters cut to 17 and "..."),
// "Note <n>" when empty or missing, then "\tAlt+F<n>".
std::string NoteMenu_Caption(int n);

// A note appended to the notes field's text (CR LF line ends): the note starts after one empty
// line, the whole text is cut to 8,192 characters. The selection afterwards is the last "_"
// after the last CR (the place to type over), else the caret at the end.
struct NoteInsertion {
    std::string text;
    int sel_start = 0;
    int sel_end = 0;
};
NoteInsertion Note_Insert(const std::string& field, const std::string& note);

// True when a newly entered date of death lies on or before the day 120 months before today
// (month ends kept) and the "Old Date" warning is enabled.
bool OldDate_Warns(DateSerial date, DateSerial today);

// The portfolio's note (LF line ends) for the notes field (CR LF), and back.
std::string Note_ToField(const std::string& note);
std::string Note_FromField(const std::string& text);
