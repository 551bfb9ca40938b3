/*
 * Lists the visible windows and their named widgets as text lines for desktop tests. A single
 * ControlMap, owned by the application and watched by g_map, hears SIGUSR1 through a SignalPipe
 * and focus changes through Qt signals. Both paths end in Write, which numbers the map and hands
 * each line of ControlMapLines to the sink. InstallControlMap needs the application object to
 * exist and does nothing unless the environment asks for the map.
 */
#include "platform/ui/control_map.h"

#include "platform/ui/signal_pipe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace plat::test {
namespace {

constexpr int kRequestSignal = SIGUSR1;

std::string Prefix() {
    return "CONTROLS: " + std::to_string(getpid()) + " ";
}

// A rectangle of the widget (its own coordinates) in screen pixels.
std::string ScreenRect(const QWidget* widget, const QRect& local) {
    const QPoint origin = widget->mapToGlobal(local.topLeft());
    // Qt's logical pixels times the ratio give screen pixels: at ratio 2, a 50 by 20 control at
    // (100, 40) is written as "200 80 100 40".
    const qreal ratio = widget->devicePixelRatioF();
    return std::to_string(qRound(origin.x() * ratio)) + " " +
           std::to_string(qRound(origin.y() * ratio)) + " " +
           std::to_string(qRound(local.width() * ratio)) + " " +
           std::to_string(qRound(local.height() * ratio));
}

std::string Word(const QString& text) {
    std::string word = text.toStdString();
    // Fields are separated by blanks, so a name must stay one word: "Save As" becomes "Save_As".
    for (char& c : word)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    return word;
}

std::string State(const QWidget* widget) {
    std::string state;
    if (widget == QApplication::focusWidget()) state = "focus";
    if (!widget->isEnabled()) state += state.empty() ? "disabled" : ",disabled";
    return state.empty() ? "-" : state;
}

bool Mapped(const QWidget* widget) {
    const QString name = widget->objectName();
    return widget->isVisible() && !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

void AddWindow(QWidget* window, const std::string& head, std::vector<std::string>* lines) {
    const std::string id = std::to_string(window->internalWinId());
    // The title comes last because it may hold blanks itself.
    lines->push_back(head + "window " + id + " " + ScreenRect(window, window->rect()) +
                     (window == QApplication::activeWindow() ? " active " : " inactive ") +
                     window->windowTitle().toStdString());
    const std::string control = head + "control " + id + " ";
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // findChildren also goes down into dialogs owned by this window; those are windows of
        // their own and get their own lines.
        if (!Mapped(child) || child->window() != window) continue;
        const std::string name = Word(child->objectName());
        lines->push_back(control + name + " " + ScreenRect(child, child->rect()) + " " +
                         State(child));
        if (const auto* parts = dynamic_cast<const ControlMapParts*>(child)) {
            for (const auto& [part, rect] : parts->MapParts())
                if (!rect.isEmpty())
                    lines->push_back(control + name + "." + part + " " + ScreenRect(child, rect) +
                                     " -");
        }
    }
}

// Writes a map on each request and, once the event loop comes round, after focus changes.
class ControlMap : public QObject {
public:
    explicit ControlMap(ControlMapSink sink)
        : QObject(qApp),
          sink_(std::move(sink)),
          requests_({kRequestSignal}, [this](int count) { OnRequests(count); }) {
        connect(qApp, &QApplication::focusChanged, this, [this] { Schedule(); });
        // Catches a change of active window that leaves the focus widget as it was.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Schedule(); });
    }

    bool Listening() const { return requests_.Valid(); }
    void Ready() { sink_(Prefix() + "ready"); }

    void Write(const std::string& why) {
        for (const std::string& line : ControlMapLines(++maps_, why)) sink_(line);
    }

private:
    void OnRequests(int count) {
        // Signals that arrive together share one map: a count of 2 after 3 answered requests
        // writes a single map ending in "request 5".
        answered_ += count;
        Write("request " + std::to_string(answered_));
    }

    void Schedule() {
        // One focus move can raise several signals; only the first queues a map.
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before writing, so a change during the write queues another map.
            scheduled_ = false;
            Write("focus");
        });
    }

    ControlMapSink sink_;
    SignalPipe requests_;
    int maps_ = 0;
    int answered_ = 0;
    bool scheduled_ = false;
};

// Goes with the application.
QPointer<ControlMap> g_map;

}  // namespace

bool ControlMapRequested() {
    const char* value = std::getenv(kControlMapVariable);
    return value && std::string_view(value) == "1";
}

bool InstallControlMap(ControlMapSink sink) {
    // A second call while a map is installed returns false and leaves the first in place.
    if (g_map || !ControlMapRequested() || !qApp) return false;
    g_map = new ControlMap(std::move(sink));
    if (!g_map->Listening()) {
        UninstallControlMap();
        return false;
    }
    // Written only once the signal is being caught: by default SIGUSR1 ends the process, so a
    // scenario must wait for this line.
    g_map->Ready();
    return true;
}

void UninstallControlMap() {
    // The QPointer turns null by itself, and deleting null when nothing is installed is harmless.
    delete g_map.data();
}

std::vector<std::string> ControlMapLines(int number, std::string_view why) {
    const std::string head = Prefix() + std::to_string(number) + " ";
    std::vector<std::string> lines;
    // internalWinId, unlike winId, does not create a native window, so taking a map leaves the
    // windows as they were.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->internalWinId() && window->windowType() != Qt::ToolTip)
            AddWindow(window, head, &lines);
    // Tells the reader that the map is complete.
    lines.push_back(head + "end " + std::string(why));
    return lines;
}

}  // namespace plat::test
