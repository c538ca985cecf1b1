// The register selection over made-up registers of 100,000 and 1,000,000 sheets (four types, built
// once per run in a temporary folder), each case measured against the query a careful engineer
// would write by hand for the same sheets, in the same run:
// - a status criterion alone: one pass over the sheets of the type in key order, the key index
//   giving the order (there is no index on TYPE alone), the dates compared as stored;
// - with actionees: driven from the recipients' index POPTQACT2 (NAMEREF, LEVEL, TYPE, ...),
//   each sheet found then through the key index of POPTQ;
// - with a details or further-action text: the same, with UPPER(...) LIKE '%TEXT%'.
// Both the selection and the query hand back whole rows (the query reads every column of each
// row it returns); the benchmark checks that they return the same keys in the same order and
// prints the ratio of their times ("ratio"; the goal: at most 3).
#include "core/projects/demoregister.h"
#include "reports/registerselection.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace RegisterSelection;

namespace {

const QDate asAt(2023, 1, 2);

// How long the made-up register takes to build, so that other figures can be read against it.
void buildDemoRegister(benchmark::State &state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        DemoRegister reg;
        reg.sheets = int(state.range(0));
        reg.build(dir.path());
    }
}
BENCHMARK(buildDemoRegister)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Register {
    explicit Register(int sheets) {
        DemoRegister reg;
        reg.sheets = sheets;
        reg.types = 4;
        reg.until = QDate(2023, 6, 30);
        reg.build(dir.path() + QLatin1Char('/'));
        db = ProjectDatabase::open(dir.path() + QLatin1Char('/'));
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

Register &registerOf(int sheets) {
    static std::map<int, std::unique_ptr<Register>> registers;
    std::unique_ptr<Register> &r = registers[sheets];
    if (!r)
        r = std::make_unique<Register>(sheets);
    return *r;
}

// A case: the criteria and the hand-written query for the same sheets (?1 the type, ?2 the
// As-at date, ?3 and ?4 the actionees, ?5 the text; each used only where the query names it).
struct Case {
    const char *name;
    Criterion criterion;
    bool actionees;
    const char *details;
    const char *further;
};

const Case cases[] = {
    {"AllRecords", Criterion::AllRecords, false, nullptr, nullptr},
    {"OverdueOnly", Criterion::OverdueOnly, false, nullptr, nullptr},
    {"OutstandingAndOverdue", Criterion::OutstandingAndOverdue, false, nullptr, nullptr},
    {"Returned", Criterion::Returned, false, nullptr, nullptr},
    {"ReviewedNotReturned", Criterion::ReviewedNotReturned, false, nullptr, nullptr},
    {"AnyNotReturned", Criterion::AnyNotReturned, false, nullptr, nullptr},
    {"Outstanding+actionees", Criterion::OutstandingAndOverdue, true, nullptr, nullptr},
    {"Outstanding+actionees+details", Criterion::OutstandingAndOverdue, true, "FIRE", nullptr},
    {"Outstanding+details", Criterion::OutstandingAndOverdue, false, "FIRE", nullptr},
    {"All+further", Criterion::AllRecords, false, nullptr, "CONFIRM"},
    {"Returned+actionees+further", Criterion::Returned, true, nullptr, "CONFIRM"},
};

Criteria criteriaOf(const Case &k) {
    Criteria c;
    c.type = DemoRegister::typeCode(0);
    c.asAt = asAt;
    const std::array<DateOption, dateCount> options = criterionOptions(k.criterion);
    for (int i = 0; i < dateCount; ++i)
        c.dates[i].option = options[i];
    if (k.actionees) {
        c.actionee = DemoRegister::companyRef(17);
        c.orActionee = DemoRegister::companyRef(23);
    }
    if (k.details)
        c.details = QString::fromLatin1(k.details);
    if (k.further)
        c.further = QString::fromLatin1(k.further);
    return c;
}

// The dates of a status criterion as stored (YYYYMMDD text, the empty date as '').
QString statusCondition(Criterion criterion) {
    const QString returned = QStringLiteral("(q.RETEDATE <> '' AND q.RETEDATE <= :asat)");
    const QString notReturned = QStringLiteral("(q.RETURNDATE = '' OR q.RETURNDATE > :asat)");
    switch (criterion) {
    case Criterion::None:
    case Criterion::AllRecords:
        return {};
    case Criterion::OverdueOnly:
        return QStringLiteral(" AND q.RETEDATE = '' AND (q.RETNDATE = '' OR q.RETNDATE < :asat)");
    case Criterion::OutstandingAndOverdue:
        return QStringLiteral(" AND (q.RETEDATE = '' OR q.RETEDATE > :asat)");
    case Criterion::Returned:
        return QStringLiteral(" AND ") + returned;
    case Criterion::ReviewedNotReturned:
        return QStringLiteral(" AND ") + returned + QStringLiteral(" AND ") + notReturned;
    case Criterion::AnyNotReturned:
        return QStringLiteral(" AND ") + notReturned;
    }
    return {};
}

struct Query {
    QString sql;
    QVariantList binds;
};

Query handWritten(const Case &k, const Criteria &c) {
    QString conditions = statusCondition(k.criterion);
    QVariantList binds;
    if (k.details)
        conditions += QStringLiteral(" AND UPPER(q.DETAILS) LIKE :details");
    if (k.further)
        conditions += QStringLiteral(" AND UPPER(q.FURTHER) LIKE :further");
    QString sql;
    if (k.actionees) {
        // From the recipients' index to the sheets' key index.
        sql = QStringLiteral("SELECT DISTINCT q.MADEBY, q.TYPE, q.QUERYNO, q.* FROM POPTQACT a "
                             "JOIN POPTQ q ON q.MADEBY = "
                             "a.MADEBY AND q.TYPE = a.TYPE AND q.QUERYNO = a.QUERYNO "
                             "WHERE a.NAMEREF IN (:ref1, :ref2) AND a.LEVEL = 'A' "
                             "AND a.TYPE = :type%1 ORDER BY q.MADEBY, q.TYPE, q.QUERYNO")
                  .arg(conditions);
    } else {
        sql = QStringLiteral(
                  "SELECT q.MADEBY, q.TYPE, q.QUERYNO, q.* FROM POPTQ q WHERE q.TYPE = :type%1 "
                  "ORDER BY q.MADEBY, q.TYPE, q.QUERYNO")
                  .arg(conditions);
    }
    // Bound by position in the order the names appear.
    const std::pair<QString, QVariant> named[] = {
        {QStringLiteral(":ref1"), padded(c.actionee, 8)},
        {QStringLiteral(":ref2"), padded(c.orActionee, 8)},
        {QStringLiteral(":type"), padded(c.type, 3)},
        {QStringLiteral(":asat"), dateToStorage(c.asAt)},
        {QStringLiteral(":details"), QStringLiteral("%") + c.details + QStringLiteral("%")},
        {QStringLiteral(":further"), QStringLiteral("%") + c.further + QStringLiteral("%")}};
    for (qsizetype at = sql.indexOf(u':'); at >= 0; at = sql.indexOf(u':', at)) {
        for (const auto &[name, value] : named) {
            if (QStringView(sql).mid(at).startsWith(name)) {
                sql.replace(at, name.size(), QStringLiteral("?"));
                binds << value;
                break;
            }
        }
        ++at;
    }
    return {sql, binds};
}

// Runs the query, reading every column of every row, and gives the keys.
QStringList runQuery(Database &db, const Query &q) {
    Statement st = db.prepare(q.sql);
    st.bindAll(q.binds);
    QStringList keys;
    const int columns = st.columnCount();
    qint64 read = 0;
    while (st.step()) {
        for (int i = 3; i < columns; ++i)
            read += st.text(i).size();
        keys << st.text(0) + st.text(1) + st.text(2);
    }
    benchmark::DoNotOptimize(read);
    return keys;
}

QStringList keysOf(const SheetRows &rows) {
    static const int madeby = SheetRows::field(QStringLiteral("MADEBY"));
    static const int type = SheetRows::field(QStringLiteral("TYPE"));
    static const int queryno = SheetRows::field(QStringLiteral("QUERYNO"));
    QStringList keys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SheetRows::Row r = rows.at(i);
        keys << r.text(madeby) + r.text(type) + r.text(queryno);
    }
    return keys;
}

QStringList keysOf(const QList<Record> &records) {
    QStringList keys;
    for (const Record &r : records) {
        keys << r.text(QStringLiteral("MADEBY")) + r.text(QStringLiteral("TYPE")) +
                    r.text(QStringLiteral("QUERYNO"));
    }
    return keys;
}

// The selection as the reports walk it (every sheet told to the progress, as the screen's
// "Compiling Data" line is) against the hand-written query. range(0): the register's sheets;
// range(1): the case; range(2): 0 for the compact rows of the report, 1 for records.
void selection(benchmark::State &state) {
    Database &db = *registerOf(int(state.range(0))).db;
    const Case &k = cases[state.range(1)];
    const bool records = state.range(2) != 0;
    state.SetLabel(
        QStringLiteral("%1%2")
            .arg(QLatin1StringView(k.name), records ? QStringLiteral(" (records)") : QString())
            .toStdString());
    const Criteria c = criteriaOf(k);
    const Query query = handWritten(k, c);
    qint64 walked = 0;
    const Progress progress = [&walked](const QString &, const QString &) {
        ++walked;
        return true;
    };
    const auto select = [&] {
        return records ? keysOf(selectSheets(db, c, progress).records)
                       : keysOf(*selectRows(db, c, {}, progress));
    };
    const QStringList expected = runQuery(db, query);
    if (select() != expected) {
        state.SkipWithError("the selection and the query do not agree");
        return;
    }
    double selectSeconds = 0;
    double querySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype selected = records ? selectSheets(db, c, progress).records.size()
                                           : selectRows(db, c, {}, progress)->size();
        const double s = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const qsizetype queried = runQuery(db, query).size();
        const double q = timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(selected + queried);
        state.SetIterationTime(s);
        selectSeconds += s;
        querySeconds += q;
    }
    state.counters["sheets"] = double(expected.size());
    state.counters["walked"] = double(walked) / double(state.iterations() + 1);
    state.counters["query_ms"] = 1000 * querySeconds / double(state.iterations());
    state.counters["ratio"] = selectSeconds / querySeconds;
}

void selectionCases(benchmark::internal::Benchmark *b) {
    for (int sheets : {100000, 1000000}) {
        for (int k = 0; k < int(std::size(cases)); ++k)
            b->Args({sheets, k, 0});
        // The records that the export takes, for the heaviest case and the case.
        b->Args({sheets, 0, 1});
        b->Args({sheets, 7, 1});
    }
}
BENCHMARK(selection)
    ->Apply(selectionCases)
    ->ArgNames({"sheets", "case", "records"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
