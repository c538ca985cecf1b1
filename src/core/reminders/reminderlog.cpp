/*
 * Writes and reads the rows that tell which sheets were listed in which reminder. record adds
 * rows, remindedOn reads them by day and forSheet by sheet, and sheetLine puts the result of
 * forSheet into words. The reading functions return empty results when the table is missing, but
 * record does not check for it, so its caller must ask available() first, as Reminders::send does.
 */
#include "core/reminders/reminderlog.h"

#include "base/dates.h"
#include "base/text.h"
#include "storage/database.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace ReminderLog {

namespace {
const QString tableName = QStringLiteral("POPTQREM");
constexpr int shownEntries = 3;
} // namespace

bool available(Database &db) {
    return db.tableExists(tableName);
}

QSet<QString> remindedOn(Database &db, const QDate &day) {
    QSet<QString> refs;
    if (!day.isValid() || !available(db))
        return refs;
    // A reminder with several sheets leaves several rows for one company, hence DISTINCT.
    Statement st =
        db.prepare(QStringLiteral("SELECT DISTINCT NAMEREF FROM POPTQREM WHERE SENTDATE = ?"));
    st.bind(1, day);
    // The set holds references at their full width, so it must be searched with a padded
    // reference, not a trimmed one.
    while (st.step())
        refs.insert(padded(st.text(0), Schema::companyRefWidth));
    return refs;
}

void record(Database &db, const QString &nameref, const QString &address,
            const QList<QuerySheets::SheetKey> &sheets, const QDate &day, const QTime &time) {
    const TableDef &table = Schema::table(tableName);
    // The commit comes after the last row, so the sheets of one reminder are recorded together. An
    // empty list of sheets adds no row.
    Transaction t(db);
    for (const QuerySheets::SheetKey &sheet : sheets) {
        Record row(table);
        // Only the first 50 characters of the address are kept, while EmailAddress lets up to 254
        // through, so a long one is logged shortened.
        row.set(QStringLiteral("SENTDATE"), day)
            .set(QStringLiteral("NAMEREF"), nameref)
            .set(QStringLiteral("TYPE"), sheet.type)
            .set(QStringLiteral("MADEBY"), sheet.madeby)
            .set(QStringLiteral("QUERYNO"), sheet.queryno)
            .set(QStringLiteral("EMAIL"), address.left(50))
            .set(QStringLiteral("SENTTIME"), time.toString(QStringLiteral("HH:mm:ss")));
        Tables::insert(db, row);
    }
    t.commit();
}

QList<Entry> forSheet(Database &db, const QuerySheets::SheetKey &sheet) {
    QList<Entry> entries;
    if (!available(db))
        return entries;
    // Times written as HH:mm:ss sort as text in the order of the day, so reminders of the same day
    // also come newest first.
    Statement st = db.prepare(QStringLiteral(
        "SELECT SENTDATE, NAMEREF FROM POPTQREM WHERE TYPE = ? AND MADEBY = ? AND QUERYNO = ? "
        "ORDER BY SENTDATE DESC, SENTTIME DESC, NAMEREF"));
    st.bindAll({sheet.type, sheet.madeby, sheet.queryno});
    while (st.step())
        entries.append({dateFromStorage(st.text(0)), st.text(1).trimmed()});
    return entries;
}

QString sheetLine(Database &db, const QuerySheets::SheetKey &sheet, bool usDateFormat) {
    const QList<Entry> entries = forSheet(db, sheet);
    if (entries.isEmpty())
        return {};
    QStringList shown;
    for (qsizetype i = 0; i < entries.size() && i < shownEntries; ++i)
        shown << Dates::text(entries.at(i).day, usDateFormat) + u' ' + entries.at(i).nameref;
    QString line = QStringLiteral("Reminded: ") + shown.join(QStringLiteral(", "));
    // With five entries the line shows three and adds "(5 reminders in all)"; up to three, nothing
    // is added.
    if (entries.size() > shownEntries)
        line += QStringLiteral(" (%1 reminders in all)").arg(entries.size());
    return line;
}

} // namespace ReminderLog
