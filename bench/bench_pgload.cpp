// Shared use under load: N copies of the program (this program started again as workers) on
// one project for a while, each raising sheets, adding recipients, editing the same few sheets
// and changing ticks, with a short pause between reading a sheet and saving it, as a user makes.
// Afterwards: no error, no duplicate key escaping as a failure, and no lost update: every edit a
// worker saved is still in the sheet (each edit adds a word to the sheet's details, so an edit
// saved over another without seeing it would drop that word). Figures: operations per second,
// the 99th percentile of a sheet save, refusals (a taken number, a recipient there already, an
// edit that met another's). Run on a database file, and on a server when one is named:
//
//   bench_pgload [--server "host=... port=... database=... user=..."] [--workers 20]
//                [--seconds 60] [--sheets 2000]
//
// bench/pg_figures.sh starts a throwaway server and runs it with the figures of the issue.
#include "base/errors.h"
#include "base/sharedvalues.h"
#include "base/silentui.h"
#include "base/ui.h"
#include "core/app/appcontext.h"
#include "core/projects/demoregister.h"
#include "core/projects/projectmove.h"
#include "core/queries/querynumbering.h"
#include "core/queries/querysheets.h"
#include "core/queries/recipients.h"
#include "core/queries/recipientworklist.h"
#include "core/queries/sheetsave.h"
#include "storage/projectdatabase.h"
#include "storage/serverconnection.h"
#include "storage/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Nobody answers: every message takes its default answer and is counted.
class CountingUi : public SilentUi {
public:
    int messages = 0;
    Answer message(const Message &m) override {
        ++messages;
        return m.defaultAnswer;
    }
};

constexpr int hotSheets = 40;

QList<QuerySheets::SheetKey> hotKeys(Database &db) {
    QList<QuerySheets::SheetKey> keys;
    for (const Record &r :
         Tables::select(db, QuerySheets::table(),
                        QStringLiteral("ORDER BY MADEBY, TYPE, QUERYNO LIMIT %1").arg(hotSheets)))
        keys << QuerySheets::SheetKey::fromRecord(r);
    return keys;
}

// A sheet's key as one word of a worker's record: "MADEBY|TYPE|QUERYNO", trimmed.
QString keyText(const QuerySheets::SheetKey &k) {
    return k.madeby.trimmed() + QLatin1Char('|') + k.type.trimmed() + QLatin1Char('|') +
           k.queryno.trimmed();
}

// One worker: the operations until the time is up; what it did goes to `out`, one line each:
//   op <kind> <outcome> <microseconds>      token <key> <word>      error <text>
int work(const QString &folder, int seconds, int id, const QString &outPath) {
    SharedValues sv;
    sv.datalocation = folder;
    sv.inhibitdays = QStringLiteral("SAT,SUN,");
    CountingUi ui;
    AppContext context(sv, ui);
    QFile outFile(outPath);
    if (!outFile.open(QIODevice::WriteOnly))
        return 2;
    QTextStream out(&outFile);
    QRandomGenerator random(quint32(1000 + id));
    Database *db = nullptr;
    QList<QuerySheets::SheetKey> hot;
    try {
        db = &context.project();
        hot = hotKeys(*db);
    } catch (const TollivantError &e) {
        out << "error open " << e.message().simplified() << '\n';
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer op;
    int n = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const int kind = random.bounded(4);
        const QuerySheets::SheetKey key = hot.at(random.bounded(hot.size()));
        QString name;
        QString outcome;
        try {
            op.start();
            if (kind == 0) {
                name = QStringLiteral("raise");
                const QString madeby = DemoRegister::companyRef(random.bounded(8));
                const QString type = DemoRegister::typeCode(random.bounded(2));
                const QString number = QueryNumbering::nextNumber(*db, madeby, type);
                outcome =
                    QuerySheets::create(*db, QuerySheets::SheetKey::of(madeby, type, number),
                                        QDate::currentDate()) == QuerySheets::CreateResult::Created
                        ? QStringLiteral("done")
                        : QStringLiteral("refused");
            } else if (kind == 1) {
                name = QStringLiteral("recipient");
                RecipientWorkList list;
                for (const Record &r : Recipients::forSheet(*db, key))
                    list.put(r);
                const auto added = Recipients::add(*db, list, key, Recipients::actioneeLevel,
                                                   DemoRegister::companyRef(random.bounded(40)));
                outcome = added == Recipients::AddResult::Added ? QStringLiteral("done")
                                                                : QStringLiteral("refused");
            } else if (kind == 2) {
                name = QStringLiteral("save");
                const std::optional<Record> read = QuerySheets::read(*db, key);
                if (!read)
                    throw TollivantError(0, QStringLiteral("a hot sheet is gone"));
                const SheetSave::Edits original = SheetSave::editsOf(*read);
                SheetSave::Edits edits = original;
                const QString word = QStringLiteral("w%1.%2").arg(id).arg(++n);
                edits.details = original.details.trimmed() + QLatin1Char(' ') + word;
                // The user types for a moment; another may save meanwhile.
                QThread::msleep(random.bounded(1, 15));
                op.start();
                const SheetSave::Outcome saved = SheetSave::save(*db, key, *read, original, edits);
                if (saved.saved()) {
                    outcome = QStringLiteral("done");
                    out << "token " << keyText(key) << ' ' << word << '\n';
                } else if (saved.result == SheetSave::Outcome::Result::Changed) {
                    outcome = QStringLiteral("refused");
                } else {
                    outcome = QStringLiteral("failed:") + saved.problem.simplified();
                }
            } else {
                name = QStringLiteral("tick");
                outcome = QuerySheets::setDealtWith(*db, key, random.bounded(2) == 1)
                              ? QStringLiteral("done")
                              : QStringLiteral("failed:gone");
            }
            out << "op " << name << ' ' << outcome << ' ' << op.nsecsElapsed() / 1000 << '\n';
        } catch (const DuplicateKeyError &e) {
            out << "error duplicate " << name << ' ' << e.message().simplified() << '\n';
        } catch (const TollivantError &e) {
            out << "error " << name << ' ' << e.message().simplified() << '\n';
        }
    }
    out.flush();
    return 0;
}

struct Figures {
    qint64 ops = 0;
    std::map<QString, std::map<QString, qint64>> outcomes;
    QList<qint64> saveMicros;
    QList<qint64> writeMicros;
    QStringList errors;
    qint64 lostUpdates = 0;
    qint64 tokens = 0;
    double seconds = 0;
};

double percentile(QList<qint64> values, double p) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min(values.size() - 1, qsizetype(p * double(values.size())));
    return double(values.at(at)) / 1000.0;
}

Figures runLoad(const QString &folder, int workers, int seconds, const QString &scratch) {
    Figures f;
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < workers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), folder, QString::number(seconds), QString::number(i),
                  scratch + QStringLiteral("/worker%1.txt").arg(i)});
        processes.push_back(std::move(p));
    }
    for (auto &p : processes)
        p->waitForFinished(-1);
    f.seconds = double(wall.elapsed()) / 1000.0;

    QMultiHash<QString, QString> tokens;
    for (int i = 0; i < workers; ++i) {
        QFile file(scratch + QStringLiteral("/worker%1.txt").arg(i));
        if (!file.open(QIODevice::ReadOnly)) {
            f.errors << QStringLiteral("worker %1 wrote nothing").arg(i);
            continue;
        }
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList w = QString::fromUtf8(raw).split(u' ');
            if (w.value(0) == u"op" && w.size() >= 4) {
                ++f.ops;
                const QString outcome = w.at(2).section(u':', 0, 0);
                ++f.outcomes[w.at(1)][outcome];
                if (outcome.startsWith(u"failed"))
                    f.errors << QString::fromUtf8(raw);
                const qint64 micros = w.at(3).toLongLong();
                if (w.at(1) == u"save")
                    f.saveMicros << micros;
                f.writeMicros << micros;
            } else if (w.value(0) == u"token" && w.size() >= 3) {
                tokens.insert(w.at(1), w.at(2));
            } else if (w.value(0) == u"error") {
                f.errors << QString::fromUtf8(raw);
            }
        }
    }
    // Every saved word is in its sheet (the stored text may have been laid out in lines).
    SharedValues sv;
    sv.datalocation = folder;
    CountingUi ui;
    AppContext context(sv, ui);
    Database &db = context.project();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &k : tokens.uniqueKeys()) {
        const QStringList parts = k.split(u'|');
        const auto key = QuerySheets::SheetKey::of(parts.value(0), parts.value(1), parts.value(2));
        const std::optional<Record> sheet = QuerySheets::read(db, key);
        const QStringList words =
            sheet ? SheetSave::editsOf(*sheet).details.split(blanks, Qt::SkipEmptyParts)
                  : QStringList();
        for (const QString &token : tokens.values(k)) {
            ++f.tokens;
            if (!words.contains(token))
                ++f.lostUpdates;
        }
    }
    // No number was given twice: the keys are unique (the table's own key would refuse them).
    return f;
}

void print(const char *engine, const Figures &f, int workers) {
    std::printf("%s: %d workers, %.1f s, %lld operations, %.0f ops/s\n", engine, workers, f.seconds,
                f.ops, double(f.ops) / f.seconds);
    for (const auto &[op, outcomes] : f.outcomes) {
        std::printf("  %-9s", qPrintable(op));
        for (const auto &[outcome, count] : outcomes)
            std::printf(" %s=%lld", qPrintable(outcome), count);
        std::printf("\n");
    }
    std::printf("  sheet save: p50 %.1f ms, p99 %.1f ms; every write: p99 %.1f ms\n",
                percentile(f.saveMicros, 0.50), percentile(f.saveMicros, 0.99),
                percentile(f.writeMicros, 0.99));
    std::printf("  saved edits checked: %lld, lost: %lld; errors: %lld\n", f.tokens, f.lostUpdates,
                qint64(f.errors.size()));
    for (qsizetype i = 0; i < f.errors.size() && i < 10; ++i)
        std::printf("    %s\n", qPrintable(f.errors.at(i)));
    std::fflush(stdout);
}

// A project of `sheets` made-up sheets in `folder`, in a database file or moved to `server`.
bool makeProject(const QString &folder, qint64 sheets,
                 const std::optional<ServerConnection> &server) {
    QDir().mkpath(folder);
    DemoRegister demo;
    demo.sheets = sheets;
    demo.build(folder);
    if (!server)
        return true;
    SharedValues sv;
    sv.datalocation = folder;
    CountingUi ui;
    AppContext context(sv, ui);
    const ProjectMove::Result moved = ProjectMove::toServer(context, *server, {});
    if (moved.outcome != ProjectMove::Outcome::Moved) {
        std::fprintf(stderr, "%s\n", qPrintable(moved.message));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--worker")
        return work(args.value(2), args.value(3).toInt(), args.value(4).toInt(), args.value(5));

    int workers = 20;
    int seconds = 60;
    qint64 sheets = 2000;
    QString serverWords;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--workers")
            workers = args.at(i + 1).toInt();
        else if (args.at(i) == u"--seconds")
            seconds = args.at(i + 1).toInt();
        else if (args.at(i) == u"--sheets")
            sheets = args.at(i + 1).toLongLong();
        else if (args.at(i) == u"--server")
            serverWords = args.at(i + 1);
    }
    QTemporaryDir scratch;
    bool clean = true;
    {
        const QString folder = scratch.path() + QStringLiteral("/file/");
        if (!makeProject(folder, sheets, std::nullopt))
            return 1;
        const Figures f = runLoad(folder, workers, seconds, scratch.path());
        print("database file", f, workers);
        clean = clean && f.errors.isEmpty() && f.lostUpdates == 0;
    }
    if (!serverWords.isEmpty()) {
        QString problem;
        const ServerConnection server = ServerConnection::fromWords(
            serverWords + QStringLiteral(" schema=load_%1").arg(QCoreApplication::applicationPid()),
            &problem);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "--server: %s\n", qPrintable(problem));
            return 2;
        }
        const QString folder = scratch.path() + QStringLiteral("/server/");
        if (!makeProject(folder, sheets, server))
            return 1;
        const Figures f = runLoad(folder, workers, seconds, scratch.path());
        print("database server", f, workers);
        clean = clean && f.errors.isEmpty() && f.lostUpdates == 0;
    }
    return clean ? 0 : 1;
}
