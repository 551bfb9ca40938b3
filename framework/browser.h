// CBrowser: a small modal dialog (template 21000) that shows one HTML page with a Close
// button and, when asked, a "Don't show this message again" check box.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_html.h"

#include <string>

class CBrowser : public CControlDialog {
public:
    // A null parent means the main window.
    explicit CBrowser(QWidget* parent = nullptr);
    ~CBrowser() override;

    // Shows the page: html when given, else the page of url (fetched first; when that fails
    // the browser loads it itself, and a page without the maker's marker is replaced by the
    // failed-to-load page). With no_show the check box shows its value and the value is read
    // back when the dialog closes; without it the check box is hidden. A StatusCode: kStatusOk
    // (0) when the dialog ended with OK; kStatusUserAbort (-4) otherwise.
    int Run(const char* title, const char* url, const char* html, int* no_show);

    // The page control (for tests and owners that look at what is shown).
    const CControlHtml& Html() const { return html_; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CControlHtml html_;
    CControlButton no_show_check_;
    std::string title_;
    std::string url_;
    std::string page_;
    bool has_url_ = false;
    bool has_html_ = false;
    int* no_show_ = nullptr;
};
