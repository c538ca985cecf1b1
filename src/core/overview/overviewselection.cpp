/*
 * Finds the sheets behind one bar by judging every row with the same AsAt rule as the figures. A
 * selection by actionee reads the joined recipients, the other kinds read the sheets and ask
 * belongs. Both ways gather into one list, which is then sorted by key and freed of repeats, in
 * that order.
 */
#include "core/overview/overviewselection.h"

#include "base/text.h"
#include "core/overview/sheetscan.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <algorithm>

namespace Overview {

namespace {

// Two invalid dates would agree in year and month (both 0), so both dates must be valid.
bool sameMonth(const QDate &a, const QDate &b) {
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

// Whether a sheet that is not looked at through its actionees belongs to the selection, and the
// days it is listed with.
bool belongs(const Selection &sel, const Scan::SheetRow &row, const Standing &s, int &days) {
    days = s.daysLate;
    switch (sel.kind) {
    case Selection::Kind::Actionee:
        // A sheet row does not name its actionees; selectSheets reads this kind through
        // Scan::actionees instead.
        return false;
    case Selection::Kind::Originator:
        return s.open && s.due == sel.due && row.madeby() == sel.company;
    case Selection::Kind::Ageing:
        return s.open && s.due == Due::Overdue && s.band == sel.band && s.stage == sel.stage;
    case Selection::Kind::Raised:
        // raisedOn is set even for a sheet raised after the date. As at 15 March, one raised on 20
        // March falls in the month but is left out by s.raised.
        return s.raised && sameMonth(s.raisedOn, sel.month);
    case Selection::Kind::Closed:
        return sameMonth(s.closedOn, sel.month);
    case Selection::Kind::ActioneeTurnaround:
        days = s.toActionee;
        // -1 stands for no turnaround, as when the return is dated before the issue.
        return s.toActionee >= 0 && sameMonth(row.dates.returnedByActionee, sel.month);
    case Selection::Kind::OriginatorTurnaround:
        days = s.toOriginator;
        return s.toOriginator >= 0 && sameMonth(row.dates.returnedToOriginator, sel.month);
    }
    return false;
}

SelectedSheet selected(const Scan::SheetRow &row, const Standing &s, int days) {
    return {QuerySheets::SheetKey{row.madeby(), row.type(), row.queryno()}, row.dates, s, days};
}

} // namespace

QList<SelectedSheet> selectSheets(Database &db, const WorkingCalendar &calendar,
                                  const Request &request, const Selection &selection) {
    ReadTransaction read(&db);
    const AsAt judge(calendar, request.asAt);
    Selection sel = selection;
    // Padded to the stored width, because belongs compares it with the reference cut from the
    // stored key.
    sel.company = padded(withoutTrailingBlanks(selection.company), Schema::companyRefWidth);
    QList<SelectedSheet> list;
    if (selection.kind == Selection::Kind::Actionee) {
        Scan::actionees(db, request.type, request.asAt, selection.company,
                        [&](const QString &, const Scan::SheetRow &row) {
                            const Standing s = judge.judge(row.dates);
                            if (s.open && s.due == selection.due)
                                list.append(selected(row, s, s.daysLate));
                        });
    } else {
        Scan::sheets(db, request.type, [&](const Scan::SheetRow &row) {
            const Standing s = judge.judge(row.dates);
            int days = 0;
            if (belongs(sel, row, s, days))
                list.append(selected(row, s, days));
        });
    }
    // Sorting also brings equal keys together, which std::unique below depends on.
    std::sort(list.begin(), list.end(), [](const SelectedSheet &a, const SelectedSheet &b) {
        return QuerySheets::compareStored(a.key.text(), b.key.text()) < 0;
    });
    // A sheet that names one actionee twice is listed once.
    list.erase(
        std::unique(list.begin(), list.end(),
                    [](const SelectedSheet &a, const SelectedSheet &b) { return a.key == b.key; }),
        list.end());
    return list;
}

} // namespace Overview
