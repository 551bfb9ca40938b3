// CControlHtml: shows an HTML page in place of a placeholder item of a dialog, on Qt's text
// browser: no scripts, no context menu, no resources fetched by the page. A page loaded from
// a URL stays only when it carries the maker's marker comment "<!-- QMK Systems -->";
// any other page, and a page that fails to load, is replaced by the control's own HTML ("The
// page failed to load." unless given). Links open in the desktop's handler (xdg-open) when
// they are http, https or mailto links; others are refused. Texts handed in are
// Windows-1252; pages fetched from URLs are UTF-8.
#pragma once

#include "platform/ui/control.h"

#include <functional>
#include <optional>
#include <string>

namespace plat {
class Dialog;
}

class CControlHtml : public plat::Control {
public:
    // The page shown when none is given or a page fails.
    static const char* const kFailedHtml;
    // The comment that marks the maker's own pages.
    static const char* const kMarker;

    CControlHtml();
    ~CControlHtml() override;

    // Makes the browser in place of item id of parent. With a loading window (or null) it
    // shows that and hides the browser until the page is there. With a URL the page is
    // loaded from the event loop and checked when it is complete; without one html (null:
    // the failed-to-load page) is shown at once. False when the item is missing.
    bool Open(plat::Dialog& parent, int id, const char* url, const char* html, QWidget* loading);

    // The HTML with the zoom style of the user's text size on every "<body" (wrapped in a
    // body element first when it has none).
    static std::string AddZoom(const char* html);

    // A page has loaded: url and its text (UTF-8; empty when it failed). "about:blank" is
    // ignored.
    void OnDocumentComplete(const std::string& url, const std::string& page);

    // What the browser shows now (UTF-8 of the HTML handed to it).
    std::string Shown() const { return shown_; }
    // True when the page shown is the one loaded from the URL.
    bool ShowsLoadedPage() const { return loaded_; }

    // Opens a link as a click on it does: http, https and mailto links go to the link opener;
    // true when it took the link.
    bool OpenLink(const std::string& url);

    // Fetches the page of a URL for the control and the browser dialog: its text (UTF-8) or
    // nullopt. By default file URLs and absolute paths are read as files, http and https
    // pages come from Http_GetUrl through the secure proxy; tests may set their own.
    using PageFetcher = std::function<std::optional<std::string>(const std::string& url)>;
    static void SetPageFetcher(PageFetcher fetcher);
    static std::optional<std::string> FetchPage(const std::string& url);

    // Opens a link outside the program; by default the desktop's handler (Appl_ShellOpen).
    using LinkOpener = std::function<bool(const std::string& url)>;
    static void SetLinkOpener(LinkOpener opener);

private:
    void ShowHtml(const QString& html);
    void Reveal();

    std::string html_;
    std::string url_;
    std::string shown_;
    bool loaded_ = false;
    QPointer<QWidget> loading_;
};
