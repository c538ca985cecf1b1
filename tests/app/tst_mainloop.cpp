#include "storage/projectdatabase.h"
#include "base/filelocks.h"
#include "core/app/mainloop.h"
#include "workplace.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The main loop driven with stand-ins for its screens.
class TestMainLoop : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Workplace> w;

    // PICKDATA chooses the folders in turn, then leaves the list.
    void pickInTurn(QStringList folders) {
        auto remaining = std::make_shared<QStringList>(std::move(folders));
        w->ui.fakeScreen(QStringLiteral("PICKDATA"), [this, remaining](const QVariantList &) {
            w->sv.datalocation = remaining->isEmpty() ? QString() : remaining->takeFirst();
            return 0;
        });
    }
    void fakeMenu() {
        w->ui.fakeScreen(QStringLiteral("MENUMAIN"), [this](const QVariantList &) {
            w->sv.project = QStringLiteral("P1");
            return 0;
        });
    }
    void runUntilEnd() {
        MainLoop loop(*w->context);
        QVERIFY(!survive([&] { loop.run(); }));
        QVERIFY(w->ui.ended);
    }

private slots:
    void init() { w = std::make_unique<Workplace>(); }
    void cleanup() {
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void leavingTheListEndsTheProgram() {
        pickInTurn({});
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList{QStringLiteral("PICKDATA")});
    }

    void openDatabaseReachesMenuAndReturnsToList() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        QDir().mkpath(w->sv.whereami + QStringLiteral("Templates"));
        QFile t(w->sv.whereami + QStringLiteral("Templates/TQ.DOC"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("{\\rtf1}");
        t.close();
        QFile pkzip(w->sv.whereami + QStringLiteral("PKZIP25.EXE"));
        QVERIFY(pkzip.open(QIODevice::WriteOnly));
        pkzip.close();

        pickInTurn({folder, folder});
        fakeMenu();
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened,
                 QStringList({"PICKDATA", "MENUMAIN", "PICKDATA", "MENUMAIN", "PICKDATA"}));
        QVERIFY(QFile::exists(folder + QStringLiteral("Templates/TQ.DOC")));
        QVERIFY(QDir(w->sv.whereami + QStringLiteral("DEFAULTS")).exists());
        QVERIFY(!QFile::exists(w->sv.whereami + QStringLiteral("PKZIP25.EXE")));
        QCOMPARE(w->sv.base_path, w->root() + QStringLiteral("data/"));
        QVERIFY(w->sv.project.isEmpty());
        QVERIFY(QFile::exists(w->sv.inifile));
    }

    void existingTemplatesFolderGetsNoCopies() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        QDir().mkpath(folder + QStringLiteral("templates"));
        QDir().mkpath(w->sv.whereami + QStringLiteral("Templates"));
        QFile t(w->sv.whereami + QStringLiteral("Templates/TQ.DOC"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        pickInTurn({folder});
        fakeMenu();
        runUntilEnd();
        QVERIFY(QDir(folder + QStringLiteral("templates")).isEmpty());
        QVERIFY(!QDir(folder + QStringLiteral("Templates")).exists() ||
                QDir(folder + QStringLiteral("Templates")).isEmpty());
    }

    void olderStructureOpensTheUpgrade() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder, 100);
        pickInTurn({folder});
        fakeMenu();
        w->ui.fakeScreen(QStringLiteral("STRUCTUR"), [](const QVariantList &) { return 0; });
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened,
                 QStringList({"PICKDATA", "STRUCTUR", "MENUMAIN", "PICKDATA"}));
    }

    void staleLockIsRemovedSilently() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        QFile lock(folder + QStringLiteral("locked.dct"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        pickInTurn({folder});
        fakeMenu();
        runUntilEnd();
        QVERIFY(!QFile::exists(lock.fileName()));
        QVERIFY(w->ui.screensOpened.contains(QStringLiteral("MENUMAIN")));
    }

    void heldLockRefusesTheFolder() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        FileLock held(folder + QStringLiteral("LOCKED.DCT"), FileLock::Mode::Exclusive);
        QVERIFY(held.isLocked());
        pickInTurn({folder});
        w->ui.expect(QStringLiteral("System Is Locked - Try Later"), Ui::Answer::Cancel,
                     folder + QStringLiteral("LOCKED.DCT exists"));
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList{QStringLiteral("PICKDATA")});
        QVERIFY(QFile::exists(folder + QStringLiteral("LOCKED.DCT")));
    }

    void declinedCreationGoesBackToTheList() {
        const QString folder = w->dataFolder(QStringLiteral("NEW ONE $'x'"));
        pickInTurn({folder});
        w->ui.fakeScreen(QStringLiteral("DATAMAKE"), [this](const QVariantList &) {
            w->sv.warning = false;
            return 0;
        });
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "DATAMAKE", "PICKDATA"}));
        QVERIFY(!ProjectDatabase::exists(folder));
    }

    void acceptedCreationRunsTheBuilderAutomatically() {
        const QString folder = w->dataFolder(QStringLiteral("Ünïcode"));
        pickInTurn({folder});
        w->ui.fakeScreen(QStringLiteral("DATAMAKE"), [](const QVariantList &) { return 0; });
        w->ui.fakeScreen(QStringLiteral("MAKETABL"), [this, folder](const QVariantList &args) {
            [&] { QCOMPARE(args, QVariantList{true}); }();
            w->makeProjectDatabase(folder, 100);
            return 0;
        });
        w->ui.fakeScreen(QStringLiteral("STRUCTUR"), [](const QVariantList &) { return 0; });
        fakeMenu();
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "DATAMAKE", "MAKETABL", "STRUCTUR",
                                                   "MENUMAIN", "PICKDATA"}));
    }
};

QTEST_MAIN(TestMainLoop)
#include "tst_mainloop.moc"
