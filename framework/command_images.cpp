/*
 * Draws the command images and packs them into strips, which it registers under the frame's image
 * ids. CommandImages_Register builds a strip per size, each strip draws its squares through
 * CommandImages_Draw, and that tries the style, the program's marks and the framework's marks in
 * turn. The theme functions are a separate path that gives single icons by name. Pixmaps and the
 * style need the QApplication, so it must exist before these are used.
 */
#include "framework/command_images.h"

#include "framework/app.h"
#include "framework/frame.h"
#include "framework/viewform.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>

namespace {

// The edit and options commands every program may list.
const CommandMark kFrameworkMarks[] = {
    {ID_EDIT_CUT, "X", QColor(160, 60, 60)},
    {ID_EDIT_COPY, "C", QColor(60, 100, 160)},
    {ID_EDIT_PASTE, "V", QColor(60, 130, 60)},
    {kCmdOptions, "O", QColor(110, 110, 110)},
};

// SP_CustomBase lies past the style's standard images, so it can stand for a command that has
// none.
QStyle::StandardPixmap StandardImage(plat::CommandId id) {
    switch (id) {
        case plat::ID_FILE_NEW:
            return QStyle::SP_FileIcon;
        case plat::ID_FILE_OPEN:
            return QStyle::SP_DialogOpenButton;
        case plat::ID_FILE_SAVE:
            return QStyle::SP_DialogSaveButton;
        case ID_EDIT_UNDO:
            return QStyle::SP_ArrowBack;
        case kCmdWebPage:
            return QStyle::SP_DriveNetIcon;
        default:
            return QStyle::SP_CustomBase;
    }
}

// Save As, Print, About and Exit have a row below but no case in StandardImage, so their drawn
// image comes from a program's mark or is the "?".
struct ThemeImage {
    plat::CommandId id;
    const char* name;
};

// The commands with an image of the freedesktop icon naming.
constexpr ThemeImage kThemeImages[] = {
    {.id = plat::ID_FILE_NEW, .name = "document-new"},
    {.id = plat::ID_FILE_OPEN, .name = "document-open"},
    {.id = plat::ID_FILE_SAVE, .name = "document-save"},
    {.id = plat::ID_FILE_SAVE_AS, .name = "document-save-as"},
    {.id = plat::ID_FILE_PRINT, .name = "document-print"},
    {.id = ID_EDIT_CUT, .name = "edit-cut"},
    {.id = ID_EDIT_COPY, .name = "edit-copy"},
    {.id = ID_EDIT_PASTE, .name = "edit-paste"},
    {.id = ID_EDIT_UNDO, .name = "edit-undo"},
    {.id = kCmdOptions, .name = "preferences-system"},
    {.id = kCmdWebPage, .name = "web-browser"},
    {.id = plat::ID_APP_ABOUT, .name = "help-about"},
    {.id = plat::ID_APP_EXIT, .name = "application-exit"},
};

// The first match wins, and the result points into marks, so it is good only as long as the
// caller's array.
const CommandMark* FindMark(plat::CommandId id, std::span<const CommandMark> marks) {
    for (const CommandMark& mark : marks)
        if (mark.id == id) return &mark;
    return nullptr;
}

}  // namespace

QPixmap CommandImages_Draw(plat::CommandId id, int size, std::span<const CommandMark> marks) {
    const QStyle::StandardPixmap standard = StandardImage(id);
    if (QStyle* style = QApplication::style(); standard != QStyle::SP_CustomBase && style) {
        const QPixmap pixmap = style->standardIcon(standard).pixmap(size, size);
        if (!pixmap.isNull()) return pixmap;
    }
    const CommandMark* mark = FindMark(id, marks);
    // The program's marks are searched first, so a program can replace the framework's letter for
    // Cut or Options with its own.
    if (!mark) mark = FindMark(id, kFrameworkMarks);
    const QColor color = mark ? mark->color : QColor(100, 100, 100);
    const char* letter = mark ? mark->letter : "?";
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    // The one-pixel margin on each side keeps neighbours in a strip apart: at size 24 the square
    // is 22 wide with corners of radius 4, and the letter is set at 16 pixels.
    painter.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setPixelSize(size * 2 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromLatin1(letter));
    return QPixmap::fromImage(image);
}

QPixmap CommandImages_Strip(const int* ids, int size, std::span<const CommandMark> marks) {
    int count = 0;
    while (ids[count] != -1) ++count;
    QImage strip(size * count, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Square n starts at n times size, so a command's place in ids is its image index, and
    // reordering ids changes which image each index gives.
    for (int n = 0; n < count; ++n)
        painter.drawPixmap(n * size, 0, CommandImages_Draw(plat::CommandId{ids[n]}, size, marks));
    return QPixmap::fromImage(strip);
}

void CommandImages_Register(const int* ids, std::span<const CommandMark> marks) {
    plat::res::RegisterImage(kMenuStrip16, CommandImages_Strip(ids, 16, marks));
    // The tool-bar sizes take consecutive ids: 24 pixels at kToolStrip24, 32 at the next and 48 at
    // the one after.
    plat::res::RegisterImage(kToolStrip24, CommandImages_Strip(ids, 24, marks));
    plat::res::RegisterImage(kToolStrip24 + 1, CommandImages_Strip(ids, 32, marks));
    plat::res::RegisterImage(kToolStrip24 + 2, CommandImages_Strip(ids, 48, marks));
}

const char* CommandImages_ThemeName(plat::CommandId id) {
    for (const ThemeImage& image : kThemeImages)
        if (image.id == id) return image.name;
    return nullptr;
}

QIcon CommandImages_ThemeIcon(plat::CommandId id) {
    const char* name = CommandImages_ThemeName(id);
    // The theme is asked first, so that a missing icon comes back as a null one that the caller
    // can test for.
    if (!name || !QIcon::hasThemeIcon(QString::fromLatin1(name))) return {};
    return QIcon::fromTheme(QString::fromLatin1(name));
}

void CommandImages_UseDesktopTheme() {
    const QString theme = QIcon::themeName();
    // "hicolor" is only the fallback every theme ends in, not a theme of the desktop's.
    if (!theme.isEmpty() && theme != QStringLiteral("hicolor")) return;
    // Where the freedesktop icon themes are: the icons folders of the data folders (a platform
    // without a desktop theme, such as the offscreen one, names none).
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    // Folders are added behind the paths already set, each once, so the existing ones keep their
    // precedence.
    for (const QString& folder : folders)
        if (!paths.contains(folder)) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}
