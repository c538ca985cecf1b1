/*
 * Holds the rows of a working list sorted by one text key built from five padded fields; insertion
 * bisects on that key, while lookup and removal scan for an equal one.
 */
#include "core/queries/recipientworklist.h"

#include <algorithm>

namespace {
const TableDef &poptqact() {
    return Schema::table(QStringLiteral("POPTQACT"));
}

// Orders by UTF-8 bytes, which differs from QString's UTF-16 order beyond U+FFFF: U+FF5E comes
// before U+1F600 here (EF before F0) but after it in UTF-16.
bool keyLess(const QString &a, const QString &b) {
    return a.toUtf8() < b.toUtf8();
}
} // namespace

QString RecipientWorkList::key(const Record &row) {
    QString key;
    for (const char *name : {"TYPE", "MADEBY", "QUERYNO", "LEVEL", "NAMEREF"}) {
        const FieldDef &field = poptqact().requireField(QLatin1String(name));
        // Padding keeps field boundaries fixed, so "A" + "BC" cannot give the same key as "AB" +
        // "C".
        key += padded(row.text(field.name), field.width);
    }
    return key;
}

qsizetype RecipientWorkList::indexOf(const Record &row) const {
    const QString wanted = key(row);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (key(m_rows.at(i)) == wanted)
            return i;
    }
    return -1;
}

void RecipientWorkList::put(const Record &row) {
    const QString wanted = key(row);
    // Bisection needs sorted rows; every insertion goes through here, which keeps them so.
    const auto at =
        std::lower_bound(m_rows.begin(), m_rows.end(), wanted,
                         [](const Record &r, const QString &k) { return keyLess(key(r), k); });
    if (at != m_rows.end() && key(*at) == wanted)
        *at = row;
    else
        m_rows.insert(at, row);
}

bool RecipientWorkList::remove(const Record &row) {
    const qsizetype at = indexOf(row);
    if (at < 0)
        return false;
    m_rows.removeAt(at);
    return true;
}

void RecipientWorkLists::fill(const QList<Record> &recipients) {
    reset();
    for (const Record &row : recipients) {
        if (row.text(QStringLiteral("LEVEL")).startsWith(u'A'))
            actionees.put(row);
        else
            further.put(row);
    }
}
