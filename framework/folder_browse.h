// Folder_Browse: the framework's folder chooser.
#pragma once

class QWidget;

// Asks for a folder (owned by parent, else the main window; title null: "Select directory:").
// The chosen folder's path in a buffer of the calling thread, valid until its next call; null
// when cancelled or when the folder's name cannot be held in the programs' code page.
const char* Folder_Browse(QWidget* parent, const char* title);
