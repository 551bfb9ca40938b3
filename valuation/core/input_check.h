// The input check of the valuation form: which required fields are missing or too short.
//
// Seven rules in a fixed order (Name, General, Extra, Passthrough, the three title lines), each
// applied only while its switch Input/"Field <word>" is TRUE; a field's text counts without its
// leading and trailing blanks (the form removes the masks' prompt characters first), and a text
// shorter than Input/"Min <word>" fails. The failure list is Windows-1252 text: per failing rule
// the bullet 0x95, a blank, the message Input/"Error <word>" and CR LF CR LF; an entry holds at
// most 255 bytes (a long message is cut) and the list at most 1023 (entries that do not fit
// whole are left off).
#pragma once

#include <string>

// The form's field texts the rules read.
struct InputFields {
    std::string name;
    std::string general;
    std::string extra;  // the combo's text; only its first 64 characters count
    std::string passthrough;
    std::string titles[3];
};

inline constexpr int kInputEntryMax = 255;
inline constexpr int kInputListMax = 1023;

// One rule of the check: its settings word ("Name", "Title 1", ...).
struct InputRule {
    const char* word;
};

// The rules in the order they are checked.
const InputRule* InputCheck_Rules(int* count);

// Index of the rule whose settings word is word; -1 when none.
int InputCheck_FindRule(const char* word);

// True when the field's text breaks the rule at index under the current settings, with the
// rule's message in *message (the form colours that field and shows it as its tool tip).
bool InputCheck_Fails(int index, const InputFields& fields, std::string* message);

// The failure list of all seven rules; empty when every rule holds.
std::string CheckInput(const InputFields& fields);

// The fields of a portfolio as the form copied them into it.
struct Portfolio;
InputFields InputCheck_FromPortfolio(const Portfolio* portfolio);
