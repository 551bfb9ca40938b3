/*
 * Passes plain text between the program's strings and Qt's clipboard, converting the character set
 * and line ends in both directions.
 */
#include "platform/ui/clipboard.h"

#include "platform/ui/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plat {

bool SetClipboardText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    QString s = Qs(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    clipboard->setText(s);
    return true;
}

std::optional<std::string> GetClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    QString s = data->text();
    // Folding CR LF to LF first keeps existing pairs intact: "a\r\nb\nc" becomes "a\r\nb\r\nc",
    // where expanding every LF directly would give "a\r\r\nb".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Ansi(s);
}

bool ClipboardHasText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

}  // namespace plat
