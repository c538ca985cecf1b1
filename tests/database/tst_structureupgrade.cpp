/*
 * Drives the structure upgrade through its real screen and then opens the database afresh to see
 * what was kept. A test prepares a folder, sets a handler for STRUCTUR or lets runUpgrade do so,
 * and opens the screen; the handler presses the buttons and notes what was shown. Helper processes
 * that are killed halfway stand for crashed or competing copies. Damaged files are taken through
 * the main loop instead, where they have to be refused without a byte changed.
 */
#include "base/filelocks.h"
#include "base/pathprocs.h"
#include "core/app/mainloop.h"
#include "holderprocess.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/structureupgrade.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "testfiles.h"
#include "ui/projects/structureupgradescreen.h"
#include "uiworkplace.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
const TableDef &table(const char *name) {
    return Schema::table(QString::fromLatin1(name));
}

// These texts are compared exactly, line ends included, and are joined in the order in which the
// steps run.
const QString notUpToDate = QStringLiteral("Database Structure Not up-to-date, Update It Now\n");
const QString line101 = QStringLiteral("Updating structure to: 1.01\n");
const QString line102 = QStringLiteral("Updating structure to: 1.02\n");
const QString line103 = QStringLiteral("Updating structure to: 1.03\n");
const QString completed = QStringLiteral("Update Completed\n");
} // namespace

// The structure check at opening (STRUCTUR), the upgrade in resumable steps, and the refusal
// of a data folder whose database cannot be used.
class TestStructureUpgrade : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> w;
    QString folder;

    // Every call makes a new connection. Used as *open() inside an expression it closes at the end
    // of that statement, so the helpers below read what is in the database and leave nothing open.
    std::unique_ptr<Database> open() { return ProjectDatabase::open(folder); }
    QString version() { return StructureCheck::databaseVersion(*open()); }
    bool hasColumn(const char *tableName, const char *column) {
        return open()
            ->columns(QString::fromLatin1(tableName))
            .contains(QString::fromLatin1(column));
    }
    // The upgrade fills label fields in existing query types, so a test that checks labels needs
    // at least one such row beforehand.
    void addQueryType(Database &db, const char *code) {
        Record r(table("POPTQTYP"));
        r.set(QStringLiteral("CODE"), QString::fromLatin1(code));
        Tables::insert(db, r);
    }

    // What the test does with each STRUCTUR that opens.
    std::function<int(QDialog &)> onStructur;

    // What the screen showed, read by the handler of each STRUCTUR.
    struct Seen {
        // message and textBefore are read when the screen opens, messageAfter and textAfter only
        // once the update button has done its work. The last two stay empty if no upgrade was
        // offered or the program ended during it.
        QString message;
        QString messageAfter;
        QString textBefore;
        QString textAfter;
        bool updateShown = false;
        bool doneShown = false;
        // Set only when the screen opens in its Done state; it then has to go away without a
        // button being pressed.
        bool closedAtOnce = false;
    };
    // Opens STRUCTUR and, when it offers the upgrade, presses "Update Structure Now" and "Done".
    Seen runUpgrade() {
        Seen seen;
        // The handler keeps a reference to the local seen, so it is valid only while runUpgrade
        // runs. Open STRUCTUR later only after setting onStructur again.
        onStructur = [&](QDialog &d) {
            auto &screen = static_cast<StructureUpgradeScreen &>(d);
            seen.message = screen.messageLine()->text();
            seen.textBefore = screen.textBox()->toPlainText();
            // isHidden tells whether the button itself was hidden, whatever the state of the
            // window around it.
            seen.updateShown = !screen.updateButton()->isHidden();
            seen.doneShown = !screen.doneButton()->isHidden();
            if (screen.state() == StructureUpgradeScreen::State::Done) {
                // Handles events while it waits, which the screen needs in order to close itself,
                // and gives up after five seconds.
                seen.closedAtOnce = QTest::qWaitFor([&] { return !d.isVisible(); }, 5000);
                return d.result();
            }
            if (seen.updateShown) {
                // A false result means that the click ended the program. Throwing leaves the
                // handler at once, so nothing more is read from the screen.
                if (!press(screen.updateButton()))
                    throw ProgramEnd{};
                seen.textAfter = screen.textBox()->toPlainText();
                seen.messageAfter = screen.messageLine()->text();
                // QVERIFY leaves the function with a plain return, which would not compile in a
                // handler that returns int. Inside this lambda a failure is recorded and the
                // handler goes on to press "Done".
                [&] {
                    QVERIFY(screen.updateButton()->isHidden());
                    QVERIFY(!screen.doneButton()->isHidden());
                    QVERIFY(screen.doneButton()->isEnabled());
                }();
            }
            press(screen.doneButton());
            return d.result();
        };
        // survive catches the end of the program and returns, so the project is closed below in
        // that case too.
        survive([&] { w->ui.openScreen(QStringLiteral("STRUCTUR"), {}); });
        w->context->closeProject();
        return seen;
    }

private slots:
    void init() {
        w = std::make_unique<UiWorkplace>();
        folder = w->dataFolder(QStringLiteral("UPG 'x'"));
        w->sv.datalocation = folder;
        // onStructur is looked up when the screen opens, not here, so a test can set or replace it
        // at any time before that. It must not be empty by then.
        w->ui.onScreen(QStringLiteral("STRUCTUR"), [this](QDialog &d) { return onStructur(d); });
    }
    void cleanup() {
        // A message announced with expect() that never came up fails the test here, so the tests
        // need no check of their own.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void oldStructureIsBroughtUpToDate_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("shownVersion");
        QTest::addColumn<QString>("lines");
        // The first step to run follows from the stored version: 1.00 runs all three, 1.01 the
        // last two. Without a version row the upgrade starts from the beginning.
        QTest::newRow("1.00") << "1.00"
                              << "1.00" << line101 + line102 + line103 + completed;
        QTest::newRow("1.01") << "1.01"
                              << "1.01" << line102 + line103 + completed;
        QTest::newRow("no version row") << ""
                                        << "" << line101 + line102 + line103 + completed;
    }
    void oldStructureIsBroughtUpToDate() {
        QFETCH(QString, start);
        QFETCH(QString, shownVersion);
        QFETCH(QString, lines);
        // An empty start also builds structure 1.00; its version row is taken out below.
        w->makeProjectDatabase(folder, start == u"1.01" ? 101 : 100);
        {
            auto db = open();
            addQueryType(*db, "TQ");
            addQueryType(*db, "RFI");
            // The row with code -1 in POPPM holds the version of the database.
            if (start.isEmpty())
                Tables::remove(*db, table("POPPM"), QStringLiteral("WHERE CODE = '-1'"), {});
        }
        const Seen seen = runUpgrade();
        QCOMPARE(seen.message, QStringLiteral("System Version: 1.03  Database Version:%1\n%2")
                                   .arg(shownVersion, folder));
        QCOMPARE(seen.messageAfter,
                 QStringLiteral("Updating Database Structure from %1 to 1.03").arg(shownVersion));
        QCOMPARE(seen.textBefore, notUpToDate);
        QVERIFY(seen.updateShown);
        QVERIFY(!seen.doneShown);
        QCOMPARE(seen.textAfter, notUpToDate + lines);
        QVERIFY(!w->ui.ended);

        // The version is read through a new connection, so it shows what was stored and not what
        // the screen reported.
        QCOMPARE(version(), QStringLiteral("1.03"));
        QVERIFY(open()->tableExists(QStringLiteral("POPTQREM")));
        auto db = open();
        // The row has to be there exactly once, also in the case where the upgrade had to create
        // it.
        QCOMPARE(Tables::count(*db, table("POPPM"), QStringLiteral("WHERE CODE = '-1'")), 1);
        const auto types = Tables::select(*db, table("POPTQTYP"));
        QCOMPARE(types.size(), 2);
        for (const Record &t : types) {
            QCOMPARE(t.trimmed(QStringLiteral("ACTIVITY")), QStringLiteral("Activity No."));
            QCOMPARE(t.trimmed(QStringLiteral("IMPACT")), QStringLiteral("Impact"));
            // A database built as 1.01 has these columns already and skips the step that fills
            // them, so the labels of the types added here cannot be expected.
            if (start != u"1.01") {
                QCOMPARE(t.trimmed(QStringLiteral("VALUEEST")), QStringLiteral("Estimated Value"));
                QCOMPARE(t.trimmed(QStringLiteral("COSTSUB")),
                         QStringLiteral("Sub-Con. Assessment"));
            }
        }
        const QStringList stored = db->columns(QStringLiteral("POPTQ"));
        for (const FieldDef &f : table("POPTQ").fields)
            QVERIFY2(stored.contains(f.name), qPrintable(f.name));
        // A finished upgrade takes its lock file away again.
        QVERIFY(findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
    }

    void presentColumnsAreLeftAlone() {
        w->makeProjectDatabase(folder, 100);
        {
            auto db = open();
            addQueryType(*db, "TQ");
            // POPTQ has the financial columns already, POPTQTYP an own impact label.
            for (const FieldDef &f : table("POPTQ").fields)
                if (f.addedIn == 101)
                    db->exec(Schema::addColumnSql(table("POPTQ"), f));
            db->exec(Schema::addColumnSql(table("POPTQTYP"),
                                          *table("POPTQTYP").field(QStringLiteral("IMPACT"))));
            db->exec(QStringLiteral("UPDATE POPTQTYP SET IMPACT = 'Own text'"));
            Record q(table("POPTQ"));
            q.set(QStringLiteral("MADEBY"), QStringLiteral("A"))
                .set(QStringLiteral("VALUEEST"), qint64(12345));
            Tables::insert(*db, q);
        }
        runUpgrade();
        auto db = open();
        const auto q = Tables::selectOne(*db, table("POPTQ"));
        // The amount survives only if the step passes over a column that is present instead of
        // making it again.
        QCOMPARE(q->number(QStringLiteral("VALUEEST")), qint64(12345));
        const auto t = Tables::selectOne(*db, table("POPTQTYP"));
        QCOMPARE(t->trimmed(QStringLiteral("VALUEEST")), QStringLiteral("Estimated Value"));
        // Default labels go only into columns the upgrade adds itself. VALUEEST was missing and
        // gets its label, while IMPACT was present and keeps its own text.
        QCOMPARE(t->trimmed(QStringLiteral("IMPACT")), QStringLiteral("Own text"));
        QCOMPARE(t->trimmed(QStringLiteral("ACTIVITY")), QStringLiteral("Activity No."));
    }

    void unknownOlderVersionRunsNoStep() {
        w->makeProjectDatabase(folder, 100);
        // 0.90 is older than the system version, so the upgrade is offered, but no step starts
        // from it. The screen reports completion all the same, and version and columns stay as
        // they were.
        SystemParameters::updateStpm(*open(), QStringLiteral("0.90"));
        const Seen seen = runUpgrade();
        QCOMPARE(seen.textAfter, notUpToDate + completed);
        QCOMPARE(version(), QStringLiteral("0.90"));
        QVERIFY(!hasColumn("POPTQ", "VALUEEST"));
    }

    void newerDatabaseSetsViewOnly() {
        w->makeProjectDatabase(folder);
        // The structure itself is current; only the version number is set one step ahead of the
        // system.
        SystemParameters::updateStpm(*open(), QStringLiteral("1.04"));
        const Seen seen = runUpgrade();
        QCOMPARE(seen.message,
                 QStringLiteral("System Version: 1.03  Database Version:1.04\n") + folder);
        QCOMPARE(seen.textBefore, QStringLiteral("This copy of the system is out-of-date.\n"
                                                 "Contact support to get it updated ASAP. \n"
                                                 "Your User Rights Have been set to View Only.\n"));
        QVERIFY(!seen.updateShown);
        QVERIFY(seen.doneShown);
        // "U" is the view-only user. With a current database the same workplace keeps "C", as the
        // next test shows.
        QCOMPARE(w->sv.userid, QStringLiteral("U"));
        QCOMPARE(version(), QStringLiteral("1.04"));

        // It stays view-only for the rest of the run, also for a current database.
        SystemParameters::updateStpm(*open(), QStringLiteral("1.03"));
        // Runs in the same workplace, so the changed user carries over. The screen closes at once,
        // yet the rights do not come back.
        QVERIFY(runUpgrade().closedAtOnce);
        QCOMPARE(w->sv.userid, QStringLiteral("U"));
    }

    void currentDatabaseClosesAtOnce() {
        w->makeProjectDatabase(folder);
        const Seen seen = runUpgrade();
        QVERIFY(seen.closedAtOnce);
        // The same decision is asked for directly, without a screen.
        QVERIFY(!StructureCheck::needsUpgrade(*open(), w->sv.version));
        QCOMPARE(w->sv.userid, QStringLiteral("C"));
    }

    void exitSystemEndsTheProgram() {
        w->makeProjectDatabase(folder, 100);
        onStructur = [](QDialog &d) {
            // The button is found by its object name, so renaming it in the screen breaks this
            // test. When the press ends the program, survive returns false.
            if (!press(d.findChild<QPushButton *>(QStringLiteral("exitButton"))))
                throw ProgramEnd{};
            return 0;
        };
        QVERIFY(!survive([&] { w->ui.openScreen(QStringLiteral("STRUCTUR"), {}); }));
        QCOMPARE(version(), QStringLiteral("1.00"));
    }

    void refusedWhileAnotherCopyHasTheProject() {
        w->makeProjectDatabase(folder, 100);
        // The hash is taken before the upgrade is tried, so the comparison afterwards covers the
        // whole content and not just the version.
        const QByteArray before = fileHash(ProjectDatabase::find(folder));
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), folder}));
        // The expected message and its answer have to be registered before the screen opens.
        w->ui.expect(QStringLiteral("Cannot Update - the Project is in use by another User"),
                     Ui::Answer::Ok, QStringLiteral("Problem"));
        runUpgrade();
        QVERIFY(w->ui.ended);
        QCOMPARE(fileHash(ProjectDatabase::find(folder)), before);
        // The lock file stays behind, held by nobody: the next start removes it.
        QVERIFY(!findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty());
        // The name is appended directly, so folder has to end with a separator.
        QVERIFY(removeStaleLock(folder + ProjectDatabase::lockFileName));
    }

    void lockFileEndsTheProgram() {
        w->makeProjectDatabase(folder, 100);
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("lock"), folder}));
        w->ui.expect(QStringLiteral("Unable to Lock System"), Ui::Answer::Ok,
                     QStringLiteral("Error"));
        runUpgrade();
        QVERIFY(w->ui.ended);
        // The version is read while the helper is still running: the lock stops the upgrade but
        // not a plain opening of the database.
        QCOMPARE(version(), QStringLiteral("1.00"));
    }

    void killedUpgradeResumesAtTheUnfinishedStep() {
        w->makeProjectDatabase(folder, 100);
        addQueryType(*open(), "TQ");

        // Killed inside the first step: nothing of it is kept.
        HolderProcess first;
        QVERIFY(first.start(QStringLiteral("dbholder"),
                            {QStringLiteral("upgrade"), folder, QStringLiteral("inside:1.01")},
                            "working 1.01"));
        // kill() waits for the process to end, so nothing is still writing when the database is
        // opened below.
        first.kill();
        QCOMPARE(version(), QStringLiteral("1.00"));
        QVERIFY(!hasColumn("POPTQ", "VALUEEST"));
        QVERIFY(!hasColumn("POPTQTYP", "VALUEEST"));
        // A killed copy cannot remove its lock file. It has to go before the next upgrade can take
        // the lock.
        QVERIFY(removeStaleLock(folder + ProjectDatabase::lockFileName));

        // Killed after the first step: that step is kept whole.
        HolderProcess second;
        QVERIFY(second.start(QStringLiteral("dbholder"),
                             {QStringLiteral("upgrade"), folder, QStringLiteral("after:1.01")},
                             "done 1.01"));
        second.kill();
        QCOMPARE(version(), QStringLiteral("1.01"));
        // COSTSTATUS comes with step 1.01 and ACTIVITY with a later one, so together they show
        // that the upgrade stopped between two steps.
        QVERIFY(hasColumn("POPTQ", "COSTSTATUS"));
        QVERIFY(!hasColumn("POPTQ", "ACTIVITY"));
        QVERIFY(removeStaleLock(folder + ProjectDatabase::lockFileName));

        // The next start resumes at the step that was not finished.
        const Seen seen = runUpgrade();
        QCOMPARE(seen.textAfter, notUpToDate + line102 + line103 + completed);
        QCOMPARE(version(), QStringLiteral("1.03"));
        const auto t = Tables::selectOne(*open(), table("POPTQTYP"));
        QCOMPARE(t->trimmed(QStringLiteral("VALUERPT")), QStringLiteral("Reported Value"));
        // This label is set by a step after 1.01, so it proves that the resumed run also worked on
        // the rows of the table.
        QCOMPARE(t->trimmed(QStringLiteral("IMPACT")), QStringLiteral("Impact"));
    }

    void unusableDatabaseIsRefusedUntouched_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        // The first column picks the kind of damage made below; the second is the part of the
        // message that has to appear.
        QTest::newRow("text file") << "text"
                                   << "is not a database";
        QTest::newRow("empty file") << "empty"
                                    << "is not a database";
        QTest::newRow("truncated") << "truncated"
                                   << "damaged or incomplete";
        QTest::newRow("overwritten pages") << "pages"
                                           << "damaged or incomplete";
        QTest::newRow("other database") << "other"
                                        << "is not a Tollivant project database";
        QTest::newRow("newer file format") << "format"
                                           << "damaged or incomplete";
    }
    void unusableDatabaseIsRefusedUntouched() {
        if (Workplace::testingOnServer())
            QSKIP("damages a database file");
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString path = ProjectDatabase::newPath(folder);
        if (damage == u"text") {
            QVERIFY(writeFile(path, "Tollivant project notes\r\n"));
        } else if (damage == u"empty") {
            QVERIFY(writeFile(path, {}));
        } else if (damage == u"other") {
            // A sound database, but without the tables of a project. It has to be told apart from
            // a file that cannot be read.
            auto db = Database::open(path);
            db->exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        } else {
            w->makeProjectDatabase(folder);
            {
                auto db = open();
                Transaction t(*db);
                // 400 names of 50 characters come to 20,000 characters and fill several pages of
                // 4096 bytes, so that the damage below hits pages in use. The block closes the
                // connection before the file is changed.
                for (int i = 0; i < 400; ++i) {
                    Record r(table("POPNM"));
                    r.set(QStringLiteral("NAMEREF"), QStringLiteral("R%1").arg(i))
                        .set(QStringLiteral("NAME"), QString(50, u'n'));
                    Tables::insert(*db, r);
                }
                t.commit();
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == u"truncated") {
                // Cuts off the last three pages, 12,288 bytes, and leaves the start of the file
                // intact.
                QVERIFY(f.resize(f.size() - 4096 * 3));
            } else if (damage == u"pages") {
                // Starts at byte 16,384, behind the first four pages, and overwrites the next
                // three. The file header stays readable, so only a check of the content can find
                // this.
                f.seek(4096 * 4);
                f.write(QByteArray(4096 * 3, '\x5a'));
            } else {
                // In the header of an SQLite file, bytes 18 and 19 give the format versions for
                // writing and reading. 7 is higher than any the format defines.
                f.seek(18);
                f.write("\x07\x07");
            }
        }
        // Taken after the damage was done, so it stands for the file as the program finds it.
        const QByteArray before = fileHash(path);
        w->sv.datalocation = folder;
        QVERIFY(!StructureCheck::inspect(folder).usable());

        // Through the main loop: the message names the folder, then the list comes back.
        int picks = 0;
        w->ui.fakeScreen(QStringLiteral("PICKDATA"), [&](const QVariantList &) {
            // The first pick gives the damaged folder and the second an empty one, which ends the
            // main loop. Without the second the list would keep coming back.
            w->sv.datalocation = picks++ == 0 ? folder : QString();
            return 0;
        });
        // Only a part of the message is given here; the folder and the closing remark are looked
        // for in the same message below.
        w->ui.expect(reason, Ui::Answer::Ok, QStringLiteral("Error"));
        MainLoop loop(*w->context);
        QVERIFY(!survive([&] { loop.run(); }));
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "PICKDATA"}));
        QVERIFY(w->ui.shown.constFirst().text.contains(QStringLiteral("Folder:\n") + folder));
        QVERIFY(w->ui.shown.constFirst().text.contains(QStringLiteral("Nothing has been changed")));
        QCOMPARE(fileHash(path), before);
        // The refusal may not leave a lock file, a journal or a copy beside the database.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{ProjectDatabase::containerName});
    }

    void unfinishedWriteIsRolledBackNotRefused() {
        if (Workplace::testingOnServer())
            QSKIP("checks the journal of a database file");
        // A copy stopped in the middle of a write leaves its journal; the database is usable
        // and as it was before that write.
        w->makeProjectDatabase(folder, 100);
        HolderProcess writer;
        QVERIFY(writer.start(QStringLiteral("dbholder"),
                             {QStringLiteral("upgrade"), folder, QStringLiteral("inside:1.01")},
                             "working 1.01"));
        writer.kill();
        // Proves that the kill came in the middle of a write. Without a journal there would be
        // nothing to roll back and the checks below would pass for no reason.
        QVERIFY(QFile::exists(ProjectDatabase::find(folder) + QStringLiteral("-journal")));
        // inspect is the first to open the folder after the kill, so it is the call that meets the
        // journal.
        QVERIFY(StructureCheck::inspect(folder).usable());
        QCOMPARE(version(), QStringLiteral("1.00"));
        QVERIFY(!hasColumn("POPTQ", "VALUEEST"));
    }
};

// The screens are real dialogs with widgets, so this needs the full application and not the
// guiless one.
QTEST_MAIN(TestStructureUpgrade)
#include "tst_structureupgrade.moc"
