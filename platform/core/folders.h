// Per-user folders of the operating system.
//
// The user's folders follow the XDG base-directory and user-dirs rules: $XDG_CONFIG_HOME and
// $XDG_DATA_HOME when they hold absolute paths, else ~/.config and ~/.local/share; desktop and
// documents from user-dirs.dirs in the config folder, else ~/Desktop and ~/Documents. Results
// carry no trailing '/'. None of them is created here.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The per-user temporary folder: $TMPDIR (or /tmp) + "/qmk-<uid>", created with mode 0700 on
// first use. Refuses (empty result) a folder that is a symbolic link, belongs to another user or
// is open to others, so that nobody else can plant or read our files there.
std::string TempFolder();

// The home folder: $HOME when absolute, else the password database's entry; empty when neither
// gives one.
std::string HomeFolder();

// The user's configuration folder ($XDG_CONFIG_HOME or ~/.config); empty without a home.
std::string ConfigFolder();

// The user's data folder ($XDG_DATA_HOME or ~/.local/share); empty without a home.
std::string DataFolder();

// The desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop); empty without a home.
std::string DesktopFolder();

// The documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents); empty without
// a home.
std::string DocumentsFolder();

// The folder the suite was installed below (the build's install prefix).
std::string InstallPrefix();

// The folders that count as program-files folders: the install prefix, /usr, /usr/local and
// /opt, without repeats, in that order.
std::vector<std::string> ProgramFilesFolders();

}  // namespace plat
