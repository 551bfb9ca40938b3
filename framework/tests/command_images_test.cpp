// The drawn command images: which mark a command takes, and the strips registered for the
// frame at every size.
#include "framework/command_images.h"

#include "framework/app.h"
#include "framework/frame.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The colour in the middle of the left edge of the square, inside its border and off the
// letter.
QRgb Tint(const QPixmap& image) {
    return image.toImage().pixel(image.width() / 8 + 1, image.height() / 2);
}

TEST(CommandImages, ProgramMarkWinsAndUnnamedCommandsStillGetAnImage) {
    constexpr plat::CommandId kProgramCommand{4242};
    const CommandMark marks[] = {{ID_EDIT_CUT, "K", QColor(0, 200, 0)},
                                 {kProgramCommand, "Q", QColor(0, 0, 200)}};
    const struct {
        plat::CommandId id;
        std::span<const CommandMark> marks;
        QRgb tint;
    } kCases[] = {
        {ID_EDIT_CUT, {}, qRgb(160, 60, 60)},        // the framework's Cut
        {ID_EDIT_CUT, marks, qRgb(0, 200, 0)},       // the program's own Cut
        {kProgramCommand, marks, qRgb(0, 0, 200)},   // a program command
        {kProgramCommand, {}, qRgb(100, 100, 100)},  // nobody named it: grey
        {kCmdOptions, {}, qRgb(110, 110, 110)},
    };
    for (const auto& c : kCases) {
        const QPixmap image = CommandImages_Draw(c.id, 24, c.marks);
        ASSERT_EQ(image.size(), QSize(24, 24)) << c.id;
        EXPECT_EQ(Tint(image), c.tint) << c.id;
    }
}

TEST(CommandImages, RegistersOneSquarePerCommandAtEverySize) {
    const int ids[] = {57635, 57634, 57637, -1};
    CommandImages_Register(ids, {});
    const struct {
        int strip, size;
    } kStrips[] = {
        {kMenuStrip16, 16}, {kToolStrip24, 24}, {kToolStrip24 + 1, 32}, {kToolStrip24 + 2, 48}};
    for (const auto& s : kStrips) {
        EXPECT_EQ(plat::res::LoadImage(s.strip).size(), QSize(3 * s.size, s.size)) << s.size;
        EXPECT_EQ(Tint(plat::res::ImageFromStrip(s.strip, 1, s.size)), qRgb(60, 100, 160))
            << s.size << ": Copy is second";
    }
}

}  // namespace
