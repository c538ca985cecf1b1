/*
 * Opens the project details screen on project P1, changes its widgets from a handler, and compares
 * what the database and the shared values hold afterwards. init registers one lambda for EDITPROJ
 * that forwards to m_handler, and runDetails swaps that handler before it opens the screen, so one
 * test can open it several times. Weekdays are handled by index throughout, 0 for Sunday to 6 for
 * Saturday. The tests separate three moments of change: what opening refreshes, what saving
 * writes, and what reaches the shared values only after ProjectLoader::reloadProject.
 */
#include "core/calendar/workingcalendar.h"
#include "core/projects/projectdetails.h"
#include "core/projects/projectloader.h"
#include "projectfixture.h"
#include "ui/projects/projectdetailsscreen.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace Fixture;

// EDITPROJ: the details of a project, its working days, settings and report logo.
class TestProjectDetails : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> wp;
    Database &db() { return wp->context->project(); }

    // Opens EDITPROJ for P1 and drives it.
    std::function<void(ProjectDetailsScreen &)> m_handler;
    // Returns the dialog's result: Accepted after a save. The handler must close the screen
    // itself, through saveButton or closeButton.
    int runDetails(std::function<void(ProjectDetailsScreen &)> handler) {
        m_handler = std::move(handler);
        return wp->ui.openScreen(QStringLiteral("EDITPROJ"), {QStringLiteral("P1")});
    }
    // The pattern needs seven characters, Sunday first, with 1 for a working day: "0011110" leaves
    // Sunday, Monday and Saturday off.
    static void setDays(ProjectDetailsScreen &s, const QString &pattern) {
        for (int day = 0; day < 7; ++day)
            s.dayButton(day)->setChecked(pattern.at(day) == u'1');
    }
    // Reads the row again at each call, so it shows what is in the database and not what the
    // screen displays. P1 has to exist, as the result of findProject is dereferenced directly.
    QByteArray storedLogo() {
        return ProjectDetails::findProject(db(), QStringLiteral("P1"))
            ->blob(QStringLiteral("LOGO"));
    }
    // The format names both the writer and the file extension, so BMP and PNG files can exist side
    // by side. The picture is 16 pixels wide, the number the logo checks look for.
    QString pictureFile(const char *format) {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        const QString path = wp->root() + QStringLiteral("logo.") + QString::fromLatin1(format);
        image.save(path, format);
        return path;
    }

private slots:
    void init() {
        wp = std::make_unique<UiWorkplace>();
        wp->makeProjectDatabase(wp->dataFolder());
        // Has to be there before EDITPROJ opens, since runDetails names P1 as the project to edit.
        addProject(db(), QStringLiteral("P1"), QStringLiteral("Harbour Works"));
        wp->ui.onScreen(QStringLiteral("EDITPROJ"), [this](QDialog &d) {
            // m_handler is read when the screen opens, not when this lambda is registered, so each
            // runDetails call gets its own handler.
            m_handler(static_cast<ProjectDetailsScreen &>(d));
            return 0;
        });
    }
    void cleanup() {
        QVERIFY2(wp->ui.allMessagesShown(), qPrintable(wp->ui.pendingMessages().join(u'|')));
        wp.reset();
    }

    void openingShowsTheStoredDetails() {
        setDesc(db(), QStringLiteral("-2"), QStringLiteral("SUN,SAT,"));
        setFlag(db(), QStringLiteral("BK"), true);
        // A stored turnaround of zero counts as not set: the screen below shows 5 for it.
        setMap(db(), QStringLiteral("TQ"), QStringLiteral(" 0"));
        setFlag(db(), QStringLiteral("UT"), true);
        setDesc(db(), QStringLiteral("DT"), QStringLiteral("US"));
        runDetails([&](ProjectDetailsScreen &s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Edit Project Details"));
            QCOMPARE(w<QLineEdit>(s, "projectNo")->text(), QStringLiteral("P1"));
            QVERIFY(!w<QLineEdit>(s, "projectNo")->isEnabled());
            QCOMPARE(w<QLineEdit>(s, "projectTitle")->text(), QStringLiteral("Harbour Works"));
            auto *pages = w<QTabWidget>(s, "pages");
            QCOMPARE(pages->tabText(0), QStringLiteral("Logo && Working Days"));
            QCOMPARE(pages->tabText(1), QStringLiteral("Labels && Dates"));
            // The order of this list is the button index, so names[0] has to be Sunday.
            const QStringList names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            for (int day = 0; day < 7; ++day) {
                const bool working = day != 0 && day != 6;
                QCOMPARE(s.dayButton(day)->text(), names[day]);
                QCOMPARE(s.dayButton(day)->isChecked(), working);
                QCOMPARE(s.dayText(day)->text(),
                         working ? QStringLiteral("Working") : QStringLiteral("Not\nWorking"));
                // The colour is the second sign of the state: black for a working day, red for one
                // that is not.
                QVERIFY(s.dayButton(day)->styleSheet().contains(
                    working ? QStringLiteral("rgb(0,0,0)") : QStringLiteral("rgb(255,0,0)")));
            }
            QCOMPARE(w<QLabel>(s, "workingDayCount")->text(), QStringLiteral("5"));
            QVERIFY(w<QCheckBox>(s, "backupWarning")->isChecked());
            QCOMPARE(w<QSpinBox>(s, "turnaround")->value(), 5);
            QVERIFY(w<QCheckBox>(s, "useTemplates")->isChecked());
            QVERIFY(w<QRadioButton>(s, "usFormat")->isChecked());
            QVERIFY(!w<QRadioButton>(s, "europeanFormat")->isChecked());

            // Releasing and pressing toggles counts and recolours at once.
            s.dayButton(1)->click();
            // Monday was one of the five working days, so releasing its button leaves 4.
            QCOMPARE(w<QLabel>(s, "workingDayCount")->text(), QStringLiteral("4"));
            QCOMPARE(s.dayText(1)->text(), QStringLiteral("Not\nWorking"));
            QVERIFY(s.dayButton(1)->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
            // Sunday and Saturday start as non-working, so clicking them adds two: 4 becomes 6.
            s.dayButton(0)->click();
            s.dayButton(6)->click();
            QCOMPARE(w<QLabel>(s, "workingDayCount")->text(), QStringLiteral("6"));
            QCOMPARE(s.dayText(0)->text(), QStringLiteral("Working"));
            QVERIFY(press(w(s, "closeButton")));
        });
        // Closing saves nothing.
        QCOMPARE(desc(db(), QStringLiteral("-2")), QStringLiteral("SUN,SAT,"));
        // Opening put the stored days into the shared value. The clicks left only Monday off,
        // which a save would have written as "MON,", so the unchanged text shows that they were
        // dropped.
        QCOMPARE(wp->sv.inhibitdays, QStringLiteral("SUN,SAT,"));
    }

    // The buttons must show the days in force, not the stored text. In the forced row the project
    // says NONE, but SAT,SUN,FRI from fixdays applies and gives 0111100: Monday to Thursday
    // worked.
    void openingRefreshesTheNonWorkingDays_data() {
        QTest::addColumn<QString>("fixdays");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inhibitdays");
        QTest::addColumn<QString>("working");
        QTest::newRow("blank") << ""
                               << ""
                               << "SAT,SUN"
                               << "0111110";
        QTest::newRow("none") << ""
                              << "NONE"
                              << "NONE"
                              << "1111111";
        QTest::newRow("forced") << "SAT,SUN,FRI"
                                << "NONE"
                                << "SAT,SUN,FRI"
                                << "0111100";
    }
    void openingRefreshesTheNonWorkingDays() {
        QFETCH(QString, fixdays);
        QFETCH(QString, stored);
        QFETCH(QString, inhibitdays);
        QFETCH(QString, working);
        wp->sv.fixdays = fixdays;
        setDesc(db(), QStringLiteral("-2"), stored);
        runDetails([&](ProjectDetailsScreen &s) {
            // Collects the buttons into the same seven-character form that setDays takes, Sunday
            // first.
            QString shown;
            for (int day = 0; day < 7; ++day)
                shown += s.dayButton(day)->isChecked() ? u'1' : u'0';
            QCOMPARE(shown, working);
            press(w(s, "closeButton"));
        });
        QCOMPARE(wp->sv.inhibitdays, inhibitdays);
    }

    // The days off are stored as names in week order from Sunday, each followed by a comma, or as
    // NONE when there are none. The turnaround is stored two characters wide and right-aligned: 3
    // becomes " 3", 12 stays "12".
    void savingKeepsEverySetting_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("turnaround");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("weekend and monday off") << "0011110"
                                                << "SUN,MON,SAT," << 12 << "12";
        QTest::newRow("every day worked") << "1111111"
                                          << "NONE" << 3 << " 3";
        QTest::newRow("only sunday worked") << "1000000"
                                            << "MON,TUE,WED,THU,FRI,SAT," << 0 << " 0";
    }
    void savingKeepsEverySetting() {
        QFETCH(QString, days);
        QFETCH(QString, stored);
        QFETCH(int, turnaround);
        QFETCH(QString, mapped);
        wp->sv.inhibitdays = QStringLiteral("SAT,SUN,");
        const int result = runDetails([&](ProjectDetailsScreen &s) {
            w<QLineEdit>(s, "projectTitle")->setText(QStringLiteral("North Quay & Pier"));
            setDays(s, days);
            w<QCheckBox>(s, "backupWarning")->setChecked(false);
            w<QSpinBox>(s, "turnaround")->setValue(turnaround);
            w<QCheckBox>(s, "useTemplates")->setChecked(true);
            w<QRadioButton>(s, "usFormat")->setChecked(true);
            // Saving closes the screen by itself, so unlike in the other tests no closeButton
            // follows.
            QVERIFY(press(w(s, "saveButton")));
            QVERIFY(!s.isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(ProjectDetails::findProject(db(), QStringLiteral("P1"))
                     ->trimmed(QStringLiteral("PROJTITLE")),
                 QStringLiteral("North Quay & Pier"));
        // The title reaches the shared values with the save itself, unlike the date format and the
        // backup switch checked further down.
        QCOMPARE(wp->sv.projtitle, QStringLiteral("North Quay & Pier"));
        QCOMPARE(desc(db(), QStringLiteral("-2")), stored);
        QVERIFY(!flag(db(), QStringLiteral("BK")));
        QVERIFY(flag(db(), QStringLiteral("UT")));
        QCOMPARE(desc(db(), QStringLiteral("DT")), QStringLiteral("US"));
        // The TQ row holds its caption as the description and the number in the mapped field, so
        // the two are checked separately.
        QCOMPARE(desc(db(), QStringLiteral("TQ")), QStringLiteral("TQ Turnaround"));
        QCOMPARE(map(db(), QStringLiteral("TQ")), mapped);
        // The other shared values change only when the project is loaded again.
        QVERIFY(!wp->sv.usDateFormat);
        // BK was saved as off, yet the shared value still holds what it had before the save.
        QVERIFY(wp->sv.backupwarning);
        QVERIFY(ProjectLoader::reloadProject(*wp->context));
        QVERIFY(wp->sv.usDateFormat);
        // Zero is stored as entered but replaced on loading: the row with " 0" gives 5 days, the
        // others 12 and 3.
        QCOMPARE(wp->sv.tqndays, turnaround == 0 ? 5 : turnaround);
        const WorkingCalendar calendar(wp->sv.inhibitdays);
        // Closes the circle from buttons to stored names to calendar: "0011110" has four ones, and
        // SUN,MON,SAT, leaves four working weekdays.
        QCOMPARE(calendar.workingWeekdayCount(), int(days.count(u'1')));
        // Saving again rewrites the same rows.
        QCOMPARE(Tables::count(db(), table("POPPM"), QStringLiteral("WHERE CODE = ?"),
                               {QStringLiteral("TQ")}),
                 1);
    }

    void noWorkingDayIsRefused() {
        // Registered before the screen opens, because the message appears while runDetails is
        // still running.
        wp->ui.expect(
            QStringLiteral("You will need to set some days of the week as being 'Working Days'."),
            Ui::Answer::Ok, QStringLiteral("Error"));
        runDetails([&](ProjectDetailsScreen &s) {
            w<QLineEdit>(s, "projectTitle")->setText(QStringLiteral("CHANGED"));
            setDays(s, QStringLiteral("0000000"));
            QCOMPARE(w<QLabel>(s, "workingDayCount")->text(), QStringLiteral("0"));
            QVERIFY(press(w(s, "saveButton")));
            // A refused save leaves the screen up, so the user can correct the days; the test then
            // has to close it.
            QVERIFY(s.isVisible());
            QVERIFY(press(w(s, "closeButton")));
        });
        // The title was changed too, and it is valid by itself. That it is still the old one shows
        // that the days are checked before anything is written.
        QCOMPARE(ProjectDetails::findProject(db(), QStringLiteral("P1"))
                     ->trimmed(QStringLiteral("PROJTITLE")),
                 QStringLiteral("Harbour Works"));
        QVERIFY(desc(db(), QStringLiteral("-2")).isEmpty());
    }

    void vanishedProjectIsRefused() {
        wp->ui.expect(QStringLiteral("Project Has Vanished"), Ui::Answer::Ok,
                      QStringLiteral("Error"));
        // The same message is expected twice: once for saveButton and once for changeLogoButton,
        // which writes to the project row by itself.
        wp->ui.expect(QStringLiteral("Project Has Vanished"), Ui::Answer::Ok,
                      QStringLiteral("Error"));
        const QString logo = pictureFile("BMP");
        // Queues a readable picture, so the refusal of the logo comes from the missing project and
        // not from the file.
        wp->ui.chooseNext(logo);
        runDetails([&](ProjectDetailsScreen &s) {
            // With no condition given this empties the project table while the screen is open, so
            // P1 was there at opening and is gone at saving.
            Tables::remove(db(), table("POPPJ"), {}, {});
            QVERIFY(press(w(s, "saveButton")));
            QVERIFY(press(w(s, "changeLogoButton")));
            QVERIFY(s.isVisible());
            press(w(s, "closeButton"));
        });
        // The settings live in another table than the project, so they could be written without
        // it. The single row shows that the refused save wrote none.
        QCOMPARE(rows(db(), "POPPM"), 1); // only the version row
    }

    void logoIsStoredAtOnce() {
        const QString bmp = pictureFile("BMP");
        const QString png = pictureFile("PNG");
        // The name ends in .bmp but the content is plain text, so judging the file by its
        // extension would let it through.
        QFile text(wp->root() + QStringLiteral("notes.bmp"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // The answers are used up in order, one for each press of changeLogoButton: the BMP, a
        // missing file, the text file, a cancelled choice, and the PNG in the second session.
        wp->ui.chooseNext(bmp)
            .chooseNext(wp->root() + QStringLiteral("missing.bmp"))
            .chooseNext(text.fileName())
            .chooseNext(QString())
            .chooseNext(png);
        // One message for three failed attempts: the text file is reported, while the missing file
        // and the cancelled choice pass silently.
        wp->ui.expect(QStringLiteral("not a picture"), Ui::Answer::Ok, QStringLiteral("Error"));
        QFile bmpFile(bmp);
        QVERIFY(bmpFile.open(QIODevice::ReadOnly));
        const QByteArray bmpBytes = bmpFile.readAll();
        runDetails([&](ProjectDetailsScreen &s) {
            auto *logo = w<QLabel>(s, "logo");
            QVERIFY(logo->pixmap().isNull());
            QVERIFY(press(w(s, "changeLogoButton")));
            // The database holds the bytes of the file as they are, without encoding the picture
            // again, and holds them before any save.
            QCOMPARE(storedLogo(), bmpBytes);
            QCOMPARE(logo->pixmap().width(), 16);
            // A missing file, a file that is no picture and a cancelled choice change nothing.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(press(w(s, "changeLogoButton")));
                QCOMPARE(storedLogo(), bmpBytes);
            }
            press(w(s, "closeButton"));
        });
        // The screen was left through closeButton, which drops other edits; the logo stays because
        // it was written at the press.
        QCOMPARE(storedLogo(), bmpBytes);
        runDetails([&](ProjectDetailsScreen &s) {
            // This is a new screen, so the picture can only come from the stored bytes.
            QCOMPARE(w<QLabel>(s, "logo")->pixmap().width(), 16);
            QVERIFY(press(w(s, "changeLogoButton")));
            press(w(s, "closeButton"));
        });
        // The PNG signature starts with byte 0x89 followed by the letters PNG. P is no hexadecimal
        // digit, so the escape ends after 89.
        QVERIFY(storedLogo().startsWith("\x89PNG"));
    }
};

QTEST_MAIN(TestProjectDetails)
#include "tst_projectdetails.moc"
