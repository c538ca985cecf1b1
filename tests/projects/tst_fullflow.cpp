/*
 * Plays a whole session against the main loop. A handler for each expected screen is queued first,
 * then loop.run() opens the screens and the handlers press their buttons, until quitting ends the
 * run. Handlers for the same screen are used in the order they were added, which is how the second
 * pass gets different answers. Afterwards the order of screens, the window captions, the session
 * values and the database on disk are compared with what was entered on the way.
 */
#include "core/app/mainloop.h"
#include "core/projects/projectdetails.h"
#include "projectfixture.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "ui/projects/pickdatascreen.h"
#include "ui/projects/projectdetailsscreen.h"
#include "ui/widgets/recordgrid.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Fixture;

// A new user's first run, through the real screens: an empty workstation, the project list, a
// new project folder, the new database with its structure upgrade, the project's creation and
// details, the backup reminder, the main menu, back to the list, the same project again, and
// quitting.
class TestFullFlow : public QObject {
    Q_OBJECT

private slots:
    void fromAnEmptyWorkstationToTheMenuAndBack() {
        UiWorkplace wp;
        // It is not handed to the loop, yet the main menu handlers read the project caption from
        // its title, so it must exist before run().
        QMainWindow window;
        QStringList captions;
        ScriptedUi &ui = wp.ui;
        const QString projectFolder = wp.root() + QStringLiteral("data/HARBOUR/");
        // Makes sure this really is a first run: the workstation files checked at the end must
        // come from the run itself.
        QVERIFY(QDir(wp.sv.doclocation).isEmpty());

        // First pass: the empty list, a new project folder from the number, then select it.
        ui.onScreen(QStringLiteral("PICKDATA"), [&](QDialog &d) {
            // The checks sit in an inner lambda because QVERIFY and QCOMPARE return without a
            // value, while the handler has to return an int.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Pick Database"));
                QCOMPARE(static_cast<PickDataScreen &>(d).list()->rowCount(), 0);
                QVERIFY(!w(d, "selectButton")->isEnabled());
            }();
            // Adding brings up NEWPROJ, whose handler creates the entry. Select was disabled on
            // the empty list and can be pressed only after that.
            press(w(d, "addButton"));
            press(w(d, "selectButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("NEWPROJ"), [&](QDialog &d) {
            auto *number = w<QLineEdit>(d, "numberField");
            // Typed key by key so that the field's own input handling takes part. The number is
            // entered as "harbour" and is expected as HARBOUR in the folder name and in the
            // project record.
            QTest::keyClicks(number, QStringLiteral("harbour"));
            QTest::keyClick(number, Qt::Key_Return);
            press(w(d, "mainButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("DATAMAKE"), [](QDialog &d) {
            press(w(d, "okButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("MAKETABL"), [](QDialog &d) {
            // This screen closes by itself, so no button is pressed. The wait keeps events running
            // and gives up after 20 seconds.
            [&] { QVERIFY(QTest::qWaitFor([&] { return !d.isVisible(); }, 20000)); }();
            return 0;
        });
        ui.onScreen(QStringLiteral("STRUCTUR"), [](QDialog &d) {
            auto *text = w<QPlainTextEdit>(d, "textBox");
            [&] {
                QVERIFY(text->toPlainText().contains(
                    QStringLiteral("Database Structure Not up-to-date, Update It Now")));
            }();
            press(w(d, "updateButton"));
            // The text is read directly after the press, so the upgrade has to be finished when
            // press() returns.
            [&] {
                QVERIFY(
                    text->toPlainText().contains(QStringLiteral("Updating structure to: 1.01")));
                QVERIFY(
                    text->toPlainText().contains(QStringLiteral("Updating structure to: 1.02")));
            }();
            press(w(d, "doneButton"));
            return 0;
        });
        // The project of the new database: number from the folder, title from the list.
        ui.onScreen(QStringLiteral("MENUPROJ"), [&](QDialog &d) {
            [&] {
                QCOMPARE(w<QLineEdit>(d, "projectNo")->text(), QStringLiteral("HARBOUR"));
                // The title starts out equal to the number. It is changed below so that the
                // caption and the record can be told apart from the default.
                QCOMPARE(w<QLineEdit>(d, "projectTitle")->text(), QStringLiteral("HARBOUR"));
                QVERIFY(w(d, "saveButton")->isVisible());
            }();
            w<QLineEdit>(d, "projectTitle")->setText(QStringLiteral("HARBOUR WORKS"));
            // Saved first, since editing and selecting need a stored project. Edit leads to
            // EDITPROJ, and only Select goes on to the reminder and the main menu.
            press(w(d, "saveButton"));
            press(w(d, "editButton"));
            press(w(d, "selectButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("EDITPROJ"), [](QDialog &d) {
            auto &details = static_cast<ProjectDetailsScreen &>(d);
            // With Saturday taken out, "SUN," is all that remains of the days off, both in the
            // database and in the session.
            details.dayButton(6)->click(); // Saturday becomes a working day
            // Found again after the run as the text "10" under TQ and as the number 10 in tqndays.
            w<QSpinBox>(d, "turnaround")->setValue(10);
            press(w(d, "saveButton"));
            return 0;
        });
        // Never backed up: the reminder, switched off for next time.
        ui.onScreen(QStringLiteral("WARNBACK"), [](QDialog &d) {
            // Clears the BK flag in the database, which is why the second pass expects no
            // WARNBACK.
            w<QCheckBox>(d, "dontShowAgain")->setChecked(true);
            press(w(d, "okButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("MENUMAIN"), [&](QDialog &d) {
            captions << window.windowTitle();
            [&] {
                QVERIFY(w(d, "querySheetsButton")->isVisible());
                QVERIFY(w(d, "companiesButton")->isVisible());
                QVERIFY(w(d, "utilitiesButton")->isVisible());
            }();
            // Leaves the project without ending the program, so the loop returns to the project
            // list.
            press(w(d, "switchButton"));
            return 0;
        });

        // Second pass: the list opens on the project just left; the same project again needs
        // its selection again, without the reminder; then quit.
        ui.onScreen(QStringLiteral("PICKDATA"), [&](QDialog &d) {
            [&] {
                // The description is still the folder name: the new title was given to the
                // project, not to the list entry.
                QCOMPARE(w<QLineEdit>(d, "descriptionField")->text(), QStringLiteral("HARBOUR"));
            }();
            press(w(d, "selectButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("MENUPROJ"), [](QDialog &d) {
            [&] {
                QCOMPARE(w<QLineEdit>(d, "projectNo")->text(), QStringLiteral("HARBOUR"));
                // The project is already stored this time, so there is nothing to save and Select
                // is enough.
                QVERIFY(!w(d, "saveButton")->isVisible());
            }();
            press(w(d, "selectButton"));
            return 0;
        });
        ui.onScreen(QStringLiteral("MENUMAIN"), [&](QDialog &d) {
            captions << window.windowTitle();
            // A false answer from press() is turned into ProgramEnd, so that the end of the
            // program leaves this handler as an exception and unwinds loop.run().
            if (!press(w(d, "quitButton")))
                throw ProgramEnd{};
            return 0;
        });
        ui.expect(QStringLiteral("Quit System"), Ui::Answer::Yes, QStringLiteral("Exit Now"));

        MainLoop loop(*wp.context);
        // The run is expected to end through ProgramEnd and not by returning, hence the negated
        // result.
        QVERIFY(!survive([&] { loop.run(); }));
        QVERIFY(ui.ended);
        QVERIFY2(ui.allMessagesShown(), qPrintable(ui.pendingMessages().join(u'|')));
        // Twelve screens in exact order; a reminder in the second pass or a repeated upgrade would
        // break the match.
        QCOMPARE(ui.screensOpened, QStringList({"PICKDATA", "NEWPROJ", "DATAMAKE", "MAKETABL",
                                                "STRUCTUR", "MENUPROJ", "EDITPROJ", "WARNBACK",
                                                "MENUMAIN", "PICKDATA", "MENUPROJ", "MENUMAIN"}));
        const QString caption = QStringLiteral("Tollivant Project:HARBOUR Name:HARBOUR WORKS");
        // One caption from each pass. The second shows that reopening the project brings back the
        // changed title.
        QCOMPARE(captions, QStringList({caption, caption}));

        // What the run left on disk.
        QVERIFY(ProjectDatabase::exists(projectFolder));
        // Opened again from the folder, so the checks read what was stored and not what the
        // session remembers.
        auto db = ProjectDatabase::open(projectFolder);
        QCOMPARE(StructureCheck::databaseVersion(*db), QStringLiteral("1.03"));
        QCOMPARE(desc(*db, QStringLiteral("-2")), QStringLiteral("SUN,"));
        QCOMPARE(map(*db, QStringLiteral("TQ")), QStringLiteral("10"));
        QVERIFY(!flag(*db, QStringLiteral("BK")));
        QVERIFY(ProjectDetails::findProject(*db, QStringLiteral("HARBOUR")));
        for (const char *folder : {"Templates", "IssueLists", "DistLists"})
            QVERIFY(QDir(projectFolder + QString::fromLatin1(folder)).exists());
        // The same settings must also have reached the running session, not only the database.
        QCOMPARE(wp.sv.inhibitdays, QStringLiteral("SUN,"));
        QCOMPARE(wp.sv.tqndays, 10);
        QVERIFY(QFile::exists(wp.sv.doclocation + QStringLiteral("QryFiles.DBC")));
    }
};

QTEST_MAIN(TestFullFlow)
#include "tst_fullflow.moc"
