#pragma once

#include "core/calendar/workingcalendar.h"

#include <optional>

class Database;
struct SharedValues;

// The working calendar of the open project: `inhibitdays` and the holidays of POPHOL, loaded
// once and loaded again only when POPHOL may have changed — by this copy of the program or, as
// the database's data version tells, by another workstation.
class ProjectCalendar {
public:
    const WorkingCalendar &get(Database &db, const QString &inhibitdays);
    void forget() { m_calendar.reset(); }

private:
    std::optional<WorkingCalendar> m_calendar;
    QString m_inhibitdays;
    qint64 m_dataVersion = -1;
    qint64 m_ownChanges = -1;
    const void *m_db = nullptr;
};

namespace Holidays {
std::vector<QDate> load(Database &db);
// TOGGLE: makes a date a holiday, or a working day again when it is one. Nothing changes while
// `calendarlck` is set. A removed holiday leaves a free row (empty date) that the next added
// holiday reuses. Always true.
bool toggle(Database &db, const SharedValues &sv, const QDate &date);
} // namespace Holidays
