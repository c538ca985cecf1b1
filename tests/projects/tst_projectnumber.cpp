/*
 * Changes a project's number through the screen, then reads the database, the data folder and the
 * workstation list back to see what followed. A test builds its project with makeProject, which
 * sets the folder that makeList and the later checks use, so it has to run before them. Dialogs
 * are scripted: a test queues the expected messages with their answers before it presses the
 * button, and cleanup fails when one of them was not shown. The result of change tells whether the
 * program went on, and it is false in the tests where the numbers were rewritten.
 */
#include "core/projects/projectnumberchange.h"
#include "core/projects/workstationlist.h"
#include "holderprocess.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"
#include "ui/framework/screenregistry.h"
#include "ui/projects/projectnumberscreen.h"
#include "uiworkplace.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ProjectNumberChange;

namespace {
// Expected after the user has agreed to the rename, both when the folder cannot be renamed and
// when it was renamed but the workstation list cannot be opened.
const QString manually = QStringLiteral(
    "Unable to change Data Location.\n\nIf you need to do this you will have to do it manually.");
// Queued last wherever the numbers were rewritten, whether the folder moved, stayed or could not
// be renamed.
const QString quit = QStringLiteral("Sorry - You Now Have To Exit and ReLoad Tollivant System");
} // namespace

// Giving a project a new number: every table, the data folder's name and this workstation's list.
class TestProjectNumber : public QObject {
    Q_OBJECT

    std::unique_ptr<UiWorkplace> w;
    // Full path with a slash at the end, since paths are built by plain joining. It keeps the old
    // path after a rename, so a test can check that nothing is left there.
    QString folder;

    // A project numbered ABC1 in a folder of the given name, with a second project record, an
    // own company row that carries the number in its name, and a table of another program that
    // has a JOBNO text field and a PROJECTNO number field.
    void makeProject(const QString &folderName) {
        folder = w->root() + QStringLiteral("data/") + folderName;
        QVERIFY(QDir().mkpath(folder));
        w->makeProjectDatabase(folder);
        w->sv.project = QStringLiteral("ABC1");
        auto db = ProjectDatabase::open(folder);
        // Two records, so that a change reaching only the first one would show in numbers().
        for (const char *title : {"First Record", "Second Record"}) {
            Record r(Schema::table("POPPJ"));
            r.set("PROJECTNO", "ABC1").set("PROJTITLE", QString::fromLatin1(title));
            Tables::insert(*db, r);
        }
        // The old number stands inside a longer text here and must survive: the row still reads
        // ABC1 Project after the change.
        Record own(Schema::table("POPNM"));
        own.set("NAMEREF", projectOwnRef).set("NAME", "ABC1 Project");
        Tables::insert(*db, own);
        // JOBNO is blank-padded to six characters and is to be rewritten in both rows, even the
        // one holding OTHER. PROJECTNO is an integer here and has to keep 41 and 42, although a
        // column of that name holds the project number in POPPJ.
        db->exec("CREATE TABLE EXTRA (JOBNO CHAR(6), PROJECTNO INTEGER, NOTE TEXT)");
        db->exec("INSERT INTO EXTRA VALUES ('ABC1  ', 41, 'a'), ('OTHER ', 42, 'b')");
    }

    // This workstation's list: the project, a subfolder of it and another project.
    void makeList(const QString &other = QStringLiteral("OTHER/")) {
        std::unique_ptr<WorkstationList> list;
        QCOMPARE(WorkstationList::open(w->sv.doclocation, w->sv.dtafile, list),
                 WorkstationList::Opening::Opened);
        list->add("The Project", folder);
        // Joined without a separator, which relies on the slash at the end of folder. With ABC1/
        // the row reads data/ABC1/ARCHIVE/ below the root. Only the list entry is made, not the
        // directory.
        list->add("Its Archive", folder + "ARCHIVE/");
        list->add("Another", w->root() + "data/" + other);
    }
    // Cuts the root off each path, so a row compares as "The Project=data/ABC1/". The rows come in
    // the list's own order, not the order of adding: Another was added last and is expected first.
    QStringList listRows() {
        auto list = WorkstationList::openExisting(w->sv.doclocation, w->sv.dtafile);
        QStringList rows;
        for (const auto &e : list->entries())
            rows << e.description + "=" + e.path.mid(w->root().size());
        return rows;
    }

    // Gives one flat list: the numbers in POPPJ, then JOBNO/PROJECTNO pairs from EXTRA, then the
    // names in POPNM. That makes first() the number of the first project record. Blanks are
    // trimmed after joining, so the padding in front of the slash stays, as in "ABC1  /41".
    QStringList numbers(const QString &where) {
        auto db = ProjectDatabase::open(where);
        QStringList values;
        for (const char *sql :
             {"SELECT PROJECTNO FROM POPPJ ORDER BY rowid",
              "SELECT JOBNO, PROJECTNO FROM EXTRA ORDER BY JOBNO", "SELECT NAME FROM POPNM"}) {
            Statement st = db->prepare(QString::fromLatin1(sql));
            while (st.step())
                values << (st.columnCount() > 1 ? st.text(0) + '/' + st.text(1) : st.text(0))
                              .trimmed();
        }
        return values;
    }

    // The screen is built on the workplace's context, so it must be destroyed before the workplace
    // is replaced or reset.
    std::unique_ptr<ProjectNumberScreen> open() {
        auto screen = std::make_unique<ProjectNumberScreen>(*w->context);
        screen->show();
        return screen;
    }
    // Types the new number key by key and presses the button; false when the program ended.
    bool change(ProjectNumberScreen &screen, const QString &typed) {
        // The box opens with the current number in it, which would otherwise stay in front of the
        // typed one. Keys are sent instead of setting the text so that the box's own input rules
        // apply, such as turning xyz9 into XYZ9.
        screen.numberBox()->clear();
        QTest::keyClicks(screen.numberBox(), typed);
        return press(screen.changeButton());
    }

private slots:
    // Qt Test calls this before each data row as well, so no row sees the project or the queued
    // messages of the one before.
    void init() { w = std::make_unique<UiWorkplace>(); }
    void cleanup() {
        // Catches a question that should have come but did not; the failure text lists the ones
        // still waiting.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void screenShowsNumberAndFolder() {
        makeProject("ABC1/");
        // Made through the registry to show that the name CHANPROJ leads to this screen; the other
        // tests construct it directly.
        QVERIFY(ScreenRegistry::instance().has("CHANPROJ"));
        auto screen = ScreenRegistry::instance().create("CHANPROJ", *w->context, {});
        auto *s = static_cast<ProjectNumberScreen *>(screen.get());
        QCOMPARE(s->objectName(), QStringLiteral("CHANPROJ"));
        QCOMPARE(s->windowTitle(), QStringLiteral("Change Project Number"));
        QCOMPARE(child<QLabel>(s, "heading")->text(), QStringLiteral("Change Project Number"));
        QCOMPARE(s->numberBox()->text(), QStringLiteral("ABC1"));
        QCOMPARE(s->numberBox()->maxLength(), 10);
        QCOMPARE(s->dataFolderBox()->text(), folder);
        QVERIFY(s->dataFolderBox()->isReadOnly());
        s->numberBox()->clear();
        // Eleven characters are typed and the last is lost to the limit of ten, leaving "JOB
        // 7/B-12". Blanks, slashes and hyphens are accepted as they are.
        QTest::keyClicks(s->numberBox(), "job 7/b-12x");
        QCOMPARE(s->numberBox()->text(), QStringLiteral("JOB 7/B-12X").left(10));
    }

    void refusalsChangeNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("message");
        // Typed in lower case on purpose: the box makes it ABC1, which equals the current number.
        QTest::newRow("same number")
            << "abc1" << true << "Current and New Project Numbers are the same!";
        QTest::newRow("no database") << "XYZ9" << false << "Tollivant Database Does Not Exist";
    }
    void refusalsChangeNothing() {
        QFETCH(QString, typed);
        QFETCH(bool, database);
        QFETCH(QString, message);
        makeProject("ABC1/");
        if (!database)
            w->sv.datalocation = w->dataFolder("EMPTY");
        auto screen = open();
        w->ui.expect(message, Ui::Answer::Ok, "Error");
        // True means that the program goes on, as nothing was changed that would call for a
        // restart.
        QVERIFY(change(*screen, typed));
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::Warning);
        QCOMPARE(numbers(folder).first(), QStringLiteral("ABC1"));

        // Declining the question changes nothing either.
        w->sv.datalocation = folder;
        // The screen opened earlier is used again. In the "no database" row it now gets as far as
        // the question, so the data location has to be looked up at the press, not remembered from
        // opening.
        w->ui.expect("Change Project Number", Ui::Answer::No, "Are You Sure");
        QVERIFY(change(*screen, "XYZ9"));
        QCOMPARE(w->ui.shown.last().defaultAnswer, Ui::Answer::Yes);
        QCOMPARE(numbers(folder).first(), QStringLiteral("ABC1"));
        QVERIFY(!w->ui.ended);
    }

    // ABC1 in .../ABC1/ becomes XYZ9 in .../XYZ9/; the list follows, subfolder rows included;
    // the own company row and the descriptions stay; the program ends.
    void newNumberMovesTheFolderAndTheList() {
        makeProject("ABC1/");
        makeList();
        const QString moved = w->root() + "data/XYZ9/";
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Attempt to Change Data Location:\nFrom:" + folder + "\nTo:" + moved,
                     Ui::Answer::Yes, "Change Data Location");
        w->ui.expect("Data Location Changed on this workstation for Tollivant only.\nYou must "
                     "check other workstations manually.",
                     Ui::Answer::Ok, "Changed");
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        QVERIFY(!change(*screen, "xyz9"));
        QVERIFY(w->ui.ended);
        QCOMPARE(w->ui.shown.last().icon, Ui::Icon::None);
        QCOMPARE(w->ui.shown.at(1).buttons, Ui::Buttons::YesNo);
        QCOMPARE(screen->messageLine()->text(), QStringLiteral("Project Number Change Completed"));
        // The context may not keep a project open whose folder has moved away.
        QVERIFY(!w->context->projectOpen());

        QVERIFY(!QFileInfo::exists(folder));
        // In order: two project records, two EXTRA rows with JOBNO padded to six and their
        // integers kept, and the untouched company name.
        QCOMPARE(numbers(moved),
                 QStringList({"XYZ9", "XYZ9", "XYZ9  /41", "XYZ9  /42", "ABC1 Project"}));
        // Both paths below the old folder are repointed, while the row for the other project keeps
        // its path.
        QCOMPARE(listRows(), QStringList({"Another=data/OTHER/", "Its Archive=data/XYZ9/ARCHIVE/",
                                          "The Project=data/XYZ9/"}));
    }

    // Where no rename is offered the number changes all the same.
    void numberChangesWithoutRename_data() {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("existing");
        // The old number is looked for with regard to case, so ABC1 is not found in data/abc1/ and
        // there is no new path to propose.
        QTest::newRow("lower-case folder") << "abc1/"
                                           << "";
        QTest::newRow("new folder exists") << "ABC1/"
                                           << "XYZ9/";
        // Replacing would give XYZ9-XYZ9/, but a path that already holds the new number gets no
        // proposal.
        QTest::newRow("new number in the path") << "XYZ9-ABC1/"
                                                << "";
        QTest::newRow("folder named otherwise") << "SITE/"
                                                << "";
    }
    void numberChangesWithoutRename() {
        QFETCH(QString, folderName);
        QFETCH(QString, existing);
        makeProject(folderName);
        makeList();
        if (!existing.isEmpty())
            QDir().mkpath(w->root() + "data/" + existing);
        // Taken before the change, to be compared with the list afterwards.
        const QStringList list = listRows();
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        // No question about the data location is queued between these two, because none is to be
        // asked.
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        QVERIFY(!change(*screen, "XYZ9"));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(numbers(folder).first(), QStringLiteral("XYZ9"));
        QCOMPARE(listRows(), list);
    }

    // Every occurrence of the old number is replaced in the proposed path. Here the folder
    // above the new path does not exist, so the system refuses the rename.
    void renameFailureKeepsFolderAndList() {
        // The new number is passed padded to ten characters, as it is stored; the blanks must not
        // get into the path.
        const FolderMove proposal =
            proposeMove("/nowhere/ABC1/x/ABC1/", QStringLiteral("ABC1"), "XYZ9      ");
        QCOMPARE(proposal.newPath, QStringLiteral("/nowhere/XYZ9/x/XYZ9/"));
        QVERIFY(!proposal.offered); // the old folder does not exist

        makeProject("ABC1/ABC1/");
        makeList();
        const QStringList list = listRows();
        const QString proposed = w->root() + "data/XYZ9/XYZ9/";
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        // Only the end of the question is given, as the expected text need not be the whole
        // message.
        w->ui.expect("To:" + proposed, Ui::Answer::Yes, "Change Data Location");
        w->ui.expect(manually, Ui::Answer::Ok, "System Problem");
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        QVERIFY(!change(*screen, "XYZ9"));
        QVERIFY(QFileInfo(folder).isDir());
        // The numbers stay changed although the rename failed; the one does not undo the other.
        QCOMPARE(numbers(folder).first(), QStringLiteral("XYZ9"));
        QCOMPARE(listRows(), list);
    }

    // While another copy of the program has the project open the folder is not renamed; the
    // numbers, rewritten as ordinary writes, are changed.
    void folderInUseIsNotRenamed() {
        makeProject("ABC1/");
        makeList();
        const QStringList list = listRows();
        // Declared at this level so that it lives until after the press and the checks.
        HolderProcess other;
        QVERIFY(other.start(QStringLiteral("dbholder"), {QStringLiteral("presence"), folder}));
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Attempt to Change Data Location", Ui::Answer::Yes, "Change Data Location");
        w->ui.expect(manually, Ui::Answer::Ok, "System Problem");
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        QVERIFY(!change(*screen, "XYZ9"));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFileInfo::exists(w->root() + "data/XYZ9"));
        QCOMPARE(numbers(folder).first(), QStringLiteral("XYZ9"));
        QCOMPARE(listRows(), list);
    }

    // Declining the rename, or a workstation list that cannot be opened, leaves the list alone.
    void listStaysWhenNotRepointed() {
        // No makeList here, so there is no workstation list to open. The rename itself succeeds,
        // as reading the numbers from data/XYZ9/ below shows.
        makeProject("ABC1/");
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Attempt to Change Data Location", Ui::Answer::Yes, "Change Data Location");
        w->ui.expect(manually, Ui::Answer::Ok, "Problem");
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        QVERIFY(!change(*screen, "XYZ9"));
        QCOMPARE(numbers(w->root() + "data/XYZ9/").first(), QStringLiteral("XYZ9"));
        // Must go before the workplace is replaced, because the screen still refers to the old
        // one's context.
        screen.reset();

        w = std::make_unique<UiWorkplace>();
        makeProject("ABC1/");
        makeList();
        const QStringList list = listRows();
        auto again = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Attempt to Change Data Location", Ui::Answer::No, "Change Data Location");
        w->ui.expect(quit, Ui::Answer::Ok, "Quit");
        // Declining the rename still ends the program, since the numbers have been rewritten by
        // then.
        QVERIFY(!change(*again, "XYZ9"));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(listRows(), list);
    }

    // The tables are rewritten in one transaction: when one cannot be written none is changed,
    // the user is told, nothing is renamed and the program goes on.
    void failedRewriteChangesNoTable() {
        if (Workplace::testingOnServer())
            QSKIP("the failure is made by an SQLite trigger");
        makeProject("ABC1/");
        {
            // The inner block closes this connection before the screen starts its own work on the
            // database.
            auto db = ProjectDatabase::open(folder);
            // Only EXTRA refuses updates. POPPJ could be written by itself, yet it has to keep
            // ABC1 too, because the tables change together or not at all.
            db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON EXTRA BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
        }
        const QStringList before = numbers(folder);
        auto screen = open();
        w->ui.expect("Change Project Number", Ui::Answer::Yes, "Are You Sure");
        w->ui.expect("Unable to change the Project Number", Ui::Answer::Ok, "Problem");
        // Unlike a failed rename, a failed rewrite leaves the old number valid everywhere, so
        // there is no need to exit.
        QVERIFY(change(*screen, "XYZ9"));
        QVERIFY(!w->ui.ended);
        QCOMPARE(numbers(folder), before);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProjectNumber)
#include "tst_projectnumber.moc"
