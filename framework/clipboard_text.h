// Clipboard_SetText: puts a text of the procedural layer (Windows-1252, CR LF line ends) on
// the clipboard, where other programs read it as Unicode text.
#pragma once

// 0 when the text is on the clipboard; -2 with the status message "Could not open
// clipboard!" when there is no clipboard (no user interface). Null is an empty text.
int Clipboard_SetText(const char* text);
