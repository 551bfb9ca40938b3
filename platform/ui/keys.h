// Virtual-key codes: the key vocabulary of the framework, mapped to and from Qt keys.
#pragma once

namespace plat {

enum class Key : int {
    None = 0,
    Back = 0x08,
    Tab = 0x09,
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Menu = 0x12,  // Alt
    Escape = 0x1B,
    Space = 0x20,
    Prior = 0x21,
    Next = 0x22,
    End = 0x23,
    Home = 0x24,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Insert = 0x2D,
    Delete = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    F1 = 0x70,
    F12 = 0x7B,
};

// The Qt key (Qt::Key value) of a virtual-key code; 0 when there is none.
int QtKeyFromKey(int vk);

// The virtual-key code of a Qt key; 0 when there is none.
int KeyFromQtKey(int qt_key);

// True while the key is held (Shift, Control and Menu from the keyboard modifiers; tests may
// override any key through the modal test hook).
bool IsKeyDown(Key key);

}  // namespace plat
