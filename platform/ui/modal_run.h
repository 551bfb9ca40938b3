// The modal run that dialogs and property sheets share: the end code a run hands back and the
// run itself, under the modal test hook.
#pragma once

#include "platform/ui/modaltest.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace plat {

class ModalRun {
public:
    // True while Run runs.
    bool IsModal() const { return modal_; }
    // True once End was called since the last Reset.
    bool Ended() const { return ended_; }
    // Forgets an earlier end (a new window is made).
    void Reset() {
        ended_ = false;
        end_code_ = -1;
    }
    // Records the end; the owner closes its window.
    void End(int code) {
        end_code_ = code;
        ended_ = true;
    }

    // Runs window (a QDialog) modally: init first, then, unless init ended the run or the
    // window went away, its event loop under the modal test hook with the context describe
    // gives after init. The code given to End, or -1 when nothing ended the run (the
    // application quit). The owner destroys the window afterwards.
    int Run(const QPointer<QWidget>& window, const std::function<void()>& init,
            const std::function<test::ModalCtx()>& describe);

private:
    int end_code_ = -1;
    bool ended_ = false;
    bool modal_ = false;
};

}  // namespace plat
