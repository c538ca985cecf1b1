// Reminders of overdue and soon-due sheets: which companies owe what, the messages, sending
// through a mail server on the loopback interface (and servers that fail), the record that
// keeps a company from being reminded twice on one day, and the .eml files.

#include "core/reminders/duesheets.h"
#include "core/reminders/emailaddress.h"
#include "core/reminders/mailmessage.h"
#include "core/reminders/reminderlog.h"
#include "core/reminders/reminders.h"
#include "reminderfixture.h"
#include "smtptestserver.h"
#include "storage/structureupgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

namespace {

// The text of a quoted-printable body.
QString decodedBody(const QByteArray &message) {
    // The body starts after the first empty line, four bytes past the position found.
    const qsizetype start = message.indexOf("\r\n\r\n");
    QByteArray qp = message.mid(start + 4);
    // Soft line breaks go first, or the loop below would take their "=" for the start of a hex
    // pair.
    qp.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        // "=2E" becomes a dot and the index skips the two digits. Bytes are collected, not
        // characters, because a letter such as "ü" arrives as the pair "=C3=BC" and can be decoded
        // from UTF-8 only when both are there.
        if (qp.at(i) == '=' && i + 2 < qp.size()) {
            out += char(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += qp.at(i);
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

// Tests the way of a reminder from the register to the mail server. Each test starts from a newly
// filled ReminderFixture, usually takes a plan from plan(), hands it to Reminders::send() with
// options() pointing at an SmtpTestServer, and then compares three things: the result, what the
// server received and the rows recorded.
class RemindersTest : public QObject {
    Q_OBJECT

private slots:
    // Set before init() builds the first fixture, so that the variable is in the environment for
    // the whole run.
    void initTestCase() { qputenv("TOLLIVANT_NO_SECRET_STORE", "1"); }
    void init() { f = std::make_unique<ReminderFixture>(); }
    void cleanup() { f.reset(); }

    void findsWhatEachCompanyOwes_data();
    void findsWhatEachCompanyOwes();
    void checksTheEmailField_data();
    void checksTheEmailField();
    void encodesHeadersAndBody();
    void sendsOneMessagePerCompanyAndRecordsIt();
    void sendsNothingTwiceOnOneDay();
    void logsInWithTheAskedPassword();
    void failingServersSendAndRecordNothing_data();
    void failingServersSendAndRecordNothing();
    void refusesWithoutAUsableSetUp_data();
    void refusesWithoutAUsableSetUp();
    void writesEmlFilesThatParse();
    void olderStructureGainsTheTable();

private:
    // Reads the database anew at each call, so a test that wants to see recorded reminders must
    // call it again after sending. The default of five days takes in sheet 00002, due in 2 working
    // days, and leaves out 00003, due in 12.
    Reminders::Plan plan(int dueWithin = 5) {
        return Reminders::plan(f->db(), f->w->context->calendar(), f->w->sv,
                               {ReminderFixture::asAt(), dueWithin, QDate(2025, 3, 12)});
    }
    // The server must be running already, because its port is read here. The two-second timeout
    // keeps the silent server's test short and appears in its expected text; the fixed time makes
    // 12 March the day recorded.
    Reminders::SendOptions options(const SmtpTestServer &server) {
        Reminders::SendOptions o;
        o.settings.host = QStringLiteral("127.0.0.1");
        o.settings.port = server.port();
        o.settings.security = MailSecurity::None;
        o.settings.sender = QStringLiteral("queries@main.example.com");
        o.settings.timeoutSeconds = 2;
        o.now = QDateTime(QDate(2025, 3, 12), QTime(9, 30));
        return o;
    }
    // The pointer leads into the result's own list and is valid only as long as that result lives.
    // Callers use it without a check, so the company must be in the result. The comparison is
    // exact, with references written without padding.
    const Reminders::CompanyResult *resultFor(const Reminders::Result &r, const QString &ref) {
        for (const Reminders::CompanyResult &c : r.companies)
            if (c.nameref == ref)
                return &c;
        return nullptr;
    }

    std::unique_ptr<ReminderFixture> f;
};

void RemindersTest::findsWhatEachCompanyOwes_data() {
    QTest::addColumn<int>("dueWithin");
    QTest::addColumn<QStringList>("expected");
    // 5 March to 12 March: 5, 6, 7 and 11 March are worked (10 March is a holiday).
    const QString late = QStringLiteral("ACT1 TQ OR 00001 4 Foundation levels at grid C");
    // A negative count means days still to go: from Wednesday 12 March to Friday the 14th is -2.
    const QString soon = QStringLiteral("ACT1 TQ OR 00002 -2 Façade anchors");
    // Due on Saturday 1 March: 3 to 7 and 11 March are the working days late.
    const QString act2 = QStringLiteral("ACT2 TQ OR 00005 6 Two actionees");
    // Due on Monday 3 March: the 3rd to the 7th and the 11th make 6. The sheet is expected under
    // ACT3 alone, although ACT4 is a recipient too.
    const QString act3 = QStringLiteral("ACT3 TQ OR 00007 6 Further action only for ACT4");
    // The due day itself counts and the as-at day does not, so a sheet due on the 11th is 1 day
    // late on the 12th.
    const QString act4 = QStringLiteral("ACT4 TQ OR 00008 1 Yesterday");
    QTest::newRow("five days") << 5 << QStringList{late, soon, act2, act3, act4};
    // A window of 0 leaves out 00002, which is not due yet.
    QTest::newRow("overdue only") << 0 << QStringList{late, act2, act3, act4};
    QTest::newRow("eleven days: 28 March is 12 away")
        << 11 << QStringList{late, soon, act2, act3, act4};
    // The window includes its last day: 13 and 14 March, 17 to 21 and 24 to 28 March are 12
    // working days, so 00003 comes in here and not at eleven.
    QTest::newRow("twelve days") << 12
                                 << QStringList{
                                        late, soon, QStringLiteral("ACT1 TQ OR 00003 -12 Far off"),
                                        act2, act3, act4};
}

void RemindersTest::findsWhatEachCompanyOwes() {
    QFETCH(int, dueWithin);
    QFETCH(QStringList, expected);
    QStringList found;
    // The sheets are put in one list in the order of the plan, so the comparison also fixes the
    // order of companies and of the sheets within each. The loop binds to a member of the
    // temporary plan, which keeps the whole plan alive until it ends. The title is filled in last,
    // so a percent sign in it could not be taken for a placeholder.
    for (const DueSheets::Company &c : plan(dueWithin).companies)
        for (const DueSheets::Sheet &s : c.sheets)
            found << QStringLiteral("%1 %2 %3 %4")
                         .arg(c.nameref.trimmed(), s.reference)
                         .arg(s.daysLate)
                         .arg(s.title);
    QCOMPARE(found, expected);
}

// An empty problem marks a field that must be accepted. Otherwise the text is a part of the
// message, and the address must come back empty.
void RemindersTest::checksTheEmailField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain") << " site@act.example.com "
                           << "site@act.example.com"
                           << "";
    // Of a name with an address in angle brackets, just the address is kept.
    QTest::newRow("named") << "Site Office <site@act.example.com>"
                           << "site@act.example.com"
                           << "";
    QTest::newRow("empty") << "   "
                           << ""
                           << "no e-mail address";
    QTest::newRow("two with semicolon") << "a@x.example; b@y.example"
                                        << ""
                                        << "several addresses";
    QTest::newRow("two with comma") << "a@x.example,b@y.example"
                                    << ""
                                    << "several addresses";
    QTest::newRow("two with a blank") << "a@x.example b@y.example"
                                      << ""
                                      << "several addresses";
    QTest::newRow("words") << "ring the office"
                           << ""
                           << "is not an e-mail address";
    QTest::newRow("no domain dot") << "site@localhost"
                                   << ""
                                   << "is not an e-mail address";
    // The line break would start a header line of its own if the field went into a message as it
    // stands. The second address behind it gets the whole field turned down as several addresses.
    QTest::newRow("header injection") << "a@x.example\r\nBcc: all@y.example"
                                      << ""
                                      << "several addresses";
    // An address with letters outside ASCII is turned down, unlike names and subjects, which the
    // message can encode.
    QTest::newRow("non-ASCII") << "bü@x.example"
                               << ""
                               << "is not an e-mail address";
}

void RemindersTest::checksTheEmailField() {
    QFETCH(QString, field);
    QFETCH(QString, address);
    QFETCH(QString, problem);
    const EmailAddress::Check check = EmailAddress::check(field);
    // Compared for the failing rows too: a field with a problem must not hand back a half-read
    // address.
    QCOMPARE(check.address, address);
    if (problem.isEmpty())
        QVERIFY2(check.ok(), qPrintable(check.problem));
    else
        QVERIFY2(check.problem.contains(problem), qPrintable(check.problem));
}

// Each field is chosen to need a different treatment: letters outside ASCII in a name and the
// subject, a comma in the other name, and a body with a leading dot, an equals sign, an overlong
// line and a blank at its end.
void RemindersTest::encodesHeadersAndBody() {
    MailMessage m;
    m.fromName = QStringLiteral("Brücke Nord");
    m.fromAddress = QStringLiteral("q@main.example.com");
    m.toName = QStringLiteral("Smith, Jones & Co");
    m.toAddress = QStringLiteral("site@act.example.com");
    // The sixty letters take 120 bytes in UTF-8, more than a header line may hold here, so the
    // subject has to be folded.
    m.subject = QStringLiteral("Überfällig: ") + QString(60, u'é');
    m.body = QStringLiteral(".starts with a dot\nline = ") + QString(100, u'x') + u' ';
    // A fixed offset of 3600 seconds makes the expected "+0100" independent of the machine's time
    // zone.
    m.date = QDateTime(QDate(2025, 3, 4), QTime(9, 5), QTimeZone(3600));
    const QByteArray out = m.toRfc5322();
    // Splitting at the line feed leaves the carriage return on each line, so 78 means at most 77
    // visible characters.
    for (const QByteArray &line : out.split('\n'))
        QVERIFY2(line.size() <= 78 && !line.contains('\0'), line.constData());
    QVERIFY(out.contains("Date: Tue, 04 Mar 2025 09:05:00 +0100\r\n"));
    // Unquoted, the comma in the name would part the header into two addresses.
    QVERIFY(out.contains("To: \"Smith, Jones & Co\" <site@act.example.com>\r\n"));
    QVERIFY(out.contains("From: =?UTF-8?B?"));
    QVERIFY(out.contains("Subject: =?UTF-8?B?"));
    QVERIFY(out.contains("\r\nMessage-ID: <"));
    QVERIFY(out.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    // The leading dot is written as "=2E", so no line of the body starts with a dot, which has a
    // meaning of its own in SMTP. The equals sign must become "=3D", since it introduces the
    // codes.
    QVERIFY(out.contains("\r\n\r\n=2Estarts with a dot\r\nline =3D "));
    // The single line feed has become CR LF, the text gained a closing line break, and the blank
    // at the end survived the round trip.
    QCOMPARE(decodedBody(out), QStringLiteral(".starts with a dot\r\nline = ") +
                                   QString(100, u'x') + QStringLiteral(" \r\n"));
}

// Follows one normal run through to its traces. Of the four companies that owe something only ACT1
// has a usable address, so one message goes out, and the other three must still turn up in the
// result.
void RemindersTest::sendsOneMessagePerCompanyAndRecordsIt() {
    SmtpTestServer server;
    QStringList progress;
    Reminders::SendOptions o = options(server);
    o.progress = [&](const QString &ref) { progress << ref; };
    const Reminders::Result result = Reminders::send(f->db(), plan(), o);
    QVERIFY2(result.stopped.isEmpty(), qPrintable(result.stopped));

    const QList<SmtpTestServer::Received> got = server.received();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().from, QStringLiteral("queries@main.example.com"));
    QCOMPARE(got.first().recipients, QStringList{"site@act-one.example.com"});
    const QByteArray &data = got.first().data;
    QVERIFY(data.contains("To: Company ACT1 <site@act-one.example.com>\r\n"));
    const QString body = decodedBody(data);
    // A late sheet shows its first line of details, both dates and the working days late, the same
    // 4 that the plan counts.
    QVERIFY(body.contains(QStringLiteral("TQ OR 00001: Foundation levels at grid C\r\n"
                                         "    Issued 20/02/2025, due back 05/03/2025, "
                                         "4 working days late")));
    // A sheet that is not yet due is worded the other way round: the plan's -2 reads "due in 2
    // working days".
    QVERIFY(body.contains(QStringLiteral("TQ OR 00002: Façade anchors\r\n    Issued 20/02/2025, "
                                         "due back 14/03/2025, due in 2 working days")));
    // 00003 is 12 working days away and so outside the plan's window of five.
    QVERIFY(!body.contains(QStringLiteral("00003")));
    // The second line of the details of 00001 must stay out of the message.
    QVERIFY(!body.contains(QStringLiteral("second line")));
    QVERIFY(body.startsWith(QStringLiteral("Dear Sirs,")));
    // Progress is reported for the company that is sent to, not for the three that are passed
    // over.
    QCOMPARE(progress, QStringList{"ACT1"});

    // Every company is listed: the three that cannot be reminded with their reasons.
    QCOMPARE(result.companies.size(), 4);
    QCOMPARE(result.remindedCount(), 1);
    QVERIFY(resultFor(result, "ACT2")->reason.contains("no e-mail address"));
    QVERIFY(resultFor(result, "ACT3")->reason.contains("several addresses"));
    QVERIFY(resultFor(result, "ACT4")->reason.contains("not an e-mail address"));
    QVERIFY(result.summary().contains("Not reminded ACT2 (Company ACT2): no e-mail address"));

    // Two rows for one message, because each of the two sheets in it is recorded.
    QCOMPARE(f->remindersRecorded(), 2);
    const QList<ReminderLog::Entry> entries =
        ReminderLog::forSheet(f->db(), ReminderFixture::key("ORIG", "TQ", "00001"));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().day, QDate(2025, 3, 12));
    QCOMPARE(entries.first().nameref, QStringLiteral("ACT1"));
    QCOMPARE(ReminderLog::sheetLine(f->db(), ReminderFixture::key("ORIG", "TQ", "00002"), false),
             QStringLiteral("Reminded: 12/03/2025 ACT1"));
    // A sheet that was in no message has an empty line, not a heading without dates.
    QVERIFY(ReminderLog::sheetLine(f->db(), ReminderFixture::key("ORIG", "TQ", "00003"), false)
                .isEmpty());
}

void RemindersTest::sendsNothingTwiceOnOneDay() {
    SmtpTestServer server;
    QCOMPARE(Reminders::send(f->db(), plan(), options(server)).remindedCount(), 1);
    // The plan has to be made again, because the mark for a company reminded today is part of the
    // plan and the first one was made before anything was recorded.
    const Reminders::Plan again = plan();
    // The company stays in the plan and is only marked; it is the sending that passes it over,
    // with the reason checked below.
    QVERIFY(again.companies.first().remindedToday);
    const Reminders::Result second = Reminders::send(f->db(), again, options(server));
    QCOMPARE(second.remindedCount(), 0);
    QCOMPARE(resultFor(second, "ACT1")->reason, QStringLiteral("reminded today already"));
    // Still the message of the first run; the second added neither a message nor a record.
    QCOMPARE(server.received().size(), 1);
    QCOMPARE(f->remindersRecorded(), 2);

    // The next day the company is reminded again.
    Reminders::SendOptions next = options(server);
    // The time of sending and the plan's dates move on together, so that the run as a whole takes
    // place on the 13th.
    next.now = next.now.addDays(1);
    const Reminders::Plan tomorrow = Reminders::plan(f->db(), f->w->context->calendar(), f->w->sv,
                                                     {QDate(2025, 3, 13), 5, QDate(2025, 3, 13)});
    QCOMPARE(Reminders::send(f->db(), tomorrow, next).remindedCount(), 1);
    QCOMPARE(server.received().size(), 2);
}

// Covers a login whose password is asked for during the run. The letter outside ASCII and the
// blank show that the password reaches the server unchanged, since the server compares the decoded
// text with its own.
void RemindersTest::logsInWithTheAskedPassword() {
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("site"), QStringLiteral("pä ss"));
    Reminders::SendOptions o = options(server);
    o.settings.user = QStringLiteral("site");
    int asked = 0;
    o.askPassword = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("pä ss");
    };
    const Reminders::Result result = Reminders::send(f->db(), plan(), o);
    QVERIFY2(result.stopped.isEmpty(), qPrintable(result.stopped));
    // Asked once for the run.
    QCOMPARE(asked, 1);
    QCOMPARE(server.received().size(), 1);

    // Cancelled: nothing is sent, and the server is not even asked.
    f->db().execute(QStringLiteral("DELETE FROM POPTQREM"));
    // An empty optional stands for a cancelled question. The records were deleted just before,
    // because ACT1 would otherwise count as reminded today and there would be nothing to send.
    o.askPassword = [] { return std::optional<QString>(); };
    const Reminders::Result cancelled = Reminders::send(f->db(), plan(), o);
    QVERIFY(cancelled.stopped.contains(QStringLiteral("No password was given")));
    // The one attempt is that of the first run, so the cancelled run did not try to log in.
    QCOMPARE(server.loginAttempts(), 1);
    QCOMPARE(f->remindersRecorded(), 0);
}

// Each row names the server's behaviour and the text the user should see. A password is given only
// in the row that tests the login.
void RemindersTest::failingServersSendAndRecordNothing_data() {
    // The behaviour travels as an int, which QTest can store in a column without further
    // registration, and is cast back in the test.
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    using B = SmtpTestServer::Behaviour;
    QTest::newRow("refuses the connection") << int(B::RefuseConnection) << QString()
                                            << "refused the connection (the server answered 554)";
    QTest::newRow("refuses the message")
        << int(B::RefuseMessage) << QString() << "refused the message (the server answered 554)";
    QTest::newRow("drops the connection")
        << int(B::DropAtData) << QString() << "closed the connection before the message";
    // The 2 is the timeout set in options().
    QTest::newRow("never answers")
        << int(B::Silent) << QString() << "did not answer within 2 seconds";
    // The server here behaves normally; the failure comes from its login check, which answers 535.
    QTest::newRow("wrong password") << int(B::Accept) << QStringLiteral("wrong")
                                    << "refused the user name or password of site (the server "
                                       "answered 535)";
}

void RemindersTest::failingServersSendAndRecordNothing() {
    QFETCH(int, behaviour);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    // A second company with a good address, so that the run must stop rather than go on.
    f->setEmail(QStringLiteral("ACT5    "), QStringLiteral("act5@act5.example.com"));
    // Due on 4 March and so overdue, which puts ACT5 into the plan after ACT1.
    f->sheet("00010", QDate(2025, 3, 4), "ACT5", "Second company");
    SmtpTestServer server(static_cast<SmtpTestServer::Behaviour>(behaviour));
    Reminders::SendOptions o = options(server);
    // Without a password in the row the server asks for no login. With one, the password is set in
    // the options directly, so no question is needed.
    if (!password.isEmpty()) {
        server.requireLogin(QStringLiteral("site"), QStringLiteral("right"));
        o.settings.user = QStringLiteral("site");
        o.password = password;
    }
    QElapsedTimer timer;
    timer.start();
    const Reminders::Result result = Reminders::send(f->db(), plan(), o);
    QVERIFY2(result.stopped.contains(expected), qPrintable(result.stopped));
    QVERIFY(!result.stopped.contains(QStringLiteral("right")));
    // A generous upper bound that catches a run that hangs; the silent server should cost about
    // the timeout of 2 seconds.
    QVERIFY(timer.elapsed() < 20000);
    QCOMPARE(result.remindedCount(), 0);
    // Shows that the run stopped at the first company: ACT5 has a good address and is yet left
    // with "not sent".
    QCOMPARE(resultFor(result, "ACT5")->reason, QStringLiteral("not sent"));
    QVERIFY(server.received().isEmpty());
    // A reminder recorded here would keep the company from being reminded again on the same day,
    // although it received nothing.
    QCOMPARE(f->remindersRecorded(), 0);
}

// Each row has one thing wrong with the settings, and the expected text is what the user is told
// about it.
void RemindersTest::refusesWithoutAUsableSetUp_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no server") << ""
                               << "q@main.example.com"
                               << ""
                               << "No mail server is set";
    QTest::newRow("server with a blank") << "mail example.com"
                                         << "q@main.example.com"
                                         << ""
                                         << "is not a host name";
    QTest::newRow("no sender") << "127.0.0.1"
                               << ""
                               << ""
                               << "sender's address";
    QTest::newRow("password in the clear") << "mail.example.com"
                                           << "q@main.example.com"
                                           << "site"
                                           << "encrypted connection";
}

// No mail server is started, since each of these settings must be turned down before anything is
// sent.
void RemindersTest::refusesWithoutAUsableSetUp() {
    QFETCH(QString, host);
    QFETCH(QString, sender);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    Reminders::SendOptions o;
    o.settings.host = host;
    o.settings.sender = sender;
    o.settings.user = user;
    o.settings.security = MailSecurity::None;
    // Makes the test fail if the password is asked for, as the settings have to be checked first.
    // qFail() does not leave the lambda, so it still returns an empty answer.
    o.askPassword = [] {
        QTest::qFail("asked for a password", __FILE__, __LINE__);
        return std::optional<QString>();
    };
    const Reminders::Result result = Reminders::send(f->db(), plan(), o);
    QVERIFY2(result.stopped.contains(expected), qPrintable(result.stopped));
    // The four companies are listed even when the run is refused at the start.
    QCOMPARE(result.companies.size(), 4);
    QCOMPARE(f->remindersRecorded(), 0);
}

// Checks the files in two stages: first their names and the result, and then, where Python is
// installed, their contents as a mail parser independent of the program reads them.
void RemindersTest::writesEmlFilesThatParse() {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString folder = f->w->root() + QStringLiteral("out/eml");
    const Reminders::Result result =
        Reminders::writeFiles(plan(), QStringLiteral("queries@main.example.com"), folder,
                              QDateTime(QDate(2025, 3, 12), QTime(9, 30)));
    QVERIFY2(result.stopped.isEmpty(), qPrintable(result.stopped));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"ACT1.eml"});
    QCOMPARE(result.companies.size(), 4);
    // Writing files is not sending, so the companies can still be reminded on the same day.
    QCOMPARE(f->remindersRecorded(), 0);
    // Skipped only here, so that the checks above also count on a machine without Python.
    if (python.isEmpty())
        QSKIP("python3 is not installed: the files are not parsed");
    // The default policy makes the parser split addresses and dates into objects and collect
    // defects, which the assert turns into a failed exit. Five lines are printed, and the checks
    // below read them by position.
    const QString script = QStringLiteral(
        "import email, email.policy, sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
        "assert not m.defects, m.defects\n"
        "body = m.get_body().get_content()\n"
        "print(m['To'].addresses[0].addr_spec)\n"
        "print(m['From'].addresses[0].display_name)\n"
        "print(m['Subject'])\n"
        "print(bool(m['Date'].datetime), m['Message-ID'].startswith('<'))\n"
        "print('|'.join(l for l in body.splitlines() if l.startswith('TQ ')))\n");
    QProcess p;
    // With -c the script takes the place of a file, so the path that follows it is sys.argv[1].
    p.start(python, {QStringLiteral("-c"), script, folder + QStringLiteral("/ACT1.eml")});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    // value() gives an empty string for a line that is not there, so short output fails the
    // comparison instead of reading past the list.
    QCOMPARE(lines.value(0), QStringLiteral("site@act-one.example.com"));
    QCOMPARE(lines.value(1), QStringLiteral("Brücke Nord"));
    // The count covers the overdue sheet 00001 and the soon-due 00002 together.
    QCOMPARE(lines.value(2), QStringLiteral("P-100 Brücke Nord: 2 query sheets overdue or due "
                                            "back soon from Company ACT1"));
    QCOMPARE(lines.value(3), QStringLiteral("True True"));
    QCOMPARE(lines.value(4), QStringLiteral("TQ OR 00001: Foundation levels at grid C|"
                                            "TQ OR 00002: Façade anchors"));
}

// Uses a project database of its own with structure 1.02, which has no table for reminders yet,
// and takes it from there through the upgrade to the first record.
void RemindersTest::olderStructureGainsTheTable() {
    Workplace w;
    const QString folder = w.dataFolder(QStringLiteral("OLD"));
    w.makeProjectDatabase(folder, 102);
    Database &db = w.context->project();
    QVERIFY(!ReminderLog::available(db));
    // Asking an older database who was reminded must give an empty set, not an error about the
    // missing table.
    QVERIFY(ReminderLog::remindedOn(db, QDate(2025, 3, 12)).isEmpty());
    Reminders::SendOptions o;
    o.settings.host = QStringLiteral("127.0.0.1");
    o.settings.sender = QStringLiteral("q@main.example.com");
    // The plan is empty on purpose: sending must be refused because it could not be recorded, even
    // when there is nothing to send.
    const Reminders::Plan empty;
    QVERIFY(Reminders::send(db, empty, o).stopped.contains(QStringLiteral("cannot record")));

    // The step from 1.02 must bring the structure to 1.03 and create the table, which the next
    // check looks for.
    QCOMPARE(StructureUpgrade::run(db, QStringLiteral("1.02"), [](const QString &) {}),
             QStringLiteral("1.03"));
    QVERIFY(ReminderLog::available(db));
    ReminderLog::record(db, QStringLiteral("ACT1"), QStringLiteral("a@b.example"),
                        {ReminderFixture::key("ORIG", "TQ", "00001")}, QDate(2025, 3, 12),
                        QTime(9, 0));
    // Recorded as "ACT1" but read back padded to eight characters, so a comparison with this set
    // needs the padded form.
    QCOMPARE(ReminderLog::remindedOn(db, QDate(2025, 3, 12)), QSet<QString>{"ACT1    "});
}

// No widgets are used here, so the tests run with a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(RemindersTest)
#include "tst_reminders.moc"
