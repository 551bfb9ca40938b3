// The file of the document the program's main window shows, for dialogs that propose a folder
// beside it.
#pragma once

#include <string>

// Empty without a main window, a document, or a document never saved.
std::string OpenDocumentPath();
