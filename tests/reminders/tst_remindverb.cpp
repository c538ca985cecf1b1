// `tollivant-cli remind` run as a process against a small register and a mail server in the
// test: the dry run, sending (and not twice on one day), .eml files, and the refusals.

#include "base/settingsfile.h"
#include "reminderfixture.h"
#include "smtptestserver.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Runs the command line program as a separate process and judges it by its exit status, its two
// output streams, the mails a server in the test received and the reminders recorded in the
// register. Each test starts from a new fixture and a settings file written by init(), which the
// process finds through its environment. The mail server is passed as options on top of those
// settings. A Run whose status is still -1 stands for a process that did not start or did not
// finish in time.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

QString program() {
    return QDir(qEnvironmentVariable("TOLLIVANT_TESTBIN"))
        .filePath(QStringLiteral("tollivant-cli"));
}

} // namespace

class RemindVerbTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void dryRunSendsNothing();
    void sendsOnceADay();
    void writesEmlFiles();
    void refusals_data();
    void refusals();

private:
    // Runs the remind command on the fixture's project with the as-at date fixed, so that the due
    // dates don't depend on the day of the test. Entries in env are applied last and win over
    // those set here.
    Run run(QStringList args, const QMap<QString, QString> &env = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The home and settings folders all point into the fixture's folder, which keeps the
        // settings of the person running the tests out of the result.
        e.insert(QStringLiteral("TOLLIVANT_HOME"), m_home);
        e.insert(QStringLiteral("HOME"), f->w->root());
        e.insert(QStringLiteral("XDG_DATA_HOME"), f->w->root() + QStringLiteral("xdgdata"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), f->w->root() + QStringLiteral("xdgconfig"));
        e.insert(QStringLiteral("TOLLIVANT_NO_SECRET_STORE"), QStringLiteral("1"));
        // A password set in the calling shell would otherwise reach the process and spoil the row
        // that expects none. A test can still put one in through env.
        e.remove(QStringLiteral("TOLLIVANT_SMTP_PASSWORD"));
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        args = QStringList{QStringLiteral("remind"), QStringLiteral("--project"), m_project,
                           QStringLiteral("--as-at"), QStringLiteral("2025-03-12")} +
               args;
        p.start(program(), args);
        Run r;
        // After two minutes the Run goes back with status -1 and empty texts, so the caller's
        // status check fails. Destroying the QProcess kills a process that is still running.
        if (!p.waitForFinished(120000))
            return r;
        r.status = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QStringList server(const SmtpTestServer &s) {
        return {QStringLiteral("--smtp-host"),     QStringLiteral("127.0.0.1"),
                QStringLiteral("--smtp-port"),     QString::number(s.port()),
                QStringLiteral("--smtp-security"), QStringLiteral("none")};
    }

    std::unique_ptr<ReminderFixture> f;
    QString m_home;
    QString m_project;
};

void RemindVerbTest::init() {
    f = std::make_unique<ReminderFixture>();
    // The project's number and title make up the start of the mail subject. The ü also shows that
    // the title survives the way to the output as UTF-8.
    Record project(Schema::table(QStringLiteral("POPPJ")));
    project.set(QStringLiteral("PROJECTNO"), QStringLiteral("P-100"))
        .set(QStringLiteral("PROJTITLE"), QStringLiteral("Brücke Nord"));
    Tables::insert(f->db(), project);
    m_project = f->w->sv.datalocation;
    // root() is joined without a separator here and in run(), so it has to end in a slash.
    m_home = f->w->root() + QStringLiteral("home/");
    QDir().mkpath(m_home);
    SharedValues values;
    values.inifile = m_home + QStringLiteral("Tollivant.INI");
    values.smtpname = QStringLiteral("queries@main.example.com");
    // The .invalid domain is reserved and never resolves, so a run that fell back on this setting
    // could not reach a real server. Mail arrives only when the options from server() take
    // precedence.
    values.smtpserver = QStringLiteral("mail.invalid");
    QVERIFY(updateIniFile(values));
}

void RemindVerbTest::dryRunSendsNothing() {
    SmtpTestServer s;
    const Run r = run(server(s) << QStringLiteral("--dry-run"));
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("To ACT1 (Company ACT1) <site@act-one.example.com>\n"
                                          "Subject: P-100 Brücke Nord: 2 query sheets overdue "
                                          "or due back soon from Company ACT1\n")));
    QVERIFY(r.out.contains(QStringLiteral("Not reminded ACT2 (Company ACT2): no e-mail address")));
    // 12/03/2025 is a Wednesday and 14/03/2025 the Friday after it, which makes two working days.
    QVERIFY(r.out.contains(QStringLiteral("TQ OR 00002  due 14/03/2025  due in 2 working days")));
    QVERIFY(s.received().isEmpty());
    QCOMPARE(f->remindersRecorded(), 0);
}

void RemindVerbTest::sendsOnceADay() {
    SmtpTestServer s;
    const Run first = run(server(s));
    QVERIFY2(first.status == 0, qPrintable(first.err));
    QVERIFY(first.out.contains(
        QStringLiteral("Reminded ACT1 (Company ACT1) <site@act-one.example.com>: 2 sheets")));
    QVERIFY(first.out.contains(QStringLiteral("Not reminded ACT4 (Company ACT4): ")));
    QCOMPARE(s.received().size(), 1);
    QCOMPARE(s.received().first().recipients, QStringList{"site@act-one.example.com"});
    // One mail covers two sheets, and the reminder is recorded per sheet.
    QCOMPARE(f->remindersRecorded(), 2);

    // The same command again finds today's reminders in the register. It leaves the company out
    // but still ends with status 0, and neither the mails nor the records grow.
    const Run second = run(server(s));
    QVERIFY2(second.status == 0, qPrintable(second.err));
    QVERIFY(second.out.contains(
        QStringLiteral("Not reminded ACT1 (Company ACT1): reminded today already")));
    QCOMPARE(s.received().size(), 1);
    QCOMPARE(f->remindersRecorded(), 2);
}

void RemindVerbTest::writesEmlFiles() {
    const QString folder = f->w->root() + QStringLiteral("eml");
    // No server options are given, as writing files needs no mail server.
    const Run r = run({QStringLiteral("--to-file"), folder});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"ACT1.eml"});
    // A mail written to a file does not count as a reminder.
    QCOMPARE(f->remindersRecorded(), 0);
}

// Status 2 stands for an option value that is turned down, status 1 for a send that failed. The
// behaviour travels as an int and is cast back in refusals().
void RemindVerbTest::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    using B = SmtpTestServer::Behaviour;
    QTest::newRow("bad security") << QStringList{"--smtp-security", "ssl"} << int(B::Accept) << ""
                                  << 2 << "is none of none, starttls and tls";
    QTest::newRow("bad port") << QStringList{"--smtp-port", "99999"} << int(B::Accept) << "" << 2
                              << "is not a port number";
    QTest::newRow("server refuses") << QStringList{} << int(B::RefuseMessage) << "" << 1
                                    << "refused the message (the server answered 554)";
    QTest::newRow("no password") << QStringList{} << int(B::Accept) << "" << 1
                                 << "No password was given";
    QTest::newRow("wrong password") << QStringList{} << int(B::Accept) << "wrong" << 1
                                    << "refused the user name or password of site";
}

void RemindVerbTest::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, behaviour);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, message);
    SmtpTestServer s(static_cast<SmtpTestServer::Behaviour>(behaviour));
    // The row's name decides whether the server asks for a login, so a new row with "password" in
    // its name gets one too.
    const bool login = QByteArray(QTest::currentDataTag()).contains("password");
    if (login) {
        s.requireLogin(QStringLiteral("site"), QStringLiteral("right"));
        SharedValues values;
        values.inifile = m_home + QStringLiteral("Tollivant.INI");
        values.smtpname = QStringLiteral("queries@main.example.com");
        values.smtpuser = QStringLiteral("site");
        QVERIFY(updateIniFile(values));
    }
    QMap<QString, QString> env;
    // An empty password leaves the variable unset instead of setting it to an empty text.
    if (!password.isEmpty())
        env.insert(QStringLiteral("TOLLIVANT_SMTP_PASSWORD"), password);
    // The row's options follow those of server(), so --smtp-port comes twice in the bad port row,
    // and the later value, 99999, has to be the one that is refused.
    const Run r = run(server(s) + args, env);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("right")) && !r.out.contains(QStringLiteral("wrong")));
    // Whatever the reason for the refusal, no mail is kept by the server and no sheet is marked as
    // reminded.
    QVERIFY(s.received().isEmpty());
    QCOMPARE(f->remindersRecorded(), 0);
}

QTEST_GUILESS_MAIN(RemindVerbTest)
#include "tst_remindverb.moc"
