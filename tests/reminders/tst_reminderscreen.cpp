// The reminders screen driven as a user would: the list of companies as at a date, sending
// through a mail server in the test with the password asked on its screen, the second send of
// the day, and the line the query sheet screen shows for a reminded sheet.

#include "core/reminders/coveringtext.h"
#include "reminderfixture.h"
#include "smtptestserver.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/reminders/passwordscreen.h"
#include "ui/reminders/remindersscreen.h"
#include "ui/widgets/datefield.h"
#include "uiworkplace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

// Drives the reminders screen, the password screen and the query sheets screen through handlers
// registered by screen name. Each handler runs when its screen opens, so the password handler is
// entered from inside the press of the send button, while the reminders handler is still running.
// The fixture is built anew for each test and holds the register, the settings and the messages
// that are expected. The same fixture then shows what the send left behind, in the table of
// reminders and on the query sheets screen.
class ReminderScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TOLLIVANT_NO_SECRET_STORE", "1"); }
    // The port is left out here, because it is known only once a test has started its own server.
    void init() {
        f = std::make_unique<ReminderFixture>(std::make_unique<UiWorkplace>());
        f->w->sv.smtpserver = QStringLiteral("127.0.0.1");
        f->w->sv.smtpname = QStringLiteral("queries@main.example.com");
        f->w->sv.smtpsecurity = QStringLiteral("none");
        f->w->sv.smtpuser = QStringLiteral("site");
    }
    void cleanup() {
        // An expected message that never came up fails the test here. The check has to precede the
        // reset, since the list of messages goes with the fixture.
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        f.reset();
    }

    void listsSendsAndRemembersTheDay();

private:
    std::unique_ptr<ReminderFixture> f;
};

void ReminderScreenTest::listsSendsAndRemembersTheDay() {
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("site"), QStringLiteral("secret"));
    f->w->sv.smtpport = QString::number(server.port());
    int asked = 0;
    f->w->ui.onScreen("SMTPPASS", [&](QDialog &d) {
        auto &screen = static_cast<PasswordScreen &>(d);
        ++asked;
        // QCOMPARE and QVERIFY leave their function with a plain return, which a handler returning
        // int can't contain. The inner lambda takes that return, and the handler still ends with
        // 0.
        [&] {
            QCOMPARE(screen.passwordField()->echoMode(), QLineEdit::Password);
            screen.passwordField()->setText(QStringLiteral("secret"));
            QVERIFY(press(screen.okButton()));
        }();
        return 0;
    });
    f->w->ui.onScreen("TQREMIND", [&](QDialog &d) {
        auto &screen = static_cast<RemindersScreen &>(d);
        [&] {
            screen.asAtField()->setDate(ReminderFixture::asAt());
            screen.dueWithinField()->setValue(0);
            QTreeWidget *tree = screen.companyTree();
            QCOMPARE(tree->topLevelItemCount(), 4);
            QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("TQ OR 00001"));
            QVERIFY(tree->topLevelItem(1)->text(5).contains(QStringLiteral("no e-mail address")));
            QVERIFY(tree->topLevelItem(2)->text(5).contains(QStringLiteral("several addresses")));
            QCOMPARE(screen.summaryLine()->text(),
                     QStringLiteral("1 company to be reminded, 3 not reminded."));
            // Widening the window from 0 to 5 days brings in ACT1's second sheet at once, with no
            // button pressed.
            screen.dueWithinField()->setValue(5);
            QCOMPARE(tree->topLevelItem(0)->childCount(), 2);

            screen.coveringTextBox()->setPlainText(QStringLiteral("Hello from the site office."));
            // Both answers are queued before the press, because the question, the sending and the
            // result all happen before press() returns.
            f->w->ui.expect(QStringLiteral("Send 1 reminder through the mail server 127.0.0.1:"),
                            Ui::Answer::Yes, QStringLiteral("Send Reminders"));
            f->w->ui.expect(QStringLiteral("Reminded ACT1 (Company ACT1) "
                                           "<site@act-one.example.com>: 2 sheets"),
                            Ui::Answer::Ok, QStringLiteral("Reminders"));
            QVERIFY(press(screen.sendButton()));
            QCOMPARE(asked, 1);
            QCOMPARE(server.received().size(), 1);
            QVERIFY(server.received().first().data.contains("Hello from the site office."));
            QCOMPARE(CoveringText::read(f->db()), QStringLiteral("Hello from the site office."));
            QVERIFY(tree->topLevelItem(0)->text(5).contains(QStringLiteral("reminded today")));
            // ACT1 was the only company to be reminded, so nothing is left to send today.
            QVERIFY(!screen.sendButton()->isEnabled());
        }();
        return 0;
    });
    f->w->ui.openScreen(QStringLiteral("TQREMIND"), {});
    // One mail went out, but each of its two sheets is recorded.
    QCOMPARE(f->remindersRecorded(), 2);

    QuerySheetsScreen sheets(*f->w->context);
    sheets.show();
    auto *line = sheets.findChild<QLabel *>(QStringLiteral("reminderLine"));
    QVERIFY(line);
    // The register opens on its first sheet, ORIG TQ 00001.
    QCOMPARE(line->text(), QStringLiteral("Reminded: %1 ACT1")
                               .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

QTEST_MAIN(ReminderScreenTest)
#include "tst_reminderscreen.moc"
