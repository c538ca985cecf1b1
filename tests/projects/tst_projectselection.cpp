/*
 * Works the MENUPROJ dialog as a user would, and calls ProjectDetails directly where only the
 * stored records matter. runMenu keeps a handler and opens the screen; the hook installed by init
 * then passes the open dialog to that handler, which presses buttons and checks boxes before
 * control returns to the test. Tests that touch tables call newDatabase first, since db() reaches
 * the project through the context. Messages have to be queued before runMenu, because the whole
 * dialog runs inside that call, and cleanup fails when one was not shown. Results are read from
 * the tables and from the shared values in wp->sv.
 */
#include "core/projects/projectdetails.h"
#include "projectfixture.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Fixture;

// MENUPROJ: creating the project of a new database, and selecting or editing an existing one.
class TestProjectSelection : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> wp;

    // Fetched anew at each call, because init replaces the workplace and a reference kept from an
    // earlier test would dangle.
    Database &db() { return wp->context->project(); }
    // The folder name matters: in a database without a project the screen proposes it as the
    // project number.
    void newDatabase(const QString &folderName = QStringLiteral("PROJ1")) {
        wp->makeProjectDatabase(wp->dataFolder(folderName));
    }
    // Opens MENUPROJ and drives it with the handler.
    std::function<void(QDialog &)> m_handler;
    // The handler is stored before the screen opens, as the hook reads it during openScreen. The
    // starting value -1 is neither Accepted (1) nor Rejected (0), so a result that was never
    // assigned cannot pass for either.
    int runMenu(std::function<void(QDialog &)> handler) {
        m_handler = std::move(handler);
        int result = -1;
        survive([&] { result = wp->ui.openScreen(QStringLiteral("MENUPROJ"), {}); });
        return result;
    }
    static QString message(QDialog &d) { return w<QLabel>(d, "messageLine")->text(); }

private slots:
    void init() {
        wp = std::make_unique<UiWorkplace>();
        // Installed on every new workplace, while the handler is looked up only when the screen
        // opens. The 0 returned here is not what runMenu reports: existingProjectIsSelected gets
        // Accepted through this same hook.
        wp->ui.onScreen(QStringLiteral("MENUPROJ"), [this](QDialog &d) {
            m_handler(d);
            return 0;
        });
    }
    void cleanup() {
        // Messages still waiting mean that a question or an error did not come up; they are listed
        // in the failure text.
        QVERIFY2(wp->ui.allMessagesShown(), qPrintable(wp->ui.pendingMessages().join(u'|')));
        wp.reset();
    }

    void cleanNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Both & and the inner blank become underscores, giving six characters, and four blanks
        // fill the number up to ten.
        QTest::newRow("folder name") << "A&B 12"
                                     << "A_B_12    ";
        // A leading blank is replaced like an inner one. The result is exactly ten characters
        // long, so no padding follows.
        QTest::newRow("every replaced character") << " A/B\\C+D.E"
                                                  << "_A_B_C_D_E";
        // Were the blanks replaced first, the number would come out as P1___.
        QTest::newRow("trailing blanks dropped first") << "P1   "
                                                       << "P1        ";
        // Twelve characters are typed and the last two are dropped.
        QTest::newRow("cut to ten") << "ABCDEFGHIJKL"
                                    << "ABCDEFGHIJ";
        // Dropping the trailing blanks leaves nothing to replace, so the result is ten blanks and
        // not underscores.
        QTest::newRow("blank") << "   "
                               << "          ";
    }
    void cleanNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // Compared with its padding, as the result is always expected at the full width of ten.
        QCOMPARE(ProjectDetails::cleanNumber(typed), kept);
    }

    void newDatabaseProposesFolderNameAndCleansItOnLeaving() {
        // A name with characters that cleaning replaces, so that the proposed and the cleaned
        // number differ.
        newDatabase(QStringLiteral("A&B 12"));
        wp->sv.projtitle = QStringLiteral("Harbour Works");
        // Asked on closing although nothing was saved.
        wp->ui.expect(QStringLiteral("You May Have Modified The Project Details.\nDo you want to "
                                     "apply them from Now"),
                      Ui::Answer::No, QStringLiteral("Modified Details"));
        runMenu([&](QDialog &d) {
            auto *number = w<QLineEdit>(d, "projectNo");
            // The folder name is proposed as it stands; it is cleaned only when the box is left.
            QCOMPARE(number->text(), QStringLiteral("A&B 12"));
            QVERIFY(number->isEnabled());
            QCOMPARE(w<QLineEdit>(d, "projectTitle")->text(), QStringLiteral("Harbour Works"));
            QCOMPARE(message(d), QStringLiteral("Complete Project No. & Title - Then Click on "
                                                "'Save Project Details' to Save."));
            QVERIFY(w(d, "saveButton")->isVisible());
            QVERIFY(!w(d, "editButton")->isVisible());
            QVERIFY(!w(d, "selectButton")->isVisible());
            // Return counts as leaving the box. The cleaned number is shown without the blanks
            // that pad it in the table.
            QTest::keyClick(number, Qt::Key_Return);
            QCOMPARE(number->text(), QStringLiteral("A_B_12"));
            // Typed characters turn upper case in both boxes.
            number->clear();
            // The blank is still there because the box has not been left since; only the case
            // changes while typing.
            QTest::keyClicks(number, QStringLiteral("ab 1"));
            QCOMPARE(number->text(), QStringLiteral("AB 1"));
            auto *title = w<QLineEdit>(d, "projectTitle");
            title->clear();
            QTest::keyClicks(title, QStringLiteral("new quay"));
            QCOMPARE(title->text(), QStringLiteral("NEW QUAY"));
            QVERIFY(press(w(d, "closeButton")));
        });
        // Neither the proposed nor the typed number may become the current project without saving.
        QVERIFY(wp->sv.project.isEmpty());
    }

    void savingCreatesTheProject() {
        newDatabase();
        wp->ui.expect(QStringLiteral("You May Have Modified"), Ui::Answer::No);
        runMenu([&](QDialog &d) {
            // Set directly, not typed, and with a blank inside: it must still be stored as AB_7.
            w<QLineEdit>(d, "projectNo")->setText(QStringLiteral("ab 7"));
            w<QLineEdit>(d, "projectTitle")->setText(QStringLiteral("NORTH WING"));
            QVERIFY(press(w(d, "saveButton")));
            QCOMPARE(message(d), QStringLiteral("Click 'Select Project' to continue, or 'Edit "
                                                "Project' to set Defaults "));
            // After saving, the boxes are locked and the save button gives way to the edit and
            // select buttons.
            QVERIFY(!w<QWidget>(d, "projectNo")->isEnabled());
            QVERIFY(!w<QWidget>(d, "projectTitle")->isEnabled());
            QVERIFY(!w(d, "saveButton")->isVisible());
            QVERIFY(w(d, "editButton")->isVisible());
            QVERIFY(w(d, "selectButton")->isVisible());
            // The screen is marked modified: closing asks.
            QVERIFY(press(w(d, "closeButton")));
        });
        // Saving itself makes the project current; answering No on closing does not take that
        // back.
        QCOMPARE(wp->sv.project, QStringLiteral("AB_7"));
        const auto project = ProjectDetails::findProject(db(), QStringLiteral("AB_7"));
        QVERIFY(project);
        // text() keeps the padding, so the four characters of AB_7 are followed by six blanks.
        // trimmed() in the next check drops it.
        QCOMPARE(project->text(QStringLiteral("PROJECTNO")), QStringLiteral("AB_7      "));
        QCOMPARE(project->trimmed(QStringLiteral("PROJTITLE")), QStringLiteral("NORTH WING"));
        // Creation also adds the project's own company row and names it after the project title.
        const auto own = Tables::selectOne(db(), table("POPNM"),
                                           QStringLiteral("WHERE NAMEREF = ?"), {projectOwnRef});
        QVERIFY(own);
        QCOMPARE(own->trimmed(QStringLiteral("NAME")), QStringLiteral("NORTH WING"));
        QCOMPARE(desc(db(), QStringLiteral("TR")), QStringLiteral("Trans No."));
        // A new database has no DT value, as the refusals test checks, so this one must come from
        // the creation.
        QCOMPARE(desc(db(), QStringLiteral("DT")), QStringLiteral("UK"));
        QVERIFY(flag(db(), QStringLiteral("BK")));
    }

    void refusals_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "    "
                               << "Project Must Be Entered";
        QTest::newRow("copyshop") << "COPYSHOP"
                                  << "'COPYSHOP' is not allowed as a project "
                                     "name - it is used for Print Shop Requests";
        // The ban covers whatever begins with the word, not just the word itself. Only the start
        // of the message is given here.
        QTest::newRow("begins with copyshop") << "COPYSHOP2"
                                              << "'COPYSHOP' is not allowed";
        QTest::newRow("typed in lower case") << "copyshop"
                                             << "'COPYSHOP' is not allowed";
        // Cleaning turns "P 1" into P_1, which the test has already added. The check for
        // duplicates therefore has to use the cleaned number.
        QTest::newRow("already there") << "P 1"
                                       << "Project Already Exists";
    }
    void refusals() {
        QFETCH(QString, number);
        QFETCH(QString, text);
        newDatabase();
        // A record with a blank number keeps the screen in entry; P_1 is already taken.
        addProject(db(), QString(), QString());
        addProject(db(), QStringLiteral("P_1"), QStringLiteral("OLD"));
        const qint64 before = rows(db(), "POPPJ");
        // Two messages in this order: the refusal at the press, then the question on closing.
        wp->ui.expect(text, Ui::Answer::Ok, QStringLiteral("Error"));
        wp->ui.expect(QStringLiteral("You May Have Modified"), Ui::Answer::No);
        runMenu([&](QDialog &d) {
            QVERIFY(w(d, "saveButton")->isVisible());
            w<QLineEdit>(d, "projectNo")->setText(number);
            QVERIFY(press(w(d, "saveButton")));
            // A refusal leaves the dialog open and still in entry, so the user can correct the
            // number.
            QVERIFY(d.isVisible());
            QVERIFY(w(d, "saveButton")->isVisible());
            QVERIFY(press(w(d, "closeButton")));
        });
        QCOMPARE(wp->ui.shown.first().icon, Ui::Icon::Warning);
        // A refused number must leave no trace: no project record, no company row, no parameters
        // and no current project.
        QCOMPARE(rows(db(), "POPPJ"), before);
        QCOMPARE(rows(db(), "POPNM"), 0);
        QVERIFY(desc(db(), QStringLiteral("DT")).isEmpty());
        QVERIFY(wp->sv.project.isEmpty());
    }

    void creationKeepsExistingParameters() {
        newDatabase();
        // These values differ from what creation writes in an empty database, UK and true, so
        // overwriting them would be noticed.
        setDesc(db(), QStringLiteral("DT"), QStringLiteral("US"));
        setFlag(db(), QStringLiteral("BK"), false);
        wp->sv.backupwarning = true;
        // With a company row already there, creation must neither rename it nor add a second one.
        Record own(table("POPNM"));
        own.set(QStringLiteral("NAMEREF"), projectOwnRef).set(QStringLiteral("NAME"), "KEPT");
        Tables::insert(db(), own);
        QCOMPARE(
            ProjectDetails::createProject(db(), wp->sv, QStringLiteral("X1"), QStringLiteral("T")),
            ProjectDetails::CreateOutcome::Created);
        QCOMPARE(desc(db(), QStringLiteral("DT")), QStringLiteral("US"));
        QVERIFY(!flag(db(), QStringLiteral("BK")));
        QCOMPARE(rows(db(), "POPNM"), 1);
        // No condition is needed, as the line before has shown that there is just one row.
        const auto kept = Tables::selectOne(db(), table("POPNM"));
        QCOMPARE(kept->trimmed(QStringLiteral("NAME")), QStringLiteral("KEPT"));
        // Reading DT alone would not reveal a second record with the same code, so the records are
        // counted.
        QCOMPARE(Tables::count(db(), table("POPPM"), QStringLiteral("WHERE CODE = ?"),
                               {QStringLiteral("DT")}),
                 1);
    }

    void creationStartsFromTheDefaultProjectRecords() {
        newDatabase();
        // The records for a new project are looked for in this folder below whereami.
        const QString defaults = wp->sv.whereami + QStringLiteral("DEFAULTS/");
        QDir().mkpath(defaults);
        // Two records, told apart by the logo, to show which of them turns into the new project.
        Record first(table("POPPJ"));
        first.set(QStringLiteral("PROJECTNO"), QStringLiteral("FIRST"));
        Record last(table("POPPJ"));
        last.set(QStringLiteral("PROJECTNO"), QStringLiteral("TEMPLATE"))
            .set(QStringLiteral("LOGO"), QByteArray("BMlogo"));
        FreeTable::write(defaults + QStringLiteral("POPPJ.DBF"), table("POPPJ"), {first, last});
        QCOMPARE(ProjectDetails::createProject(db(), wp->sv, QStringLiteral("NEW"),
                                               QStringLiteral("NEW TITLE")),
                 ProjectDetails::CreateOutcome::Created);
        // Both default records are copied. The last becomes NEW: it gets the new number and title
        // but keeps its logo, and TEMPLATE is no longer found as a number.
        QCOMPARE(rows(db(), "POPPJ"), 2);
        const auto project = ProjectDetails::findProject(db(), QStringLiteral("NEW"));
        QVERIFY(project);
        QCOMPARE(project->trimmed(QStringLiteral("PROJTITLE")), QStringLiteral("NEW TITLE"));
        QCOMPARE(project->blob(QStringLiteral("LOGO")), QByteArray("BMlogo"));
        QVERIFY(!ProjectDetails::findProject(db(), QStringLiteral("TEMPLATE")));
    }

    void unreadableDefaultsGiveABlankStart() {
        newDatabase();
        const QString defaults = wp->sv.whereami + QStringLiteral("defaults/");
        QDir().mkpath(defaults);
        QFile junk(defaults + QStringLiteral("poppj.dbf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a table");
        // Closing flushes the text to disk, so that the creation meets the unreadable content and
        // not an empty file.
        junk.close();
        // A null title is accepted as well, and unreadable defaults do not make the creation fail.
        QCOMPARE(ProjectDetails::createProject(db(), wp->sv, QStringLiteral("NEW"), QString()),
                 ProjectDetails::CreateOutcome::Created);
        // Just the new project's record, with nothing taken over from the defaults.
        QCOMPARE(rows(db(), "POPPJ"), 1);
        QVERIFY(ProjectDetails::findProject(db(), QStringLiteral("NEW"))
                    ->blob(QStringLiteral("LOGO"))
                    .isEmpty());
    }

    void existingProjectIsSelected() {
        newDatabase();
        // B2 is added first, yet A1 is to be shown: with no project loaded the lowest number
        // counts, not the oldest record.
        addProject(db(), QStringLiteral("B2"), QStringLiteral("SECOND"));
        addProject(db(), QStringLiteral("A1"), QStringLiteral("FIRST"));
        // With this flag off, selecting must not open WARNBACK; neverBackedUpWarnsAtEverySelection
        // covers the other case.
        setFlag(db(), QStringLiteral("BK"), false);
        setFlag(db(), QStringLiteral("UT"), true);
        const int result = runMenu([&](QDialog &d) {
            QCOMPARE(w<QLineEdit>(d, "projectNo")->text(), QStringLiteral("A1"));
            QCOMPARE(w<QLineEdit>(d, "projectTitle")->text(), QStringLiteral("FIRST"));
            QVERIFY(!w(d, "saveButton")->isVisible());
            QVERIFY(w(d, "editButton")->isEnabled());
            // Selecting closes the dialog by itself and gives Accepted; no closing question is
            // queued, because none is to come.
            QVERIFY(press(w(d, "selectButton")));
            QVERIFY(!d.isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(wp->sv.project, QStringLiteral("A1"));
        QCOMPARE(wp->sv.projtitle, QStringLiteral("FIRST"));
        // Follows the UT flag set above, which selecting copies into the shared values.
        QVERIFY(wp->sv.usetqtemplates);
        QVERIFY(!wp->ui.screensOpened.contains(QStringLiteral("WARNBACK")));
    }

    void positionedOnTheLoadedProject() {
        newDatabase();
        addProject(db(), QStringLiteral("A1"), QStringLiteral("FIRST"));
        addProject(db(), QStringLiteral("B2"), QStringLiteral("SECOND"));
        // A1 would come first by number, so showing B2 proves that the loaded project takes
        // precedence.
        wp->sv.project = QStringLiteral("B2");
        runMenu([&](QDialog &d) {
            QCOMPARE(w<QLineEdit>(d, "projectNo")->text(), QStringLiteral("B2"));
            QVERIFY(press(w(d, "closeButton")));
        });
        // Closing with the loaded project shown and nothing edited asks no question.
        QVERIFY(wp->ui.shown.isEmpty());
    }

    void viewOnlyRightsDisableEditing() {
        newDatabase();
        addProject(db(), QStringLiteral("A1"), QStringLiteral("FIRST"));
        wp->sv.userid = QStringLiteral("U");
        // The question comes although nothing was edited. Here no project is loaded, whereas
        // positionedOnTheLoadedProject has one and closes without being asked.
        wp->ui.expect(QStringLiteral("You May Have Modified"), Ui::Answer::No);
        runMenu([&](QDialog &d) {
            QVERIFY(w(d, "editButton")->isVisible());
            QVERIFY(!w(d, "editButton")->isEnabled());
            // Selecting stays possible; only editing is withheld.
            QVERIFY(w(d, "selectButton")->isEnabled());
            QVERIFY(press(w(d, "closeButton")));
        });
    }

    void neverBackedUpWarnsAtEverySelection() {
        newDatabase();
        addProject(db(), QStringLiteral("A1"), QStringLiteral("FIRST"));
        setFlag(db(), QStringLiteral("BK"), true);
        acceptWarning(*wp);
        for (int round = 0; round < 2; ++round) {
            // Cleared so that both rounds start without a loaded project.
            wp->sv.project.clear();
            runMenu([&](QDialog &d) { QVERIFY(press(w(d, "selectButton"))); });
        }
        // One warning for each round: accepting the first does not silence the second.
        QCOMPARE(wp->ui.screensOpened.count(QStringLiteral("WARNBACK")), 2);
    }

    void editingOpensDetailsAndMarksModified() {
        newDatabase();
        addProject(db(), QStringLiteral("A1"), QStringLiteral("FIRST"));
        wp->sv.project = QStringLiteral("A1");
        // Both flags are on, so that the checks at the end show Yes passing them over and not
        // merely finding them off.
        setFlag(db(), QStringLiteral("UT"), true);
        setFlag(db(), QStringLiteral("BK"), true);
        QVariantList passed;
        // Stands in for the details screen: it notes the arguments and changes the title in the
        // table, as an edit would.
        wp->ui.fakeScreen(QStringLiteral("EDITPROJ"), [&](const QVariantList &args) {
            passed = args;
            // No condition is given, so each record is updated; here there is only A1.
            Tables::update(db(), table("POPPJ"),
                           {{QStringLiteral("PROJTITLE"), QStringLiteral("RENAMED")}}, {}, {});
            return 1;
        });
        wp->ui.expect(QStringLiteral("You May Have Modified"), Ui::Answer::Yes,
                      QStringLiteral("Modified Details"));
        runMenu([&](QDialog &d) {
            QVERIFY(press(w(d, "editButton")));
            // The dialog must read the record again after the details screen returns, or it would
            // still show FIRST.
            QCOMPARE(w<QLineEdit>(d, "projectTitle")->text(), QStringLiteral("RENAMED"));
            QVERIFY(press(w(d, "closeButton")));
        });
        // The number is passed on without its padding.
        QCOMPARE(passed, QVariantList{QStringLiteral("A1")});
        // Yes applies the project without the templates flag and without the reminder.
        QCOMPARE(wp->sv.projtitle, QStringLiteral("RENAMED"));
        QVERIFY(!wp->sv.usetqtemplates);
        QVERIFY(wp->sv.backupwarning);
        QVERIFY(!wp->ui.screensOpened.contains(QStringLiteral("WARNBACK")));
    }

    void escapeWorksTheCloseButton() {
        newDatabase();
        wp->ui.expect(QStringLiteral("You May Have Modified"), Ui::Answer::Yes);
        // The key goes to the dialog itself, not to a button. The closing question must still
        // come, so Escape may not simply dismiss the window.
        const int result = runMenu([&](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); });
        QCOMPARE(result, int(QDialog::Rejected));
        // Nothing was saved, so Yes leaves no project.
        QVERIFY(wp->sv.project.isEmpty());
    }
};

// The dialogs are widgets and need the QApplication that this main() creates. As the class lives
// in a source file, its moc output has to be included after it.
QTEST_MAIN(TestProjectSelection)
#include "tst_projectselection.moc"
