#include "platform/ui/control_map.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace plat::test {
namespace {

constexpr int kRequestSignal = SIGUSR1;

int g_pipe[2] = {-1, -1};

void OnRequest(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a signal handler: the event loop picks the byte up.
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

std::string Prefix() {
    return "CONTROLS: " + std::to_string(getpid()) + " ";
}

// A rectangle of the widget (its own coordinates) in screen pixels.
std::string ScreenRect(const QWidget* widget, const QRect& local) {
    const QPoint origin = widget->mapToGlobal(local.topLeft());
    const qreal ratio = widget->devicePixelRatioF();
    return std::to_string(qRound(origin.x() * ratio)) + " " +
           std::to_string(qRound(origin.y() * ratio)) + " " +
           std::to_string(qRound(local.width() * ratio)) + " " +
           std::to_string(qRound(local.height() * ratio));
}

std::string Word(const QString& text) {
    std::string word = text.toStdString();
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
    lines->push_back(head + "window " + id + " " + ScreenRect(window, window->rect()) +
                     (window == QApplication::activeWindow() ? " active " : " inactive ") +
                     window->windowTitle().toStdString());
    const std::string control = head + "control " + id + " ";
    for (QWidget* child : window->findChildren<QWidget*>()) {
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
    explicit ControlMap(ControlMapSink sink) : QObject(qApp), sink_(std::move(sink)) {
        notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnRequests(); });
        connect(qApp, &QApplication::focusChanged, this, [this] { Schedule(); });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Schedule(); });
    }

    void Ready() { sink_(Prefix() + "ready"); }

    void Write(const std::string& why) {
        for (const std::string& line : ControlMapLines(++maps_, why)) sink_(line);
    }

private:
    void OnRequests() {
        char byte = 0;
        while (read(g_pipe[0], &byte, 1) > 0) ++requests_;
        Write("request " + std::to_string(requests_));
    }

    void Schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            Write("focus");
        });
    }

    ControlMapSink sink_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int maps_ = 0;
    int requests_ = 0;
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
    if (g_pipe[0] >= 0 || !ControlMapRequested() || !qApp) return false;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_map = new ControlMap(std::move(sink));
    struct sigaction action {};
    action.sa_handler = OnRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kRequestSignal, &action, nullptr);
    g_map->Ready();
    return true;
}

void UninstallControlMap() {
    if (g_pipe[0] < 0) return;
    std::signal(kRequestSignal, SIG_DFL);
    delete g_map.data();
    for (int& fd : g_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

std::vector<std::string> ControlMapLines(int number, std::string_view why) {
    const std::string head = Prefix() + std::to_string(number) + " ";
    std::vector<std::string> lines;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->internalWinId() && window->windowType() != Qt::ToolTip)
            AddWindow(window, head, &lines);
    lines.push_back(head + "end " + std::string(why));
    return lines;
}

}  // namespace plat::test
