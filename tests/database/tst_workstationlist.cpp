/*
 * Drives the workstation's project list and the screens reached from it with scripted dialogs, and
 * checks the fields, the stored rows and the shared variables in `w->sv` afterwards. A test fills
 * the list database, assigns the handlers for the screens it will meet, queues the messages it
 * expects, and then opens PICKDATA, mostly through `runPick`. Presses inside one handler open the
 * next screen, so handlers nest: PICKDATA's runs NEWPROJ's or FINDDATA's before it goes on.
 * Messages have to be queued before the press that raises them, and `cleanup` fails a test that
 * leaves one unshown. The last test runs the real main loop instead.
 */
#include "base/pathprocs.h"
#include "core/app/mainloop.h"
#include "core/projects/workstationlist.h"
#include "holderprocess.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/tables.h"
#include "testfiles.h"
#include "ui/projects/finddatascreen.h"
#include "ui/projects/maketablesscreen.h"
#include "ui/projects/newprojectscreen.h"
#include "ui/projects/pickdatascreen.h"
#include "ui/projects/structureupgradescreen.h"
#include "ui/widgets/recordgrid.h"
#include "uiworkplace.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {
// Types into a field and leaves it, as a user moving on to the next field does.
void typeAndLeave(QLineEdit *field, const QString &text) {
    // The old text has to go first, since key clicks only add to what the field holds, such as
    // `<NEW DATABASE>`.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
    // A QLineEdit sends this signal on Return or on loss of focus. Key clicks cause neither, so it
    // is emitted by hand.
    emit field->editingFinished();
}

// Reads the first cell of each row in grid order, so comparing the result checks the sorting as
// well as the contents. A row without cells gives an empty string.
QStringList descriptions(PickDataScreen &screen) {
    QStringList texts;
    for (const RecordGrid::Row &r : screen.list()->rows())
        texts << r.cells.value(0);
    return texts;
}
} // namespace

// The workstation's project list (PICKDATA) with its new-project (NEWPROJ) and search
// (FINDDATA) screens, and the whole road from an empty workstation to the main menu.
class TestWorkstationList : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> w;
    // Qt Test runs all the test functions on one object, so these three outlive the test that set
    // them, while the locals they captured by reference do not. A test must assign its own handler
    // for each screen it opens.
    std::function<int(QDialog &)> onPick;
    std::function<int(QDialog &)> onNew;
    std::function<int(QDialog &)> onFind;

    // The name is joined on without a separator, so `doclocation` has to end in a slash.
    QString listPath() { return w->sv.doclocation + QStringLiteral("QryFiles.DBC"); }
    // Rows put into the workstation list before PICKDATA opens.
    void listRows(const QList<QPair<QString, QString>> &rows) {
        // The list is closed when this pointer goes out of scope, before PICKDATA opens the same
        // file. A failed comparison returns from this helper only; the calling test carries on
        // with no rows added.
        std::unique_ptr<WorkstationList> list;
        QCOMPARE(WorkstationList::open(w->sv.doclocation, w->sv.dtafile, list),
                 WorkstationList::Opening::Opened);
        for (const auto &[desc, path] : rows)
            list->add(desc, path);
    }
    // Opens the list anew by its folder, so the result is what was saved and not what a screen
    // still holds. A list that cannot be opened counts as empty.
    QList<WorkstationList::Entry> stored() {
        auto list = WorkstationList::openExisting(w->sv.doclocation, w->sv.dtafile);
        return list ? list->entries() : QList<WorkstationList::Entry>();
    }
    // Opens PICKDATA and runs `drive` on it; false when the program ended.
    bool runPick(const std::function<void(PickDataScreen &)> &drive) {
        // The handler keeps a reference to `drive`, which is gone once `runPick` returns, so it
        // must not be called later. When the program was ended during `drive`, the exception
        // carries control out through `openScreen` to `survive`, which then returns false.
        onPick = [&](QDialog &d) {
            drive(static_cast<PickDataScreen &>(d));
            if (w->ui.ended)
                throw ProgramEnd{};
            return d.result();
        };
        return survive([&] { w->ui.openScreen(QStringLiteral("PICKDATA"), {}); });
    }
    // The folder has to exist before the database is made in it. The title put into POPPJ is what
    // the scan is expected to use as the description in the list; the project number plays no part
    // in these tests.
    void makeProject(const QString &folder, const QString &title) {
        QDir().mkpath(folder);
        w->makeProjectDatabase(folder);
        Record p(Schema::table(QStringLiteral("POPPJ")));
        p.set(QStringLiteral("PROJECTNO"), QStringLiteral("X"))
            .set(QStringLiteral("PROJTITLE"), title);
        Tables::insert(*ProjectDatabase::open(folder), p);
    }

private slots:
    // The registered lambdas look up the members when a screen opens, not now, so a test can
    // assign `onPick`, `onNew` and `onFind` after this has run.
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->ui.onScreen(QStringLiteral("PICKDATA"), [this](QDialog &d) { return onPick(d); });
        w->ui.onScreen(QStringLiteral("NEWPROJ"), [this](QDialog &d) { return onNew(d); });
        w->ui.onScreen(QStringLiteral("FINDDATA"), [this](QDialog &d) { return onFind(d); });
    }
    // Runs after each test. The messages have to be checked while `w` still exists, because it
    // holds the queue.
    void cleanup() {
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void firstStartShowsAnEmptyList() {
        // With the folder gone, opening the screen has to make both the folder and the list file,
        // which the last check of this test looks for.
        QDir(w->sv.doclocation).removeRecursively();
        QVERIFY(runPick([&](PickDataScreen &s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Pick Database"));
            QCOMPARE(s.list()->rowCount(), 0);
            // Without a row there is nothing to select or edit, so only adding is possible. The
            // save button belongs to editing and stays hidden until then.
            QVERIFY(!child<QPushButton>(&s, QStringLiteral("selectButton"))->isEnabled());
            QVERIFY(!child<QPushButton>(&s, QStringLiteral("editButton"))->isEnabled());
            QVERIFY(child<QPushButton>(&s, QStringLiteral("addButton"))->isEnabled());
            QVERIFY(child<QPushButton>(&s, QStringLiteral("saveButton"))->isHidden());
            QVERIFY(s.versionLabel()->text().startsWith(QStringLiteral("1.03 I\n")));
            QVERIFY(s.descriptionField()->isReadOnly());
            w->ui.expect(QStringLiteral("Exit Tollivant"), Ui::Answer::Yes,
                         QStringLiteral("Leave Now"));
            press(s.closeButton());
            QVERIFY(!s.isVisible());
        }));
        // Answering Yes closes the screen but does not end the program here, as `runPick` still
        // returns true. The empty data location is what shows that no project was picked.
        QVERIFY(w->sv.datalocation.isEmpty());
        QVERIFY(QFile::exists(listPath()));
    }

    // `kind` chooses how the list is spoiled, `title` is compared with the end of the message's
    // title, and `text` is the message to expect. A held list and a file that is no database give
    // the same message.
    void listThatCannotBeHadEndsTheProgram_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder, default") << "folder"
                                         << "Does not exist."
                                         << "Unable to use the default location";
        QTest::newRow("folder, -P") << "folderP"
                                    << "Does not exist."
                                    << "Unable to use the location specified as a parameter";
        QTest::newRow("held by another copy") << "held"
                                              << "QryFiles.dbc is Not Available."
                                              << "It seems to be locked!";
        QTest::newRow("not a database") << "text"
                                        << "QryFiles.dbc is Not Available."
                                        << "It seems to be locked!";
    }
    void listThatCannotBeHadEndsTheProgram() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Declared outside the branches so that the other process, where one is started, is still
        // there when PICKDATA tries to open the list.
        HolderProcess other;
        if (kind.startsWith(u"folder")) {
            // Below a file, so that the folder cannot be made.
            QFile blocker(w->root() + QStringLiteral("plainfile"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            w->sv.doclocation = blocker.fileName() + QStringLiteral("/ws/");
            // Both folder cases use the same impossible path. Only this flag differs, true for
            // `folder` and false for `folderP`, and it decides which of the two texts is shown.
            w->sv.docdefault = kind == u"folder";
        } else if (kind == u"held") {
            // The list has to be made and closed here first, so that the other process has a file
            // to hold.
            listRows({{QStringLiteral("A"), QStringLiteral("/a/")}});
            QVERIFY(other.start(QStringLiteral("dbholder"),
                                {QStringLiteral("list"), w->sv.doclocation, w->sv.dtafile}));
        } else {
            // The file is closed at the end of this block, so its text is on disk before the hash
            // is taken.
            QFile f(listPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("my own notes\n");
        }
        // Compared again at the end: a list that could not be opened must be left as it was, so a
        // user's own file under this name is not overwritten.
        const QByteArray before = fileHash(listPath());
        w->ui.expect(text, Ui::Answer::Ok);
        // Not expected to run, since no screen may open. It replaces the handler left by an
        // earlier test, whose captures are no longer valid.
        onPick = [](QDialog &) { return 0; };
        QVERIFY(!survive([&] { w->ui.openScreen(QStringLiteral("PICKDATA"), {}); }));
        QVERIFY(w->ui.shown.constFirst().title.endsWith(title));
        QCOMPARE(w->ui.shown.constFirst().icon, Ui::Icon::Warning);
        QCOMPARE(w->ui.screensOpened, QStringList());
        QCOMPARE(fileHash(listPath()), before);
    }

    void listIsInDescriptionOrderOnTheLastProject() {
        listRows({{QStringLiteral("GAMMA"), QStringLiteral("/g/")},
                  {QStringLiteral("ALPHA"), QStringLiteral("/a/")},
                  {QStringLiteral("BETA"), QStringLiteral("/b/")}});
        // Added as GAMMA, ALPHA, BETA, the rows sort to ALPHA 0, BETA 1, GAMMA 2. The screen has
        // to start on row 1 because of this name, and moving to row 2 must bring up the path
        // `/g/`.
        w->sv.lastproject = QStringLiteral("BETA");
        QVERIFY(runPick([&](PickDataScreen &s) {
            QCOMPARE(descriptions(s), QStringList({"ALPHA", "BETA", "GAMMA"}));
            QCOMPARE(s.descriptionField()->text(), QStringLiteral("BETA"));
            QCOMPARE(s.pathField()->text(), QStringLiteral("/b/"));
            s.list()->setCurrentRow(2);
            QCOMPARE(s.pathField()->text(), QStringLiteral("/g/"));
            // Leaves the screen with no question expected, unlike the close button and Escape,
            // which ask before leaving.
            s.reject();
        }));
    }

    void newProjectFolderFromTheNumber() {
        listRows({{QStringLiteral("OTHER"), w->sv.base_path + QStringLiteral("P/A/")}});
        onNew = [&](QDialog &d) {
            auto &n = static_cast<NewProjectScreen &>(d);
            // The test macros return without a value, which a handler returning int does not
            // allow, so they sit in a lambda called on the spot. A failed check leaves only that
            // lambda, and the button below is still pressed, so the dialog does not stay open.
            [&] {
                QCOMPARE(n.descriptionField()->text(), QStringLiteral("<NEW DATABASE>"));
                QCOMPARE(n.pathField()->text(), w->sv.base_path);
                QVERIFY(n.pathField()->isReadOnly());
                QCOMPARE(n.mainButton()->text(), QStringLiteral("Ok Create Me a New Project"));
                // The number `ab 12/3` becomes `AB 12/3` in the number and description. In the
                // folder name the space and the slash turn into underscores, giving `AB_12_3/`
                // below the base path.
                typeAndLeave(n.numberField(), QStringLiteral("ab 12/3"));
                QCOMPARE(n.numberField()->text(), QStringLiteral("AB 12/3"));
                QCOMPARE(n.descriptionField()->text(), QStringLiteral("AB 12/3"));
                QCOMPARE(n.pathField()->text(), w->sv.base_path + QStringLiteral("AB_12_3/"));
            }();
            press(n.mainButton());
            return d.result();
        };
        QVERIFY(runPick([&](PickDataScreen &s) {
            press(child<QPushButton>(&s, QStringLiteral("addButton")));
            // The option tells which way NEWPROJ was left: 1 after a new project was made, 3 after
            // a scan, and 0 when it was closed without result.
            QCOMPARE(w->sv.option, 1);
            QCOMPARE(s.descriptionField()->text(), QStringLiteral("AB 12/3"));
            QVERIFY(!s.editing());
            QVERIFY(child<QPushButton>(&s, QStringLiteral("selectButton"))->isEnabled());
            // The folder is made when the project is selected.
            QVERIFY(!QFileInfo::exists(w->sv.base_path + QStringLiteral("AB_12_3")));
            press(child<QPushButton>(&s, QStringLiteral("selectButton")));
            QVERIFY(!s.isVisible());
        }));
        // Selecting, not adding, is what makes the folder and fills these three variables. The
        // description serves as both the title and the last project.
        QCOMPARE(w->sv.datalocation, w->sv.base_path + QStringLiteral("AB_12_3/"));
        QCOMPARE(w->sv.projtitle, QStringLiteral("AB 12/3"));
        QCOMPARE(w->sv.lastproject, QStringLiteral("AB 12/3"));
        QVERIFY(QFileInfo(w->sv.base_path + QStringLiteral("AB_12_3")).isDir());
    }

    // An empty `message` means that the project is accepted. `base` is added to the base path,
    // below which `P/SUB/` and `Q/` are already listed.
    void newProjectRefusals_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("only replaced characters")
            << ""
            << "---"
            << ""
            << "You Must Specify a Unique Project Abbreviation";
        QTest::newRow("description taken") << ""
                                           << "NEW1"
                                           << "OTHER"
                                           << "A Project with this Description Already Exists";
        // The new folder would be `P/`, which contains the listed `P/SUB/`, so it is refused even
        // though the two paths differ.
        QTest::newRow("a listed one below it") << ""
                                               << "P"
                                               << "FRESH"
                                               << "An Entry For This Project Already Exists";
        // The other way round is allowed: `Q/B/` lies inside the listed `Q/` and is still added.
        QTest::newRow("below a listed one") << "Q/"
                                            << "B"
                                            << "DEEPER"
                                            << "";
    }
    void newProjectRefusals() {
        QFETCH(QString, base);
        QFETCH(QString, number);
        QFETCH(QString, description);
        QFETCH(QString, message);
        listRows({{QStringLiteral("OTHER"), w->sv.base_path + QStringLiteral("P/SUB/")},
                  {QStringLiteral("QUEUE"), w->sv.base_path + QStringLiteral("Q/")}});
        // Changed only after the rows are in, so that their paths stay on the original base path.
        w->sv.base_path += base;
        if (!message.isEmpty())
            w->ui.expect(message, Ui::Answer::Ok, QStringLiteral("Error"));
        bool closed = false;
        onNew = [&](QDialog &d) {
            auto &n = static_cast<NewProjectScreen &>(d);
            // The number comes first because it also fills in the description. A description typed
            // before it could be overwritten.
            typeAndLeave(n.numberField(), number);
            if (!description.isEmpty())
                typeAndLeave(n.descriptionField(), description);
            press(n.mainButton());
            // A refusal leaves NEWPROJ open, so the handler has to close it itself to get back to
            // the list.
            closed = !d.isVisible();
            if (!closed)
                press(n.closeButton());
            return d.result();
        };
        QVERIFY(runPick([&](PickDataScreen &s) {
            press(child<QPushButton>(&s, QStringLiteral("addButton")));
            s.reject();
        }));
        QCOMPARE(closed, message.isEmpty());
        // Two rows were listed beforehand, so an accepted project makes three and a refused one
        // leaves two.
        QCOMPARE(stored().size(), message.isEmpty() ? 3 : 2);
        QCOMPARE(w->sv.option, message.isEmpty() ? 1 : 0);
    }

    void entryTypedByHandOnTheList() {
        listRows({{QStringLiteral("TAKEN"), QStringLiteral("/t/")}});
        onNew = [&](QDialog &d) {
            auto &n = static_cast<NewProjectScreen &>(d);
            // This option makes no project. It sends the user back to PICKDATA, which then opens
            // an empty entry for editing.
            press(child<QRadioButton>(&d, QStringLiteral("option2")));
            [&] {
                QVERIFY(n.numberField()->isReadOnly());
                QVERIFY(n.pathField()->isReadOnly());
                QCOMPARE(n.mainButton()->text(),
                         QStringLiteral("Take Me Back and Let Me Look for The Project"));
            }();
            press(n.mainButton());
            return d.result();
        };
        const QString target = w->dataFolder(QStringLiteral("EXISTING"));
        QVERIFY(runPick([&](PickDataScreen &s) {
            press(child<QPushButton>(&s, QStringLiteral("addButton")));
            QVERIFY(s.editing());
            QCOMPARE(s.descriptionField()->text(), QStringLiteral("<NEW DATABASE>"));
            QVERIFY(s.pathField()->text().isEmpty());
            QVERIFY(!s.list()->isEnabled());
            QVERIFY(!child<QPushButton>(&s, QStringLiteral("addButton"))->isEnabled());
            QVERIFY(!child<QPushButton>(&s, QStringLiteral("folderButton"))->isHidden());
            auto *save = child<QPushButton>(&s, QStringLiteral("saveButton"));

            // Even abandoning the entry is refused while the description is still the placeholder,
            // so the screen remains in editing.
            w->ui.expect(QStringLiteral("You must change the project description to something "
                                        "more meaningful."));
            press(child<QPushButton>(&s, QStringLiteral("abandonButton")));
            QVERIFY(s.editing());
            // Adding something to the placeholder is not enough: a text that still begins with it
            // is refused on saving.
            typeAndLeave(s.descriptionField(), QStringLiteral("<NEW DATABASE> 2"));
            w->ui.expect(QStringLiteral("You must change the description to something more "
                                        "meaningful!"));
            press(save);
            // Lower case does not make a description unique, so `taken` clashes with the listed
            // TAKEN.
            typeAndLeave(s.descriptionField(), QStringLiteral("taken"));
            // The path is typed without its final slash, and the field has to put it back.
            typeAndLeave(s.pathField(), target.chopped(1));
            QCOMPARE(s.pathField()->text(), target);
            w->ui.expect(QStringLiteral("Sorry a project with this description Already Exists"));
            press(save);
            typeAndLeave(s.descriptionField(), QStringLiteral("by hand"));
            // Neither the leading space nor the small letter may hide the drive from the check.
            typeAndLeave(s.pathField(), QStringLiteral(" a:\\PROJ"));
            w->ui.expect(QStringLiteral("will not allow a project to be created on either an A: "
                                        "or B: drive"),
                         Ui::Answer::Ok, QStringLiteral("Problem"));
            press(save);
            QVERIFY(s.editing());
            // Sets the answer of the folder dialog in advance, so it has to come before the press
            // that opens it.
            w->ui.chooseNext(target);
            press(child<QPushButton>(&s, QStringLiteral("folderButton")));
            QCOMPARE(s.pathField()->text(), target);
            press(save);
            QVERIFY(!s.editing());
            // The new entry is sorted in ahead of TAKEN and remains the current one.
            QCOMPARE(descriptions(s), QStringList({"BY HAND", "TAKEN"}));
            QCOMPARE(s.descriptionField()->text(), QStringLiteral("BY HAND"));
            s.reject();
        }));
        QCOMPARE(stored().size(), 2);
        QCOMPARE(stored().constFirst().path, target);
    }

    void scanAddsTheUnlistedProjects() {
        const QString base = w->root() + QStringLiteral("scan/");
        makeProject(base + QStringLiteral("LISTED/"), QStringLiteral("LISTED ONE"));
        makeProject(base + QStringLiteral("NEWONE/"), QStringLiteral("FOUND PROJECT"));
        // A folder without a database counts as a possibility without data, while the plain file
        // beside it is not counted at all.
        QDir().mkpath(base + QStringLiteral("EMPTY"));
        QFile(base + QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);
        listRows({{QStringLiteral("LISTED ONE"), base + QStringLiteral("LISTED/")}});

        // The three messages belong to the three presses in the handler, in the same order. The
        // first two leave the screen open for another try.
        w->ui.expect(QStringLiteral("Sorry the path you have specified is NOT valid"),
                     Ui::Answer::Ok, QStringLiteral("Problem"));
        w->ui.expect(QStringLiteral("Sorry - No Project Folders Found in specified location"),
                     Ui::Answer::Ok, QStringLiteral("No Data"));
        // LISTED, NEWONE and EMPTY make the three located: NEWONE is added, LISTED was there
        // already and EMPTY has no data, so the three counts below add up to the first.
        w->ui.expect(QStringLiteral("Located :3 'Real' Possibilities.\nADDED :1 Project(s) to "
                                    "the list.\n1 Project(s) were found, but already existed in "
                                    "the list.\n1 Folder(s) without any data to add."),
                     Ui::Answer::Ok, QStringLiteral("Done"));
        onNew = [&](QDialog &d) {
            auto &n = static_cast<NewProjectScreen &>(d);
            press(child<QRadioButton>(&d, QStringLiteral("option3")));
            [&] { QVERIFY(!n.pathField()->isReadOnly()); }();
            typeAndLeave(n.pathField(), w->root() + QStringLiteral("nowhere"));
            press(n.mainButton());
            // `mkpath` makes `file.txt` a folder too, not a file. The scan is still expected to
            // find no project folders here.
            QDir().mkpath(w->root() + QStringLiteral("nothing/file.txt"));
            typeAndLeave(n.pathField(), w->root() + QStringLiteral("nothing"));
            press(n.mainButton());
            typeAndLeave(n.pathField(), base.chopped(1));
            press(n.mainButton());
            return d.result();
        };
        QVERIFY(runPick([&](PickDataScreen &s) {
            press(child<QPushButton>(&s, QStringLiteral("addButton")));
            QCOMPARE(w->sv.option, 3);
            QCOMPARE(descriptions(s), QStringList({"FOUND PROJECT", "LISTED ONE"}));
            s.reject();
        }));
        const auto rows = stored();
        // The found project comes first because FOUND PROJECT sorts before LISTED ONE.
        QCOMPARE(rows.constFirst().path, base + QStringLiteral("NEWONE/"));
    }

    void deleteKeepsTheProjectFolder() {
        const QString folder = w->dataFolder(QStringLiteral("KEEP"));
        listRows({{QStringLiteral("A"), QStringLiteral("/a/")},
                  {QStringLiteral("B"), folder},
                  {QStringLiteral("C"), QStringLiteral("/c/")}});
        w->sv.lastproject = QStringLiteral("B");
        QVERIFY(runPick([&](PickDataScreen &s) {
            auto *remove = child<QPushButton>(&s, QStringLiteral("deleteButton"));
            // No must leave all three rows. The question comes back for each deletion, so each
            // later press queues its own Yes.
            w->ui.expect(QStringLiteral("Are You Sure"), Ui::Answer::No,
                         QStringLiteral("Delete DataLocation"));
            press(remove);
            QCOMPARE(s.list()->rowCount(), 3);
            w->ui.expect(QStringLiteral("Are You Sure"), Ui::Answer::Yes);
            press(remove);
            QCOMPARE(descriptions(s), QStringList({"A", "C"}));
            // After B is removed from the middle, the row above it becomes current, not C below
            // it.
            QCOMPARE(s.descriptionField()->text(), QStringLiteral("A"));
            w->ui.expect(QStringLiteral("Are You Sure"), Ui::Answer::Yes);
            press(remove);
            w->ui.expect(QStringLiteral("Are You Sure"), Ui::Answer::Yes);
            press(remove);
            QCOMPARE(s.list()->rowCount(), 0);
            QVERIFY(!child<QPushButton>(&s, QStringLiteral("selectButton"))->isEnabled());
            QVERIFY(s.descriptionField()->text().isEmpty());
            s.reject();
        }));
        QVERIFY(QDir(folder).exists());
    }

    void folderThatCannotBeMadeKeepsTheListOpen() {
        QFile blocker(w->root() + QStringLiteral("plainfile"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The first path lies below a plain file, so it cannot be made. The second is a relative
        // path on systems without drive letters, and it has to be refused instead of being made
        // below the current folder.
        listRows({{QStringLiteral("BAD"), blocker.fileName() + QStringLiteral("/sub/")},
                  {QStringLiteral("RELATIVE"), QStringLiteral("S:\\PROJECTS\\X\\")}});
        QVERIFY(runPick([&](PickDataScreen &s) {
            for (int row = 0; row < 2; ++row) {
                s.list()->setCurrentRow(row);
                w->ui.expect(QStringLiteral("System Problem - Unable to Access/Create Folder"));
                press(child<QPushButton>(&s, QStringLiteral("selectButton")));
                QVERIFY(s.isVisible());
            }
            // Escape asks the same question as the close button, and No keeps the list open.
            w->ui.expect(QStringLiteral("Exit Tollivant"), Ui::Answer::No);
            QTest::keyClick(&s, Qt::Key_Escape);
            QVERIFY(s.isVisible());
            s.reject();
        }));
    }

    void findByDescription() {
        listRows({{QStringLiteral("CAR PARK"), QStringLiteral("/1/")},
                  {QStringLiteral("HOSPITAL"), QStringLiteral("/2/")},
                  {QStringLiteral("PARKING DECK"), QStringLiteral("/3/")},
                  {QStringLiteral("STATION PARK"), QStringLiteral("/4/")}});
        struct Step {
            const char *option;
            const char *text;
            bool fromFirst;
            const char *expected; // empty: not found
        };
        // The rows are CAR PARK 0, HOSPITAL 1, PARKING DECK 2, STATION PARK 3, and each step goes
        // on from where the last one stopped. Ending in `park` finds row 0, then row 3, then
        // nothing. Starting with it finds row 2. `SPIT` occurs only in row 1, behind the current
        // row, and the search does not wrap round. Empty text matches any row, so it moves on to
        // row 3.
        const QList<Step> steps = {
            {"endsOption", "park", true, "CAR PARK"},
            {"endsOption", "park", false, "STATION PARK"},
            {"endsOption", "park", false, ""},
            {"startsOption", "park", true, "PARKING DECK"},
            {"containsOption", "SPIT", false, ""},
            {"containsOption", "", false, "STATION PARK"},
        };
        // Shared by both handlers: the loop in PICKDATA advances it and the FINDDATA handler reads
        // it. A separate counter in the loop would leave the search on the first step.
        int step = 0;
        onFind = [&](QDialog &d) {
            auto &f = static_cast<FindDataScreen &>(d);
            const Step &s = steps.at(step);
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Find Project"));
                QCOMPARE(f.messageLine()->text(),
                         QStringLiteral("Enter Details to search for project"));
                QVERIFY(child<QRadioButton>(&d, QStringLiteral("containsOption"))->isChecked());
            }();
            press(child<QRadioButton>(&d, QString::fromLatin1(s.option)));
            QTest::keyClicks(f.descriptionField(), QString::fromLatin1(s.text));
            if (!*s.expected)
                w->ui.expect(QStringLiteral("Cannot Locate Any Projects "), Ui::Answer::Ok,
                             QStringLiteral("Error"));
            press(s.fromFirst ? f.searchFirstButton() : f.searchCurrentButton());
            // A hit closes the search screen by itself. After a miss it stays open for another try
            // and has to be closed here.
            if (!*s.expected) {
                [&] { QVERIFY(d.isVisible()); }();
                press(f.closeButton());
            }
            return d.result();
        };
        QVERIFY(runPick([&](PickDataScreen &s) {
            QString previous = s.descriptionField()->text();
            for (step = 0; step < steps.size(); ++step) {
                press(child<QPushButton>(&s, QStringLiteral("findButton")));
                const QString expected = QString::fromLatin1(steps.at(step).expected);
                // A search without a hit must leave the list on the row it was on.
                QCOMPARE(s.descriptionField()->text(), expected.isEmpty() ? previous : expected);
                previous = s.descriptionField()->text();
            }
            s.reject();
        }));
    }

    void fromAnEmptyWorkstationToTheMainMenuAndBack() {
        QDir(w->sv.doclocation).removeRecursively();
        // Default query types saved from a project of the current structure: the new database
        // drops their financial labels, and the upgrade gives them the standard texts.
        const TableDef &types = Schema::table(QStringLiteral("POPTQTYP"));
        // The folder has to be there before the table is written into it.
        QDir().mkpath(w->sv.whereami + QStringLiteral("DEFAULTS"));
        Record type(types);
        type.set(QStringLiteral("CODE"), QStringLiteral("TQ"))
            .set(QStringLiteral("VALUEEST"), QStringLiteral("Own label"));
        FreeTable::write(w->sv.whereami + QStringLiteral("DEFAULTS/POPTQTYP.DBF"), types, {type});
        const QString project = w->sv.base_path + QStringLiteral("HOSP1/");
        // PICKDATA opens twice in this test: the first pass makes and selects a project, the
        // second comes after the main menu and leaves the program.
        int passes = 0;
        onPick = [&](QDialog &d) {
            auto &s = static_cast<PickDataScreen &>(d);
            if (passes++ == 0) {
                press(child<QPushButton>(&s, QStringLiteral("addButton")));
                press(child<QPushButton>(&s, QStringLiteral("selectButton")));
            } else {
                [&] {
                    // Back on the project just left.
                    QCOMPARE(s.descriptionField()->text(), QStringLiteral("HOSP1"));
                }();
                w->ui.expect(QStringLiteral("Exit Tollivant"), Ui::Answer::Yes);
                press(s.closeButton());
            }
            return d.result();
        };
        onNew = [&](QDialog &d) {
            auto &n = static_cast<NewProjectScreen &>(d);
            // Here the field is not left before the button is pressed, so the button has to work
            // from text that was only typed. `hosp1` must still lead to `HOSP1/`.
            QTest::keyClicks(n.numberField(), QStringLiteral("hosp1"));
            press(n.mainButton());
            return d.result();
        };
        w->ui.onScreen(QStringLiteral("DATAMAKE"), [](QDialog &d) {
            press(d.findChild<QPushButton *>(QStringLiteral("okButton")));
            return d.result();
        });
        w->ui.onScreen(QStringLiteral("MAKETABL"), [](QDialog &d) {
            // This screen does its work and closes without a press, so the test only lets events
            // run, for at most 20 seconds. Should it take longer, the checks after the loop have
            // to show it.
            const bool closed = QTest::qWaitFor([&] { return !d.isVisible(); }, 20000);
            Q_UNUSED(closed);
            return d.result();
        });
        QString upgradeText;
        w->ui.onScreen(QStringLiteral("STRUCTUR"), [&](QDialog &d) {
            auto &u = static_cast<StructureUpgradeScreen &>(d);
            press(u.updateButton());
            // Read before the press on Done, while the screen with its text box is still there.
            upgradeText = u.textBox()->toPlainText();
            press(u.doneButton());
            return d.result();
        });
        QString version;
        QString label;
        // Stands in for the main menu and returns at once, which sends the loop back to PICKDATA.
        // The version and the label are read here because the project is open at this point; by
        // the end of the run it has been left.
        w->ui.fakeScreen(QStringLiteral("MENUMAIN"), [&](const QVariantList &) {
            Database &db = w->context->project();
            version = StructureCheck::databaseVersion(db);
            label = Tables::selectOne(db, types)->trimmed(QStringLiteral("VALUEEST"));
            return 0;
        });
        MainLoop loop(*w->context);
        // The loop is left only by the end of the program, after Yes in the second PICKDATA, so
        // `survive` has to return false.
        QVERIFY(!survive([&] { loop.run(); }));
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "NEWPROJ", "DATAMAKE", "MAKETABL",
                                                   "STRUCTUR", "MENUMAIN", "PICKDATA"}));
        QCOMPARE(version, QStringLiteral("1.03"));
        // The saved default said `Own label`. The standard text here shows that the label was
        // dropped and then filled in by the upgrade.
        QCOMPARE(label, QStringLiteral("Estimated Value"));
        // The new database goes through each structure step in turn, not straight to the last one.
        QVERIFY(upgradeText.contains(QStringLiteral("Updating structure to: 1.01\n"
                                                    "Updating structure to: 1.02\n"
                                                    "Updating structure to: 1.03\n"
                                                    "Update Completed")));
        QVERIFY(ProjectDatabase::exists(project));
        // Leaving clears the data location but keeps the last project, which is the name the list
        // opens on next time.
        QVERIFY(w->sv.datalocation.isEmpty());
        QCOMPARE(w->sv.lastproject, QStringLiteral("HOSP1"));
    }
};

QTEST_MAIN(TestWorkstationList)
#include "tst_workstationlist.moc"
