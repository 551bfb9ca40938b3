#include "platform/ui/app.h"

#include "platform/core/threads.h"
#include "platform/ui/frame_buttons.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cctype>
#include <clocale>

namespace plat {
namespace {

Application* g_app = nullptr;

const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class QuitEvent : public QEvent {
public:
    explicit QuitEvent(int code) : QEvent(kQuitEvent), code(code) {}
    int code;
};

}  // namespace

// Lives on the UI thread for the application's life: receives quits and blocking calls.
class QuitDispatcher : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != kQuitEvent) return QObject::event(event);
        const int code = static_cast<QuitEvent*>(event)->code;
        // A quit that arrives while the UI thread waits for a worker is consumed by the wait;
        // it is noted so that the waiting runner can issue it again after its worker.
        if (InPumpingWait()) {
            NoteConsumedQuit(code);
        } else if (g_app) {
            g_app->DeliverQuit(code);
        }
        return true;
    }
};

namespace {

QPointer<QuitDispatcher> g_dispatcher;

void QtPump(int /*max_events*/) {
    // Qt cannot count events: one pass over what is pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Once the application quits, Qt refuses to run event loops (exec returns -1 at once); the
// waits then dispatch with processEvents, which still blocks until something arrives.
void QtSleep(int milliseconds) {
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    if (loop.exec() == 0) return;
    while (clock.elapsed() < milliseconds) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(static_cast<int>(milliseconds - clock.elapsed()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtWait(Worker& worker) {
    QEventLoop loop;
    // The worker posts the loop's end as its last act; the post is queued, so it is safe
    // even when it races with the start of the loop.
    const bool armed = worker.ArmWakeUp([&loop] {
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!armed) return;
    while (!worker.Done()) {
        if (loop.exec() != 0 && !worker.Done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.ArmWakeUp({});
}

void QtInvoke(const std::function<void()>& fn) {
    QuitDispatcher* dispatcher = g_dispatcher.data();
    if (!dispatcher) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        dispatcher, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void QtPostQuit(int code) {
    if (QuitDispatcher* dispatcher = g_dispatcher.data())
        QCoreApplication::postEvent(dispatcher, new QuitEvent(code));
}

}  // namespace

Application::Application(int& argc, char** argv) {
    app_ = std::make_unique<QApplication>(argc, argv);
    // Qt has set the user's locale: numbers in files and messages stay in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    // The frame decides when the program ends (MFC style), not the last closed window.
    app_->setQuitOnLastWindowClosed(false);
    const QStringList words = QCoreApplication::arguments();
    for (qsizetype i = 1; i < words.size(); ++i) args_.push_back(Ansi(words[i]));
    g_app = this;
    g_dispatcher = new QuitDispatcher();
    UiHooks hooks;
    hooks.pump = QtPump;
    hooks.sleep_pumping = QtSleep;
    hooks.wait_pumping = QtWait;
    hooks.invoke_sync = QtInvoke;
    hooks.post_quit = QtPostQuit;
    SetUiHooks(hooks);
}

Application::~Application() {
    SetBusyModal(false);
    SetUiHooks({});
    delete g_dispatcher.data();
    g_app = nullptr;
}

Application* Application::Instance() {
    return g_app;
}

int Application::Run() {
    if (quit_) return quit_code_;
    const int code = QApplication::exec();
    return quit_ ? quit_code_ : code;
}

bool Application::QuitDelivered(int* code) const {
    if (!quit_) return false;
    if (code) *code = quit_code_;
    return true;
}

void Application::ForgetQuit() {
    // A quit posted but not yet delivered (a main window destroyed outside the main loop)
    // would end the next main loop at once.
    if (QuitDispatcher* dispatcher = g_dispatcher.data())
        QCoreApplication::removePostedEvents(dispatcher, kQuitEvent);
    (void)TakeConsumedQuit(nullptr);
    if (!quit_) return;
    quit_ = false;
    quit_code_ = 0;
    // Qt refuses event loops after QCoreApplication::exit until its main loop has run again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    (void)QApplication::exec();
}

void Application::DeliverQuit(int code) {
    quit_ = true;
    quit_code_ = code;
    // Ends the main loop and every modal loop inside it, as a quit message does.
    QCoreApplication::exit(code);
}

int SystemMessageBox(std::string_view caption, std::string_view text, unsigned type) {
    test::ModalCtx ctx;
    ctx.kind = "messagebox";
    ctx.caption = std::string(caption);
    ctx.text = std::string(text);
    if (auto answer = test::AnswerWithoutWindow(ctx)) return *answer;

    QMessageBox box(g_app ? g_app->MainWindow() : nullptr);
    OfferCloseOnly(&box);
    box.setWindowTitle(Qs(caption));
    box.setText(Qs(text));
    switch (type & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int code;
    };
    std::vector<Choice> choices;
    switch (type & 0xF) {
        case MB_OKCANCEL:
            choices = {{QMessageBox::Ok, res::IDOK}, {QMessageBox::Cancel, res::IDCANCEL}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, res::IDYES},
                       {QMessageBox::No, res::IDNO},
                       {QMessageBox::Cancel, res::IDCANCEL}};
            break;
        case MB_YESNO:
            choices = {{QMessageBox::Yes, res::IDYES}, {QMessageBox::No, res::IDNO}};
            break;
        default:
            choices = {{QMessageBox::Ok, res::IDOK}};
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    const int pressed = box.exec();
    for (const auto& c : choices)
        if (c.button == pressed) return c.code;
    return (type & 0xF) == MB_YESNO ? res::IDNO : res::IDCANCEL;
}

void Beep() {
    QApplication::beep();
}

namespace {

class BusyFilter : public QObject {
public:
    QPointer<QWidget> exempt;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::Close:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
                break;
            default:
                return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return event->type() == QEvent::Shortcut;  // menu and tool-bar actions
        QWidget* window = widget->window();
        if (window->isModal() || window->windowModality() != Qt::NonModal) return false;
        for (QWidget* w = window; w; w = w->parentWidget())
            if (w == exempt.data()) return false;
        return true;
    }
};

BusyFilter* g_busy = nullptr;

}  // namespace

void SetBusyModal(bool on, QWidget* exempt) {
    if (on == (g_busy != nullptr)) {
        if (g_busy) g_busy->exempt = exempt;
        return;
    }
    if (on) {
        g_busy = new BusyFilter();
        g_busy->exempt = exempt;
        QCoreApplication::instance()->installEventFilter(g_busy);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QCoreApplication::instance()->removeEventFilter(g_busy);
        delete g_busy;
        g_busy = nullptr;
        QApplication::restoreOverrideCursor();
    }
}

bool IsBusyModal() {
    return g_busy != nullptr;
}

}  // namespace plat
