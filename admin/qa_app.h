// CQaApp: the administrator program's application object. It has no document, frame or command
// line: it runs the main dialog modally and the program ends when the dialog closes.
#pragma once

class CQaApp {
public:
    // Registers the message box as the error sink, runs CQaMain modally and answers false, so
    // that the program ends after the dialog. A termination signal (SIGTERM, SIGINT) closes the
    // dialog as Exit does.
    bool InitInstance();
};
