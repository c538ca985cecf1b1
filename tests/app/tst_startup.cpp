/*
 * Tests two start-up steps directly: Startup::prepare with various day options, and
 * Startup::takeSingleInstance against a real second process. The second test launches the program
 * in a private environment, waits until it holds the instance file, and tries to take the same
 * lock from the test process. It then kills the program and tries again.
 */
#include "base/filelocks.h"
#include "base/platformpaths.h"
#include "core/app/startup.h"
#include "workplace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

// Start-up: the refusals before the main loop, and one copy per workstation.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void weekWithoutWorkingDayIsRefused_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all seven") << "-ISUN,MON,TUE,WED,THU,FRI,SAT," << false;
        QTest::newRow("UKSTD") << "-IUKSTD" << true;
        QTest::newRow("lower case names no day") << "-isun,mon,tue,wed,thu,fri,sat" << true;
        QTest::newRow("no option") << "" << true;
    }
    void weekWithoutWorkingDayIsRefused() {
        QFETCH(QString, option);
        QFETCH(bool, accepted);
        Workplace w;
        // The expected message is registered before prepare runs, since prepare is the call that
        // raises it.
        if (!accepted)
            w.ui.expect(QStringLiteral("no working day"), Ui::Answer::Ok, QStringLiteral("Error"));
        QStringList args{QStringLiteral("tollivant")};
        // The "no option" row leaves the argument out altogether instead of passing an empty one.
        if (!option.isEmpty())
            args << option;
        QCOMPARE(Startup::prepare(w.sv, w.ui, args, {}), accepted);
        QVERIFY(w.ui.allMessagesShown());
        if (accepted && !option.isEmpty())
            QCOMPARE(w.sv.inhibitdays, w.sv.fixdays);
    }

    void secondCopyIsRefusedAndACrashedOneNeverBlocks() {
        Workplace w;
        const QString runtime = w.root() + QStringLiteral("runtime");
        QDir().mkpath(runtime);
        // The XDG rules require the runtime directory to be accessible by its owner only.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Must be set before instanceFilePath is called, so that this process and the child arrive
        // at the same file.
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        const QString hdl = instanceFilePath(w.sv.tempdir);

        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("TOLLIVANT_HOME"), w.sv.whereami);
        env.insert(QStringLiteral("HOME"), w.root());
        env.insert(QStringLiteral("XDG_DATA_HOME"), w.root() + QStringLiteral("xdgdata"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        first.setProcessEnvironment(env);
        // TOLLIVANT_TESTBIN must name the directory that holds the built program.
        first.start(qEnvironmentVariable("TOLLIVANT_TESTBIN") + QStringLiteral("/tollivant"),
                    {QStringLiteral("-P") + w.sv.doclocation});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hdl), 20000);
        // The file appearing does not yet show that the lock on it is held, so the child gets a
        // moment more.
        QThread::msleep(300);

        FileLock second;
        w.ui.expect(QStringLiteral("Unable to Access Tollivant\nIt is Probably Already Loaded\n\n"
                                   "Look on Your Taskbar"),
                    Ui::Answer::Ok, QStringLiteral("Error"));
        QVERIFY(!Startup::takeSingleInstance(w.sv, w.ui, second));
        QVERIFY(w.ui.allMessagesShown());

        // kill gives the program no chance to tidy up, so the lock has to become free through the
        // end of the process alone.
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(Startup::takeSingleInstance(w.sv, w.ui, second));
        QVERIFY(QFile::exists(hdl));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
