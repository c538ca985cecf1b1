#include "core/queries/sheetsave.h"
#include "registerfixture.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

// A sheet save killed at any moment, in a process of its own: the next opening finds a sound
// database that holds the sheet and its originator's response days either all as they were or
// all as saved, and no journal left behind.
class TestSheetSaveKill : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RegisterFixture> f;

    static bool waitForLine(QProcess &process, const QByteArray &wanted) {
        while (process.state() != QProcess::NotRunning || process.canReadLine()) {
            while (process.canReadLine())
                if (process.readLine().trimmed() == wanted)
                    return true;
            process.waitForReadyRead(100);
        }
        return false;
    }

    // The state the sheet and the company hold: 'A' or 'B' when every field agrees, '?' when
    // they do not, ' ' before the first save.
    static QChar stateOf(Database &db) {
        const Record sheet = *QuerySheets::read(db, RegisterFixture::key("ABC", "TQ", "00001"));
        const SheetSave::Edits e = SheetSave::editsOf(sheet);
        const int days = *QuerySheets::companyResponseDays(db, "ABC");
        if (e.mcino.trimmed().isEmpty() && e.details.isEmpty() && days == 7)
            return u' ';
        for (const QChar state : {u'A', u'B'}) {
            const bool all =
                e.mcino.trimmed() == QStringLiteral("STATE-") + state &&
                e.details.count(state) == 69 * 4000 &&
                e.details.contains(QStringLiteral("\nend of details")) &&
                e.further.count(state) == 69 * 2000 &&
                e.further.contains(QStringLiteral("\nend of further action")) &&
                e.retndate == (state == u'A' ? QDate(2024, 4, 1) : QDate(2024, 5, 1)) &&
                days == (state == u'A' ? 11 : 22);
            if (all)
                return state;
        }
        return u'?';
    }

private slots:
    void init() {
        f = std::make_unique<RegisterFixture>();
        f->addCompany("ABC", "AB", 7);
        f->addType("TQ");
        f->addSheet("ABC", "TQ", "00001", {{"DATERECD", QDate(2024, 3, 4)}});
        f->w->context->closeProject();
    }
    void cleanup() { f.reset(); }

    void killedAtAnyMomentLeavesAllOldOrAllNew() {
        const QString folder = f->w->sv.datalocation;
        const QString file = ProjectDatabase::find(folder);
        // Runs -2 and -1 save unkilled; the second, which replaces texts as long as its own,
        // times a save. The others are killed at points over 0% to 282% of that time after the
        // save began.
        constexpr int tries = 48;
        QChar current = u' ';
        qint64 duration = 0;
        int rolledBack = 0;
        int committed = 0;
        int headerlessJournals = 0;
        int killedWhileWriting = 0;
        QString outcomes;
        for (int run = -2; run < tries; ++run) {
            const QChar target = current == u'A' ? u'B' : u'A';
            QProcess helper;
            helper.start(QStringLiteral(SHEETSAVER), {folder, QString(target)});
            QVERIFY(waitForLine(helper, "ready"));
            helper.write("go\n");
            QVERIFY(waitForLine(helper, "saving"));
            QElapsedTimer timer;
            timer.start();
            if (run >= 0) {
                QThread::usleep(ulong(duration * 1000 * 6 * run / 100));
                helper.kill();
            } else {
                QVERIFY(waitForLine(helper, "saved"));
                duration = std::max<qint64>(timer.elapsed(), 1);
            }
            QVERIFY(helper.waitForFinished(60000));
            // A hot journal: the kill fell inside the transaction, after it began writing.
            if (QFile journal(file + "-journal"); journal.open(QIODevice::ReadOnly)) {
                const QByteArray head = journal.read(8);
                if (head.size() == 8 && head.count('\0') < 8)
                    ++killedWhileWriting;
            }

            auto db = ProjectDatabase::open(folder);
            QCOMPARE(db->integrityCheck(), QString());
            const QChar found = stateOf(*db);
            db.reset();
            QVERIFY2(found == current || found == target,
                     qPrintable(QStringLiteral("run %1 found '%2'").arg(run).arg(found)));
            // A journal whose header the engine had not finished (killed as it began the
            // journal: its first bytes are zero) is not hot: the engine ignores it, the database
            // file was not yet written, and the next write transaction reuses and removes it.
            if (QFile journal(file + "-journal"); journal.open(QIODevice::ReadOnly)) {
                const QByteArray head = journal.read(8);
                QVERIFY2(head.count('\0') == head.size(),
                         qPrintable(QStringLiteral("run %1 left a hot journal").arg(run)));
                ++headerlessJournals;
            }
            current = found;
            if (run < 0) {
                QCOMPARE(found, target);
                continue;
            }
            ++(found == target ? committed : rolledBack);
            outcomes += found == target ? u'N' : u'o';
        }
        QCOMPARE(rolledBack + committed, tries);
        // A save after the kills goes through and leaves no journal behind.
        {
            const QChar target = current == u'A' ? u'B' : u'A';
            QProcess helper;
            helper.start(QStringLiteral(SHEETSAVER), {folder, QString(target)});
            QVERIFY(waitForLine(helper, "ready"));
            helper.write("go\n");
            QVERIFY(waitForLine(helper, "saved"));
            QVERIFY(helper.waitForFinished(60000));
            auto db = ProjectDatabase::open(folder);
            QCOMPARE(stateOf(*db), target);
            QVERIFY(!QFile::exists(file + "-journal"));
        }
        // For the record: which runs were rolled back (o) and which committed (N).
        qInfo("a save takes %lld ms; %d tries: %d rolled back (%d of them killed while writing, "
              "with a hot journal), %d committed, %d left a journal without a header; runs %s",
              duration, tries, rolledBack, killedWhileWriting, committed, headerlessJournals,
              qPrintable(outcomes));
    }
};

QTEST_GUILESS_MAIN(TestSheetSaveKill)
#include "tst_sheetsavekill.moc"
