#include "platform/ui/frame_buttons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {

constexpr char kOpenbox[] = "Openbox";
// Marks a window whose showings are watched already.
constexpr char kCloseOnly[] = "qmkCloseOnly";

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The property's bytes (at most 1 KiB), empty when it is not there.
std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string bytes;
    if (reply) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        if (data && length > 0) bytes.assign(data, static_cast<size_t>(length));
    }
    std::free(reply);
    return bytes;
}

}  // namespace

std::string WindowManagerName() {
    xcb_connection_t* c = Connection();
    if (!c) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return {};
    const std::string check = Property(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"));
    if (check.size() < sizeof(xcb_window_t)) return {};
    xcb_window_t manager = 0;
    std::memcpy(&manager, check.data(), sizeof manager);
    std::string name = Property(c, manager, Atom(c, "_NET_WM_NAME"));
    return name.substr(0, name.find('\0'));
}

namespace {

// Types the mapped-to-be window a toolbar before its dialog type (openbox reads the first
// type it knows). The window asks for the focus itself: openbox does not hand it to a
// toolbar it maps.
void TypeForOpenbox(QWidget* window) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    const xcb_atom_t types[] = {Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2, types);
    xcb_flush(c);
    window->activateWindow();
}

// Acts as each showing begins: the window exists then and is not yet mapped.
class CloseOnlyFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->windowType() == Qt::Dialog && WindowManagerName() == kOpenbox)
                TypeForOpenbox(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void OfferCloseOnly(QWidget* window) {
    if (!window || window->property(kCloseOnly).toBool()) return;
    window->setProperty(kCloseOnly, true);
    window->installEventFilter(new CloseOnlyFilter(window));
}

}  // namespace plat
