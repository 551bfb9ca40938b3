/*
 * Keeps the program's dialogs, menus, strings and images in four maps keyed by id, all guarded by
 * one mutex. Owners register entries first and the look-ups find them later; registering an id
 * again replaces its entry. Dialogs and menus are held by address, strings and images by value.
 * Accelerators are not stored, just converted to Qt key sequences.
 */
#include "platform/ui/resources.h"

#include "platform/ui/keys.h"

#include <map>
#include <mutex>

namespace plat::res {
namespace {

// Registration happens at start on the UI thread; the lock only keeps a stray late
// registration from tearing a look-up.
std::mutex g_mutex;

// Built on first use, so registrations from static initialisers work in whatever order they run.
// Callers of this and the three accessors below hold g_mutex.
std::map<int, const DialogTemplate*>& Dialogs() {
    static std::map<int, const DialogTemplate*> map;
    return map;
}

std::map<int, const MenuTemplate*>& Menus() {
    static std::map<int, const MenuTemplate*> map;
    return map;
}

std::map<int, std::string>& Strings() {
    static std::map<int, std::string> map;
    return map;
}

std::map<int, QPixmap>& Images() {
    static std::map<int, QPixmap> map;
    return map;
}

}  // namespace

void Register(const DialogTemplate& tpl) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Dialogs()[tpl.id] = &tpl;
}

const DialogTemplate* FindDialog(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : it->second;
}

// Keeps the address only, so the menu must outlive its look-ups.
void Register(const MenuTemplate& menu) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Menus()[menu.id] = &menu;
}

const MenuTemplate* FindMenu(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : it->second;
}

QKeySequence ToKeySequence(const Accel& accel) {
    int key = 0;
    if (accel.flags & FVIRTKEY) {
        key = QtKeyFromKey(accel.key);
    } else if (accel.key >= 0x20 && accel.key < 0x7F) {
        // Qt's letter keys have the upper-case codes: 'c' (99) becomes 99 - 97 + 65 = 67,
        // Qt::Key_C.
        key = accel.key >= 'a' && accel.key <= 'z' ? accel.key - 'a' + 'A' : accel.key;
    }
    // Characters outside printable ASCII end here as an empty sequence, whatever their modifiers.
    if (key == 0) return {};
    int mods = 0;
    if (accel.flags & FSHIFT) mods |= Qt::ShiftModifier;
    if (accel.flags & FCONTROL) mods |= Qt::ControlModifier;
    if (accel.flags & FALT) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key)));
}

void RegisterStrings(const std::vector<StringEntry>& entries) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& e : entries) Strings()[e.id] = e.text ? e.text : "";
}

void RegisterStrings(const std::vector<CommandString>& entries) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Commands share the table with plain strings, so equal numbers overwrite each other.
    for (const auto& e : entries) Strings()[ToInt(e.id)] = e.text ? e.text : "";
}

std::string LoadString(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Strings().find(id);
    return it == Strings().end() ? std::string() : it->second;
}

std::string LoadString(CommandId id) {
    // Takes no lock itself: the int overload does, and std::mutex must not be locked twice by one
    // thread.
    return LoadString(ToInt(id));
}

void RegisterImage(int id, const QPixmap& image) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Images()[id] = image;
}

QPixmap LoadImage(int id) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Images().find(id);
        if (it != Images().end()) return it->second;
    }
    // Runs after the lock is released, so reading the image file does not hold up other look-ups.
    return QPixmap(QStringLiteral(":/res/%1.png").arg(id));
}

QPixmap ImageFromStrip(int id, int index, int size) {
    QPixmap strip = LoadImage(id);
    if (strip.isNull() || size <= 0 || index < 0) return {};
    // In a strip 64 wide with size 16, index 3 ends at 64 and fits; index 4 would end at 80 and
    // gives a null pixmap.
    if ((index + 1) * size > strip.width() || size > strip.height()) return {};
    return strip.copy(index * size, 0, size, size);
}

}  // namespace plat::res
