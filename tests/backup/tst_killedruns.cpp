// Restore, backup, import and the project number change, each run by a copy of the program that
// is killed at many moments of its run together with everything it started (its scripts, the
// archiver), as when the machine or the session goes. The next start then puts the data folder
// right and must find the project whole: the database opens and passes its integrity check, it
// holds either all the old or all the new data, and no working file is left.
//
// Each step runs once to its end first, which gives the new data and the time a run takes; the
// kills fall at points spread over that time and a little after it. The counts of the outcomes
// are printed for the record.
#include "backupfixture.h"
#include "base/filelocks.h"
#include "core/backup/archivecheck.h"
#include "core/backup/recovery.h"
#include "core/exchange/exchangefiles.h"
#include "core/exchange/exportdata.h"
#include "holderprocess.h"
#include "testfiles.h"
#include "workplace.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <map>
#include <sys/types.h>
#include <unistd.h>

using DataFolderRecovery::Action;

namespace {

const QList<double> killPoints = {0.0, 0.02, 0.05, 0.1, 0.15, 0.2,  0.3, 0.4,
                                  0.5, 0.6,  0.7,  0.8, 0.9,  0.95, 1.1, 1.5};

QString archiver() {
    return qEnvironmentVariable("TOLLIVANT_TESTBIN") + QStringLiteral("/arkvo");
}

const char *actionName(Action action) {
    switch (action) {
    case Action::NothingToDo:
        return "nothing to do";
    case Action::LeftoversRemoved:
        return "leftovers removed";
    case Action::RestoreUndone:
        return "restore undone";
    case Action::RestoreFinished:
        return "restore finished";
    case Action::KeptFilesLeft:
        return "kept files left";
    case Action::Busy:
        return "busy";
    case Action::Failed:
        return "failed";
    }
    return "?";
}

// A copy of the program in a process group of its own, so that a kill takes its scripts and
// the archiver with it.
class KilledRun {
public:
    ~KilledRun() { killAll(); }

    bool start(const QStringList &args) {
        m_process.setProgram(testProgram(QStringLiteral("killedrun")));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start();
        return m_process.waitForStarted(10000) && waitFor("ready");
    }

    // Lets it run for `micros` microseconds after "ready" and kills it (only the program itself
    // with `programOnly`: its script goes on); with a negative time it runs to its end. Returns
    // how long it ran, in microseconds.
    qint64 stopAfter(qint64 micros, bool programOnly = false) {
        QElapsedTimer timer;
        timer.start();
        if (micros < 0) {
            if (!waitFor("done"))
                return -1;
            const qint64 ran = timer.nsecsElapsed() / 1000;
            m_process.waitForFinished(60000);
            return ran;
        }
        QThread::usleep(ulong(micros));
        const qint64 ran = timer.nsecsElapsed() / 1000;
        m_group = m_process.processId();
        if (programOnly) {
            m_process.kill();
            m_process.waitForFinished(10000);
        } else {
            killAll();
        }
        return ran;
    }

    // Waits until the script and the archiver it left running have ended.
    void waitForTheRest() {
        QElapsedTimer waited;
        waited.start();
        while (m_group > 0 && groupIsAlive(m_group) && waited.elapsed() < 60000)
            QThread::msleep(2);
    }

private:
    bool waitFor(const QByteArray &line) {
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(120000))
                    return false;
            if (m_process.readLine().trimmed() == line)
                return true;
        }
    }

    void killAll() {
        const qint64 group = m_process.processId() > 0 ? m_process.processId() : m_group;
        if (group <= 0)
            return;
        ::kill(pid_t(-group), SIGKILL);
        m_process.waitForFinished(10000);
        // The scripts and the archiver, now children of the system, go as well (once they are
        // zombies they do nothing more, whenever the system reaps them).
        QElapsedTimer waited;
        waited.start();
        while (groupIsAlive(group) && waited.elapsed() < 10000)
            QThread::msleep(2);
    }

    static bool groupIsAlive(qint64 group) {
        const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &pid : processes) {
            if (pid.isEmpty() || !pid.at(0).isDigit())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z")
                return true;
        }
        return false;
    }

    QProcess m_process;
    qint64 m_group = 0;
};

void copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// Another copy of the program is gone: nothing of it holds the folder any longer.
void resetFolder(const QString &folder, const QString &pristine) {
    QDir(folder).removeRecursively();
    copyTree(pristine, folder);
}

bool archive(const QString &archivePath, const QString &folder) {
    QProcess arkvo;
    arkvo.start(archiver(), {QStringLiteral("-a"), archivePath, folder});
    return arkvo.waitForFinished(120000) && arkvo.exitCode() == 0;
}

QString extract(const QString &archivePath, const QString &folder) {
    QDir(folder).removeRecursively();
    QProcess arkvo;
    arkvo.start(archiver(), {QStringLiteral("-e"), QStringLiteral("-p"), archivePath, folder});
    return arkvo.waitForFinished(120000) && arkvo.exitCode() == 0 ? folder : QString();
}

// The rows of some tables of a project database.
QStringList tableRows(const QString &folder, const QStringList &tables) {
    QStringList rows;
    for (const QString &row : BackupFixture::rows(folder))
        if (tables.contains(row.section(QLatin1Char('|'), 0, 0)))
            rows << row;
    return rows;
}

} // namespace

class KilledRunsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restoreKilledAnywhere_data();
    void restoreKilledAnywhere();
    void backupKilledAnywhere();
    void importKilledAnywhere();
    void numberChangeKilledAnywhere();

private:
    using Check = std::function<void(bool whole, QString &outcome)>;
    // Runs the step once to its end and then killed at each kill point; `reset` brings back the
    // starting state before each run, `check` looks at what the next start finds after it (with
    // `whole` for the run to its end) and names the outcome.
    // With `programOnly` only the program is killed and its script goes on: the next start
    // waits while the folder is busy, then the script's end is awaited before the check.
    void killAtManyPoints(const char *step, const QStringList &args,
                          const std::function<void()> &reset, const Check &check,
                          const QString &programOnlyFolder = {});
    // What the next start does first; the project database then opens (as the program opens
    // it), passes its integrity check and leaves no journal behind.
    void startAgain(const QString &folder, QString &outcome);
    void makeProject(const QString &folder, QChar mark, int companies);

    std::unique_ptr<Workplace> w;
    QString m_root;
};

void KilledRunsTest::init() {
    w = std::make_unique<Workplace>();
    m_root = w->root();
}

void KilledRunsTest::cleanup() {
    w.reset();
}

void KilledRunsTest::makeProject(const QString &folder, QChar mark, int companies) {
    QVERIFY(QDir().mkpath(folder));
    w->makeProjectDatabase(folder);
    BackupFixture::fillProject(w->context->project(), companies, mark);
    w->context->closeProject();
    QVERIFY(writeFile(folder + "readme.txt", "top level file"));
    QVERIFY(writeFile(folder + "Attachments/sheet 1.pdf", QByteArray(100000, 'p')));
}

void KilledRunsTest::startAgain(const QString &folder, QString &outcome) {
    const DataFolderRecovery::Result result = DataFolderRecovery::putRight(folder);
    QVERIFY2(result.canOpen(), qPrintable(result.message));
    outcome += QLatin1String(actionName(result.action));
    QVERIFY2(!ProjectDatabase::find(folder).isEmpty(), "no project database");
    {
        auto db = ProjectDatabase::open(folder);
        QCOMPARE(db->integrityCheck(), QString());
    }
    const QStringList left = BackupFixture::workingFiles(folder);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    // A journal the next opening did not roll back is one the database never relied on: its
    // header was not written yet. It goes with the next write.
    for (const QString &journal : QDir(folder).entryList({"*-journal"}, QDir::Files))
        QVERIFY(!readFile(folder + journal).startsWith("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"));
}

void KilledRunsTest::killAtManyPoints(const char *step, const QStringList &args,
                                      const std::function<void()> &reset, const Check &check,
                                      const QString &programOnlyFolder) {
    reset();
    KilledRun whole;
    QVERIFY(whole.start(args));
    const qint64 duration = whole.stopAfter(-1);
    QVERIFY(duration > 0);
    QString outcome;
    check(true, outcome);
    if (QTest::currentTestFailed())
        return;

    std::map<QString, int> outcomes;
    for (const double point : killPoints) {
        reset();
        KilledRun run;
        QVERIFY(run.start(args));
        const bool programOnly = !programOnlyFolder.isEmpty();
        run.stopAfter(qint64(double(duration) * point), programOnly);
        outcome.clear();
        if (programOnly) {
            // The first start comes while the script may still run; it waits while the folder
            // is busy, as a user told "try again" would.
            QElapsedTimer waited;
            waited.start();
            Action first = DataFolderRecovery::putRight(programOnlyFolder).action;
            for (bool busy = false; first == Action::Busy && waited.elapsed() < 60000;
                 busy = true) {
                if (!busy)
                    outcome = QStringLiteral("waited for the archiver, ");
                QThread::msleep(5);
                first = DataFolderRecovery::putRight(programOnlyFolder).action;
            }
            outcome += QLatin1String(actionName(first)) + QStringLiteral(", then ");
            run.waitForTheRest();
        }
        check(false, outcome);
        if (QTest::currentTestFailed()) {
            qWarning("%s killed at %.0f%% of its run", step, point * 100);
            return;
        }
        ++outcomes[outcome];
    }
    QStringList counts;
    for (const auto &[name, count] : outcomes)
        counts << QStringLiteral("%1 x %2").arg(count).arg(name);
    qInfo("%s: a whole run takes %lld ms; %lld kills: %s", step, duration / 1000,
          qint64(killPoints.size()), qPrintable(counts.join(QStringLiteral("; "))));
}

void KilledRunsTest::restoreKilledAnywhere_data() {
    QTest::addColumn<bool>("programOnly");
    QTest::newRow("with its script") << false;
    QTest::newRow("its script going on") << true;
}

void KilledRunsTest::restoreKilledAnywhere() {
    QFETCH(bool, programOnly);
    const QString data = m_root + "data/PROJ1/";
    const QString pristine = m_root + "pristine/";
    const QString backups = m_root + "backups/";
    makeProject(m_root + "data/NEW/", u'N', 4000);
    QVERIFY(QDir().mkpath(backups));
    QVERIFY(archive(backups + "P1(Tollivant).ZIP", m_root + "data/NEW/"));
    const QStringList newRows = BackupFixture::rows(m_root + "data/NEW/");
    makeProject(data, u'K', 4000);
    const QStringList oldRows = BackupFixture::rows(data);
    copyTree(data, pristine);

    killAtManyPoints(
        "restore", {"restore", m_root, data, backups, archiver()},
        [&] { resetFolder(data, pristine); },
        [&](bool whole, QString &outcome) {
            startAgain(data, outcome);
            if (QTest::currentTestFailed())
                return;
            const QStringList rows = BackupFixture::rows(data);
            QVERIFY2(rows == oldRows || rows == newRows, "neither the old nor the new data");
            QVERIFY(!whole || rows == newRows);
            outcome.prepend(rows == newRows ? "new data, " : "old data, ");
        },
        programOnly ? data : QString());
}

void KilledRunsTest::backupKilledAnywhere() {
    const QString data = m_root + "data/PROJ1/";
    const QString pristine = m_root + "pristine/";
    const QString backups = m_root + "backups/";
    const QString earlier = m_root + "earlier.zip";
    makeProject(m_root + "data/OLD/", u'E', 100);
    QVERIFY(archive(earlier, m_root + "data/OLD/"));
    makeProject(data, u'K', 4000);
    const QStringList oldRows = BackupFixture::rows(data);
    copyTree(data, pristine);
    QStringList newRows;

    killAtManyPoints(
        "backup", {"backup", m_root, data, backups, archiver()},
        [&] {
            resetFolder(data, pristine);
            QDir(backups).removeRecursively();
            QDir().mkpath(backups);
            QFile::copy(earlier, backups + "P1(Tollivant).ZIP");
        },
        [&](bool whole, QString &outcome) {
            startAgain(data, outcome);
            if (QTest::currentTestFailed())
                return;
            // The database: as it was, or with the date of this backup recorded.
            const QStringList rows = BackupFixture::rows(data);
            if (whole)
                newRows = rows;
            QVERIFY(rows != oldRows || !whole);
            QVERIFY2(rows == oldRows || rows == newRows, "neither the old nor the new data");
            // The backup folder: the earlier backup, or a whole new one; nothing else.
            QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"P1(Tollivant).ZIP"});
            const QString copy = backups + "P1(Tollivant).ZIP";
            const bool replaced = fileHash(copy) != fileHash(earlier);
            QVERIFY(replaced || !whole);
            QVERIFY2(replaced || rows == oldRows, "a date recorded without its backup");
            if (replaced) {
                QVERIFY(ArchiveCheck::listsFile(copy, ProjectDatabase::containerName));
                const QString extracted = extract(copy, m_root + "extracted/");
                QVERIFY(!extracted.isEmpty());
                auto db = Database::open(extracted + ProjectDatabase::containerName);
                QCOMPARE(db->integrityCheck(), QString());
                db.reset();
                QCOMPARE(BackupFixture::rows(extracted), oldRows);
            }
            outcome.prepend(QStringLiteral("%1 backup, %2, ")
                                .arg(replaced ? "new" : "earlier")
                                .arg(rows == oldRows ? "no date" : "date recorded"));
        });
}

void KilledRunsTest::importKilledAnywhere() {
    const QString data = m_root + "data/PROJ1/";
    const QString pristine = m_root + "pristine/";
    const QString exchange = m_root + "exchange/";
    makeProject(m_root + "data/SRC/", u'S', 8000);
    {
        w->sv.datalocation = m_root + "data/SRC/";
        Database &db = w->context->project();
        QDir().mkpath(exchange);
        for (const ExchangeFiles::Group group : ExchangeFiles::allGroups())
            for (const QString &table : ExchangeFiles::tables(group))
                QVERIFY(ExportData::exportTable(db, Schema::table(table), exchange));
        w->context->closeProject();
    }
    makeProject(data, u'K', 4000);
    copyTree(data, pristine);
    // Each group is imported in a transaction of its own.
    QList<QStringList> oldGroups, newGroups;
    for (const ExchangeFiles::Group group : ExchangeFiles::allGroups())
        oldGroups << tableRows(data, ExchangeFiles::tables(group));

    killAtManyPoints(
        "import", {"import", m_root, data, exchange}, [&] { resetFolder(data, pristine); },
        [&](bool whole, QString &outcome) {
            startAgain(data, outcome);
            if (QTest::currentTestFailed())
                return;
            QString groups;
            for (int g = 0; g < ExchangeFiles::allGroups().size(); ++g) {
                const QStringList rows =
                    tableRows(data, ExchangeFiles::tables(ExchangeFiles::allGroups().at(g)));
                if (whole)
                    newGroups << rows;
                QVERIFY2(rows == oldGroups.at(g) || rows == newGroups.at(g),
                         qPrintable(QStringLiteral("group %1 half imported").arg(g)));
                groups += rows == oldGroups.at(g) ? u'o' : u'N';
            }
            outcome.prepend("groups " + groups + ", ");
        });
}

void KilledRunsTest::numberChangeKilledAnywhere() {
    const QString before = m_root + "data/KILLNO1/";
    const QString after = m_root + "data/KILLNO2/";
    const QString pristine = m_root + "pristine/";
    makeProject(before, u'K', 4000);
    {
        w->sv.datalocation = before;
        Database &db = w->context->project();
        db.execute(
            QStringLiteral("DELETE FROM POPPJ WHERE rowid > (SELECT min(rowid) FROM POPPJ)"));
        db.execute(QStringLiteral("UPDATE POPPJ SET PROJECTNO = 'KILLNO1'"));
        w->context->closeProject();
    }
    const auto withoutNumbers = [](QStringList rows) {
        rows.removeIf([](const QString &row) { return row.startsWith(u"POPPJ|"); });
        return rows;
    };
    const QStringList otherRows = withoutNumbers(BackupFixture::rows(before));
    copyTree(before, pristine);

    killAtManyPoints(
        "project number change", {"number", m_root, before, "KILLNO2"},
        [&] {
            QDir(after).removeRecursively();
            resetFolder(before, pristine);
        },
        [&](bool whole, QString &outcome) {
            const bool moved = !QFileInfo::exists(before);
            QVERIFY2(moved == QFileInfo::exists(after), "the data folder under both or no names");
            const QString folder = moved ? after : before;
            startAgain(folder, outcome);
            if (QTest::currentTestFailed())
                return;
            QString number;
            {
                auto db = ProjectDatabase::open(folder);
                number = db->scalar(QStringLiteral("SELECT trim(PROJECTNO) FROM POPPJ")).toString();
            }
            const bool renumbered = number == u"KILLNO2";
            QVERIFY2(renumbered || number == u"KILLNO1", qPrintable(number));
            QCOMPARE(withoutNumbers(BackupFixture::rows(folder)), otherRows);
            QVERIFY2(renumbered || !moved, "folder renamed before the numbers were written");
            QVERIFY(!whole || (renumbered && moved));
            outcome.prepend(QStringLiteral("%1 number, %2 folder, ")
                                .arg(renumbered ? "new" : "old")
                                .arg(moved ? "new" : "old"));
        });
}

QTEST_MAIN(KilledRunsTest)
#include "tst_killedruns.moc"
