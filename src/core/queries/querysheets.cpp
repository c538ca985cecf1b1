/*
 * Finds, creates, changes and deletes POPTQ sheets by their blank-padded three-part key. The
 * searches for a neighbouring key or a prefix become one-row SELECTs: piecesOf cuts the key text
 * into columns, keyBeside compares them as a row value and oneKey runs the statement. This works
 * only while each key part has its full width, since the cuts are made by position. The
 * response-time functions build on each other: the company's days, then the project's as a
 * fallback, then the calendar's date.
 */
#include "core/queries/querysheets.h"

#include "base/errors.h"
#include "core/calendar/datefunctions.h"
#include "core/calendar/workingcalendar.h"
#include "core/companies/companies.h"
#include "core/querytypes/querytypes.h"
#include "storage/memotext.h"
#include "storage/tables.h"

namespace QuerySheets {

namespace {
const QString keyColumns = QStringLiteral("MADEBY, TYPE, QUERYNO");
const QString ascending = QStringLiteral(" ORDER BY MADEBY, TYPE, QUERYNO");
// DESC applies only to the column it follows, so it stands after each one; otherwise the scan
// would not be the exact reverse of the key order.
const QString descending = QStringLiteral(" ORDER BY MADEBY DESC, TYPE DESC, QUERYNO DESC");

// A prefix of the 19-character key cut at the field boundaries: the whole fields it covers and
// the part of the field in which it ends.
struct KeyPieces {
    QStringList columns;
    QVariantList values;
};

// The last piece may be shorter than its field. The 10 characters "ABC     TQ" give MADEBY = "ABC
// " and TYPE = "TQ", and QUERYNO is left out because the text has ended.
KeyPieces piecesOf(const QString &keyPrefix) {
    static const QStringList names{QStringLiteral("MADEBY"), QStringLiteral("TYPE"),
                                   QStringLiteral("QUERYNO")};
    static const int widths[] = {madebyWidth, typeWidth, querynoWidth};
    KeyPieces pieces;
    qsizetype at = 0;
    for (int i = 0; i < 3 && at < keyPrefix.size(); ++i) {
        pieces.columns << names.at(i);
        pieces.values << keyPrefix.mid(at, widths[i]);
        at += widths[i];
    }
    return pieces;
}

QString rowValue(const KeyPieces &pieces) {
    QStringList marks;
    for (qsizetype i = 0; i < pieces.columns.size(); ++i)
        marks << QStringLiteral("?");
    // Only %1 and %2 are filled here; %3 stays for the caller's comparison sign. Two pieces give
    // "(MADEBY, TYPE) %3 (?, ?)".
    return QStringLiteral("(%1) %3 (%2)").arg(pieces.columns.join(u", "), marks.join(u", "));
}

std::optional<SheetKey> oneKey(Database &db, const QString &tail, const QVariantList &binds) {
    Statement st =
        db.prepare(QStringLiteral("SELECT %1 FROM POPTQ %2 LIMIT 1").arg(keyColumns, tail));
    st.bindAll(binds);
    if (!st.step())
        return std::nullopt;
    return SheetKey{st.text(0), st.text(1), st.text(2)};
}

// The first key on one side of a bound: "<" with a descending scan, ">=" with an ascending one.
std::optional<SheetKey> keyBeside(Database &db, const QString &bound, const QString &comparison) {
    const KeyPieces pieces = piecesOf(bound);
    // Without columns the row value would be "()", which is not valid SQL, so an empty bound finds
    // nothing.
    if (pieces.columns.isEmpty())
        return std::nullopt;
    // A row value compares from left to right and goes on to the next column only on a tie, which
    // is the order of the key itself.
    const QString condition = QStringLiteral("WHERE ") + rowValue(pieces).arg(comparison);
    return oneKey(db, condition + (comparison == u"<" ? descending : ascending), pieces.values);
}
} // namespace

SheetKey SheetKey::of(const QString &madeby, const QString &type, const QString &queryno) {
    return {padded(madeby, madebyWidth), padded(type, typeWidth), padded(queryno, querynoWidth)};
}

SheetKey SheetKey::fromRecord(const Record &record) {
    return of(record.text(QStringLiteral("MADEBY")), record.text(QStringLiteral("TYPE")),
              record.text(QStringLiteral("QUERYNO")));
}

int compareStored(const QString &a, const QString &b) {
    // UTF-16 order differs from code point (and so UTF-8 byte) order only where surrogates meet
    // the code units U+E000 to U+FFFF: move the surrogates above them.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        auto fix = [](char16_t c) -> int {
            // Code units from U+E000 move down by 0x800 and surrogates move up by 0x2000, so the
            // two ranges swap places. U+FFFD becomes F7FD and the lead surrogate D83D becomes
            // F83D, so U+FFFD sorts first, as its UTF-8 bytes do.
            if (c >= 0xD800)
                return c >= 0xE000 ? c - 0x800 : c + 0x2000;
            return c;
        };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const TableDef &table() {
    return Schema::table(QStringLiteral("POPTQ"));
}

const QString &whereKey() {
    // The placeholders stand in the order of SheetKey::binds(); change the two together.
    static const QString where = QStringLiteral("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?");
    return where;
}

std::optional<Record> read(Database &db, const SheetKey &key) {
    return Tables::selectOne(db, table(), whereKey(), key.binds());
}

bool exists(Database &db, const SheetKey &key) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM POPTQ ") + whereKey(), key.binds())
               .toLongLong() > 0;
}

std::optional<SheetKey> first(Database &db) {
    return oneKey(db, ascending, {});
}

std::optional<SheetKey> last(Database &db) {
    return oneKey(db, descending, {});
}

std::optional<SheetKey> before(Database &db, const SheetKey &key) {
    // The joined text is cut up again at fixed positions, so the key must be in its stored form,
    // as SheetKey::of makes it.
    return keyBeside(db, key.text(), QStringLiteral("<"));
}

std::optional<SheetKey> lastWithPrefix(Database &db, const QString &keyPrefix) {
    if (keyPrefix.isEmpty())
        return last(db);
    const QString past = justPast(keyPrefix);
    // When justPast returns the prefix unchanged there is no higher bound to step back from, so
    // the last sheet of the table is the one to test.
    std::optional<SheetKey> found =
        past == keyPrefix ? last(db) : keyBeside(db, past, QStringLiteral("<"));
    // The neighbour may lie outside the prefix: with sheets for "A" and "C" only, a search for "B"
    // steps back to a sheet of "A", which is refused here.
    if (found && !found->text().startsWith(keyPrefix))
        return std::nullopt;
    return found;
}

std::optional<SheetKey> firstWithPrefix(Database &db, const QString &keyPrefix) {
    if (keyPrefix.isEmpty())
        return first(db);
    // A short text sorts before every longer one that begins with it, so ">=" on the bare prefix
    // lands on its first sheet if there is one.
    std::optional<SheetKey> found = keyBeside(db, keyPrefix, QStringLiteral(">="));
    if (found && !found->text().startsWith(keyPrefix))
        return std::nullopt;
    return found;
}

QList<QString> numbersOf(Database &db, const QString &madeby, const QString &type) {
    QList<QString> numbers;
    Statement st = db.prepare(
        QStringLiteral("SELECT QUERYNO FROM POPTQ WHERE MADEBY = ? AND TYPE = ?") + ascending);
    st.bindAll({padded(madeby, madebyWidth), padded(type, typeWidth)});
    while (st.step())
        numbers << st.text(0);
    return numbers;
}

CreateResult create(Database &db, const SheetKey &key, const QDate &today) {
    Record r(table());
    r.set(QStringLiteral("MADEBY"), key.madeby)
        .set(QStringLiteral("TYPE"), key.type)
        .set(QStringLiteral("QUERYNO"), key.queryno)
        .set(QStringLiteral("DATERECD"), today)
        .set(QStringLiteral("ISSUDATE"), today);
    // The insert itself tests whether the key is free. Asking exists() first would leave a gap in
    // which another workstation could take the number. Errors other than a duplicate key go on to
    // the caller.
    try {
        Tables::insert(db, r);
    } catch (const DuplicateKeyError &) {
        return CreateResult::Exists;
    }
    return CreateResult::Created;
}

bool setDealtWith(Database &db, const SheetKey &key, bool dealtWith) {
    return Tables::update(db, table(), {{QStringLiteral("DEALTWITH"), dealtWith}}, whereKey(),
                          key.binds()) > 0;
}

void remove(Database &db, const SheetKey &key) {
    Transaction t(db);
    // The values are listed by hand because this clause starts with TYPE, while key.binds() starts
    // with MADEBY.
    db.execute(QStringLiteral("DELETE FROM POPTQACT WHERE TYPE = ? AND MADEBY = ? AND QUERYNO = ?"),
               {key.type, key.madeby, key.queryno});
    db.execute(QStringLiteral("DELETE FROM POPTQ ") + whereKey(), key.binds());
    t.commit();
}

std::optional<int> companyResponseDays(Database &db, const QString &madeby) {
    Statement st = db.prepare(QStringLiteral("SELECT TQRETND FROM POPNM WHERE NAMEREF = ?"));
    st.bind(1, padded(madeby, madebyWidth));
    if (!st.step())
        return std::nullopt;
    return int(st.integer(0));
}

int responseDaysFor(Database &db, const QString &madeby, int tqndays) {
    const std::optional<int> days = companyResponseDays(db, madeby);
    // A missing company and a count outside 1 to 99 both fall back to the project: 14 is used as
    // it is, 0 or 120 gives tqndays. The fallback itself is not checked against that range.
    if (days && isResponseDays(*days))
        return *days;
    return tqndays;
}

QDate defaultDueBack(Database &db, const WorkingCalendar &calendar, const QString &madeby,
                     const QDate &firstDate, int tqndays) {
    // An empty first date returns before the company or the calendar is consulted.
    if (firstDate.isNull())
        return {};
    return calendar.getDate(firstDate, responseDaysFor(db, madeby, tqndays));
}

QString textForEditor(const QString &plain) {
    QString text = plain;
    // The pairs must go first. If lone CRs were replaced before them, "a\r\nb" would become
    // "a\n\nb" with an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QList<QPair<QString, QString>> typeChoices(Database &db) {
    QList<QPair<QString, QString>> choices;
    for (const QueryTypes::ListEntry &entry : QueryTypes::list(db))
        choices.append({withoutTrailingBlanks(entry.code), entry.desc});
    return choices;
}

QList<QPair<QString, QString>> companyChoices(Database &db) {
    QList<QPair<QString, QString>> choices;
    for (const Companies::ListEntry &entry : Companies::list(db))
        choices.append({withoutTrailingBlanks(entry.ref), withoutTrailingBlanks(entry.name)});
    return choices;
}

} // namespace QuerySheets
