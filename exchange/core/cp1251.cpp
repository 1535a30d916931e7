#include "cp1251.h"

#include "framework/core/text/cp1251.h"

#include <QHash>

namespace {
// The shared table turned round, without the byte that the code page leaves
// undefined: an outside program reads no character there.
const QHash<char16_t, char>& Table() {
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            if (0x80 + i != kCp1251Undefined)
                t.insert(kCp1251HighHalf[i], char(0x80 + i));
        return t;
    }();
    return table;
}
} // namespace

QByteArray ToCp1251(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    const auto& table = Table();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const auto it = table.constFind(c);
        if (it != table.constEnd()) {
            out += *it;
        } else {
            out += '?';
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i; // one character, one '?'
        }
    }
    return out;
}
