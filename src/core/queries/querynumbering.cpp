/*
 * Turns typed text into five-digit query numbers and proposes the next one from what POPTQ holds
 * for an originator and a type. A proposal reserves nothing: two callers can get the same number,
 * and the key decides when a sheet is stored.
 */
#include "core/queries/querynumbering.h"

#include "core/queries/querysheets.h"
#include "storage/database.h"
#include "storage/record.h"

namespace QueryNumbering {

QString getTqPrefixByRef(Database &db, const QString &ref) {
    Statement st = db.prepare(QStringLiteral("SELECT TQPREFIX FROM POPNM WHERE NAMEREF = ?"));
    st.bind(1, padded(ref, QuerySheets::madebyWidth));
    if (!st.step())
        return QString(prefixWidth, u' ');
    return padded(st.text(0), prefixWidth);
}

qint64 numericValue(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        // Digits beyond 2^50 are ignored, so a long run of digits cannot overflow the 64-bit
        // value; the result is far above highestNumber anyway.
        if (value < qint64(1) << 50)
            value = value * 10 + (text.at(i).unicode() - u'0');
    }
    return value;
}

QString fiveDigits(qint64 value) {
    value = std::clamp<qint64>(value, 0, highestNumber);
    return QStringLiteral("%1").arg(value, numberDigits, 10, QLatin1Char('0'));
}

QString rewriteNumber(const QString &typed) {
    return fiveDigits(numericValue(typed));
}

QString storedNumber(const QString &number) {
    return padded(number, numberWidth);
}

QString nextNumber(Database &db, const QString &madeby, const QString &type) {
    // Padding both parts ends the prefix on a field boundary, so type "A" does not also find type
    // "AB".
    const QString keyPrefix =
        padded(madeby, QuerySheets::madebyWidth) + padded(type, QuerySheets::typeWidth);
    const std::optional<QuerySheets::SheetKey> lastSheet =
        QuerySheets::lastWithPrefix(db, keyPrefix);
    if (!lastSheet)
        return fiveDigits(1);
    const qint64 lastNumber = numericValue(lastSheet->queryno);
    if (lastNumber < highestNumber)
        return fiveDigits(lastNumber + 1);
    // The numbers have run out at the top: offer the lowest one still free.
    qint64 candidate = 1;
    // This relies on ascending order. With 00001, 00002, 00004 and 99999 stored, candidate moves
    // to 3, then 4 ends the loop and 00003 is proposed.
    for (const QString &number : QuerySheets::numbersOf(db, madeby, type)) {
        const qint64 value = numericValue(number);
        if (value > candidate)
            break;
        if (value == candidate)
            ++candidate;
    }
    return candidate <= highestNumber ? fiveDigits(candidate) : fiveDigits(0);
}

QString queryReference(const QString &prefix, const QString &queryno) {
    return padded(prefix, prefixWidth) + padded(queryno, numberWidth);
}

} // namespace QueryNumbering
