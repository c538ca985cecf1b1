// The put-right of a data folder after a backup, restore or archiver run that was killed: the
// working folders as each step of a run leaves them, runs that are still alive in another
// process, and refusals in a folder that cannot be written.
#include "backupfixture.h"
#include "core/backup/recovery.h"
#include "core/backup/restore.h"
#include "core/companies/referencechange.h"
#include "core/exchange/importdata.h"
#include "core/projects/projectnumberchange.h"
#include "core/recovery/restorefolder.h"
#include "core/recovery/runfolder.h"
#include "holderprocess.h"
#include "storage/tablebuilder.h"
#include "testfiles.h"
#include "workplace.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using DataFolderRecovery::Action;

// The data rows carry an Action through addColumn and QFETCH, which needs a type known to Qt's
// metatype system. The macro has to stand at global scope, ahead of the first use in a test table.
Q_DECLARE_METATYPE(DataFolderRecovery::Action)

namespace {

const QString container = ProjectDatabase::containerName;
const QString otherTable = QStringLiteral("OLDTABLE.DBF");

// QFile::rename does not overwrite: it returns false when the target exists. A set-up step that
// finds a file in the way therefore fails its QVERIFY instead of replacing the file.
bool move(const QString &from, const QString &to) {
    return QFile::rename(from, to);
}

// Lets a table build run without a screen: messages and progress are dropped, and the question
// about default names is answered with no.
class QuietBuild : public TableBuilder::Observer {
public:
    void message(const QString &) override {}
    void status(int, const QString &) override {}
    bool importDefaultNames() override { return false; }
};

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so every case
// starts from a fresh workplace with an undamaged project. A test damages that folder by hand,
// calls putRight, and then compares rows and files with what init recorded.
class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cleanFolderNeedsNothing();
    void interruptedRestoreIsPutRight_data();
    void interruptedRestoreIsPutRight();
    void liveRunsAreLeftAlone();
    void killedRestoreWaitsForOthersInTheFolder_data();
    void killedRestoreWaitsForOthersInTheFolder();
    void killedBackupAndArchiverLeaveNothing();
    void lockFileThatCannotBeOpenedIsNotAnotherUser();
    void readOnlyFolderIsNamed();

private:
    // The restore's working folder as a restore makes it, its lock let go as by a kill.
    QString makeRestoreFolder(bool withList);

    // Owns the folder tree, the application context and the scripted dialog answers that the tests
    // use, so it has to outlive every path and context call in a test.
    std::unique_ptr<Workplace> w;
    // File names are appended to this path directly, so it has to end in a separator.
    QString m_data;
    QStringList m_oldRows;
    // Raw bytes of the other database, written into the project folder to play what a restore has
    // extracted, either whole or cut short.
    QByteArray m_newDatabase;
    QStringList m_newRows;
};

// Builds two databases of the same size that differ in their fill letter, N for the one being
// restored and K for the project's own. Comparing rows then tells which of the two a put-right has
// left in place.
void RecoveryTest::init() {
    w = std::make_unique<Workplace>();
    const QString other = w->dataFolder(QStringLiteral("NEW"));
    w->makeProjectDatabase(other);
    BackupFixture::fillProject(w->context->project(), 50, u'N');
    w->context->closeProject();
    m_newRows = BackupFixture::rows(other);
    // Read only after closeProject, because these bytes are later written out as a complete
    // database file and must not be taken while the project is still open.
    m_newDatabase = readFile(other + container);

    m_data = w->dataFolder(QStringLiteral("PROJ1"));
    w->makeProjectDatabase(m_data);
    BackupFixture::fillProject(w->context->project(), 50, u'K');
    w->context->closeProject();
    m_oldRows = BackupFixture::rows(m_data);
    QVERIFY(writeFile(m_data + otherTable, "old table"));
    // Stands for a user's own file in the data folder. No stage moves it aside, and it must come
    // through every put-right unchanged.
    QVERIFY(writeFile(m_data + "readme.txt", "not a database file"));
}

// A dialog that was expected but never shown fails the test here, so the tests need not check for
// it themselves. The check comes before the reset because the workplace owns the dialog record.
void RecoveryTest::cleanup() {
    QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
    w.reset();
}

// Has to be called before any file is moved out of the data folder, because the list is taken from
// the database files found there at that moment. Returns an empty string if the folder or its list
// could not be made.
QString RecoveryTest::makeRestoreFolder(bool withList) {
    RunFolder run = RunFolder::make(m_data, WorkingFolders::restorePrefix);
    if (!run.isOpen())
        return {};
    if (withList && !RestoreFolder::writeList(run.path(), RestoreFolder::databaseFiles(m_data)))
        return {};
    const QString path = run.path();
    // Without this the run would still count as alive and putRight would have to leave it alone.
    // The folder itself stays behind, which is what the tests work on.
    run.release();
    return path;
}

void RecoveryTest::cleanFolderNeedsNothing() {
    const QMap<QString, QByteArray> before = folderContent(m_data);
    const auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::NothingToDo);
    QVERIFY(result.message.isEmpty());
    QCOMPARE(folderContent(m_data), before);
    // A folder that does not exist is reported as needing nothing, not as a failure.
    QCOMPARE(DataFolderRecovery::putRight(w->root() + "missing/").action, Action::NothingToDo);
}

// The stage text steers the set-up in the test below. The newData column says which database must
// be in place afterwards: the old one up to the moment the mark is written, the new one from then
// on.
void RecoveryTest::interruptedRestoreIsPutRight_data() {
    QTest::addColumn<QString>("stage");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("newData");
    QTest::newRow("before anything was moved") << "empty" << Action::LeftoversRemoved << false;
    QTest::newRow("while moving aside") << "moving" << Action::RestoreUndone << false;
    QTest::newRow("during the extraction") << "extracting" << Action::RestoreUndone << false;
    QTest::newRow("extracted, before the mark") << "extracted" << Action::RestoreUndone << false;
    QTest::newRow("after the mark") << "completed" << Action::RestoreFinished << true;
    // Its folder is removed kept files first, then the list, the mark last.
    QTest::newRow("removing after the mark")
        << "completed, list gone" << Action::RestoreFinished << true;
    QTest::newRow("while putting back") << "putting back" << Action::RestoreUndone << false;
    QTest::newRow("earlier version, no database") << "unlisted" << Action::RestoreUndone << false;
    QTest::newRow("earlier version beside a database")
        << "unlisted beside" << Action::KeptFilesLeft << true;
}

// Builds the folder as the named stage would leave it, runs putRight once and checks the outcome,
// the rows, the second table and the bystander files. The stages add up: moving aside first, then
// extraction, then the mark, then removal.
void RecoveryTest::interruptedRestoreIsPutRight() {
    QFETCH(QString, stage);
    QFETCH(Action, action);
    QFETCH(bool, newData);
    // For example, "extracting" gets a list, while "empty", "unlisted" and "unlisted beside" do
    // not. Without a list, putRight has only the files themselves to judge by.
    const bool listed = !stage.startsWith("unlisted") && stage != "empty";
    const QString aside = makeRestoreFolder(listed);
    QVERIFY(!aside.isEmpty());
    if (stage != "empty") {
        // At "moving" the run stops after this one file, so the old table is still in the data
        // folder and only the database has to come back.
        QVERIFY(move(m_data + container, aside + container));
        if (stage != "moving")
            QVERIFY(move(m_data + otherTable, aside + otherTable));
    }
    // The reverse half-way state: the database is already home and the table is still aside.
    // Putting back must cope with a file that has been returned before.
    if (stage == "putting back")
        QVERIFY(move(aside + container, m_data + container));
    if (stage == "extracting") {
        // Part of the new database, a table only the archive has and the archiver's file.
        QVERIFY(writeFile(m_data + container, m_newDatabase.left(4096)));
        // This name was not in the folder when the list was written, so undoing the restore must
        // delete it rather than leave a foreign table beside the old database.
        QVERIFY(writeFile(m_data + "NEWTABLE.DBF", "extracted"));
        QVERIFY(writeFile(m_data + "Attachments/.arkvo-0badf00d-7.tmp", "part"));
    }
    // "extracted" and "completed" have the same files at this point, and only the mark below
    // separates them: the first must be undone, the second finished.
    if (stage == "extracted" || stage.startsWith("completed") || stage == "unlisted beside") {
        QVERIFY(writeFile(m_data + container, m_newDatabase));
        QVERIFY(writeFile(m_data + otherTable, "new table"));
    }
    if (stage.startsWith("completed"))
        QVERIFY(RestoreFolder::markCompleted(aside));
    // The kept database is still aside here while the kept table and the list are gone. The mark
    // alone must stop putRight from putting that old database back over the new one.
    if (stage == "completed, list gone") {
        QVERIFY(QFile::remove(aside + otherTable));
        QVERIFY(QFile::remove(aside + RestoreFolder::ownFiles().first()));
    }

    const auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, action);
    // Holds for every row, KeptFilesLeft included: files left aside do not keep the user out of a
    // project whose database is in place.
    QVERIFY(result.canOpen());
    if (action != Action::LeftoversRemoved)
        QVERIFY2(result.message.contains(QDir::toNativeSeparators(m_data)),
                 qPrintable(result.message));
    QCOMPARE(BackupFixture::rows(m_data), newData ? m_newRows : m_oldRows);
    QCOMPARE(readFile(m_data + otherTable), newData ? "new table" : "old table");
    QVERIFY(!QFile::exists(m_data + "NEWTABLE.DBF"));
    QCOMPARE(readFile(m_data + "readme.txt"), "not a database file");
    if (action == Action::KeptFilesLeft) {
        // Nothing is deleted that might be the only copy of the project.
        QCOMPARE(BackupFixture::rowsOfFile(aside + container), m_oldRows);
        // The working folder stays on purpose in this case, so the checks below for an empty
        // result and a second run with nothing to do would not hold.
        return;
    }
    QCOMPARE(BackupFixture::workingFiles(m_data), QStringList());
    // A second run finds nothing, which shows that the first one finished its work and left no
    // trace that would set it off again.
    QCOMPARE(DataFolderRecovery::putRight(m_data).action, Action::NothingToDo);
}

// Puts four runs side by side: a live restore, a live backup, a live archiver and a dead backup.
// One call must tell them apart, clearing the dead one while the live ones keep their files.
void RecoveryTest::liveRunsAreLeftAlone() {
    const QString aside = makeRestoreFolder(true);
    QVERIFY(move(m_data + container, aside + container));
    HolderProcess restoring;
    // The lock is held by a separate process, so that killing it later ends the run the way a real
    // kill would.
    QVERIFY(restoring.start("dbholder", {"hold", aside + RunFolder::lockFileName}));
    // A backup at work in this process, and an archiver at work in another one.
    RunFolder backingUp = RunFolder::make(m_data, WorkingFolders::backupPrefix);
    QVERIFY(backingUp.isOpen());
    QVERIFY(writeFile(m_data + ".arkvo-00c0ffee-0.tmp", "being written"));
    HolderProcess archiving;
    QVERIFY(archiving.start("dbholder", {"hold", m_data + ".arkvo-00c0ffee.lck"}));
    // Beside them, what a killed backup left.
    const QString dead = RunFolder::make(m_data, WorkingFolders::backupPrefix).path();
    // The temporary RunFolder in the statement above is destroyed at its end, so no object holds
    // this run any more and putRight must take it for dead.
    QVERIFY(writeFile(dead + "data/Tollivant.DBC", "snapshot"));

    auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::Busy);
    QVERIFY(!result.canOpen());
    QVERIFY(result.message.contains("is being restored by another copy"));
    // Busy refers to the restore only; the dead backup's folder is cleared in the same call.
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(aside + container));
    QVERIFY(QFileInfo::exists(backingUp.path() + RunFolder::lockFileName));
    QVERIFY(QFileInfo::exists(m_data + ".arkvo-00c0ffee-0.tmp"));

    // Once they are gone (killed), the next put-right finds them dead.
    restoring.kill();
    archiving.kill();
    backingUp.release();
    result = DataFolderRecovery::putRight(m_data);
    // The dead restore and the leftovers of the other runs are dealt with in one call, and the
    // undone restore is the action reported.
    QCOMPARE(result.action, Action::RestoreUndone);
    QCOMPARE(BackupFixture::rows(m_data), m_oldRows);
    QCOMPARE(BackupFixture::workingFiles(m_data), QStringList());
}

void RecoveryTest::killedRestoreWaitsForOthersInTheFolder_data() {
    // Qt Test calls this function before init has set m_data, so the rows cannot hold the real
    // path. They carry the placeholder {data}, which the test replaces.
    QTest::addColumn<QStringList>("holder");
    QTest::addColumn<QString>("message");
    // Another copy has the folder open (an earlier version offered a new database there).
    QTest::newRow("another copy has the project open")
        << QStringList{"presence", "{data}"} << "another copy of the program has the project open";
    // The program was killed, but its script went on into the archiver.
    QTest::newRow("the restore's archiver is at work")
        << QStringList{"hold", "{data}.arkvo-0123abcd.lck"}
        << "its archiver is still at work in the folder";
}

void RecoveryTest::killedRestoreWaitsForOthersInTheFolder() {
    QFETCH(QStringList, holder);
    QFETCH(QString, message);
    // For example, "{data}.arkvo-0123abcd.lck" becomes the path of that lock file inside the
    // project folder.
    holder.replaceInStrings("{data}", m_data);
    const QString aside = makeRestoreFolder(true);
    QVERIFY(move(m_data + container, aside + container));
    QVERIFY(move(m_data + otherTable, aside + otherTable));
    HolderProcess other;
    QVERIFY(other.start("dbholder", holder));
    // Taken after the holder has started, so that a file the holder makes is not mistaken for a
    // change by putRight.
    const QMap<QString, QByteArray> before = folderContent(m_data);

    auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::Busy);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY(result.message.contains(QDir::toNativeSeparators(aside)));
    // While others are in the folder nothing may be moved or deleted, even though the restore
    // itself is dead.
    QCOMPARE(folderContent(m_data), before);

    other.kill();
    result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::RestoreUndone);
    QCOMPARE(BackupFixture::rows(m_data), m_oldRows);
    QCOMPARE(BackupFixture::workingFiles(m_data), QStringList());
}

// Leaves the remains of a dead backup and of two archiver runs, some of them outside the data
// folder or deep inside it, next to files that must survive.
void RecoveryTest::killedBackupAndArchiverLeaveNothing() {
    const QString backups = w->root() + "backups/";
    QVERIFY(writeFile(backups + "P1(Tollivant).ZIP", "earlier backup"));
    RunFolder run = RunFolder::make(m_data, WorkingFolders::backupPrefix);
    const QString copy = backups + "P1(Tollivant).ZIP." + run.id() + ".tmp";
    // The unfinished copy lies in the backup folder, which putRight is never told about. This note
    // in the run's folder is what leads to it.
    QVERIFY(writeFile(run.path() + WorkingFolders::copyNoteName, copy.toUtf8()));
    QVERIFY(writeFile(run.path() + "data/Tollivant.DBC", "snapshot"));
    QVERIFY(writeFile(copy, "copy cut short"));
    run.release();
    // The archivers' files: one run that left its lock file, one of an earlier version without.
    QVERIFY(writeFile(m_data + ".arkvo-1234abcd.lck", ""));
    QVERIFY(writeFile(m_data + ".arkvo-1234abcd-0.tmp", "archive"));
    QVERIFY(writeFile(m_data + ".arkvo-1234abcd-0.tmp.Xy12ab", "the zip library's"));
    QVERIFY(writeFile(m_data + "Attachments/deeper/.arkvo-feedbeef-12.tmp", "entry"));
    // Names that only look alike stay.
    QVERIFY(writeFile(m_data + "Attachments/.arkvo-notes.txt", "user file"));

    const auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::LeftoversRemoved);
    QVERIFY(result.canOpen());
    // The fixture's listing does pick up the look-alike name, so the expected result is that
    // single file and not an empty list.
    QCOMPARE(BackupFixture::workingFiles(m_data), QStringList{"Attachments/.arkvo-notes.txt"});
    // Hidden files are included, so a leftover copy under a hidden name would show up too. The
    // earlier backup must be the only file left.
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{"P1(Tollivant).ZIP"});
    QCOMPARE(readFile(backups + "P1(Tollivant).ZIP"), "earlier backup");
    QCOMPARE(BackupFixture::rows(m_data), m_oldRows);
}

// A presence file that cannot be opened for writing: a folder stands in its place, which no
// user, root included, can open as a file. Every step that needs the project to itself says
// that the folder cannot be written, not that another user has the project.
void RecoveryTest::lockFileThatCannotBeOpenedIsNotAnotherUser() {
    // A presence file may already be there, and mkpath cannot make a folder where a file stands.
    // The result goes unchecked because the file may just as well be missing.
    QFile::remove(presenceFilePath(m_data));
    QVERIFY(QDir().mkpath(presenceFilePath(m_data)));
    const QString notWritable =
        "the data folder cannot be written:\n[" + QDir::toNativeSeparators(m_data) + "]";
    w->sv.project = "P1";

    const QString backups = w->root() + "backups/";
    QVERIFY(writeFile(backups + "P1(Tollivant).ZIP", "archive"));
    // Answers are queued before the call that asks for them: first the restore's own question,
    // then the refusal it must end with.
    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes);
    w->ui.expect("Cannot Restore - " + notWritable, Ui::Answer::Ok, "Error");
    QCOMPARE(Restore::run(*w->context, backups, [](const QString &) {}),
             Restore::Outcome::FolderNotWritable);

    w->ui.expect("Cannot Import - " + notWritable, Ui::Answer::Ok, "Problem");
    // Nothing is compared here. The refusal is tested through the dialog expected above, which
    // cleanup requires to have been shown.
    ImportData::run(*w->context, backups, {ExchangeFiles::Group::Companies},
                    [](const QString &) {});

    QCOMPARE(ReferenceChange::change(*w->context, "C0000001", "NEWREF"),
             ReferenceChange::Outcome::FolderNotWritable);
    ProjectNumberChange::FolderMove folderMove{true, m_data, w->root() + "data/P2"};
    QCOMPARE(ProjectNumberChange::moveFolder(*w->context, folderMove),
             ProjectNumberChange::MoveOutcome::FolderNotWritable);
    QuietBuild quiet;
    TableBuilder packing(m_data, w->sv.whereami);
    QCOMPARE(packing.build(quiet), TableBuilder::Outcome::FolderNotWritable);
    // The refused build must not leave a database lock behind.
    QVERIFY(!QFileInfo::exists(m_data + ProjectDatabase::lockFileName));
    QCOMPARE(BackupFixture::rows(m_data), m_oldRows);
    // The wording for a project really in use is checked as well, to show that the two refusals
    // stay distinct.
    QCOMPARE(w->context->refusalText(AppContext::Refusal::InUse, "Cannot Restore"),
             QStringLiteral("Cannot Restore - the Project is in use by another User"));
}

// A data folder this user may only read: the put-right of a killed restore says so and names
// the folder, and the refusals name it too. Root may write anyway, so it is skipped as root.
void RecoveryTest::readOnlyFolderIsNamed() {
    if (::geteuid() == 0)
        QSKIP("permissions do not bind root");
    // The project was open here before (as every copy leaves its presence file), then a
    // restore was killed.
    w->context->project();
    w->context->closeProject();
    const QString aside = makeRestoreFolder(true);
    QVERIFY(move(m_data + container, aside + container));
    // The execute bits stay, so files inside can still be found and looked at; what is denied is
    // creating, renaming and deleting entries in the folder.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(m_data, readOnly));
    QVERIFY(QFile::setPermissions(aside, readOnly));
    // A failing QVERIFY or QCOMPARE returns from the test at once. The guard makes the folders
    // writable again on that path, as they could not be cleared away otherwise.
    auto writable = qScopeGuard([&] {
        QFile::setPermissions(aside, readOnly | QFile::WriteOwner);
        QFile::setPermissions(m_data, readOnly | QFile::WriteOwner);
    });

    const auto result = DataFolderRecovery::putRight(m_data);
    QCOMPARE(result.action, Action::Failed);
    QVERIFY(!result.canOpen());
    QVERIFY(result.message.contains("cannot be written"));
    QVERIFY(result.message.contains(QDir::toNativeSeparators(aside)));
    // A failed put-right must leave the kept database where it was, since it is the only copy of
    // the old project.
    QVERIFY(QFileInfo::exists(aside + container));

    const QString notWritable =
        "the data folder cannot be written:\n[" + QDir::toNativeSeparators(m_data) + "]";
    w->sv.project = "P1";
    const QString backups = w->root() + "backups/";
    QVERIFY(writeFile(backups + "P1(Tollivant).ZIP", "archive"));
    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes);
    w->ui.expect("Cannot Restore - " + notWritable, Ui::Answer::Ok, "Error");
    QCOMPARE(Restore::run(*w->context, backups, [](const QString &) {}),
             Restore::Outcome::FolderNotWritable);
    w->ui.expect("Cannot Import - " + notWritable, Ui::Answer::Ok, "Problem");
    ImportData::run(*w->context, backups, {ExchangeFiles::Group::Companies},
                    [](const QString &) {});
    QCOMPARE(ReferenceChange::change(*w->context, "C0000001", "NEWREF"),
             ReferenceChange::Outcome::FolderNotWritable);
    QuietBuild quiet;
    TableBuilder packing(m_data, w->sv.whereami);
    QCOMPARE(packing.build(quiet), TableBuilder::Outcome::FolderNotWritable);
    // The folders must be writable before the last put-right, not just at the end of the test, so
    // the guard is dismissed and its work done here.
    writable.dismiss();
    QFile::setPermissions(aside, readOnly | QFile::WriteOwner);
    QFile::setPermissions(m_data, readOnly | QFile::WriteOwner);
    // The same dead restore is undone once writing is allowed, so the failed attempt did nothing
    // that stands in the way of a later one.
    QCOMPARE(DataFolderRecovery::putRight(m_data).action, Action::RestoreUndone);
    QCOMPARE(BackupFixture::rows(m_data), m_oldRows);
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
