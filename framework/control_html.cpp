/*
 * Shows an HTML page inside a dialog by putting a text browser in place of one of its controls.
 * Open either shows the caller's fallback text at once or, given a URL, schedules FetchPage and
 * passes the result to OnDocumentComplete, which picks the page or the fallback by looking for a
 * marker. Both ways end in ShowHtml and then Reveal, which swaps the loading widget for the
 * browser. Clicked links leave through OpenLink. The page fetcher and link opener are shared by
 * all controls.
 */
#include "framework/control_html.h"

#include "comm/http.h"
#include "foundation/appl.h"
#include "foundation/log.h"
#include "framework/dpi.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text.h"

#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <charconv>
#include <cstdio>

const char* const CControlHtml::kFailedHtml =
    "<html><head></head><body><p>&nbsp;</p><p>&nbsp;</p><p><center><font "
    "face=\"sans-serif\">The page failed to load.</font></center></p></body></html>";
const char* const CControlHtml::kMarker = "<!-- QMK Systems -->";

namespace {

// A text browser that fetches nothing the page names (images, style sheets) and shows no
// context menu.
class Browser : public QTextBrowser {
public:
    explicit Browser(QWidget* parent) : QTextBrowser(parent) {
        // With this off a click only emits anchorClicked, which Open connects to OpenLink; the
        // browser does not move to the target itself.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        viewport()->setContextMenuPolicy(Qt::NoContextMenu);
        viewport()->installEventFilter(this);
    }

    QVariant loadResource(int, const QUrl&) override { return QVariant(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event type is tested before the cast, since only mouse events may be read as
        // QMouseEvent.
        if (watched == viewport() &&
            (event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease ||
             event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        return QTextBrowser::eventFilter(watched, event);
    }
};

std::optional<std::string> ReadLocal(const std::string& url) {
    QString path;
    // Takes file URLs and paths starting with a slash. An unreadable file gives nullopt, whereas
    // an empty one gives an empty text.
    const QUrl q(QString::fromUtf8(url));
    if (q.isLocalFile())
        path = q.toLocalFile();
    else if (!url.empty() && url[0] == '/')
        path = QString::fromUtf8(url);
    else
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

CControlHtml::PageFetcher& Fetcher() {
    static CControlHtml::PageFetcher fetcher;
    return fetcher;
}

CControlHtml::LinkOpener& Opener() {
    static CControlHtml::LinkOpener opener;
    return opener;
}

double Zoom() {
    // If 100 scales to 125, the zoom is 1.25; dividing by 100.0 keeps the fraction.
    return Dpi_ScaleFontHeight(100) / 100.0;
}

}  // namespace

CControlHtml::CControlHtml() = default;
CControlHtml::~CControlHtml() = default;

void CControlHtml::SetPageFetcher(PageFetcher fetcher) {
    Fetcher() = std::move(fetcher);
}

std::optional<std::string> CControlHtml::FetchPage(const std::string& url) {
    // A fetcher that has been set replaces the whole route below, local files included.
    if (Fetcher()) return Fetcher()(url);
    // Local pages directly; web pages through the secure proxy as the web layer fetches.
    if (std::optional<std::string> local = ReadLocal(url)) return local;
    // A local file that could not be read also gets here; its scheme is file or empty, so it ends
    // as nullopt.
    const QString scheme = QUrl(QString::fromUtf8(url)).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return Http_GetUrl(url.c_str(), true);
}

void CControlHtml::SetLinkOpener(LinkOpener opener) {
    Opener() = std::move(opener);
}

std::string CControlHtml::AddZoom(const char* html) {
    std::string text = html ? html : "";
    if (text.find("<body") == std::string::npos) text = "<body>" + text + "</body>";
    // The zoom in the C locale whatever the user's.
    char number[32];
    const auto result =
        std::to_chars(number, number + sizeof number, Zoom(), std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the number ends at result.ptr. The closing bracket
    // is left out because the rest of the original tag follows: at zoom 1.25 a plain body tag
    // gains style="zoom: 1.25;".
    const std::string body = "<body style=\"zoom: " + std::string(number, result.ptr) + ";\"";
    std::string out;
    size_t start = 0;
    for (size_t at = text.find("<body"); at != std::string::npos; at = text.find("<body", start)) {
        out.append(text, start, at - start);
        out += body;
        // Skips the five characters just replaced, so attributes already in the tag are copied
        // after the new style.
        start = at + 5;
    }
    out.append(text, start, std::string::npos);
    return out;
}

bool CControlHtml::Open(plat::Dialog& parent, int id, const char* url, const char* html,
                        QWidget* loading) {
    if (!parent.Item(id).IsWindow()) return false;
    auto* browser = new Browser(nullptr);
    if (!parent.ReplaceItem(id, browser)) {
        // The browser was made without a parent, so nothing else would delete it after a refused
        // replacement.
        delete browser;
        return false;
    }
    // Qt's browser has no zoom style: the user's text size goes on its font.
    QFont font = browser->font();
    // Qt reports -1 for a font sized in pixels, which must not be scaled.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * Zoom());
    browser->document()->setDefaultFont(font);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [this, browser](const QUrl& link) {
                         // The browser may outlive its tie to this object, so the captured pointer
                         // is only compared until the match is confirmed.
                         if (Control::FromWidget(browser) != this) return;
                         QUrl target = link;
                         if (target.isRelative() && !url_.empty())
                             target = QUrl(QString::fromUtf8(url_)).resolved(link);
                         OpenLink(target.toString().toStdString());
                     });
    Attach(browser, &parent);
    parent.Adopt(this);
    loading_ = loading;
    if (loading_) {
        loading_->show();
        browser->hide();
    }
    html_ = html ? html : kFailedHtml;
    loaded_ = false;
    url_ = url ? url : "";
    if (!url_.empty()) {
        QPointer<QWidget> guard = browser;
        // The zero timer lets Open return before the fetch starts. A failed fetch arrives as an
        // empty page, which lacks the marker and so brings up html_.
        QTimer::singleShot(0, browser, [this, guard] {
            if (!guard || Control::FromWidget(guard) != this) return;
            OnDocumentComplete(url_, FetchPage(url_).value_or(std::string()));
        });
        return true;
    }
    ShowHtml(plat::Qs(AddZoom(html_.c_str())));
    Reveal();
    return true;
}

void CControlHtml::ShowHtml(const QString& html) {
    shown_ = html.toStdString();
    if (auto* browser = qobject_cast<QTextBrowser*>(widget())) {
        browser->clear();
        browser->setHtml(html);
    }
}

void CControlHtml::Reveal() {
    if (loading_) loading_->hide();
    QWidget* browser = widget();
    if (!browser) return;
    browser->show();
    // Repaint once the layout has settled.
    QPointer<QWidget> guard = browser;
    QTimer::singleShot(50, browser, [guard] {
        if (guard) guard->update();
    });
}

void CControlHtml::OnDocumentComplete(const std::string& url, const std::string& page) {
    if (url == "about:blank") return;
    const size_t body = page.find("<body");
    // The search starts at the body, so a marker in the head does not count; a page without a body
    // tag is searched from its beginning.
    const size_t from = body == std::string::npos ? 0 : body;
    if (page.find(kMarker, from) != std::string::npos) {
        loaded_ = true;
        ShowHtml(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
    } else {
        Log_Write(3, "HTML: The page of %s is not shown (failed or foreign)", url.c_str());
        loaded_ = false;
        ShowHtml(plat::Qs(AddZoom(html_.c_str())));
    }
    Reveal();
}

bool CControlHtml::OpenLink(const std::string& url) {
    const QUrl q(QString::fromStdString(url));
    const QString scheme = q.scheme().toLower();
    // A relative link that Open could not resolve has no scheme and is refused here too.
    if (!q.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                         scheme != QLatin1String("mailto"))) {
        Log_Write(3, "HTML: Link refused: %s", url.c_str());
        return false;
    }
    // The opener gets the percent-encoded form, for example %20 for a blank.
    const std::string target = q.toString(QUrl::FullyEncoded).toStdString();
    if (Opener()) return Opener()(target);
    return Appl_ShellOpen(target.c_str()) == 1;
}
