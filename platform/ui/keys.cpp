/*
 * Translates key codes in both directions and tells whether a modifier is held. Digits, letters
 * and F keys are converted by range, and other keys are looked up in kKeys, which serves both
 * directions. IsKeyDown asks the test hook before Qt.
 */
#include "platform/ui/keys.h"

#include "platform/ui/modaltest.h"

#include <QGuiApplication>

namespace plat {
namespace {

struct KeyPair {
    int vk;
    int qt;
};

constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},     {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control}, {0x12, Qt::Key_Alt},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},   {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},     {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},      {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},  {0x2E, Qt::Key_Delete},
    {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},    {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},    {0x6F, Qt::Key_Slash},
};

}  // namespace

int QtKeyFromKey(int vk) {
    // Only capitals pass as letters: 0x6A, a lower-case j in ASCII, falls through to the table and
    // gives Key_Asterisk.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;  // same codes
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);        // F1..F24
    for (const auto& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

int KeyFromQtKey(int qt_key) {
    if ((qt_key >= '0' && qt_key <= '9') || (qt_key >= 'A' && qt_key <= 'Z')) return qt_key;
    // Key_F4 is three past Key_F1, so it gives 0x73.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 0x70 + (qt_key - Qt::Key_F1);
    // The table holds only Key_Return, so the keypad's Enter is mapped to the same code here.
    if (qt_key == Qt::Key_Enter) return 0x0D;
    for (const auto& k : kKeys)
        if (k.qt == qt_key) return k.vk;
    return 0;
}

bool IsKeyDown(Key key) {
    bool down = false;
    // An override answers for any key, including those the switch below reports as not held.
    if (test::KeyOverride(key, &down)) return down;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
        case Key::Shift:
            return mods & Qt::ShiftModifier;
        case Key::Control:
            return mods & Qt::ControlModifier;
        case Key::Menu:
            return mods & Qt::AltModifier;
        default:
            return false;  // Qt tells the state of the modifiers only
    }
}

}  // namespace plat
