// fendral32's identity: the capital-changes research program as it registers itself at start.
//
// The program keeps no documents and installs no defaults of its own (the framework's apply);
// its migration does nothing. Everything that names the running program (log-on, bill file,
// settings files) reads this identity through the Appl_ getters.
#pragma once

#include "foundation/status.h"

// Command ids of the menu items drawn with small images, ended by -1.
extern const int kFdMenuBitmapIds[];
// Status-bar panes: the message pane and NUM, ended by -1.
extern const int kFdIndicators[];

// Registers the identity (Appl_SetIdentity with product code 2). Always 0.
[[nodiscard]] StatusCode Fd_SetIdentity();

// The defaults step: section "Communication" with no keys of its own. 0.
[[nodiscard]] StatusCode Fd_InstallDefaults();

// The migration step: nothing to move. 0.
[[nodiscard]] StatusCode Fd_MigrateSettings();
