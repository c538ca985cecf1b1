// The overview's figures over small fixed registers, against counts made here by hand and by a
// plain day-by-day count of the project's working days.
#include "core/app/appcontext.h"
#include "core/overview/overviewfigures.h"
#include "core/overview/overviewselection.h"
#include "registerfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <set>

using namespace Overview;

namespace {

// Wednesday; Monday 18 and Monday 25 March are holidays, Saturday and Sunday are not worked.
const QDate asAt(2024, 3, 20);
// Both the fixture's calendar and the plain count below read this array, so a holiday added here
// reaches both sides. The dates and day counts written out in the test rows rest on these two days
// and would have to be worked out again.
const QDate holidays[] = {QDate(2024, 3, 18), QDate(2024, 3, 25)};

// A register with its holidays, companies and types in place but no sheets. Tests add sheets and
// recipients first, then read them back through figures() and select(), which run over the same
// database and calendar.
struct Register : RegisterFixture {
    Register() {
        for (const QDate &d : holidays)
            addHoliday(d);
        addCompany(QStringLiteral("ORIG"), QStringLiteral("OR-"));
        addCompany(QStringLiteral("ACT1"));
        addCompany(QStringLiteral("ACT2"));
        addType(QStringLiteral("TQ"));
        addType(QStringLiteral("RFI"));
    }
    const WorkingCalendar &calendar() { return w->context->calendar(); }
    // An empty type means all types. The defaults give the figures as at 20 March 2024 over the
    // whole register.
    Figures figures(const QDate &date = asAt, const QString &type = {}) {
        return compute(db(), calendar(), {date, type});
    }
    // The type is left empty here, so the lists cover all types and compare only with figures()
    // called without a type.
    QList<SelectedSheet> select(const Selection &s, const QDate &date = asAt) {
        return selectSheets(db(), calendar(), {date, {}}, s);
    }
};

// RETEDATE takes the actionee's return and RETURNDATE the return to the originator; the two names
// are easily swapped. A null date is still passed under its key rather than left out.
QMap<QString, QVariant> datesOf(const QDate &recd, const QDate &issued, const QDate &due,
                                const QDate &byActionee, const QDate &toOriginator) {
    return {{QStringLiteral("DATERECD"), recd},
            {QStringLiteral("ISSUDATE"), issued},
            {QStringLiteral("RETNDATE"), due},
            {QStringLiteral("RETEDATE"), byActionee},
            {QStringLiteral("RETURNDATE"), toOriginator}};
}

// The plain count: every day from the earlier date up to the day before the later one.
int countWorkdays(const QDate &a, const QDate &b) {
    // The order of the arguments makes no difference to the result, so callers that care which
    // date came first must check that themselves. Both dates must be valid: a null QDate stays
    // null under addDays, and the loop would not end.
    int n = 0;
    for (QDate d = std::min(a, b); d < std::max(a, b); d = d.addDays(1)) {
        const bool holiday =
            std::find(std::begin(holidays), std::end(holidays), d) != std::end(holidays);
        // Qt numbers the days from Monday as 1, so below 6 means Monday to Friday.
        if (d.dayOfWeek() < 6 && !holiday)
            ++n;
    }
    return n;
}

// The start day itself is not counted. From Wednesday 20 March the days counted are 21, 22, 26, 27
// and 28 March, the weekend and the holiday on the 25th being stepped over.
QDate fifthWorkingDayAfter(const QDate &start) {
    QDate d = start;
    for (int n = 0; n < 5;) {
        d = d.addDays(1);
        // A range of one day counts 1 when that day is worked and 0 otherwise, so the rule for a
        // working day stays in countWorkdays alone.
        if (countWorkdays(d, d.addDays(1)) == 1)
            ++n;
    }
    return d;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own Register, so no sheets carry over from one row
// to the next.
class TestOverviewFigures : public QObject {
    Q_OBJECT

private slots:
    // One sheet, and where the figures put it as at Wednesday 20 March 2024.
    void oneSheetStandsWhereTheCalendarPutsIt_data() {
        QTest::addColumn<QDate>("recd");
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("byActionee");
        QTest::addColumn<QDate>("toOriginator");
        QTest::addColumn<bool>("raised");
        // The underscore keeps this expected standing apart from the "due" date column. It holds a
        // Due value as an int so that -1 can stand for a sheet that is not open.
        QTest::addColumn<int>("due_");     // -1: not open
        QTest::addColumn<int>("stage");    // who owes the next step of an open sheet
        QTest::addColumn<int>("daysLate"); // -1: not overdue

        const QDate none;
        const QDate first(2024, 3, 1);
        const int soon = int(Due::DueSoon), later = int(Due::NotYetDue), late = int(Due::Overdue);
        const int noDate = int(Due::NoReturnDate);
        // Received and issued are both fixed at 1 March, so these rows differ only in due date and
        // returns. The values must be streamed in the order the columns were added, which is not
        // the order of the lambda's parameters.
        const auto row = [&](const char *name, const QDate &due, int where, int days,
                             const QDate &byActionee = {}, const QDate &toOriginator = {},
                             int stage = 0) {
            QTest::newRow(name) << first << first << due << byActionee << toOriginator << true
                                << where << stage << days;
        };
        row("due tomorrow", QDate(2024, 3, 21), soon, -1);
        // The as-at date itself is not late: a sheet becomes overdue only the day after its due
        // date.
        row("due on the as-at date", asAt, soon, -1);
        // The last day of the window; the row after it, one day later, falls outside.
        row("due on the fifth working day, past a holiday", QDate(2024, 3, 28), soon, -1);
        row("due the day after it", QDate(2024, 3, 29), later, -1);
        // The window is a span of dates, so a due date that is not itself a working day still
        // falls inside it.
        row("due on a holiday inside the window", QDate(2024, 3, 25), soon, -1);
        row("due the day before", QDate(2024, 3, 19), late, 1);
        // Lateness counts working days from the due date up to, but not including, the as-at date.
        // From the 18th only Tuesday the 19th counts, and the same holds from Saturday the 16th.
        row("due on the holiday before", QDate(2024, 3, 18), late, 1);
        row("due on a Saturday", QDate(2024, 3, 16), late, 1);
        // 12 to 15 March and the 19th make five, the top of the first age band; the next row adds
        // the 11th and moves to the second band.
        row("five working days late", QDate(2024, 3, 12), late, 5);
        row("six working days late", QDate(2024, 3, 11), late, 6);
        // 8 March, then 11 to 15 March, then the 19th: seven, with two weekends and the holiday on
        // the 18th left out.
        row("late a week and a holiday", QDate(2024, 3, 8), late, 7);
        row("twelve working days late", QDate(2024, 3, 1), late, 12);
        // Four days from 20 February, three full weeks to 15 March, and 19 March make twenty,
        // still in the third band. One day more, in the next row, reaches the last band.
        row("twenty working days late", QDate(2024, 2, 20), late, 20);
        row("twenty-one working days late", QDate(2024, 2, 19), late, 21);
        row("no return date", none, noDate, -1);
        // Having both returns closes the sheet before the missing due date is considered, so it
        // does not show as having no return date.
        row("no return date, both returns made", none, -1, -1, QDate(2024, 3, 5),
            QDate(2024, 3, 6));
        // A return dated after the as-at date is treated as not made yet, so the sheet still waits
        // on the actionee, at stage 0.
        row("returned by the actionee after the as-at date", QDate(2024, 3, 19), late, 1,
            QDate(2024, 3, 22));
        // With the actionee's return in and the one to the originator missing, the sheet stays
        // overdue against the same due date but moves to stage 1.
        row("returned by the actionee, late back to the originator", QDate(2024, 3, 19), late, 1,
            QDate(2024, 3, 19), none, 1);
        row("returned to the originator after the as-at date", QDate(2024, 3, 22), soon, -1,
            QDate(2024, 3, 15), QDate(2024, 3, 21), 1);
        // A return made on the as-at date itself counts, so this sheet is closed.
        row("both returns made by the as-at date", QDate(2024, 3, 19), -1, -1, QDate(2024, 3, 15),
            asAt);
        // The return to the originator alone does not close a sheet; it stays open at stage 0
        // until the actionee's return is there too.
        row("back to the originator without the actionee's return", QDate(2024, 3, 22), soon, -1,
            none, QDate(2024, 3, 15));
        // Received one day after the as-at date, so the sheet is left out of every figure, the
        // total included.
        QTest::newRow("raised after the as-at date")
            << QDate(2024, 3, 21) << QDate(2024, 3, 21) << QDate(2024, 3, 28) << none << none
            << false << -1 << 0 << -1;
        // Without a received date the issue date decides whether the sheet was raised by the as-at
        // date.
        QTest::newRow("raised on a Saturday, issued by the originator empty")
            << none << QDate(2024, 3, 16) << QDate(2024, 3, 19) << none << none << true << late << 0
            << 1;
        // With neither a received nor an issue date nothing places the sheet after the as-at date,
        // so it counts, as open and without a return date.
        QTest::newRow("no dates at all")
            << none << none << none << none << none << true << noDate << 0 << -1;
    }
    void oneSheetStandsWhereTheCalendarPutsIt() {
        QFETCH(QDate, recd);
        QFETCH(QDate, issued);
        QFETCH(QDate, due);
        QFETCH(QDate, byActionee);
        QFETCH(QDate, toOriginator);
        QFETCH(bool, raised);
        QFETCH(int, due_);
        QFETCH(int, stage);
        QFETCH(int, daysLate);

        Register r;
        const auto key = RegisterFixture::key(QStringLiteral("ORIG"), QStringLiteral("TQ"),
                                              QStringLiteral("00001"));
        r.addSheet(key.madeby, key.type, key.queryno,
                   datesOf(recd, issued, due, byActionee, toOriginator));
        r.addRecipient(key, QStringLiteral("A"), QStringLiteral("ACT1"));
        // This second recipient is there to be ignored: if its code were taken for an actionee's,
        // byActionee would hold two companies.
        r.addRecipient(key, QStringLiteral(" "), QStringLiteral("ACT2"));

        const Figures f = r.figures();
        // The end of the window depends only on the as-at date and the calendar, so it is the same
        // for every row, even when the sheet is not counted.
        QCOMPARE(f.dueSoonUntil, QDate(2024, 3, 28));
        QCOMPARE(f.sheets, raised ? 1 : 0);
        const bool open = due_ >= 0;
        QCOMPARE(f.open, open ? 1 : 0);
        QCOMPARE(f.byOriginator.size(), open ? 1 : 0);
        // Only the actionee counts, not the recipient for further action.
        QCOMPARE(f.byActionee.size(), open ? 1 : 0);
        // Summing every band and stage shows that an overdue sheet is counted in a single cell and
        // any other sheet in none.
        int ageing = 0;
        for (const auto &band : f.ageing)
            ageing += band[0] + band[1];
        QCOMPARE(ageing, daysLate >= 0 ? 1 : 0);
        // A sheet that is not open leaves both company lists empty, so first() below would have
        // nothing to return.
        if (!open)
            return;
        QCOMPARE(f.openDue.at(Due(due_)), 1);
        QCOMPARE(f.byOriginator.first().due.at(Due(due_)), 1);
        // The figures give the company reference padded with spaces to eight characters, while the
        // selection below names it unpadded and must still find the sheet.
        QCOMPARE(f.byActionee.first().ref, QStringLiteral("ACT1    "));
        QCOMPARE(f.byActionee.first().name, QStringLiteral("Company ACT1"));
        QCOMPARE(f.byActionee.first().due.at(Due(due_)), 1);

        Selection bar;
        bar.kind = Selection::Kind::Actionee;
        bar.company = QStringLiteral("ACT1");
        bar.due = Due(due_);
        const QList<SelectedSheet> listed = r.select(bar);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().key, key);
        QCOMPARE(int(listed.first().standing.stage), stage);
        // The band edges are inclusive at the top: 5 days belongs to UpToFive, 6 to SixToTen, 20
        // to ElevenToTwenty and 21 to OverTwenty.
        if (daysLate >= 0) {
            const AgeBand band = daysLate <= 5    ? AgeBand::UpToFive
                                 : daysLate <= 10 ? AgeBand::SixToTen
                                 : daysLate <= 20 ? AgeBand::ElevenToTwenty
                                                  : AgeBand::OverTwenty;
            QCOMPARE(f.ageing[size_t(band)][size_t(stage)], 1);
            QCOMPARE(listed.first().days, daysLate);
        }
    }

    // Turnaround in working days from the issue to the actionee to each return, by the month of
    // the return.
    void turnaroundCountsWorkingDays_data() {
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<QDate>("byActionee");
        QTest::addColumn<QDate>("toOriginator");
        QTest::addColumn<int>("toActioneeDays");   // -1: not counted
        QTest::addColumn<int>("toOriginatorDays"); // -1: not counted
        // The count takes in the issue day but not the day of return. From Saturday the 9th to the
        // 13th that is the 11th and 12th; to the 19th it is the 11th to the 15th.
        QTest::newRow("issued on a Saturday")
            << QDate(2024, 3, 9) << QDate(2024, 3, 13) << QDate(2024, 3, 19) << 2 << 5;
        // A turnaround of 0 is still an answer, which is why -1 and not 0 marks a return that is
        // not counted.
        QTest::newRow("issued on a holiday")
            << QDate(2024, 3, 18) << QDate(2024, 3, 19) << asAt << 0 << 1;
        // 26 February to 1 March gives five days, and 4 March the sixth. Both belong to March, the
        // month of the returns.
        QTest::newRow("across the month end")
            << QDate(2024, 2, 26) << QDate(2024, 3, 4) << QDate(2024, 3, 5) << 5 << 6;
        QTest::newRow("returns after the as-at date")
            << QDate(2024, 3, 11) << QDate(2024, 3, 19) << QDate(2024, 3, 21) << 5 << -1;
        // A return dated before the issue is left out rather than counted as negative or zero; the
        // later return to the originator is still measured, with 12 March as its one day.
        QTest::newRow("returned before it was issued")
            << QDate(2024, 3, 12) << QDate(2024, 3, 11) << QDate(2024, 3, 13) << -1 << 1;
        QTest::newRow("not issued")
            << QDate() << QDate(2024, 3, 11) << QDate(2024, 3, 13) << -1 << -1;
    }
    void turnaroundCountsWorkingDays() {
        QFETCH(QDate, issued);
        QFETCH(QDate, byActionee);
        QFETCH(QDate, toOriginator);
        QFETCH(int, toActioneeDays);
        QFETCH(int, toOriginatorDays);
        Register r;
        // No recipient is added, so turnaround must come from the sheet's dates alone. The
        // received date of 1 February makes February the first month.
        r.addSheet(
            QStringLiteral("ORIG"), QStringLiteral("TQ"), QStringLiteral("00001"),
            datesOf(QDate(2024, 2, 1), issued, QDate(2024, 3, 29), byActionee, toOriginator));
        const Figures f = r.figures();
        QCOMPARE(f.months.first().month, QDate(2024, 2, 1));
        QCOMPARE(f.months.last().month, QDate(2024, 3, 1));
        const MonthFigures &march = f.months.last();
        QCOMPARE(march.toActionee.answers, toActioneeDays >= 0 ? 1 : 0);
        QCOMPARE(march.toOriginator.answers, toOriginatorDays >= 0 ? 1 : 0);
        if (toActioneeDays >= 0) {
            QCOMPARE(march.toActionee.median, double(toActioneeDays));
            QCOMPARE(march.toActionee.percentile90, toActioneeDays);
        }
        if (toOriginatorDays >= 0)
            QCOMPARE(march.toOriginator.median, double(toOriginatorDays));
        // February must stay without answers, even in the row where the sheet was issued on 26
        // February.
        QCOMPARE(f.months.first().toActionee.answers + f.months.first().toOriginator.answers, 0);
    }

    void medianAndPercentile_data() {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<double>("median");
        QTest::addColumn<int>("p90");
        QTest::newRow("one") << QList<int>{4} << 4.0 << 4;
        // The 90th percentile is the value at rank ceil(0.9 × n) once sorted. For two values that
        // is rank 2, giving 5, while the median is the mean of 1 and 5.
        QTest::newRow("two, unsorted") << QList<int>{5, 1} << 3.0 << 5;
        QTest::newRow("four") << QList<int>{4, 1, 3, 2} << 2.5 << 4;
        QTest::newRow("ten") << QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1} << 5.5 << 9;
        // ceil(9.9) is rank 10, so the percentile is 10 and the outlier of 50 does not touch it.
        QTest::newRow("eleven") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 50} << 6.0 << 10;
    }
    void medianAndPercentile() {
        QFETCH(QList<int>, days);
        QFETCH(double, median);
        QFETCH(int, p90);
        std::vector<int> values(days.begin(), days.end());
        const Turnaround t = turnaroundOf(values);
        QCOMPARE(t.answers, int(days.size()));
        QCOMPARE(t.median, median);
        QCOMPARE(t.percentile90, p90);
    }

    // A made-up register of a few hundred sheets of two types, counted here day by day, with
    // the register's status rules as written: every figure agrees, for all types and for one.
    void registerFiguresMatchAnIndependentCount_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("all types") << QString();
        QTest::newRow("one type") << QStringLiteral("RFI");
    }
    void registerFiguresMatchAnIndependentCount() {
        QFETCH(QString, type);
        Register r;
        const QStringList companies{"ORIG", "ACT1", "ACT2"};
        struct Sheet {
            QString madeby, type;
            QDate recd, issued, due, byActionee, toOriginator;
            QStringList actionees;
        };
        QList<Sheet> sheets;
        // A fixed seed makes the same register on every run. The draws share one sequence, so
        // adding or moving one changes the sheets that follow.
        QRandomGenerator random(19);
        // Gives a null date once in emptyOneIn draws on average, otherwise a day from 0 to span -
        // 1 after the start. The received dates below thus run from 1 December to 8 April at the
        // latest, some past the as-at date.
        const auto maybeDate = [&](const QDate &from, int span, int emptyOneIn) {
            return random.bounded(emptyOneIn) == 0 ? QDate() : from.addDays(random.bounded(span));
        };
        for (int i = 0; i < 300; ++i) {
            Sheet s;
            s.madeby = companies.at(random.bounded(3));
            s.type = random.bounded(2) ? QStringLiteral("TQ") : QStringLiteral("RFI");
            s.recd = maybeDate(QDate(2023, 12, 1), 130, 20);
            s.issued = s.recd.isNull() ? maybeDate(QDate(2024, 1, 1), 90, 4)
                                       : s.recd.addDays(random.bounded(3));
            s.due = maybeDate(s.issued.isNull() ? QDate(2024, 2, 1) : s.issued, 40, 12);
            s.byActionee = maybeDate(s.issued.isNull() ? QDate(2024, 2, 1) : s.issued, 50, 3);
            // Without an actionee's return this date is drawn from March regardless of the issue,
            // so it can fall before it and exercise the rule that leaves such returns out.
            s.toOriginator = s.byActionee.isNull() ? maybeDate(QDate(2024, 3, 1), 30, 6)
                                                   : maybeDate(s.byActionee, 12, 3);
            // A sheet can have no actionee, one or two, never its own originator.
            for (const QString &c : companies) {
                if (c != s.madeby && random.bounded(2))
                    s.actionees << c;
            }
            const QString number = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            r.addSheet(s.madeby, s.type, number,
                       datesOf(s.recd, s.issued, s.due, s.byActionee, s.toOriginator));
            const auto key = RegisterFixture::key(s.madeby, s.type, number);
            for (const QString &a : s.actionees)
                r.addRecipient(key, QStringLiteral("A"), a);
            // The originator is added as a recipient under the blank code, which must not bring
            // the sheet into that company's actionee count.
            r.addRecipient(key, QStringLiteral(" "), s.madeby);
            sheets << s;
        }

        // The count made here.
        const QDate soonUntil = fifthWorkingDayAfter(asAt);
        // Indexing a std::map creates a missing entry with zeros, so the counts can be incremented
        // directly. A company without open sheets gets no entry, and the figures must leave it out
        // as well.
        std::map<QString, std::array<int, dueCount>> byOriginator, byActionee;
        std::array<std::array<int, stageCount>, ageBandCount> ageing{};
        std::map<QDate, int> raised, closed;
        std::map<QDate, std::vector<int>> toActionee, toOriginator;
        int counted = 0;
        const auto monthOf = [](const QDate &d) { return QDate(d.year(), d.month(), 1); };
        for (const Sheet &s : sheets) {
            if (!type.isEmpty() && s.type != type)
                continue;
            const QDate raisedOn = s.recd.isNull() ? s.issued : s.recd;
            if (!raisedOn.isNull() && raisedOn > asAt)
                continue;
            ++counted;
            // A sheet without a received or issue date is in the total but in no month.
            if (!raisedOn.isNull())
                ++raised[monthOf(raisedOn)];
            const QDate ba =
                !s.byActionee.isNull() && s.byActionee <= asAt ? s.byActionee : QDate();
            const QDate to =
                !s.toOriginator.isNull() && s.toOriginator <= asAt ? s.toOriginator : QDate();
            // The order is checked here because countWorkdays would give a positive count for a
            // return made before the issue.
            if (!s.issued.isNull() && !ba.isNull() && ba >= s.issued)
                toActionee[monthOf(ba)].push_back(countWorkdays(s.issued, ba));
            if (!s.issued.isNull() && !to.isNull() && to >= s.issued)
                toOriginator[monthOf(to)].push_back(countWorkdays(s.issued, to));
            if (!ba.isNull() && !to.isNull()) {
                // A sheet closes in the month of the later of its two returns, whichever that is,
                // and then takes no part in the open counts.
                ++closed[monthOf(std::max(ba, to))];
                continue;
            }
            int due = int(Due::NotYetDue);
            if (s.due.isNull()) {
                due = int(Due::NoReturnDate);
            } else if (s.due < asAt) {
                due = int(Due::Overdue);
                const int late = countWorkdays(s.due, asAt);
                const int band = late <= 5 ? 0 : late <= 10 ? 1 : late <= 20 ? 2 : 3;
                ++ageing[band][ba.isNull() ? 0 : 1];
            } else if (s.due <= soonUntil) {
                due = int(Due::DueSoon);
            }
            ++byOriginator[s.madeby][due];
            // The sheet counts once for each of its actionees, so these counts need not add up to
            // the number of open sheets.
            for (const QString &a : s.actionees)
                ++byActionee[a][due];
        }

        const Figures f = r.figures(asAt, type);
        QCOMPARE(f.dueSoonUntil, soonUntil);
        QCOMPARE(f.sheets, counted);
        // A failed QCOMPARE returns only from this lambda: the failure is recorded, but the test
        // goes on. References are trimmed because the figures pad them, and companies must come
        // with the largest totals first.
        const auto compareCompanies = [](const QList<CompanyCounts> &got,
                                         const std::map<QString, std::array<int, dueCount>> &want) {
            QCOMPARE(got.size(), qsizetype(want.size()));
            for (const CompanyCounts &c : got)
                QCOMPARE(c.due.count, want.at(c.ref.trimmed()));
            for (qsizetype i = 1; i < got.size(); ++i)
                QVERIFY(got.at(i - 1).due.total() >= got.at(i).due.total());
        };
        compareCompanies(f.byOriginator, byOriginator);
        compareCompanies(f.byActionee, byActionee);
        QCOMPARE(f.ageing, ageing);
        std::set<QDate> months;
        for (const auto &m : {raised, closed})
            for (const auto &[month, n] : m)
                months.insert(month);
        QCOMPARE(f.months.first().month, *months.begin());
        QCOMPARE(f.months.last().month, QDate(2024, 3, 1));
        for (const MonthFigures &m : f.months) {
            // Indexing gives 0 for a month the count never reached, so a quiet month in the
            // figures must show 0 too.
            QCOMPARE(m.raised, raised[m.month]);
            QCOMPARE(m.closed, closed[m.month]);
            for (const auto &[got, want] : {std::pair{m.toActionee, toActionee[m.month]},
                                            std::pair{m.toOriginator, toOriginator[m.month]}}) {
                std::vector<int> days = want;
                std::sort(days.begin(), days.end());
                QCOMPARE(got.answers, int(days.size()));
                // With no answers there is no middle value to read, and the index n / 2 - 1 would
                // be out of range.
                if (days.empty())
                    continue;
                const size_t n = days.size();
                QCOMPARE(got.median, n % 2 ? days[n / 2] : (days[n / 2 - 1] + days[n / 2]) / 2.0);
                QCOMPARE(got.percentile90, days[size_t(std::ceil(0.9 * double(n))) - 1]);
            }
        }
    }

    // Each bar lists exactly the sheets it counts.
    void everyBarListsTheSheetsItCounts() {
        Register r;
        QRandomGenerator random(7);
        for (int i = 0; i < 120; ++i) {
            // The latest possible issue is 16 March, so every sheet here is raised by the as-at
            // date.
            const QDate issued = QDate(2024, 1, 2).addDays(random.bounded(75));
            const QDate due = issued.addDays(random.bounded(25));
            const QDate back = random.bounded(2) ? issued.addDays(random.bounded(30)) : QDate();
            // The return to the originator is drawn only when the actionee's return exists, and
            // never precedes it.
            const QDate home =
                back.isNull() || random.bounded(2) ? QDate() : back.addDays(random.bounded(5));
            const QString madeby = i % 3 ? QStringLiteral("ORIG") : QStringLiteral("ACT2");
            const QString number = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            r.addSheet(madeby, QStringLiteral("TQ"), number,
                       datesOf(issued, issued, due, back, home));
            r.addRecipient(RegisterFixture::key(madeby, QStringLiteral("TQ"), number),
                           QStringLiteral("A"), QStringLiteral("ACT1"));
        }
        const Figures f = r.figures();
        int bars = 0;
        for (const CompanyCounts &c : f.byActionee) {
            for (int d = 0; d < dueCount; ++d) {
                // The reference goes in padded, as the figures give it, whereas the originator's
                // is set unpadded below; the selection must match both.
                Selection s{Selection::Kind::Actionee, c.ref, Due(d)};
                QCOMPARE(r.select(s).size(), qsizetype(c.due.at(Due(d))));
                s.kind = Selection::Kind::Originator;
                s.company = QStringLiteral("ORIG");
                const auto orig =
                    std::find_if(f.byOriginator.begin(), f.byOriginator.end(),
                                 [](const CompanyCounts &o) { return o.ref.trimmed() == u"ORIG"; });
                QCOMPARE(r.select(s).size(), qsizetype(orig->due.at(Due(d))));
                bars += c.due.at(Due(d));
            }
        }
        // Without this the loops above would pass with no bars at all, having compared nothing.
        QVERIFY(bars > 0);
        for (int b = 0; b < ageBandCount; ++b) {
            for (int st = 0; st < stageCount; ++st) {
                Selection s;
                s.kind = Selection::Kind::Ageing;
                s.band = AgeBand(b);
                s.stage = Stage(st);
                QCOMPARE(r.select(s).size(), qsizetype(f.ageing[size_t(b)][size_t(st)]));
            }
        }
        for (const MonthFigures &m : f.months) {
            Selection s;
            // The fourth of the month is used on purpose: any day should select its whole month,
            // not just the first.
            s.month = m.month.addDays(3);
            s.kind = Selection::Kind::Raised;
            QCOMPARE(r.select(s).size(), qsizetype(m.raised));
            s.kind = Selection::Kind::Closed;
            QCOMPARE(r.select(s).size(), qsizetype(m.closed));
            s.kind = Selection::Kind::ActioneeTurnaround;
            QCOMPARE(r.select(s).size(), qsizetype(m.toActionee.answers));
            s.kind = Selection::Kind::OriginatorTurnaround;
            QCOMPARE(r.select(s).size(), qsizetype(m.toOriginator.answers));
        }
    }

    void emptyRegisterHasNoMonths() {
        // Companies and types are present but no sheets, so the empty lists also show that a
        // company alone earns no entry and the as-at date alone no month.
        Register r;
        const Figures f = r.figures();
        QCOMPARE(f.sheets, 0);
        QVERIFY(f.months.isEmpty());
        QVERIFY(f.byActionee.isEmpty());
        // A type code that no stored type can be reads nothing.
        QCOMPARE(r.figures(asAt, QStringLiteral("TOOLONG")).sheets, 0);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file rather
// than a header.
QTEST_MAIN(TestOverviewFigures)
#include "tst_overviewfigures.moc"
