#include "core/queries/recipientworklist.h"
#include "projectfixture.h"
#include "ui/app/mainmenuscreen.h"
#include "ui/app/splashscreen.h"
#include "ui/queries/querysheetsscreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Fixture;

// MENUMAIN with its opening and activation steps, the recipient working lists it hands to the
// query sheet editor, and the splash screen AASPLASH.
class TestMainMenu : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiWorkplace> wp;
    // Nothing here passes this window to the menu; the tests check that its title changes from the
    // one init gives it.
    std::unique_ptr<QMainWindow> window;

    // Asks the context at each call. A reference obtained here should not be kept across a press
    // of switchButton, which closes the project.
    Database &db() { return wp->context->project(); }
    // MENUPROJ stands in: it loads project P1 (or nothing).
    void projectChosen(bool chosen = true) {
        // The lambda runs later, when the menu asks for MENUPROJ, so it takes chosen by value:
        // projectChosen has returned by then.
        wp->ui.fakeScreen(QStringLiteral("MENUPROJ"), [this, chosen](const QVariantList &) {
            // Both cases return 0, so the shared values are the only difference the menu can see.
            // With nothing chosen sv.project stays empty, and the program ends.
            if (chosen) {
                wp->sv.project = QStringLiteral("P1");
                wp->sv.projtitle = QStringLiteral("Harbour Works");
            }
            return 0;
        });
    }
    // Runs MENUMAIN with the handler; false when the program ended.
    std::function<void(QDialog &)> m_handler;
    bool runMenu(std::function<void(QDialog &)> handler) {
        // Kept in a member because the registered lambda captures only this, and so does not
        // depend on the parameter, which is gone once runMenu returns.
        m_handler = std::move(handler);
        wp->ui.onScreen(QStringLiteral("MENUMAIN"), [this](QDialog &d) {
            m_handler(d);
            return 0;
        });
        // The dialog's result is dropped here. A test that needs it has to call survive and
        // openScreen itself, as activationPreparesTheProject does.
        return survive([&] { wp->ui.openScreen(QStringLiteral("MENUMAIN"), {}); });
    }
    // Builds a row in memory without inserting it. TYPE and MADEBY are fixed, so two rows differ
    // only in QUERYNO, LEVEL and NAMEREF. RecipientWorkLists::fill sorts by LEVEL: "A" goes to
    // actionees, a blank to further.
    static Record recipient(const QString &nameref, const QString &level,
                            const QString &queryno = QStringLiteral("00001")) {
        Record r(table("POPTQACT"));
        r.set(QStringLiteral("TYPE"), QStringLiteral("TQ"))
            .set(QStringLiteral("MADEBY"), QStringLiteral("ARCH"))
            .set(QStringLiteral("QUERYNO"), queryno)
            .set(QStringLiteral("LEVEL"), level)
            .set(QStringLiteral("NAMEREF"), nameref);
        return r;
    }

private slots:
    void init() {
        wp = std::make_unique<UiWorkplace>();
        // Has to come before any use of db(), which the tests call to plant settings before a
        // screen opens.
        wp->makeProjectDatabase(wp->dataFolder());
        window = std::make_unique<QMainWindow>();
        // A known starting title, so that "Tollivant" seen later must have been set during the
        // test.
        window->setWindowTitle(QStringLiteral("start"));
    }
    void cleanup() {
        // Has to run while wp still exists, since the messages are held by wp->ui. On failure the
        // macro returns at once and skips the resets; the next init then replaces both objects.
        QVERIFY2(wp->ui.allMessagesShown(), qPrintable(wp->ui.pendingMessages().join(u'|')));
        window.reset();
        wp.reset();
    }

    void noProjectChosenEndsTheProgram() {
        projectChosen(false);
        // The handler is a trap: it runs only if the menu is shown in spite of the missing
        // project.
        QVERIFY(!runMenu([](QDialog &) { QFAIL("the menu must not show"); }));
        QVERIFY(wp->ui.ended);
        QCOMPARE(wp->ui.screensOpened, QStringList{QStringLiteral("MENUPROJ")});
        QCOMPARE(window->windowTitle(), QStringLiteral("Tollivant"));
    }

    void loadedProjectSkipsTheSelection() {
        wp->sv.project = QStringLiteral("P0");
        // Switching is how these tests leave the menu with the program still running, so runMenu
        // gives true; quitting would give false.
        QVERIFY(runMenu([](QDialog &d) { press(w(d, "switchButton")); }));
        QCOMPARE(wp->ui.screensOpened, QStringList{QStringLiteral("MENUMAIN")});
    }

    void activationPreparesTheProject() {
        projectChosen();
        // Copied before the menu runs and used below as a plain prefix, so it has to end with a
        // separator already.
        const QString folder = wp->sv.datalocation;
        QDir().mkpath(folder + QStringLiteral("issuelists"));
        // Stale values planted on purpose: today's date and an empty mcino afterwards show that
        // activation wrote them.
        wp->sv.date = wp->sv.issudate = wp->sv.fromdate = wp->sv.todate = QDate(2001, 1, 1);
        wp->sv.mcino = QStringLiteral("M7");
        // Neither Accepted (1) nor Rejected (0), so a result that was never assigned cannot pass
        // for a closed dialog.
        int result = -1;
        wp->ui.onScreen(QStringLiteral("MENUMAIN"), [&](QDialog &d) {
            // A failing QCOMPARE or QVERIFY executes a bare return, which would not compile in the
            // outer lambda because that returns int. The inner lambda also limits the return to
            // the checks, so switchButton is still pressed after a failure and the modal menu does
            // not stay open.
            [&] {
                QCOMPARE(d.windowTitle(), QStringLiteral("Main Menu"));
                QCOMPARE(window->windowTitle(),
                         QStringLiteral("Tollivant Project:P1 Name:Harbour Works"));
                QCOMPARE(w<QLabel>(d, "productLabel")->text(), QStringLiteral("Tollivant"));
                QCOMPARE(w<QLabel>(d, "versionLabel")->text(), QStringLiteral("1.03 I"));
                QCOMPARE(w<QLabel>(d, "projectLabel")->text(), QStringLiteral("P1"));
                QVERIFY(w<QLabel>(d, "messageLine")->text().isEmpty());
                QVERIFY(!w(d, "closeButton")->isVisible());
                // Matches on object names ending in "Band", at any depth below the dialog, so a
                // new frame named that way changes the count.
                const QList<QFrame *> bands = d.findChildren<QFrame *>(
                    QRegularExpression(QStringLiteral("Band$")), Qt::FindChildrenRecursively);
                // The four of the menu, the overview's and the reminders'.
                QCOMPARE(bands.size(), 6);
                QCOMPARE(w(d, "remindersButton")->text(), QStringLiteral("Re&minders"));
                QCOMPARE(w(d, "switchButton")->text(),
                         QStringLiteral("&Switch to an Alternative Project"));
                QVERIFY(w(d, "switchButton")->isVisible());
                // In a button text & marks the shortcut key and && shows one ampersand. The
                // explanatory label further down is compared with single ampersands.
                QCOMPARE(w(d, "querySheetsButton")->text(),
                         QStringLiteral("&Query && Response Sheets"));
                QCOMPARE(w<QLabel>(d, "querySheetsButtonText")->text(),
                         QStringLiteral("If you are managing Query & Response Sheets such as "
                                        "TQs, RFIs, CVIs etc. You can click on the 'Query & "
                                        "Response Sheets' button."));
                QCOMPARE(w(d, "companiesButton")->text(),
                         QStringLiteral("&Review List of Companies && Individuals"));
                QCOMPARE(w(d, "utilitiesButton")->text(), QStringLiteral("&Other Utilities"));
                QCOMPARE(w(d, "quitButton")->text(), QStringLiteral("Quit System"));
                // The database stays open while the menu is up; switching closes it.
                QVERIFY(wp->context->projectOpen());
            }();
            press(w(d, "switchButton"));
            return 0;
        });
        QVERIFY(survive([&] { result = wp->ui.openScreen(QStringLiteral("MENUMAIN"), {}); }));
        QCOMPARE(result, int(QDialog::Accepted));
        // MENUMAIN is asked for first but recorded second: the project selection runs during its
        // opening steps, before the menu itself counts as opened.
        QCOMPARE(wp->ui.screensOpened, QStringList({"MENUPROJ", "MENUMAIN"}));
        const QDate today = QDate::currentDate();
        QCOMPARE(wp->sv.date, today);
        QCOMPARE(wp->sv.issudate, today);
        QCOMPARE(wp->sv.fromdate, today);
        QCOMPARE(wp->sv.todate, today);
        QVERIFY(wp->sv.mcino.isEmpty());
        QVERIFY(QDir(folder + QStringLiteral("DistLists")).exists());
        // An existing folder of another letter case is used, not doubled.
        QVERIFY(!QDir(folder + QStringLiteral("IssueLists")).exists());
        // The menu also changes the working directory of the process. Comparing QDir objects
        // rather than strings makes a trailing separator irrelevant.
        QVERIFY(QDir(QDir::currentPath()) == QDir(folder));
        QVERIFY(!wp->context->projectOpen());
    }

    // Three sources in order of strength: fixdays from the command line beats the project's own
    // text, and a blank text falls back to SAT,SUN. In the last row the project says NONE, yet
    // SAT,SUN,TUE wins.
    void nonWorkingDays_data() {
        QTest::addColumn<QString>("fixdays");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("inhibitdays");
        QTest::newRow("none stored") << ""
                                     << ""
                                     << "SAT,SUN";
        QTest::newRow("project's own") << ""
                                       << "FRI,"
                                       << "FRI,";
        QTest::newRow("forced by the command line") << "SAT,SUN,TUE"
                                                    << "NONE"
                                                    << "SAT,SUN,TUE";
    }
    void nonWorkingDays() {
        QFETCH(QString, fixdays);
        QFETCH(QString, stored);
        QFETCH(QString, inhibitdays);
        wp->sv.fixdays = fixdays;
        // Written before the menu opens, because activation reads it from the database.
        setDesc(db(), QStringLiteral("-2"), stored);
        projectChosen();
        QVERIFY(runMenu([](QDialog &d) { press(w(d, "switchButton")); }));
        QCOMPARE(wp->sv.inhibitdays.trimmed(), inhibitdays);
    }

    void querySheetsStartWithEmptyWorkListsAndTheMenuRefreshes() {
        projectChosen();
        Tables::insert(db(), Record(table("POPTQTYP")).set(QStringLiteral("CODE"), "TQ"));
        // Null until the menu's handler runs. The TQSHEETS handler tests it first, so an editor
        // opened too early gives a false entry instead of a crash.
        MainMenuScreen *menu = nullptr;
        QList<bool> emptyAtStart;
        wp->ui.onScreen(QStringLiteral("TQSHEETS"), [&](QDialog &d) {
            RecipientWorkLists &lists = static_cast<QuerySheetsScreen &>(d).workLists();
            // Comparing addresses shows that the editor works on the menu's own lists and not on a
            // copy, so what it fills in is visible to the menu afterwards.
            emptyAtStart << (menu && &lists == &menu->workLists() && lists.actionees.isEmpty() &&
                             lists.further.isEmpty());
            // Leaves one row in each list: ENG with level A in actionees, QS with a blank level in
            // further. The second visit must not see them.
            lists.fill({recipient(QStringLiteral("ENG"), QStringLiteral("A")),
                        recipient(QStringLiteral("QS"), QStringLiteral(" "))});
            // A change of the project's days takes effect when the menu is active again.
            setDesc(db(), QStringLiteral("-2"), QStringLiteral("SUN,"));
            return 0;
        });
        wp->ui.fakeScreen(QStringLiteral("COMPANY"), [](const QVariantList &) { return 0; });
        wp->ui.fakeScreen(QStringLiteral("OTHUTILS"), [](const QVariantList &) { return 0; });
        QVERIFY(runMenu([&](QDialog &d) {
            menu = &static_cast<MainMenuScreen &>(d);
            press(w(d, "querySheetsButton"));
            [&] {
                QCOMPARE(wp->sv.inhibitdays, QStringLiteral("SUN,"));
                // The row survives the closing of the editor. As the second visit finds both lists
                // empty, they are emptied on the way into the editor, not on the way out.
                QCOMPARE(menu->workLists().actionees.size(), 1);
            }();
            press(w(d, "querySheetsButton"));
            press(w(d, "companiesButton"));
            press(w(d, "utilitiesButton"));
            press(w(d, "switchButton"));
        }));
        // One entry for each visit to the editor; the second true is the one that proves the lists
        // were emptied.
        QCOMPARE(emptyAtStart, QList<bool>({true, true}));
        QCOMPARE(wp->ui.screensOpened, QStringList({"MENUPROJ", "MENUMAIN", "TQSHEETS", "TQSHEETS",
                                                    "COMPANY", "OTHUTILS"}));
    }

    void quitAsksFirst() {
        projectChosen();
        // The answers are used in order: No for the press of quitButton, which leaves the menu up,
        // then Yes for Escape, which asks the same question and ends the program.
        wp->ui.expect(QStringLiteral("Quit System"), Ui::Answer::No, QStringLiteral("Exit Now"));
        wp->ui.expect(QStringLiteral("Quit System"), Ui::Answer::Yes, QStringLiteral("Exit Now"));
        QVERIFY(!runMenu([&](QDialog &d) {
            QVERIFY(press(w(d, "quitButton")));
            QVERIFY(d.isVisible());
            QTest::keyClick(&d, Qt::Key_Escape);
        }));
        QVERIFY(wp->ui.ended);
        QCOMPARE(wp->ui.shown.first().buttons, Ui::Buttons::YesNo);
        QCOMPARE(wp->ui.shown.first().icon, Ui::Icon::Warning);
    }

    void workListsKeepKeyOrder() {
        RecipientWorkLists lists;
        // Given out of order on purpose. QS has a blank level and goes to further, which leaves
        // three rows in actionees.
        lists.fill({recipient(QStringLiteral("ZED"), QStringLiteral("A")),
                    recipient(QStringLiteral("QS"), QStringLiteral(" ")),
                    recipient(QStringLiteral("ARCH"), QStringLiteral("A"), QStringLiteral("2")),
                    recipient(QStringLiteral("ENG"), QStringLiteral("A"))});
        QCOMPARE(lists.further.size(), 1);
        QStringList order;
        for (const Record &r : lists.actionees.rows())
            order << r.trimmed(QStringLiteral("QUERYNO")) + r.trimmed(QStringLiteral("NAMEREF"));
        // QUERYNO is compared before NAMEREF, and as text: "00001" precedes "2", so ARCH comes
        // last although its name would sort first.
        QCOMPARE(order, QStringList({"00001ENG", "00001ZED", "2ARCH"}));
        Record changed = recipient(QStringLiteral("ENG"), QStringLiteral("A"));
        changed.set(QStringLiteral("DEALTWITH"), true);
        // DEALTWITH is no part of the key, so this replaces the stored ENG row: the size stays 3
        // and the row keeps first place.
        lists.actionees.put(changed);
        QCOMPARE(lists.actionees.size(), 3);
        QVERIFY(lists.actionees.rows().first().flag(QStringLiteral("DEALTWITH")));
        QVERIFY(lists.actionees.remove(changed));
        QVERIFY(!lists.actionees.remove(changed));
        const Record zed = recipient(QStringLiteral("ZED"), QStringLiteral("A"));
        // With ENG removed, ZED moves from position 1 to 0. The record searched for is newly
        // built, so the lookup goes by content and not by identity.
        QCOMPARE(lists.actionees.indexOf(zed), 0);
        lists.reset();
        QVERIFY(lists.actionees.isEmpty() && lists.further.isEmpty());
    }

    void splashShowsTheProductPicture() {
        const QImage picture =
            productPicture(QStringLiteral("Tollivant"), QStringLiteral("1.02")).toImage();
        QVERIFY(picture.width() >= 400);
        QSet<QRgb> colours;
        // Looks at every eighth pixel both ways, about 50 samples across a 400-pixel row: enough
        // to tell a painted picture from a flat fill without reading it all.
        for (int y = 0; y < picture.height(); y += 8)
            for (int x = 0; x < picture.width(); x += 8)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.size() > 10);
        QVERIFY(picture != productPicture(QStringLiteral("Other"), QString()).toImage());
    }

    void splashClosesWhenClicked() {
        QElapsedTimer clock;
        wp->ui.onScreen(QStringLiteral("AASPLASH"), [&](QDialog &d) {
            [&] {
                QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
                QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
                QVERIFY(d.findChild<QLabel *>(QStringLiteral("productPicture")));
            }();
            clock.start();
            // The click goes to the label that covers the dialog, not to the dialog itself, so it
            // must take effect through the child widget.
            QTest::mouseClick(d.findChild<QLabel *>(QStringLiteral("productPicture")),
                              Qt::LeftButton);
            return 0;
        });
        wp->ui.openScreen(QStringLiteral("AASPLASH"), {});
        // Well below the two seconds after which the splash closes by itself, so the click must
        // have closed it.
        QVERIFY(clock.elapsed() < 1000);
    }

    void splashClosesAfterTwoSeconds() {
        QElapsedTimer clock;
        // Stays -1 if the splash is still visible after five seconds, which then fails the range
        // check below.
        qint64 closedAfter = -1;
        wp->ui.onScreen(QStringLiteral("AASPLASH"), [&](QDialog &d) {
            clock.start();
            // qWaitFor keeps processing events while it waits; without that the splash's timer
            // could not fire.
            if (QTest::qWaitFor([&] { return !d.isVisible(); }, 5000))
                closedAfter = clock.elapsed();
            return 0;
        });
        QCOMPARE(wp->ui.openScreen(QStringLiteral("AASPLASH"), {}), int(QDialog::Accepted));
        // The clock starts in the handler, when the splash may already be running, so the lower
        // limit sits a little under 2000 ms. The upper one leaves room for a slow machine.
        QVERIFY2(closedAfter >= 1900 && closedAfter < 4000,
                 qPrintable(QString::number(closedAfter)));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its .moc file has to be included after it, as
// the next line does.
QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
