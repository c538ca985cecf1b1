// A server login that needs its password: asked through the Ui (typed unseen), asked again when
// refused, kept for the run, never shown. scripts/test-postgres.sh makes such a login
// (TOLLIVANT_TEST_PG_PASSWORD_LOGIN) with its password in TOLLIVANT_TEST_PG_PASSWORD.

#include "base/errors.h"
#include "storage/database.h"
#include "storage/serverconnection.h"
#include "storage/serverlogin.h"
#include "workplace.h"

#include <QDir>
#include <QTest>
#include <QUuid>

class TestServerPassword : public QObject {
    Q_OBJECT

    QString m_secret;
    ServerConnection m_login;

    // A connection file for the login in a folder of the workplace.
    QString connectionFile(Workplace &w) {
        const QString path = QDir(w.dataFolder()).filePath(ServerConnectionFile::fileName);
        m_login.write(path);
        return path;
    }

    void expectNoSecretShown(const Workplace &w) {
        for (const Ui::Message &m : w.ui.shown)
            QVERIFY(!m.text.contains(m_secret));
        for (const Ui::TextRequest &r : w.ui.textsAsked)
            QVERIFY(!r.text.contains(m_secret));
    }

private slots:
    void initTestCase() {
        m_secret = qEnvironmentVariable("TOLLIVANT_TEST_PG_PASSWORD");
        const QString words = qEnvironmentVariable("TOLLIVANT_TEST_PG_PASSWORD_LOGIN");
        if (m_secret.isEmpty() || words.isEmpty())
            QSKIP("no login with a password on a test server (scripts/test-postgres.sh makes "
                  "one)");
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QByteArray("/nonexistent/pgpass"));
        QString problem;
        m_login =
            ServerConnection::fromWords(words + QStringLiteral(" schema=t_") +
                                            QUuid::createUuid().toString(QUuid::Id128).left(16),
                                        &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Cancelled: the server's refusal is told and nothing is kept.
    void cancelledLoginIsRefused() {
        Workplace w;
        const QString file = connectionFile(w);
        w.ui.answerText(std::nullopt);
        try {
            Database::open(file);
            QFAIL("opened without a password");
        } catch (const TollivantError &e) {
            QVERIFY(e.message().contains(u"Unable to connect to the database server"));
        }
        QCOMPARE(w.ui.textsAsked.size(), 1);
        QCOMPARE(w.ui.textsAsked.at(0).echo, Ui::Echo::Password);
        QVERIFY(w.ui.textsAsked.at(0).text.contains(m_login.user));
        QVERIFY(ServerLogin::remembered(ServerLogin::key(m_login)).isEmpty());
    }

    // A wrong password is asked again with the refusal told; the right one is kept for the
    // run, so that the next connection asks nothing.
    void wrongThenRightPassword() {
        Workplace w;
        const QString file = connectionFile(w);
        w.ui.answerText(QStringLiteral("not the password")).answerText(m_secret);
        auto db = Database::open(file);
        QCOMPARE(db->scalar(QStringLiteral("SELECT current_user")).toString(), m_login.user);
        QCOMPARE(w.ui.textsAsked.size(), 2);
        QVERIFY(!w.ui.textsAsked.at(0).text.contains(u"refused"));
        QVERIFY(w.ui.textsAsked.at(1).text.contains(u"refused the password"));
        for (const Ui::TextRequest &r : w.ui.textsAsked)
            QCOMPARE(r.echo, Ui::Echo::Password);

        auto second = Database::open(file, Database::Mode::ReadWrite);
        QCOMPARE(w.ui.textsAsked.size(), 2);
        expectNoSecretShown(w);
        // Nothing of it is written into the data folder.
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains(m_secret.toUtf8()));
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_login.schema));
    }
};

QTEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
