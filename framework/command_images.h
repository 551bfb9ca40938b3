// The small images of the menu and tool-bar commands, drawn at start rather than stored: the
// style's own image where it has one for the command, else a tinted rounded square with a
// letter. Registered as the frame's image strips (16 pixels for the menus, 24, 32 and 48 for
// the tool bar), the n-th square for the n-th listed command.
#pragma once

#include "platform/ui/command_ids.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <span>

// A command drawn as a letter on a tinted square.
struct CommandMark {
    plat::CommandId id;
    const char* letter;
    QColor color;
};

// The image of one command at size x size: the style's image for the standard file, undo and
// web commands, the program's mark (marks), else the framework's mark for the edit and options
// commands; a grey "?" for a command nobody named.
QPixmap CommandImages_Draw(plat::CommandId id, int size, std::span<const CommandMark> marks);

// One strip of the images of the commands ids (numbers of command ids, ended by -1), in their
// order.
QPixmap CommandImages_Strip(const int* ids, int size, std::span<const CommandMark> marks);

// Registers the strips of ids (ended by -1) at every size the frame loads (again is harmless).
void CommandImages_Register(const int* ids, std::span<const CommandMark> marks);

// The freedesktop icon name of a standard command ("document-open", "edit-cut", ...), null for
// the commands that have none.
const char* CommandImages_ThemeName(plat::CommandId id);

// The command's image from the desktop's icon theme; a null icon when the command has no
// standard name or the theme lacks it (the drawn image stays then).
QIcon CommandImages_ThemeIcon(plat::CommandId id);

// Without an icon theme of the desktop (a bare X server names none) the images come from
// "Adwaita", the freedesktop theme the suite's packages install.
void CommandImages_UseDesktopTheme();
