// The settings of the main window, the pop-up switches and the fixed-pitch font.
//
// Section "Windows" holds the frame's placement and bars (written by the frame at close) and
// the fixed font; section "Popups" holds one TRUE/FALSE switch per kind of pop-up ("Message
// Center", "User Info", "Old Date", "Evaluation Cost"). The run's pop-up flag is process-wide:
// on at start, off for the whole run after the command line asked for no pop-ups.
#pragma once

// Installs the defaults of sections "Windows" and "Popups" into the main layer. 0; -100 when
// memory ran out, -1 (errno set) when the layers do not exist.
int Window_InstallDefaults();

// Switches pop-ups on or off for the rest of the run.
void Popups_Enable(int on);

// 0 when the run's pop-ups are off, or a kind is given and "Popups"/kind is not TRUE; else 1.
int Popups_IsEnabled(const char* kind);

// "Windows"/"Font.Fixed.Name": the face of printed pages and fixed-pitch grids (null when
// absent).
const char* FixedFont_GetName();

// "Windows"/"Font.Fixed.Size" as an integer point size (0 for "System").
int FixedFont_GetSize();

// "Windows"/"Font.Fixed.Weight" as an integer font weight (0 for "System").
int FixedFont_GetWeight();

// 1 when "Font.Fixed.Size" is exactly "System" (letter case counts): the caller then uses its own
// size.
int FixedFont_IsSystemSize();

// 1 when "Font.Fixed.Weight" is exactly "System".
int FixedFont_IsSystemWeight();
