// The close-only frame of boxes and dialogs: a window with controls already inside is watched
// once however often it is asked, and no window manager is named off X11.
#include "platform/ui/frame_buttons.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

namespace {

// Children that are neither widgets nor the window's own layout: the watchers.
int Watchers(const QWidget& window) {
    int count = 0;
    for (QObject* child : window.children())
        if (!child->isWidgetType() && child != static_cast<QObject*>(window.layout())) ++count;
    return count;
}

TEST(FrameButtons, AWindowWithControlsIsWatchedOnce) {
    QMessageBox box;
    box.setText("text");
    const int before = Watchers(box);
    plat::OfferCloseOnly(&box);
    plat::OfferCloseOnly(&box);
    EXPECT_EQ(Watchers(box), before + 1);

    QDialog dialog;
    new QLabel("label", &dialog);
    plat::OfferCloseOnly(&dialog);
    plat::OfferCloseOnly(&dialog);
    EXPECT_EQ(Watchers(dialog), 1);
}

TEST(FrameButtons, NoWindowManagerOffX11) {
    EXPECT_EQ(plat::WindowManagerName(), "");
}

}  // namespace
