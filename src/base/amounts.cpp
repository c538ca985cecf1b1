/*
 * Turns whole-number amounts into text and back with integer arithmetic alone, so no rounding
 * creeps in. Both format functions take off the sign and share one path, differing in the commas.
 * parse checks the characters and the length before it builds the number.
 */
#include "base/amounts.h"

namespace Amounts {

namespace {

bool isAsciiDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// 123456780 with two decimals splits into 1234567 and 80, giving "1,234,567.80" when grouped. The
// remainder is filled with zeros, so 5 gives "0.05".
QString withoutSign(quint64 magnitude, int decimals, bool grouped) {
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString whole = QString::number(magnitude / scale);
    if (grouped) {
        // Working from the right keeps the positions still to come valid; stopping above 0 avoids
        // a leading comma in "123".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    if (decimals == 0)
        return whole;
    return QStringLiteral("%1.%2").arg(whole).arg(magnitude % scale, decimals, 10,
                                                  QLatin1Char('0'));
}

QString formatted(qint64 units, int decimals, bool grouped) {
    const bool negative = units < 0;
    // Unsigned subtraction also gives the magnitude of the lowest qint64, which -units could not
    // hold.
    const quint64 magnitude = negative ? 0 - quint64(units) : quint64(units);
    const QString text = withoutSign(magnitude, decimals, grouped);
    return negative ? QLatin1Char('-') + text : text;
}

} // namespace

QString format(qint64 units, int decimals) {
    return formatted(units, decimals, false);
}

QString formatGrouped(qint64 units, int decimals) {
    return formatted(units, decimals, true);
}

Parsed parse(const QString &input, int decimals, qint64 maxUnits) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    QString digits;
    for (QChar ch : whole) {
        if (isAsciiDigit(ch))
            digits += ch;
        else if (ch != u',')
            return {0, ParseError::NotAnAmount};
    }
    for (QChar ch : fraction) {
        if (!isAsciiDigit(ch))
            return {0, ParseError::NotAnAmount};
    }
    // ".5" and "5." pass, while a lone "-" or "." has no digits and is refused.
    if (fraction.size() > decimals || (digits.isEmpty() && fraction.isEmpty()))
        return {0, ParseError::NotAnAmount};
    // Leading zeros must not count towards the length limit below; one digit stays for zero.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    const ParseError outOfRange = negative ? ParseError::TooSmall : ParseError::TooLarge;
    // Eighteen digits always fit in 64 bits.
    if (digits.size() + decimals > 18)
        return {0, outOfRange};
    qint64 units = 0;
    // Filling the fraction to full width sets the scale: "12.5" with two decimals becomes 1250.
    for (QChar ch : digits + fraction.leftJustified(decimals, u'0'))
        units = units * 10 + (ch.unicode() - u'0');
    if (units > maxUnits)
        return {0, outOfRange};
    return {negative ? -units : units, ParseError::None};
}

} // namespace Amounts
