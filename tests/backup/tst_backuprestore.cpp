// Backup and restore as the user runs them: the scripts are run for real by /bin/sh with the
// arkvo archiver, their pauses answered as the script window's "Continue" does.

#include "backupfixture.h"
#include "base/settingsfile.h"
#include "core/backup/archivecheck.h"
#include "core/backup/backup.h"
#include "core/backup/backupscript.h"
#include "core/backup/backupwarning.h"
#include "core/backup/restore.h"
#include "core/recovery/restorefolder.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "testfiles.h"
#include "ui/backup/backupscreen.h"
#include "ui/backup/restorescreen.h"
#include "ui/framework/scriptwindow.h"
#include "uiworkplace.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The arkvo archiver and the backupwriter helper are both started from this folder. With the
// variable unset the result is empty, so a path such as testBin() + "/arkvo" points to the root
// folder.
QString testBin() {
    return qEnvironmentVariable("TOLLIVANT_TESTBIN");
}

// The files and folders of a data folder, leaving out the database container, whose rows are
// compared instead.
QMap<QString, QByteArray> projectFiles(const QString &folder) {
    return folderContent(folder, {ProjectDatabase::containerName});
}

} // namespace

// Runs backup and restore against a filled project and compares the rows and files before and
// after. A backup or restore goes through its screen or through Backup::run, and the script it
// writes comes back to runScript() by way of the workplace's scriptRunner. The messages a step
// will show are queued with expect() before the step, and allMessagesShown() afterwards proves
// that they came. The tests share the workplace, the data and backup folders and the collected
// script output, which init() sets up anew for every test and data row.
class BackupRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scriptsKeepTheLinesInOrder();
    // Qt Test pairs a slot with the one of the same name ending in _data: the latter fills the
    // table, then the test runs once per row, with init() and cleanup() around each run.
    void quotedPathsReachTheCommandUnchanged_data();
    void quotedPathsReachTheCommandUnchanged();
    void roundTripBringsBackEveryFileAndRow();
    void scriptWindowAnswersThePauses();
    void foldersWithShellCharactersChangeNothing();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void restoreRefusals();
    void failedArchiverIsUnsuccessful_data();
    void failedArchiverIsUnsuccessful();
    void wholeBackupReplacesTheEarlierOne();
    void archiveCheckWantsTheWholeArchive();
    void backupWithoutBackupRowRecordsNothing();
    void backupWhileAnotherCopyWritesIsConsistent();
    void failedExtractionPutsTheDatabaseBack_data();
    void failedExtractionPutsTheDatabaseBack();

private:
    // Also points m_data at the folder, so a second call in a test moves the later checks to the
    // new project.
    void makeProject(const QString &folder);
    // Runs a script as the script window does: /bin/sh, "Continue" for every pause.
    int runScript(const QString &script);
    // Skips the screen and gives the outcome itself, for tests that don't look at the message
    // line.
    Backup::Outcome backUp(const QString &folder);
    // Runs the restore through its screen; true when the program ended.
    bool restoreFrom(const QString &folder, QString *messageLine = nullptr);
    // Returns the new folder, or an empty string when the archiver reports failure.
    QString extractToNewFolder(const QString &archive);

    std::unique_ptr<UiWorkplace> w;
    // File names are appended to this and to m_backup directly, so both must end in a slash.
    QString m_data;
    QString m_backup;
    // Kept apart from the data and backup folders: a path that ran as a command, such as "touch
    // PWNED", would leave its file here.
    QString m_scriptCwd;
    // Output and errors of all the scripts run in one test, in the order they ran.
    QByteArray m_scriptOutput;
    // Numbers the target folders so that one extraction never lands on top of another.
    int m_extractions = 0;
};

void BackupRestoreTest::init() {
    w = std::make_unique<UiWorkplace>();
    m_backup = w->root() + QStringLiteral("backups/");
    m_scriptCwd = w->root() + QStringLiteral("cwd/");
    QDir().mkpath(m_backup);
    QDir().mkpath(m_scriptCwd);
    m_scriptOutput.clear();
    // The backup finds its archiver through these two settings, which is how other tests put a
    // failing archiver or one in an oddly named folder in its place.
    w->sv.zippath = testBin() + QLatin1Char('/');
    w->sv.zipexe = QStringLiteral("arkvo");
    // Padded with blanks to ten characters, yet the archive is expected as "P1(Tollivant).ZIP":
    // the padding must not get into file names.
    w->sv.project = QStringLiteral("P1        ");
    // Scripts run without a window here; scriptWindowAnswersThePauses() replaces this runner with
    // one that uses the real window.
    w->ui.scriptRunner = [this](const QString &script) { return runScript(script); };
    makeProject(w->dataFolder(QStringLiteral("PROJ1")));
}

void BackupRestoreTest::cleanup() {
    w.reset();
}

void BackupRestoreTest::makeProject(const QString &folder) {
    w->makeProjectDatabase(folder);
    m_data = folder;
    BackupFixture::fillProject(w->context->project());
    // Leaves no connection open on the new database. The next call of project() opens it again.
    w->context->closeProject();
    // A failing QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller goes on.
    QVERIFY(writeFile(folder + "Templates/TQ.DOC", "{\\rtf1 template}"));
    QVERIFY(writeFile(folder + "Attachments/sheet 1.pdf", QByteArray(200000, 'p')));
    QVERIFY(writeFile(folder + "Attachments/deeper/notes.txt", "notes"));
    // Stays empty; the refusal test uses it as a backup path lying below the data folder.
    QVERIFY(QDir().mkpath(folder + "IssueLists"));
    QVERIFY(writeFile(folder + "readme.txt", "top level file"));
}

int BackupRestoreTest::runScript(const QString &script) {
    QProcess sh;
    sh.setWorkingDirectory(m_scriptCwd);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start(QStringLiteral("/bin/sh"), {script});
    if (!sh.waitForStarted(10000))
        return -1;
    // Each pause reads one line, and a backup script has two, so eight line breaks sent ahead
    // answer them with some to spare.
    sh.write(QByteArray(8, '\n'));
    // A read beyond those lines then meets the end of the input and returns at once, where an open
    // channel would leave the script waiting.
    sh.closeWriteChannel();
    sh.waitForFinished(300000);
    m_scriptOutput += sh.readAll();
    return sh.exitCode();
}

Backup::Outcome BackupRestoreTest::backUp(const QString &folder) {
    return Backup::run(*w->context, folder);
}

bool BackupRestoreTest::restoreFrom(const QString &folder, QString *messageLine) {
    RestoreScreen screen(*w->context);
    screen.show();
    screen.setFolder(folder);
    // press() gives false when the action ended the program, so the value is turned round. A
    // refused restore leaves the program running and yields false here.
    const bool ended = !press(screen.actionButton());
    if (messageLine)
        *messageLine = screen.messageLine()->text();
    return ended;
}

QString BackupRestoreTest::extractToNewFolder(const QString &archive) {
    const QString target = w->root() + QStringLiteral("extracted%1/").arg(++m_extractions);
    QProcess arkvo;
    // The same switches as in the script that restoreLines() builds, so the archive is unpacked as
    // a restore would do it.
    arkvo.start(testBin() + QStringLiteral("/arkvo"), {"-e", "-p", archive, target});
    arkvo.waitForFinished(120000);
    return arkvo.exitCode() == 0 ? target : QString();
}

// Compares whole scripts, because the order carries the meaning: the archive must exist before it
// is copied, and the pause for the disc must come before the copy.
void BackupRestoreTest::scriptsKeepTheLinesInOrder() {
    using namespace BackupScript;
    const QString shell =
        QString::fromUtf8(content(backupLines("/opt/t/arkvo", "/d/P1(Tollivant).zip", "/d/",
                                              "/b/P1(Tollivant).ZIP", Dialect::Shell),
                                  Dialect::Shell));
    // The doubled backslash puts \n into the script as two characters, which the shell's printf
    // turns into the line break.
    const QString pause =
        QStringLiteral("printf '%s\\n' 'Press Continue to go on . . .'; read -r answer");
    QCOMPARE(shell, QStringList({"set +x", "echo '** Zipping Up Data **'",
                                 "'/opt/t/arkvo' -a '/d/P1(Tollivant).zip' '/d/'",
                                 "echo '*** Insert Removable Disc In Selected Drive ***'", pause,
                                 "cp '/d/P1(Tollivant).zip' '/b/P1(Tollivant).ZIP'",
                                 "echo '*** Done ***'", pause})
                        .join('\n'));

    // The other dialect differs in more than its commands: lines end in CR LF and paths stand in
    // double quotes, with the closing backslash of a folder kept as it is. The archive is copied
    // into the data folder first and extracted from there.
    const QByteArray command =
        content(restoreLines("E:\\B\\P1(Tollivant).ZIP", "D:\\P1\\P1(Tollivant).ZIP",
                             "C:\\T\\ARKVO.EXE", "D:\\P1\\", Dialect::Command),
                Dialect::Command);
    QCOMPARE(command,
             QByteArray("@ECHO OFF\r\n"
                        "ECHO ** Copying Data **\r\n"
                        "COPY \"E:\\B\\P1(Tollivant).ZIP\" \"D:\\P1\\P1(Tollivant).ZIP\"\r\n"
                        "\"C:\\T\\ARKVO.EXE\" -e -p \"D:\\P1\\P1(Tollivant).ZIP\" "
                        "\"D:\\P1\\\"\r\n"
                        "Echo *** Done ***\r\n"
                        "Pause"));
}

// The rows hold characters that the shell treats specially. Dollar signs and backticks still act
// inside double quotes, and a single quote ends a single-quoted string, so neither kind of quote
// is enough without further care. The line break must stay part of the path and not start a new
// command.
void BackupRestoreTest::quotedPathsReachTheCommandUnchanged_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("blanks") << "/data/My Project/";
    QTest::newRow("single quotes") << "/data/it's 'quoted''/";
    QTest::newRow("double quotes") << "/data/\"P1\"/";
    QTest::newRow("dollar") << "/data/$HOME ${PATH} $(id)/";
    QTest::newRow("backticks") << "/data/`touch PWNED`/";
    QTest::newRow("semicolon and more") << "/data/a; touch PWNED & b | c > d < e (f) *?[x]~/";
    QTest::newRow("backslash") << "/data/a\\b\\'c/";
    QTest::newRow("line break") << "/data/one\ntwo/";
    QTest::newRow("non-ASCII") << QStringLiteral("/data/Baustelle Grünau – Süd/");
}

void BackupRestoreTest::quotedPathsReachTheCommandUnchanged() {
    QFETCH(QString, path);
    const QString script = w->root() + QStringLiteral("quote.sh");
    // printf '%s' adds nothing of its own and joins several arguments without a blank. Unquoted,
    // "/data/My Project/" would reach it as two words and come out as "/data/MyProject/", which
    // the comparison catches.
    QVERIFY(BackupScript::write(script, {"printf '%s' " + BackupScript::quotePath(path)}));
    QProcess sh;
    sh.setWorkingDirectory(m_scriptCwd);
    sh.start(QStringLiteral("/bin/sh"), {script});
    QVERIFY(sh.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), path);
    // A touch or a redirection taken from the path would have left a file here, even if the
    // printed text happened to match.
    QVERIFY(QDir(m_scriptCwd).isEmpty());
}

void BackupRestoreTest::roundTripBringsBackEveryFileAndRow() {
    // Taken before the backup on purpose: the backup date is written to the live database but is
    // not in the archived copy, so the restored rows must match these.
    const QStringList rows = BackupFixture::rows(m_data);
    const QMap<QString, QByteArray> files = projectFiles(m_data);

    {
        BackupScreen screen(*w->context);
        screen.show();
        // The screen starts from the folder used last, which it takes from export_path.
        QCOMPARE(screen.folderField()->text(), QDir::toNativeSeparators(w->sv.export_path));
        w->ui.chooseNext(m_backup);
        QVERIFY(press(screen.chooseButton()));
        QCOMPARE(screen.folder(), m_backup);
        QVERIFY(press(screen.actionButton()));
        QCOMPARE(screen.messageLine()->text(), QStringLiteral("Back-Up Completed"));
    }
    QCOMPARE(w->ui.scriptsRun, QStringList{w->sv.tempdir + "BACKIT.sh"});
    QVERIFY(m_scriptOutput.contains("** Zipping Up Data **"));
    QVERIFY(m_scriptOutput.contains("*** Done ***"));
    // The script copies to a temporary name; the checked copy took the archive's name.
    const QStringList script =
        QString::fromUtf8(readFile(w->sv.tempdir + "BACKIT.sh")).split(QLatin1Char('\n'));
    QVERIFY(script.value(5).startsWith("cp '" + m_data + "P1(Tollivant).zip' '" + m_backup +
                                       "P1(Tollivant).ZIP."));
    QVERIFY(script.value(5).endsWith(".tmp'"));
    // Hidden files are listed too, so a temporary copy left behind would show up as a second
    // entry.
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden),
             QStringList{"P1(Tollivant).ZIP"});
    QVERIFY(QFileInfo::exists(m_data + "P1(Tollivant).zip"));
    // The staging copy is gone; the live database's rows are as they were, plus today's date.
    QCOMPARE(QDir(m_data).entryList({".Tollivant-*"}, QDir::AllEntries | QDir::Hidden),
             QStringList());
    // The chosen folder is remembered both in memory and in the settings file, where it is the
    // second line.
    QCOMPARE(w->sv.export_path, m_backup);
    QCOMPARE(settingsFileLines(w->sv.inifile).value(1), m_backup);
    QCOMPARE(BackupWarning::recordedDate(w->context->project()),
             BackupWarning::dateText(QDate::currentDate(), false));
    w->context->closeProject();

    // Work goes on after the backup: rows and documents change.
    {
        // Rows are removed and changed, and below a file is deleted, another overwritten and a
        // folder removed, so an incomplete restore cannot pass unnoticed.
        Database &db = w->context->project();
        db.execute(QStringLiteral("DELETE FROM POPNM WHERE NAMEREF LIKE 'C00%'"));
        db.execute(QStringLiteral("UPDATE POPTQ SET DEALTWITH = 1"));
        w->context->closeProject();
    }
    QVERIFY(QFile::remove(m_data + "Attachments/sheet 1.pdf"));
    QVERIFY(writeFile(m_data + "Templates/TQ.DOC", "changed"));
    QVERIFY(QDir(m_data + "IssueLists").removeRecursively());

    // Moved away from the backup folder so that the check after the restore shows that the restore
    // set it again.
    w->sv.export_path = w->root();
    // The question must be answered before anything is touched; the notice comes at the end, since
    // the program has to be started afresh on the restored data.
    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes, "Are You Sure");
    w->ui.expect("Sorry - You Now Have To Exit and ReLoad Tollivant System", Ui::Answer::Ok,
                 "Quit");
    QString line;
    QVERIFY(restoreFrom(m_backup, &line));
    QVERIFY(w->ui.allMessagesShown());
    QCOMPARE(line, QStringLiteral("Restore Completed"));
    QVERIFY(w->ui.ended);
    QCOMPARE(w->ui.scriptsRun.last(), w->sv.tempdir + "RESTIT.sh");
    QCOMPARE(w->sv.export_path, m_backup);

    QCOMPARE(BackupFixture::rows(m_data), rows);
    QMap<QString, QByteArray> restored = projectFiles(m_data);
    // The archive copied in for the extraction stays in the data folder.
    QVERIFY(restored.remove("P1(Tollivant).ZIP") == 1);
    // The names are compared first, which gives a clearer failure than the contents. The
    // P1(Tollivant).zip that the backup made in the data folder must be gone as well, since this
    // list was taken before it existed.
    QCOMPARE(restored.keys(), files.keys());
    QCOMPARE(restored, files);
}

void BackupRestoreTest::scriptWindowAnswersThePauses() {
    // The program's own window: the script waits at each pause until "Continue" is pressed.
    int pauses = 0;
    QString output;
    // Replaces the runner from init(). It refers to local variables of this test and so must not
    // be called once the test has returned.
    w->ui.scriptRunner = [&](const QString &script) {
        ScriptWindow window(script);
        window.show();
        auto *text = window.findChild<QPlainTextEdit *>("output");
        auto *next = window.findChild<QPushButton *>("continueButton");
        auto *close = window.findChild<QPushButton *>("closeButton");
        QElapsedTimer waited;
        waited.start();
        // The close button becomes enabled when the script has ended. The time limit stops a
        // script that hangs from holding up the test for ever.
        while (!close->isEnabled() && waited.elapsed() < 120000) {
            QTest::qWait(20);
            // The text keeps the earlier prompts, so their number is compared with the answers
            // given. After the first prompt 1 > 0 leads to a click; then 1 > 1 is false until the
            // second prompt makes it 2.
            if (text->toPlainText().count("Press Continue") > pauses) {
                ++pauses;
                next->click();
            }
        }
        output = text->toPlainText();
        close->click();
        return window.exitStatus();
    };
    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    // One pause before the copy, for inserting the disc, and one at the end.
    QCOMPARE(pauses, 2);
    QVERIFY(output.indexOf("** Zipping Up Data **") <
            output.indexOf("*** Insert Removable Disc In Selected Drive ***"));
    QVERIFY(output.endsWith("*** Done ***\nPress Continue to go on . . .\n"));
}

void BackupRestoreTest::foldersWithShellCharactersChangeNothing() {
    // Carries the harmless commands touch and id in several forms. If one ran, a file PWNED or the
    // text "uid=" would appear, and both are searched for at the end.
    const QString odd = QStringLiteral("it's \"q\" $HOME `touch PWNED` ; touch PWNED & (x) $(id)");
    makeProject(w->dataFolder(odd + " data"));
    m_backup = w->root() + odd + " backups/";
    QVERIFY(QDir().mkpath(m_backup));
    const QString archiverFolder = w->root() + odd + " bin/";
    QVERIFY(QDir().mkpath(archiverFolder));
    // The archiver's own path goes into the script too, so it is run from a folder with the same
    // odd name.
    QVERIFY(QFile::copy(testBin() + "/arkvo", archiverFolder + "arkvo"));
    w->sv.zippath = archiverFolder;
    const QStringList rows = BackupFixture::rows(m_data);
    const QMap<QString, QByteArray> files = projectFiles(m_data);

    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    QVERIFY(QFileInfo::exists(m_backup + "P1(Tollivant).ZIP"));
    Database &db = w->context->project();
    db.execute(QStringLiteral("DELETE FROM POPNM"));
    w->context->closeProject();

    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes);
    w->ui.expect("Sorry - You Now Have To Exit", Ui::Answer::Ok);
    QString line;
    QVERIFY(restoreFrom(m_backup, &line));
    QCOMPARE(line, QStringLiteral("Restore Completed"));
    QCOMPARE(BackupFixture::rows(m_data), rows);
    QMap<QString, QByteArray> restored = projectFiles(m_data);
    restored.remove("P1(Tollivant).ZIP");
    QCOMPARE(restored, files);

    // Nothing in the names ran as a command.
    QDirIterator it(w->root(), {"PWNED*", "uid=*"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    QVERIFY(!m_scriptOutput.contains("uid="));
}

// Folders are relative to the workplace's data folder, where PROJ1 is the open project. The "./"
// row asks for a comparison of the folders themselves and not of their spelling; a backup below
// the data folder would lie inside what is being archived.
void BackupRestoreTest::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("the data folder") << "PROJ1/"
                                     << "Current and Back-Up Paths are the same!";
    QTest::newRow("the data folder, other spelling") << "PROJ1/./"
                                                     << "Current and Back-Up Paths are the same!";
    QTest::newRow("below the data folder") << "PROJ1/IssueLists/"
                                           << "Current and Back-Up Paths are the same!";
    QTest::newRow("another project's folder") << "PROJ2/"
                                              << "Tollivant Database Exists in Back-Up Path";
    // A cancelled chooser leaves the current folder, the data folder with its database.
    QTest::newRow("empty") << ""
                           << "Tollivant Database Exists in Back-Up Path";
}

void BackupRestoreTest::refusalsChangeNothing() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    w->dataFolder("PROJ2");
    // Gives PROJ2 a database for its row to find. The returned object is dropped at once, which
    // closes it again.
    ProjectDatabase::open(w->root() + "data/PROJ2/", true);
    const QString chosen = folder.isEmpty() ? QString() : w->root() + "data/" + folder;
    const QStringList rows = BackupFixture::rows(m_data);
    const QMap<QString, QByteArray> files = projectFiles(m_data);
    const QString exportPath = w->sv.export_path;

    // Both directions must refuse with the same message, which is queued anew for each pass.
    for (const bool restore : {false, true}) {
        w->ui.expect(message, Ui::Answer::Ok, "Error");
        if (restore) {
            QString line;
            QVERIFY(!restoreFrom(chosen, &line));
            QCOMPARE(line, QString());
        } else {
            BackupScreen screen(*w->context);
            screen.show();
            w->ui.chooseNext(chosen);
            QVERIFY(press(screen.chooseButton()));
            QVERIFY(press(screen.actionButton()));
            QCOMPARE(screen.messageLine()->text(), QString());
        }
        QVERIFY(w->ui.allMessagesShown());
    }
    // The refusal comes before any script is run and before the folder is remembered.
    QVERIFY(w->ui.scriptsRun.isEmpty());
    QCOMPARE(w->sv.export_path, exportPath);
    QCOMPARE(BackupFixture::rows(m_data), rows);
    QCOMPARE(projectFiles(m_data), files);
}

// Goes through three refusals in turn. The last two need an archive in place, so the backup is
// made after the first one.
void BackupRestoreTest::restoreRefusals() {
    // No archive of this project in the folder.
    QVERIFY(writeFile(m_backup + "P2(Tollivant).ZIP", "other project"));
    w->ui.expect("Tollivant Can't find the Back-Up File \n[" + m_backup + "P1(Tollivant).ZIP]",
                 Ui::Answer::Ok, "Error");
    QVERIFY(!restoreFrom(m_backup));

    // The user says No.
    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    // The question below still appears, so the archive is found whatever the letter case of its
    // name.
    QVERIFY(QFile::rename(m_backup + "P1(Tollivant).ZIP", m_backup + "p1(tollivant).zip"));
    w->ui.expect("Restore Data from Back-up", Ui::Answer::No, "Are You Sure");
    QVERIFY(!restoreFrom(m_backup));

    // Another copy of the program has the project open.
    QProcess holder;
    holder.start(testBin() + "/backupwriter", {m_data, "60"});
    // Waits for the helper's first output, so that the restore does not start before the other
    // program is at work on the project.
    QVERIFY(holder.waitForReadyRead(20000));
    // The project is tested for other users after the question has been answered, so both messages
    // are expected, in this order.
    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes);
    w->ui.expect("Cannot Restore - the Project is in use by another User", Ui::Answer::Ok, "Error");
    QVERIFY(!restoreFrom(m_backup));
    holder.kill();
    holder.waitForFinished();
    QVERIFY(w->ui.allMessagesShown());
    QCOMPARE(w->ui.scriptsRun.size(), 1); // the backup's
    QVERIFY(RestoreFolder::databaseOpens(m_data));
    QVERIFY(QFileInfo::exists(m_data + ProjectDatabase::containerName));
}

// Each row is the end of a shell script that stands in for the archiver. The first argument, -a,
// has been shifted away, so $1 is the archive to make and $2 the data folder. The last two rows
// end without an error, so the failure has to be seen from the archive itself.
void BackupRestoreTest::failedArchiverIsUnsuccessful_data() {
    QTest::addColumn<QByteArray>("archiver");
    QTest::newRow("fails") << QByteArray("echo broken >&2\nexit 1\n");
    // A whole archive, but of a folder without the project database.
    QTest::newRow("archive without the database")
        << QByteArray("mkdir -p \"$2/../other\" && echo x > \"$2/../other/readme.txt\" && "
                      "exec \"$ARKVO\" -a \"$1\" \"$2/../other\"\n");
    // The archive cut short, as by a full disc or a killed archiver.
    QTest::newRow("archive cut short") << QByteArray("\"$ARKVO\" -a \"$2/../whole\" \"$2\" && "
                                                     "head -c 4000 \"$2/../whole\" > \"$1\"\n");
}

void BackupRestoreTest::failedArchiverIsUnsuccessful() {
    QFETCH(QByteArray, archiver);
    const QString failing = w->root() + "failing-archiver";
    QVERIFY(writeFile(failing, "#!/bin/sh\nARKVO='" + (testBin() + "/arkvo").toUtf8() +
                                   "'\nshift\n" + archiver));
    // A newly written file is not executable, and without this bit the script could not start it
    // at all, whatever the row says.
    QFile::setPermissions(failing, QFile::permissions(failing) | QFile::ExeOwner);
    w->sv.zippath = w->root();
    w->sv.zipexe = "failing-archiver";
    // The earlier backup must not count as this one, and stays as it was.
    QVERIFY(writeFile(m_backup + "P1(Tollivant).ZIP", "earlier"));

    BackupScreen screen(*w->context);
    screen.show();
    screen.setFolder(m_backup);
    QVERIFY(press(screen.actionButton()));
    QCOMPARE(screen.messageLine()->text(), QStringLiteral("Back-Up Unsuccessful"));
    QCOMPARE(readFile(m_backup + "P1(Tollivant).ZIP"), QByteArray("earlier"));
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden),
             QStringList{"P1(Tollivant).ZIP"});
    // The staging copy of the database and the archiver's working files must go after a failure
    // too.
    QCOMPARE(QDir(m_data).entryList({".Tollivant-*", ".arkvo-*"}, QDir::AllEntries | QDir::Hidden),
             QStringList());
    // A recorded date would pass off the failed run as a backup.
    QCOMPARE(BackupWarning::recordedDate(w->context->project()), QString());
    // The chosen folder is remembered even though the backup failed.
    QCOMPARE(w->sv.export_path, m_backup);
}

void BackupRestoreTest::wholeBackupReplacesTheEarlierOne() {
    // The earlier backup under another letter case goes once the new one has its name.
    QVERIFY(writeFile(m_backup + "p1(tollivant).zip", "earlier"));
    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    QCOMPARE(QDir(m_backup).entryList(QDir::Files | QDir::Hidden),
             QStringList{"P1(Tollivant).ZIP"});
    QVERIFY(ArchiveCheck::listsFile(m_backup + "P1(Tollivant).ZIP", "Tollivant.DBC"));
    // The copy is byte for byte the archive that was made in the data folder.
    QCOMPARE(fileHash(m_backup + "P1(Tollivant).ZIP"), fileHash(m_data + "P1(Tollivant).zip"));
}

void BackupRestoreTest::archiveCheckWantsTheWholeArchive() {
    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    const QByteArray whole = readFile(m_backup + "P1(Tollivant).ZIP");
    const QString copy = w->root() + "copy.zip";
    QVERIFY(writeFile(copy, whole));
    // Names are matched without regard to letter case.
    QVERIFY(ArchiveCheck::listsFile(copy, "tollivant.dbc"));
    QVERIFY(!ArchiveCheck::listsFile(copy, "POPNM.DBF"));
    // The cuts run from an empty file to one that lacks its last byte, so the check has to notice
    // damage at the end as well as in the middle.
    for (const qsizetype cut :
         {qsizetype(0), qsizetype(100), whole.size() / 2, whole.size() - 22, whole.size() - 1}) {
        QVERIFY(writeFile(copy, whole.left(cut)));
        QVERIFY2(!ArchiveCheck::listsFile(copy, "Tollivant.DBC"), qPrintable(QString::number(cut)));
    }
    QVERIFY(writeFile(copy, whole + "trailing bytes"));
    QVERIFY(!ArchiveCheck::listsFile(copy, "Tollivant.DBC"));
    QByteArray holed = whole;
    // Overwrites 4096 bytes from a third of the way in with zeros. The length stays the same, so
    // comparing sizes would not reveal it; the contents have to be compared.
    holed.replace(holed.size() / 3, 4096, QByteArray(4096, '\0'));
    QVERIFY(writeFile(copy, holed));
    // A copy that is whole but differs from what was made is no backup either.
    QVERIFY(!Backup::copyIsWhole(copy, m_data + "P1(Tollivant).zip"));
}

void BackupRestoreTest::backupWithoutBackupRowRecordsNothing() {
    w->context->project().execute(
        QStringLiteral("DELETE FROM POPPM WHERE DESIGNATOR = '0' AND CODE = 'BK'"));
    w->context->closeProject();
    QCOMPARE(backUp(m_backup), Backup::Outcome::Completed);
    // The date goes into an existing row. Where that row is missing none is added, and the backup
    // still counts as completed.
    QCOMPARE(w->context->project()
                 .scalar(QStringLiteral("SELECT count(*) FROM POPPM WHERE CODE = 'BK'"))
                 .toInt(),
             0);
}

void BackupRestoreTest::backupWhileAnotherCopyWritesIsConsistent() {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(testBin() + "/backupwriter", {m_data, "120"});
    QVERIFY(writer.waitForStarted(10000));
    QVERIFY(writer.waitForReadyRead(20000));
    QVERIFY(writer.readAll().contains("writing"));
    // Opens a connection of its own for each reading, read-only, so it neither disturbs the writer
    // nor uses the program's own connection.
    const auto writtenSoFar = [this] {
        auto db = Database::open(ProjectDatabase::find(m_data), Database::Mode::ReadOnly);
        return SystemParameters::getDescByRef(*db, "0", "ZZ").trimmed().toLongLong();
    };
    const qint64 before = writtenSoFar();

    const Backup::Outcome outcome = backUp(m_backup);
    // Must be read before the writer is killed: a count higher than the one before the backup
    // proves that writing went on meanwhile.
    const qint64 after = writtenSoFar();
    writer.kill();
    writer.waitForFinished();
    QCOMPARE(outcome, Backup::Outcome::Completed);
    QVERIFY2(after > before, "the other copy went on writing during the backup");

    const QString extracted = extractToNewFolder(m_backup + "P1(Tollivant).ZIP");
    QVERIFY(!extracted.isEmpty());
    // A journal in the archive would mean that the copied database needs it to be complete; the
    // copy has to stand alone.
    QCOMPARE(QDir(extracted).entryList({"*journal*"}, QDir::Files | QDir::Hidden), QStringList());
    auto db = Database::open(extracted + ProjectDatabase::containerName, Database::Mode::ReadOnly);
    QCOMPARE(db->integrityCheck(), QString());
    const qint64 companies =
        db->scalar("SELECT count(*) FROM POPNM WHERE NAMEREF LIKE 'W%'").toLongLong();
    // The counter and the number of W rows belong together. A copy taken in the middle of a write
    // could hold, say, a counter of 57 with 56 rows.
    QCOMPARE(QString::number(companies), SystemParameters::getDescByRef(*db, "0", "ZZ").trimmed());
    // The copy was made after the first reading, so it cannot hold fewer rows than were counted
    // then.
    QVERIFY(companies >= before);
}

// The first two rows are the bytes of the backup file itself. "other" and "broken" are marks, for
// which the test builds a real archive.
void BackupRestoreTest::failedExtractionPutsTheDatabaseBack_data() {
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("damaged archive") << QByteArray("PK\x03\x04 this is no zip at all", 24);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("archive without the database") << QByteArray("other");
    QTest::newRow("database that does not open") << QByteArray("broken");
}

void BackupRestoreTest::failedExtractionPutsTheDatabaseBack() {
    QFETCH(QByteArray, archive);
    const QStringList rows = BackupFixture::rows(m_data);
    const QMap<QString, QByteArray> files = projectFiles(m_data);
    // Kept as bytes as well as rows: the very same file has to come back, not one with equal
    // contents.
    const QByteArray container = readFile(m_data + ProjectDatabase::containerName);
    const QString target = m_backup + "P1(Tollivant).ZIP";
    if (archive == "other" || archive == "broken") {
        // A real archive of a folder whose database is missing or is not one.
        const QString source = w->root() + "source/";
        QVERIFY(writeFile(source + "readme.txt", "from the archive"));
        // A file with the right name that is not a database, so finding it in the archive is not
        // enough; the restore has to try opening it.
        if (archive == "broken")
            QVERIFY(writeFile(source + ProjectDatabase::containerName, QByteArray(8192, 'x')));
        QProcess arkvo;
        arkvo.start(testBin() + "/arkvo", {"-a", target, source});
        QVERIFY(arkvo.waitForFinished(60000));
        QCOMPARE(arkvo.exitCode(), 0);
    } else {
        QVERIFY(writeFile(target, archive));
    }

    w->ui.expect("Restore Data from Back-up", Ui::Answer::Yes);
    w->ui.expect("The Back-Up File could not be restored.\nThe project's data files have been put "
                 "back as they were.",
                 Ui::Answer::Ok, "Error");
    // The program has to be left even though the restore failed, which is why restoreFrom() gives
    // true below.
    w->ui.expect("Sorry - You Now Have To Exit and ReLoad Tollivant System", Ui::Answer::Ok,
                 "Quit");
    QString line;
    QVERIFY(restoreFrom(m_backup, &line));
    QVERIFY(w->ui.allMessagesShown());
    QCOMPARE(line, QStringLiteral("Restore Unsuccessful"));

    QCOMPARE(readFile(m_data + ProjectDatabase::containerName), container);
    QCOMPARE(BackupFixture::rows(m_data), rows);
    QMap<QString, QByteArray> now = projectFiles(m_data);
    // The copied-in archive is left out of the comparison whether or not it is there, so the
    // result of remove() is not checked.
    now.remove("P1(Tollivant).ZIP");
    QMap<QString, QByteArray> expected = files;
    // Putting back covers the database; other files that the archive brought stay. readme.txt
    // therefore changes from "top level file" to "from the archive".
    if (archive == "other" || archive == "broken")
        expected.insert("readme.txt", "from the archive"); // extracted over the old one
    QCOMPARE(now, expected);
}

// The screens are widgets and need the QApplication that QTEST_MAIN creates. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(BackupRestoreTest)
#include "tst_backuprestore.moc"
