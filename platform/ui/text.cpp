/*
 * Converts text between Windows-1252 bytes and Qt strings by way of UTF-8, and strips Win32
 * mnemonic markers.
 */
#include "platform/ui/text.h"

#include "platform/core/encoding.h"

namespace plat {

QString Qs(std::string_view cp1252) {
    const std::string utf8 = AnsiToUtf8(cp1252);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Ansi(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::string MnemonicToPlain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // "Save && E&xit" gives "Save & Exit": a pair yields one '&' and skips its second
            // half, while a lone or trailing one is dropped.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace plat
