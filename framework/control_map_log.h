// The desktop scenarios' control map (platform/ui/control_map.h), a test hook: every windowed
// program starts it, and only QMK_TEST_CONTROL_MAP=1 in the environment turns it on. Its lines
// go to the debug log at level 0, so a program that keeps its log closed (qmkadmin) writes
// them too.
#pragma once

// Installs the map with the debug log as its sink when the environment asks for it.
void ControlMap_StartLog();
