#include "storage/postgres/pgsql.h"

namespace PgSql {

namespace {
// True when what was written so far ends where a function's argument starts: char(10) there
// is SQLite's character function, not the type CHAR(10) of a column or a cast.
bool argumentPosition(const QString &before) {
    for (qsizetype k = before.size() - 1; k >= 0; --k) {
        const QChar p = before.at(k);
        if (p.isSpace())
            continue;
        return p == u'(' || p == u',' || p == u'|' || p == u'=';
    }
    return false;
}
} // namespace

Translated translate(const QString &sql) {
    Translated out;
    out.sql.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            // A text value, '' standing for one apostrophe.
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.sql += QStringView(sql).mid(start, i - start);
        } else if (c == u'"') {
            const qsizetype start = ++i;
            while (i < n) {
                if (sql.at(i) == u'"') {
                    if (i + 1 < n && sql.at(i + 1) == u'"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            const QString name = sql.mid(start, i - start);
            // The byte-order collation keeps its name; every other quoted name is a table,
            // field or index of the schema.
            out.sql += QLatin1Char('"') + (name == u"C" ? name : name.toLower()) + QLatin1Char('"');
            if (i < n)
                ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c.isLetter() && (i == 0 || !(sql.at(i - 1).isLetterOrNumber() ||
                                                sql.at(i - 1) == u'_' || sql.at(i - 1) == u'.'))) {
            // A word: the SQLite functions the program uses get their server names.
            qsizetype end = i;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
                ++end;
            const QString word = sql.mid(i, end - i);
            const bool call = end < n && sql.at(end) == u'(';
            if (call && word.compare(u"group_concat", Qt::CaseInsensitive) == 0) {
                out.sql += QStringLiteral("string_agg");
            } else if (call && word.compare(u"char", Qt::CaseInsensitive) == 0 &&
                       argumentPosition(out.sql)) {
                out.sql += QStringLiteral("chr");
            } else {
                out.sql += word;
            }
            i = end;
        } else if (c == u'?') {
            out.sql += QLatin1Char('$') + QString::number(++out.parameters);
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace PgSql
