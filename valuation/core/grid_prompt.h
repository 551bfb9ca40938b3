// What the grid's editing and pasting rules ask of the user: a Skip/Keep question, a message
// box and a bell. The grid window answers through its message boxes and sounds; tests and
// qmkdev answer from a script.
#pragma once

#include <string>

enum class GridBoxKind { kInformation, kWarning, kError };

class GridPrompt {
public:
    virtual ~GridPrompt() = default;
    // The two-button question "&Skip"/"&Keep" on light yellow; true for Skip (anything else,
    // closing the box too, counts as Keep).
    virtual bool AskSkip(const std::string& text) = 0;
    virtual void Box(GridBoxKind kind, const std::string& text) = 0;
    // 0 none, 1 the warning sound, 2 the error sound.
    virtual void Bell(int kind) = 0;
};
