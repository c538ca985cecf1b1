/*
 * Computes the figures of the overview as at one date. compute() first scans the sheets, judging
 * each and counting it by month, originator and due state, and remembers the open ones by key. A
 * second scan matches actionees to those keys, so it has to come after the first. The tallies are
 * then sorted and given names, and the months are laid out from oldest to newest. The read
 * transaction spans all of these queries.
 */
#include "core/overview/overviewfigures.h"

#include "base/text.h"
#include "core/overview/sheetscan.h"
#include "storage/database.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

namespace Overview {

namespace {

// Numbers the months without gaps so that they can be subtracted: March 2024 is 2024 * 12 + 2 =
// 24290. monthOf() reverses it.
int monthIndex(const QDate &date) {
    return date.year() * 12 + date.month() - 1;
}

QDate monthOf(int index) {
    return QDate(index / 12, index % 12 + 1, 1);
}

struct MonthTally {
    int raised = 0;
    int closed = 0;
    std::vector<int> toActionee;
    std::vector<int> toOriginator;
};

// Company counts kept by reference while the rows go by.
class CompanyTally {
public:
    void add(const QString &ref, Due due) { ++m_counts[ref].count[size_t(due)]; }

    QList<CompanyCounts> sorted(const QHash<QString, QString> &names) const {
        QList<CompanyCounts> list;
        list.reserve(m_counts.size());
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            list.append({it.key(), names.value(it.key()), it.value()});
        std::sort(list.begin(), list.end(), [](const CompanyCounts &a, const CompanyCounts &b) {
            const int ta = a.due.total();
            const int tb = b.due.total();
            // Largest total first. Equal totals go by reference, because the order of a hash is
            // arbitrary and would change the list between runs.
            return ta != tb ? ta > tb : a.ref < b.ref;
        });
        return list;
    }

private:
    QHash<QString, DueCounts> m_counts;
};

QHash<QString, QString> companyNames(Database &db) {
    QHash<QString, QString> names;
    Statement st = db.prepare(QStringLiteral("SELECT NAMEREF, NAME FROM POPNM"));
    // Only the name loses its trailing blanks; the reference stays as stored, since the tallies
    // look names up by exact match.
    while (st.step())
        names.insert(st.text(0), withoutTrailingBlanks(st.text(1)));
    return names;
}

} // namespace

int DueCounts::total() const {
    return std::accumulate(count.begin(), count.end(), 0);
}

// Sorts the caller's list in place. An empty list returns before any element is touched.
Turnaround turnaroundOf(std::vector<int> &days) {
    Turnaround t;
    t.answers = int(days.size());
    if (days.empty())
        return t;
    std::sort(days.begin(), days.end());
    const size_t n = days.size();
    // For 2, 4, 7, 9 the median is (4 + 7) / 2.0 = 5.5, and the rank below is (36 + 9) / 10 = 4,
    // so the 90th percentile is 9. One value gives rank 1, so the index never falls below 0.
    t.median = n % 2 ? days[n / 2] : (days[n / 2 - 1] + days[n / 2]) / 2.0;
    // Nearest rank: ceil(0.9 n), counted from 1.
    const size_t rank = (9 * n + 9) / 10;
    t.percentile90 = days[rank - 1];
    return t;
}

Figures compute(Database &db, const WorkingCalendar &calendar, const Request &request) {
    ReadTransaction read(&db);
    const AsAt judge(calendar, request.asAt);
    Figures f;
    f.asAt = request.asAt;
    f.type = withoutTrailingBlanks(request.type);
    f.dueSoonUntil = judge.dueSoonUntil();

    CompanyTally originators;
    CompanyTally actionees;
    if (!f.asAt.isValid())
        return f;
    // Every month counted is the as-at date's or one before it: kept by how far before.
    const int lastMonth = monthIndex(f.asAt);
    std::vector<MonthTally> months;
    // As at March 2024, December 2023 is slot 3; a later date falls into slot 0. The date must be
    // valid: a null one has year 0 and would stretch the list by thousands of months. The
    // reference holds only until the next call, which may resize the list.
    const auto month = [&](const QDate &date) -> MonthTally & {
        const size_t back = size_t(std::max(0, lastMonth - monthIndex(date)));
        if (back >= months.size())
            months.resize(back + 1);
        return months[back];
    };
    QHash<QString, Due> openSheets; // by MADEBY + TYPE + QUERYNO as stored

    Scan::sheets(db, f.type, [&](const Scan::SheetRow &row) {
        const Standing s = judge.judge(row.dates);
        if (!s.raised)
            return;
        ++f.sheets;
        // A raised sheet without a date still counts in the total but belongs to no month.
        if (s.raisedOn.isNull())
            ++f.undated;
        else
            ++month(s.raisedOn).raised;
        // Each event counts in its own month, so a sheet raised in January and closed in March
        // appears in both.
        if (!s.closedOn.isNull())
            ++month(s.closedOn).closed;
        // A negative figure means there is no turnaround to count; 0 days is a real one.
        if (s.toActionee >= 0)
            month(row.dates.returnedByActionee).toActionee.push_back(s.toActionee);
        if (s.toOriginator >= 0)
            month(row.dates.returnedToOriginator).toOriginator.push_back(s.toOriginator);
        if (!s.open)
            return;
        openSheets.insert(row.key, s.due);
        ++f.open;
        ++f.openDue.count[size_t(s.due)];
        originators.add(row.madeby(), s.due);
        if (s.due == Due::Overdue)
            ++f.ageing[size_t(s.band)][size_t(s.stage)];
    });

    // The actionees of the open sheets, matched to them by key: one read of the recipients'
    // index instead of a look-up of each sheet's row.
    Scan::actioneeKeys(db, f.type, [&](const QString &sheetKey, const QString &nameref) {
        // Keys not found belong to sheets that are not open. A sheet with several actionees counts
        // once for each, so these totals can exceed the number of open sheets.
        const auto open = openSheets.constFind(sheetKey);
        if (open != openSheets.constEnd())
            actionees.add(nameref, *open);
    });

    const QHash<QString, QString> names = companyNames(db);
    f.byOriginator = originators.sorted(names);
    f.byActionee = actionees.sorted(names);

    // From the first month with anything in it to the as-at date's, every month.
    for (size_t back = months.size(); back-- > 0;) {
        // Slots run backwards in time, so counting down gives the oldest month first; months
        // without events appear with zeros. Not const, because turnaroundOf() sorts the lists.
        MonthTally &tally = months[back];
        MonthFigures figures;
        figures.month = monthOf(lastMonth - int(back));
        figures.raised = tally.raised;
        figures.closed = tally.closed;
        figures.toActionee = turnaroundOf(tally.toActionee);
        figures.toOriginator = turnaroundOf(tally.toOriginator);
        f.months.append(figures);
    }
    return f;
}

} // namespace Overview
