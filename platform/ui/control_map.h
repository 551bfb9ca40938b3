// The control map: a test hook of the desktop scenarios, never reachable by a user. Only with
// QMK_TEST_CONTROL_MAP=1 in the environment does the program write the named controls of its
// visible windows, with their rectangles on the screen, to a sink (the programs give their
// debug log), so a scenario finds a control by its object name instead of by the pixels it
// paints. A map is written after the active window or the focus changes (once the event loop
// comes round) and on each SIGUSR1, the scenario's request; without the variable nothing is
// installed, SIGUSR1 keeps its default action and nothing is written.
//
// The lines, each begun with "CONTROLS: ", the process id and (but "ready") the map's number:
//   CONTROLS: <pid> ready                                    requests are taken from now on
//   CONTROLS: <pid> <n> window <wid> <x> <y> <w> <h> <active|inactive> <title>
//   CONTROLS: <pid> <n> control <wid> <name> <x> <y> <w> <h> <state>
//   CONTROLS: <pid> <n> end <focus|request k>                k counts the requests so far
// <wid> is the window's native id in decimal (the X window that xdotool reports); rectangles
// are screen pixels (x, y of the top left, width, height). <state> is "focus", "disabled",
// both joined by a comma, or "-". A control is any visible widget with an object name (Qt's
// own "qt_" parts left out; blanks in a name written as "_"). A control that has a current place
// inside itself (the grid's current cell) adds it as <name>.<part>.
#pragma once

#include <QRect>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::test {

// The environment variable that turns the map on ("1").
inline constexpr char kControlMapVariable[] = "QMK_TEST_CONTROL_MAP";

// A control with places of its own that a scenario aims at.
class ControlMapParts {
public:
    virtual ~ControlMapParts() = default;
    // Each part's name and rectangle in the control's own coordinates (empty: left out).
    virtual std::vector<std::pair<std::string, QRect>> MapParts() const = 0;
};

using ControlMapSink = std::function<void(const std::string& line)>;

// True when the environment asks for the map.
bool ControlMapRequested();

// Installs the map for the program's life when the environment asks for it (writes "ready");
// false, and nothing done, otherwise. Call on the UI thread once the application exists.
bool InstallControlMap(ControlMapSink sink);
// Removes it and gives SIGUSR1 its default action back (for tests).
void UninstallControlMap();

// The lines of one map of the windows shown now, numbered number, ended with why.
std::vector<std::string> ControlMapLines(int number, std::string_view why);

}  // namespace plat::test
