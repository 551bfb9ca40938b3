#include "admin/qa_app.h"

#include "admin/admin_res.h"
#include "admin/qa_appl.h"
#include "admin/qa_group.h"
#include "admin/qa_main.h"
#include "admin/qa_user.h"
#include "foundation/appl.h"
#include "framework/program_start.h"
#include "platform/core/threads.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

int g_signal_pipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler: the event loop picks the byte up.
    (void)!write(g_signal_pipe[1], &byte, 1);
}

// Ends the program as Exit does when the session or a user asks it to terminate.
class TerminateWatch {
public:
    TerminateWatch() {
        if (pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        notifier_ = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [] {
            char byte = 0;
            while (read(g_signal_pipe[0], &byte, 1) > 0) {
            }
            plat::PostQuit(0);
        });
        struct sigaction action {};
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    ~TerminateWatch() {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        delete notifier_;
        for (int& fd : g_signal_pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace

bool CQaApp::InitInstance() {
    // The message boxes and the user's folders, so that the programs' paths expand here as
    // they do for the user.
    Program_RegisterResources();
    TerminateWatch watch;
    CQaMain dialog;
    dialog.SetEditor(kAdminEditApplication, Admin_EditApplication);
    dialog.SetEditor(kAdminEditGroups, Admin_EditGroups);
    dialog.SetEditor(kAdminEditUsers, Admin_EditUsers);
    (void)dialog.DoModal();
    return false;
}
