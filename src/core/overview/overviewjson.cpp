/*
 * Turns the computed figures into one JSON object. toJson fills the root and leaves the shapes
 * that recur (a date, a set of due counts, a company list, a turnaround) to the helpers above it.
 * The keys of the due groups, stages and bands come from the naming functions of the sheet
 * standing, so a change there changes the output. Only the totals of the ageing bands are added up
 * here.
 */
#include "core/overview/overviewjson.h"

#include "base/text.h"

#include <QJsonArray>

namespace Overview {

namespace {

// An invalid date is written as null, so a reader need not tell an empty text from a date.
QJsonValue isoDate(const QDate &date) {
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonObject dueObject(const DueCounts &counts) {
    QJsonObject o;
    // Counts through the enum by number, which needs the values of Due to run from 0 to dueCount -
    // 1 without a gap.
    for (int d = 0; d < dueCount; ++d)
        o.insert(dueName(Due(d)), counts.count[size_t(d)]);
    o.insert(QStringLiteral("total"), counts.total());
    return o;
}

QJsonArray companies(const QList<CompanyCounts> &list) {
    QJsonArray array;
    for (const CompanyCounts &c : list) {
        QJsonObject o = dueObject(c.due);
        o.insert(QStringLiteral("company"), withoutTrailingBlanks(c.ref));
        o.insert(QStringLiteral("name"), c.name);
        array.append(o);
    }
    return array;
}

QJsonObject turnaround(const Turnaround &t) {
    QJsonObject o;
    o.insert(QStringLiteral("answers"), t.answers);
    // With no answers the stored 0 measures nothing, so the median and the percentile become null
    // (a default QJsonValue).
    o.insert(QStringLiteral("median"), t.answers ? QJsonValue(t.median) : QJsonValue());
    o.insert(QStringLiteral("p90"), t.answers ? QJsonValue(t.percentile90) : QJsonValue());
    return o;
}

} // namespace

QJsonObject toJson(const Figures &f) {
    QJsonObject root;
    root.insert(QStringLiteral("as_at"), isoDate(f.asAt));
    root.insert(QStringLiteral("type"),
                f.type.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.type));
    root.insert(QStringLiteral("due_soon_until"), isoDate(f.dueSoonUntil));
    root.insert(QStringLiteral("sheets"), f.sheets);
    root.insert(QStringLiteral("undated_sheets"), f.undated);
    QJsonObject open = dueObject(f.openDue);
    root.insert(QStringLiteral("open"), open);
    root.insert(QStringLiteral("open_by_actionee"), companies(f.byActionee));
    root.insert(QStringLiteral("open_by_originator"), companies(f.byOriginator));

    QJsonArray ageing;
    for (int b = 0; b < ageBandCount; ++b) {
        QJsonObject o;
        o.insert(QStringLiteral("band"), ageBandName(AgeBand(b)));
        // The sum over the stages: 3 late from actionees and 2 late to originators give a total of
        // 5.
        int total = 0;
        for (int s = 0; s < stageCount; ++s) {
            o.insert(stageName(Stage(s)), f.ageing[size_t(b)][size_t(s)]);
            total += f.ageing[size_t(b)][size_t(s)];
        }
        o.insert(QStringLiteral("total"), total);
        ageing.append(o);
    }
    root.insert(QStringLiteral("overdue_ageing"), ageing);

    QJsonArray months;
    for (const MonthFigures &m : f.months) {
        QJsonObject o;
        o.insert(QStringLiteral("month"), m.month.toString(QStringLiteral("yyyy-MM")));
        o.insert(QStringLiteral("raised"), m.raised);
        o.insert(QStringLiteral("closed"), m.closed);
        o.insert(QStringLiteral("turnaround_to_actionee_return"), turnaround(m.toActionee));
        o.insert(QStringLiteral("turnaround_to_originator_return"), turnaround(m.toOriginator));
        months.append(o);
    }
    root.insert(QStringLiteral("months"), months);
    return root;
}

} // namespace Overview
