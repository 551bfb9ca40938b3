/*
 * Keeps a masked field as one slot per shown character, where code 0 marks a literal and another
 * code names the test an entered character must pass. SetMask builds the slots; the editing calls
 * then change only the characters of input slots, never a literal or the slot count. A slot counts
 * as empty when it holds the prompt character, so the slots and prompt_ have to change together.
 * SetText and Paste send text through Fill, which drops what does not fit, while Type refuses it.
 */
#include "platform/core/mask_model.h"

#include <algorithm>

namespace plat {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool Fits(char code, char c) {
    switch (code) {
        case '#':
            return IsDigit(c);
        case '9':
            return IsDigit(c) || c == ' ';
        case '?':
            return IsLetter(c);
        case 'A':
            return IsLetter(c) || IsDigit(c);
        case '&':
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        default:
            return false;
    }
}

bool IsCode(char c) {
    return c == '#' || c == '9' || c == '?' || c == 'A' || c == '&';
}

}  // namespace

void MaskModel::SetMask(std::string_view mask) {
    mask_ = std::string(mask);
    slots_.clear();
    for (size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        // The mask "\#9" gives a literal '#' and one input slot. A backslash at the very end has
        // nothing to escape and stands as a literal itself.
        if (c == '\\' && i + 1 < mask.size()) {
            slots_.push_back({0, mask[++i]});
        } else if (IsCode(c)) {
            slots_.push_back({c, prompt_});
        } else {
            slots_.push_back({0, c});
        }
    }
}

void MaskModel::SetPrompt(char prompt) {
    // This runs before prompt_ changes, because the old prompt is what marks a slot as empty.
    for (Slot& slot : slots_)
        if (slot.code != 0 && slot.ch == prompt_) slot.ch = prompt;
    prompt_ = prompt;
}

std::string MaskModel::RawText() const {
    std::string text;
    text.reserve(slots_.size());
    for (const Slot& slot : slots_) text += slot.ch;
    return text;
}

std::string MaskModel::InputChars() const {
    std::string text;
    for (const Slot& slot : slots_)
        if (slot.code != 0) text += slot.ch;
    return text;
}

std::string MaskModel::EnteredText() const {
    std::string text;
    for (const Slot& slot : slots_)
        if (slot.code != 0 && slot.ch != prompt_) text += slot.ch;
    return text;
}

bool MaskModel::IsInputPosition(int pos) const {
    return pos >= 0 && pos < Length() && slots_[pos].code != 0;
}

bool MaskModel::Accepts(int pos, char ch) const {
    return IsInputPosition(pos) && Fits(slots_[pos].code, ch);
}

int MaskModel::NextInput(int pos) const {
    for (int i = std::max(pos, 0); i < Length(); ++i)
        if (slots_[i].code != 0) return i;
    return Length();
}

int MaskModel::PrevInput(int pos) const {
    for (int i = std::min(pos, Length()) - 1; i >= 0; --i)
        if (slots_[i].code != 0) return i;
    return -1;
}

void MaskModel::Clear() {
    for (Slot& slot : slots_)
        if (slot.code != 0) slot.ch = prompt_;
}

// Walks over literals to the first input slot. In the mask "(##)", '1' at 0 skips '(' and lands in
// slot 1, so 2 is returned. A character that does not fit returns the original pos, so the next
// one starts from the same place.
int MaskModel::Fill(int pos, char ch) {
    for (int i = pos; i < Length(); ++i) {
        const Slot& slot = slots_[i];
        if (slot.code == 0) {
            if (slot.ch == ch) return i + 1;
            continue;
        }
        // Tested before Fits, since a prompt such as '_' would fail a digit slot.
        if (ch == prompt_) {
            slots_[i].ch = prompt_;
            return i + 1;
        }
        if (!Fits(slot.code, ch)) return pos;
        slots_[i].ch = ch;
        return i + 1;
    }
    return pos;
}

void MaskModel::SetText(std::string_view text) {
    Clear();
    int pos = 0;
    for (const char ch : text) {
        if (pos >= Length()) break;
        pos = Fill(pos, ch);
    }
}

int MaskModel::Type(int pos, char ch, bool insert) {
    if (pos < 0 || pos >= Length()) return -1;
    if (slots_[pos].code == 0 && slots_[pos].ch == ch) return pos + 1;
    const int at = NextInput(pos);
    if (at >= Length() || !Fits(slots_[at].code, ch)) return -1;
    if (!insert) {
        slots_[at].ch = ch;
        return at + 1;
    }
    std::vector<int> inputs;
    for (int i = at; i < Length(); ++i)
        if (slots_[i].code != 0) inputs.push_back(i);
    // inputs begins with at, so it is never empty here. The last slot must be free to take the
    // character pushed into it.
    if (slots_[inputs.back()].ch != prompt_) return -1;
    // Checks the whole shift before anything is written, so a refusal leaves the text as it was.
    for (size_t k = inputs.size() - 1; k > 0; --k) {
        const char moved = slots_[inputs[k - 1]].ch;
        if (moved != prompt_ && !Fits(slots_[inputs[k]].code, moved)) return -1;
    }
    // Runs from the back so that each character is read before it is overwritten: in "##-#"
    // holding "12-" and a prompt, inserting '9' at 0 gives "91-2" and returns 1.
    for (size_t k = inputs.size() - 1; k > 0; --k) slots_[inputs[k]].ch = slots_[inputs[k - 1]].ch;
    slots_[at].ch = ch;
    return at + 1;
}

int MaskModel::Backspace(int pos) {
    const int at = PrevInput(pos);
    if (at < 0) return -1;
    slots_[at].ch = prompt_;
    return at;
}

void MaskModel::Delete(int start, int end) {
    for (int i = std::max(start, 0); i < std::min(end, Length()); ++i)
        if (slots_[i].code != 0) slots_[i].ch = prompt_;
}

int MaskModel::Paste(int start, int end, std::string_view text) {
    if (start < 0 || start > Length()) return -1;
    Delete(start, end);
    int pos = start;
    for (const char ch : text) {
        if (pos >= Length()) break;
        // Text longer than the emptied range goes on over the slots behind end.
        pos = Fill(pos, ch);
    }
    return pos;
}

}  // namespace plat
