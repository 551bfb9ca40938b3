// The masked-edit engine: a line of fixed literals and input positions, each input position
// holding an entered character or the prompt character.
//
// Mask codes: '#' a digit; '9' a digit or a space; '?' a letter; 'A' a letter or a digit; '&'
// any character from the space up; '\' makes the next mask character a literal. Every other
// mask character is a literal shown as it is. Positions count characters of the raw text
// (literals, entered characters and prompts), from 0. Letters and digits are ASCII. Without a
// mask the engine holds no positions and every edit is refused; the field edits its text as a
// plain line then.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class MaskModel {
public:
    // Sets the mask (empty: none) and empties every input position.
    void SetMask(std::string_view mask);
    const std::string& Mask() const { return mask_; }
    bool HasMask() const { return !slots_.empty(); }

    // The prompt shown in empty input positions; positions already empty take the new one.
    void SetPrompt(char prompt);
    char Prompt() const { return prompt_; }

    // Literals, entered characters and prompts: what the field shows.
    std::string RawText() const;
    // The characters of the input positions in order, prompts included.
    std::string InputChars() const;
    // The entered characters only (prompts left out).
    std::string EnteredText() const;
    int Length() const { return static_cast<int>(slots_.size()); }

    bool IsInputPosition(int pos) const;
    // True when ch may stand in input position pos.
    bool Accepts(int pos, char ch) const;
    // The first input position at or after pos (Length() when none); the last one before pos
    // (-1 when none).
    int NextInput(int pos) const;
    int PrevInput(int pos) const;

    // Empties every input position.
    void Clear();
    // Empties, then shows text through the mask: a character equal to the literal at the fill
    // position passes it, a prompt character leaves an input position empty, a fitting one
    // fills it, and one that fits nowhere on the way is dropped.
    void SetText(std::string_view text);

    // Types ch at pos (a literal position moves on to the next input position; ch equal to
    // that literal just passes it). Overtyping replaces the character; inserting shifts the
    // input characters behind it one input position on, refused when the last one is not
    // empty or a shifted character would not fit. Returns the caret after the character, or
    // -1 when refused (nothing changes then).
    int Type(int pos, char ch, bool insert);
    // Empties the input position before pos; returns it, or -1 when there is none.
    int Backspace(int pos);
    // Empties the input positions in [start, end).
    void Delete(int start, int end);
    // Empties [start, end), then types text from start by overtyping, as SetText treats each
    // character; stops at the end of the mask. Returns the caret after the last character
    // placed (start when none was); -1 when start lies outside the text.
    int Paste(int start, int end, std::string_view text);

private:
    struct Slot {
        char code;  // 0 for a literal
        char ch;
    };
    // One character of SetText or Paste at pos: the next fill position, or pos when dropped.
    int Fill(int pos, char ch);

    std::string mask_;
    std::vector<Slot> slots_;
    char prompt_ = ' ';
};

}  // namespace plat
