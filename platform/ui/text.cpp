#include "platform/ui/text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace plat {

QString Qs(std::string_view cp1252) {
    QStringDecoder decode("windows-1252");
    return decode(QByteArrayView(cp1252.data(), static_cast<qsizetype>(cp1252.size())));
}

std::string Ansi(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One code point at a time, so that an unmappable one becomes exactly one '?'.
        qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder one("windows-1252");
        QByteArray bytes = one(text.mid(i, len));
        if (one.hasError() || bytes.size() != 1)
            out.push_back('?');
        else
            out.push_back(bytes[0]);
        i += len - 1;
    }
    return out;
}

std::string MnemonicToPlain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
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
