/*
 * Runs a dialog modally, with init before it is shown and a test hook told of its start and end.
 */
#include "platform/ui/modal_run.h"

#include <QDialog>

namespace plat {

int ModalRun::Run(const QPointer<QWidget>& window, const std::function<void()>& init,
                  const std::function<test::ModalCtx()>& describe) {
    // The window must be a live QDialog on entry, as it is used before any check.
    auto* dialog = static_cast<QDialog*>(window.data());
    dialog->setModal(true);
    modal_ = true;
    init();
    // Init may have ended the run already, or destroyed the window.
    if (!ended_ && window) {
        test::ModalCtx ctx = describe();
        ctx.window = dialog;
        const int token = test::Installed() ? test::ModalStarting(std::move(ctx)) : 0;
        dialog->exec();
        test::ModalEnded(token);
    }
    modal_ = false;
    // A dialog closed without ending the run gives -1.
    return ended_ ? end_code_ : -1;
}

}  // namespace plat
