/*
 * Trims, pads and upper-cases text by UTF-16 code units, the measure of a field's width here.
 * isBlank rests on withoutTrailingBlanks, so a lone tab is not blank.
 */
#include "base/text.h"

QString upperCase(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, text.at(i + 1)));
            const QString pair = QString::fromUcs4(&upper, 1);
            // Keeps the original pair if its upper case would not take two units.
            out += pair.size() == 2 ? pair : text.mid(i, 2);
            ++i;
        } else {
            const char32_t upper = QChar::toUpper(char32_t(c.unicode()));
            // A lone surrogate also comes here.
            out += upper <= 0xFFFF ? QChar(char16_t(upper)) : c;
        }
    }
    return out;
}

QString withoutTrailingBlanks(const QString &text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

bool isBlank(const QString &text) {
    return withoutTrailingBlanks(text).isEmpty();
}

QString padded(const QString &text, int width) {
    // With width 5, "abcdef" becomes "abcde" and "abc" gets two blanks.
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), u' ');
}

QString withoutTrailingWhiteSpace(const QString &text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}
