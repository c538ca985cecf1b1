/*
 * Keeps one working calendar in memory and rebuilds it from POPHOL when the database, the
 * inhibitdays text or either change counter differs from the last load. A toggle writes through
 * the same Database, which moves that connection's own change count, so the next get reloads. Rows
 * with a blank date are spare and are not loaded.
 */
#include "core/calendar/projectcalendar.h"

#include "base/sharedvalues.h"
#include "storage/tables.h"

namespace {
const TableDef &pophol() {
    return Schema::table(QStringLiteral("POPHOL"));
}
} // namespace

const WorkingCalendar &ProjectCalendar::get(Database &db, const QString &inhibitdays) {
    // Both counters are read before the load: a commit that lands in between leaves the older
    // value on record, so the next call loads again.
    const qint64 version = db.dataVersion();
    const qint64 own = db.totalChanges();
    if (!m_calendar || m_db != &db || m_inhibitdays != inhibitdays || m_dataVersion != version ||
        m_ownChanges != own) {
        m_calendar.emplace(inhibitdays, Holidays::load(db));
        m_db = &db;
        m_inhibitdays = inhibitdays;
        m_dataVersion = version;
        m_ownChanges = own;
    }
    // The reference points into the cache and is valid only until the next reload or forget.
    return *m_calendar;
}

namespace Holidays {

std::vector<QDate> load(Database &db) {
    std::vector<QDate> dates;
    Statement st = db.prepare(QStringLiteral("SELECT HDATE FROM POPHOL WHERE HDATE <> ''"));
    while (st.step())
        dates.push_back(dateFromStorage(st.text(0)));
    return dates;
}

bool toggle(Database &db, const SharedValues &sv, const QDate &date) {
    if (sv.calendarlck || !date.isValid())
        return true;
    Transaction t(db);
    const QString stored = dateToStorage(date);
    const QVariant held =
        db.scalar(QStringLiteral("SELECT rowid FROM POPHOL WHERE HDATE = ? ORDER BY rowid LIMIT 1"),
                  {stored});
    if (held.isValid()) {
        db.execute(QStringLiteral("UPDATE POPHOL SET HDATE = '' WHERE rowid = ?"), {held});
    } else {
        const QVariant freeRow = db.scalar(
            QStringLiteral("SELECT rowid FROM POPHOL WHERE HDATE = '' ORDER BY rowid LIMIT 1"));
        if (freeRow.isValid())
            db.execute(QStringLiteral("UPDATE POPHOL SET HDATE = ? WHERE rowid = ?"),
                       {stored, freeRow});
        else
            Tables::insert(db, Record(pophol()).set(QStringLiteral("HDATE"), date));
    }
    t.commit();
    return true;
}

} // namespace Holidays
