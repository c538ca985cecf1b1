/*
 * Plants settings in the project database, loads project P1 through ProjectLoader, and checks the
 * shared values and whether WARNBACK was opened. Most tests call reloadProject, which also decides
 * on the reminder; one calls apply in Quiet mode, which does not show it. The reminder depends on
 * the switch and the last backup date, both kept under the code BK, and on the date order kept
 * under DT. Date reading and the warning screen are also tested on their own, without a load.
 */
#include "core/backup/backupwarning.h"
#include "core/projects/projectloader.h"
#include "projectfixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace Fixture;

// Loading a project into the shared values, and the backup reminder WARNBACK.
class TestProjectLoading : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> wp;
    Database &db() { return wp->context->project(); }

    // Counted from the current day, so the reminder rows keep their distance from today whenever
    // the test runs. The us flag has to match the date order the row is read with.
    static QString daysAgo(int days, bool us = false) {
        return BackupWarning::dateText(QDate::currentDate().addDays(-days), us);
    }

private slots:
    void init() {
        wp = std::make_unique<UiWorkplace>();
        wp->makeProjectDatabase(wp->dataFolder());
        addProject(db(), QStringLiteral("P1"), QStringLiteral("HARBOUR"));
    }
    void cleanup() {
        QVERIFY2(wp->ui.allMessagesShown(), qPrintable(wp->ui.pendingMessages().join(u'|')));
        wp.reset();
    }

    // Blank days give SAT,SUN, and a blank or zero turnaround gives 5. NONE is a value of its own,
    // meaning no day off, and does not fall back. Days from fixdays beat even a stored NONE.
    void valuesFromTheProject_data() {
        QTest::addColumn<QString>("fixdays");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inhibitdays");
        QTest::addColumn<QString>("turnaround");
        QTest::addColumn<int>("tqndays");
        QTest::newRow("blank days, blank turnaround") << ""
                                                      << ""
                                                      << "SAT,SUN,"
                                                      << "" << 5;
        QTest::newRow("every day worked") << ""
                                          << "NONE"
                                          << "NONE"
                                          << "12" << 12;
        QTest::newRow("own days, zero turnaround") << ""
                                                   << "FRI,SAT,"
                                                   << "FRI,SAT,"
                                                   << " 0" << 5;
        QTest::newRow("forced days win") << "SAT,SUN,FRI"
                                         << "NONE"
                                         << "SAT,SUN,FRI"
                                         << " 7" << 7;
    }
    void valuesFromTheProject() {
        QFETCH(QString, fixdays);
        QFETCH(QString, stored);
        QFETCH(QString, inhibitdays);
        QFETCH(QString, turnaround);
        QFETCH(int, tqndays);
        wp->sv.fixdays = fixdays;
        setDesc(db(), QStringLiteral("-2"), stored);
        setMap(db(), QStringLiteral("TQ"), turnaround);
        setDesc(db(), QStringLiteral("DT"), QStringLiteral("US"));
        setFlag(db(), QStringLiteral("UT"), true);
        // Keeps the reminder out of this test; otherwise WARNBACK would open, as no backup date is
        // recorded.
        setFlag(db(), QStringLiteral("BK"), false);
        // No project is named in the call, yet P1 must be found and become sv.project.
        QVERIFY(ProjectLoader::reloadProject(*wp->context));
        QCOMPARE(wp->sv.project, QStringLiteral("P1"));
        QCOMPARE(wp->sv.projtitle, QStringLiteral("HARBOUR"));
        QCOMPARE(wp->sv.inhibitdays.trimmed(), inhibitdays);
        QCOMPARE(wp->sv.tqndays, tqndays);
        QVERIFY(wp->sv.usDateFormat);
        QVERIFY(wp->sv.usetqtemplates);
        QVERIFY(!wp->sv.backupwarning);
        QVERIFY(wp->ui.screensOpened.isEmpty());
    }

    void missingParametersGiveTheDefaults() {
        // Both start as true, so false afterwards shows that a load resets them when the database
        // has no such row, rather than leaving the previous project's values.
        wp->sv.usDateFormat = true;
        wp->sv.usetqtemplates = true;
        QVERIFY(ProjectLoader::reloadProject(*wp->context, QStringLiteral("P1")));
        QCOMPARE(wp->sv.inhibitdays, QStringLiteral("SAT,SUN,"));
        QCOMPARE(wp->sv.tqndays, 5);
        QVERIFY(!wp->sv.usDateFormat);
        QVERIFY(!wp->sv.usetqtemplates);
        QVERIFY(!wp->sv.backupwarning);
    }

    void noSuchProjectLeavesTheValues() {
        wp->sv.project = QStringLiteral("KEEP");
        QVERIFY(!ProjectLoader::reloadProject(*wp->context, QStringLiteral("OTHER")));
        // The load fails before it touches the shared values, so the earlier project stays
        // current.
        QCOMPARE(wp->sv.project, QStringLiteral("KEEP"));
    }

    // The reminder appears once the last backup is more than seven days old: seven days ago is
    // quiet, eight is not. A missing or unreadable date counts as never backed up, and with the
    // switch off the date does not matter.
    void reminder_data() {
        QTest::addColumn<bool>("warn");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<bool>("us");
        QTest::addColumn<bool>("shown");
        QTest::newRow("seven days ago") << true << daysAgo(7) << false << false;
        QTest::newRow("eight days ago") << true << daysAgo(8) << false << true;
        QTest::newRow("today, US") << true << daysAgo(0, true) << true << false;
        QTest::newRow("never backed up") << true << "" << false << true;
        // Well formed, but February has no 31st, so it is treated like no date at all.
        QTest::newRow("not a date") << true << "31/02/2024" << false << true;
        QTest::newRow("switched off") << false << "" << false << false;
        // Written as UK 25/12/2099, read as US: month 25 is no month.
        QTest::newRow("day above 12 read in US order") << true << "25/12/2099" << true << true;
        // Read month first this is 12 May 2099, a valid date that is not yet seven days past, so
        // there is no reminder.
        QTest::newRow("read in US order, still a date") << true << "05/12/2099" << true << false;
    }
    void reminder() {
        QFETCH(bool, warn);
        QFETCH(QString, recorded);
        QFETCH(bool, us);
        QFETCH(bool, shown);
        setFlag(db(), QStringLiteral("BK"), warn);
        // The BK row carries two things: the flag set above is the switch, and this description is
        // the date of the last backup.
        setDesc(db(), QStringLiteral("BK"), recorded);
        setDesc(db(), QStringLiteral("DT"), us ? QStringLiteral("US") : QStringLiteral("UK"));
        // Registered for every row, shown or not, because whether WARNBACK opens is the very thing
        // under test.
        acceptWarning(*wp);
        QVERIFY(ProjectLoader::reloadProject(*wp->context));
        QCOMPARE(wp->ui.screensOpened.contains(QStringLiteral("WARNBACK")), shown);
        // Compared with the switch, not with shown: a recent backup suppresses the screen but
        // leaves the reminder switched on.
        QCOMPARE(wp->sv.backupwarning, warn);
    }

    void quietLoadKeepsTemplatesAndShowsNoReminder() {
        setFlag(db(), QStringLiteral("BK"), true);
        setFlag(db(), QStringLiteral("UT"), true);
        // Differs from the stored flag on purpose: a quiet load must leave it false, where a
        // normal load would turn it true.
        wp->sv.usetqtemplates = false;
        const auto project = Tables::selectOne(db(), table("POPPJ"));
        // Unlike reloadProject, apply is given the project's row, so the test selects it first.
        // The switch is on and no backup date is recorded, which in a normal load would open
        // WARNBACK.
        ProjectLoader::apply(*wp->context, *project, ProjectLoader::Mode::Quiet);
        QCOMPARE(wp->sv.project, QStringLiteral("P1"));
        QVERIFY(wp->sv.backupwarning);
        QVERIFY(!wp->sv.usetqtemplates);
        QVERIFY(wp->ui.screensOpened.isEmpty());
    }

    // The same text gives 5 March in UK order and 3 May in US order. Dots and dashes work as
    // separators too. Two-digit years split at 60: 60 becomes 1960, 59 becomes 2059. What cannot
    // be read gives an invalid QDate.
    void readDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("us");
        QTest::addColumn<QDate>("date");
        QTest::newRow("uk") << "05/03/2024" << false << QDate(2024, 3, 5);
        QTest::newRow("us") << "05/03/2024" << true << QDate(2024, 5, 3);
        QTest::newRow("two-digit year 60") << "1.2.60" << false << QDate(1960, 2, 1);
        QTest::newRow("two-digit year 59") << "1-2-59" << false << QDate(2059, 2, 1);
        QTest::newRow("trailing blanks") << "05/03/2024      " << false << QDate(2024, 3, 5);
        QTest::newRow("blank") << "   " << false << QDate();
        // 2023 is not a leap year, so this day does not exist.
        QTest::newRow("leap day") << "29/02/2023" << false << QDate();
        QTest::newRow("words") << "yesterday" << false << QDate();
    }
    void readDate() {
        QFETCH(QString, text);
        QFETCH(bool, us);
        QFETCH(QDate, date);
        // Two invalid dates compare equal, so the unreadable rows need no branch of their own.
        QCOMPARE(BackupWarning::readDate(text, us), date);
        // Writing a date and reading it back in the same order must give the same day. Invalid
        // dates are left out, having no text to return to.
        if (date.isValid())
            QCOMPARE(BackupWarning::readDate(BackupWarning::dateText(date, us), us), date);
    }

    // With no date recorded the sentence ends after "backed up"; the rest of the text is the same
    // in both rows.
    void warningScreenShowsTheDate_data() {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("firstSentence");
        QTest::newRow("recorded") << "01/02/2020"
                                  << "This project has not been backed up since 01/02/2020.";
        QTest::newRow("never") << ""
                               << "This project has not been backed up.";
    }
    void warningScreenShowsTheDate() {
        QFETCH(QString, recorded);
        QFETCH(QString, firstSentence);
        setDesc(db(), QStringLiteral("BK"), recorded);
        wp->ui.onScreen(QStringLiteral("WARNBACK"), [&](QDialog &d) {
            // Holds the checks, so that a failing one returns only from here and okButton is still
            // pressed to close the dialog.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Back Up Not Done"));
                auto *text = w<QPlainTextEdit>(d, "warningText");
                QVERIFY(text->isReadOnly());
                QCOMPARE(text->toPlainText(),
                         firstSentence +
                             QStringLiteral("\n\nYou should back it up as soon as possible."
                                            "\n\nThe back-up and restore features can be "
                                            "selected from the utilities menu.\n"));
                QVERIFY(!w<QCheckBox>(d, "dontShowAgain")->isChecked());
                // Ok is the only way out.
                QVERIFY(!w<QToolButton>(d, "closeButton")->isVisible());
                // Escape would normally reject a QDialog; here the screen has to stay up.
                QTest::keyClick(&d, Qt::Key_Escape);
                QVERIFY(d.isVisible());
            }();
            press(w(d, "okButton"));
            return 0;
        });
        setFlag(db(), QStringLiteral("BK"), true);
        wp->sv.backupwarning = true;
        // Opened directly, without a load, so the test plants both the stored flag and the shared
        // value that a load would have set.
        QCOMPARE(wp->ui.openScreen(QStringLiteral("WARNBACK"), {}), int(QDialog::Accepted));
        // Ok without a tick in dontShowAgain changes neither the stored switch nor the shared one.
        QVERIFY(flag(db(), QStringLiteral("BK")));
        QVERIFY(wp->sv.backupwarning);
    }

    void dontShowAgainSwitchesTheReminderOff() {
        setFlag(db(), QStringLiteral("BK"), true);
        wp->ui.onScreen(QStringLiteral("WARNBACK"), [](QDialog &d) {
            w<QCheckBox>(d, "dontShowAgain")->setChecked(true);
            press(w(d, "okButton"));
            return 0;
        });
        // No backup date is recorded and the switch is on, so this load opens WARNBACK, where the
        // handler ticks the box.
        QVERIFY(ProjectLoader::reloadProject(*wp->context));
        QVERIFY(!flag(db(), QStringLiteral("BK")));
        // The load started from a switch that was on, so the screen's choice must also reach the
        // shared value and not be overwritten by the load.
        QVERIFY(!wp->sv.backupwarning);
        // The next load shows nothing until the switch is set again.
        QVERIFY(ProjectLoader::reloadProject(*wp->context));
        // Two loads but one warning: the second finds the switch off in the database.
        QCOMPARE(wp->ui.screensOpened.count(QStringLiteral("WARNBACK")), 1);
    }
};

QTEST_MAIN(TestProjectLoading)
#include "tst_projectloading.moc"
