/*
 * Shows one HTML page in a modal dialog and turns the way it ended into a status code. Run copies
 * its arguments into members, and OnInitDialog reads them while the dialog comes up to choose the
 * page's source, so they must be set before DoModal.
 */
#include "framework/browser.h"

#include "foundation/progress.h"
#include "foundation/status.h"
#include "framework/framework_res.h"
#include "platform/ui/resources.h"

CBrowser::CBrowser(QWidget* parent) : CControlDialog(kDlgBrowser, parent) {}

CBrowser::~CBrowser() = default;

void CBrowser::DoDataExchange() {
    Bind(no_show_check_, kBrowserNoShow);
}

bool CBrowser::OnInitDialog() {
    SetCaption(title_);
    CControlDialog::OnInitDialog();
    (void)Progress_Push(kProgressKeepPercent, 0, "Loading...");
    QWidget* loading = Item(kBrowserLoading).widget();
    if (has_url_ && !has_html_) {
        std::optional<std::string> page = CControlHtml::FetchPage(url_);
        if (page) {
            // A fetched page is checked as a loaded one: the maker's marker or the fallback.
            html_.Open(*this, kBrowserHtml, nullptr, nullptr, loading);
            // Open got neither an address nor a text, so the page already fetched is handed in
            // here and not loaded a second time.
            html_.OnDocumentComplete(url_, *page);
        } else {
            html_.Open(*this, kBrowserHtml, url_.c_str(), nullptr, loading);
        }
    } else {
        html_.Open(*this, kBrowserHtml, has_url_ ? url_.c_str() : nullptr,
                   has_html_ ? page_.c_str() : nullptr, loading);
    }
    (void)Progress_Pop();
    if (no_show_)
        no_show_check_.SetCheck(*no_show_ ? 1 : 0);
    else
        no_show_check_.Window().Show(false);
    return true;
}

int CBrowser::Run(const char* title, const char* url, const char* html, int* no_show) {
    title_ = title ? title : "";
    // An empty url counts as none, while an empty html still counts as a page, since only null
    // means that none was given.
    has_url_ = url && *url;
    url_ = has_url_ ? url : "";
    has_html_ = html != nullptr;
    page_ = html ? html : "";
    no_show_ = no_show;
    const int end = DoModal();
    if (end == plat::res::IDOK) return kStatusOk;
    if (no_show_) *no_show_ = no_show_check_.GetCheck() ? 1 : 0;
    return kStatusUserAbort;
}
