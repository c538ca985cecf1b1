#include "base/filelocks.h"
#include "core/app/mainloop.h"
#include "core/recovery/restorefolder.h"
#include "core/recovery/runfolder.h"
#include "storage/projectdatabase.h"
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
        // A lambda's captures are const when it is called, so the list is held through a shared
        // pointer: each call can take a folder from it, and copies of the handler draw on the same
        // list.
        auto remaining = std::make_shared<QStringList>(std::move(folders));
        w->ui.fakeScreen(QStringLiteral("PICKDATA"), [this, remaining](const QVariantList &) {
            // With {folder, folder} the third call finds the list empty and sets an empty
            // location, which ends the program.
            w->sv.datalocation = remaining->isEmpty() ? QString() : remaining->takeFirst();
            return 0;
        });
    }
    void fakeMenu() {
        w->ui.fakeScreen(QStringLiteral("MENUMAIN"), [this](const QVariantList &) {
            // Acts as a user who opens a project and then leaves the menu at once. The project is
            // set so that a test can see it cleared afterwards.
            w->sv.project = QStringLiteral("P1");
            return 0;
        });
    }
    void runUntilEnd() {
        MainLoop loop(*w->context);
        // The run has to end the program and not return normally, so survive must give false. A
        // failed check here leaves only this helper; the calling test goes on with its own checks.
        QVERIFY(!survive([&] { loop.run(); }));
        QVERIFY(w->ui.ended);
    }

private slots:
    void init() { w = std::make_unique<Workplace>(); }
    void cleanup() {
        // An expected message that was not shown fails the test, so each expect call is also a
        // check that the message appears.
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
        // Sets up the program's own folder with a template to be copied to the project and an
        // empty PKZIP25.EXE that the run has to remove.
        QDir().mkpath(w->sv.whereami + QStringLiteral("Templates"));
        QFile t(w->sv.whereami + QStringLiteral("Templates/TQ.DOC"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("{\\rtf1}");
        t.close();
        QFile pkzip(w->sv.whereami + QStringLiteral("PKZIP25.EXE"));
        QVERIFY(pkzip.open(QIODevice::WriteOnly));
        pkzip.close();

        // The same folder is chosen twice to show that a project can be opened again after it has
        // been left.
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
        // The folder's name is in lower case here, while the program's own is "Templates": the
        // check for an existing folder must not depend on case.
        QDir().mkpath(folder + QStringLiteral("templates"));
        QDir().mkpath(w->sv.whereami + QStringLiteral("Templates"));
        QFile t(w->sv.whereami + QStringLiteral("Templates/TQ.DOC"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        pickInTurn({folder});
        fakeMenu();
        runUntilEnd();
        QVERIFY(QDir(folder + QStringLiteral("templates")).isEmpty());
        // Where file names ignore case this is the same folder as above, so it exists and must be
        // empty. Where case counts, a second folder must not have been filled.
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
        // The file exists but nobody holds it, so it counts as left over. Its lower-case name also
        // checks that it is found whatever the case.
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
        // The lock is held until the test ends, unlike the closed file in
        // staleLockIsRemovedSilently.
        FileLock held(folder + QStringLiteral("LOCKED.DCT"), FileLock::Mode::Exclusive);
        QVERIFY(held.isLocked());
        pickInTurn({folder});
        w->ui.expect(QStringLiteral("System Is Locked - Try Later"), Ui::Answer::Cancel,
                     folder + QStringLiteral("LOCKED.DCT exists"));
        runUntilEnd();
        // PICKDATA appears once: after Cancel the program ends and does not go back to the list.
        QCOMPARE(w->ui.screensOpened, QStringList{QStringLiteral("PICKDATA")});
        QVERIFY(QFile::exists(folder + QStringLiteral("LOCKED.DCT")));
    }

    void declinedCreationGoesBackToTheList() {
        // The blanks, dollar sign and quotes check that such a folder name gets through the loop
        // unharmed.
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
            // QCOMPARE returns without a value when it fails, which a lambda returning int does
            // not allow, so it has a void lambda of its own.
            [&] { QCOMPARE(args, QVariantList{true}); }();
            // Plays the builder's part. Structure 100 is an older one, which is why STRUCTUR comes
            // before the menu below.
            w->makeProjectDatabase(folder, 100);
            return 0;
        });
        w->ui.fakeScreen(QStringLiteral("STRUCTUR"), [](const QVariantList &) { return 0; });
        fakeMenu();
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "DATAMAKE", "MAKETABL", "STRUCTUR",
                                                   "MENUMAIN", "PICKDATA"}));
    }

    // A restore killed after it had moved the database aside: the folder is put right before
    // the project opens, so the user never sees the offer of a new database.
    void killedRestoreIsPutRightBeforeTheProjectOpens() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        // This row marks the original database, so a newly created one could not pass the check at
        // the end.
        w->context->project().execute(
            QStringLiteral("INSERT INTO POPNM (NAMEREF, NAME) VALUES ('KEPT', 'Kept Ltd')"));
        // The database has to be closed before its file is renamed.
        w->context->closeProject();
        {
            // The block ends this object's hold on the folder, while the folder and the moved
            // database stay on disk, as after a killed restore.
            RunFolder aside = RunFolder::make(folder, WorkingFolders::restorePrefix);
            QVERIFY(RestoreFolder::writeList(aside.path(), {ProjectDatabase::containerName}));
            QVERIFY(QFile::rename(folder + ProjectDatabase::containerName,
                                  aside.path() + ProjectDatabase::containerName));
        }
        pickInTurn({folder});
        w->ui.expect(QStringLiteral("was interrupted before it had completed"), Ui::Answer::Ok,
                     QStringLiteral("Restore Interrupted"));
        fakeMenu();
        runUntilEnd();
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "MENUMAIN", "PICKDATA"}));
        QCOMPARE(w->context->project()
                     .scalar(QStringLiteral("SELECT NAME FROM POPNM WHERE NAMEREF = 'KEPT'"))
                     .toString()
                     .trimmed(),
                 QStringLiteral("Kept Ltd"));
        // The working folder's name begins with a dot, so hidden entries have to be listed for a
        // leftover to be seen.
        QCOMPARE(QDir(folder).entryList({".Tollivant-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // While a restore of another copy is at work the folder stays closed: its database may be
    // missing or half extracted.
    void restoreAtWorkKeepsTheFolderClosed() {
        const QString folder = w->dataFolder();
        w->makeProjectDatabase(folder);
        w->context->closeProject();
        // This object lives to the end of the test, so the restore still counts as running when
        // the folder is chosen.
        RunFolder restoring = RunFolder::make(folder, WorkingFolders::restorePrefix);
        QVERIFY(restoring.isOpen());
        QVERIFY(QFile::rename(folder + ProjectDatabase::containerName,
                              restoring.path() + ProjectDatabase::containerName));
        pickInTurn({folder});
        w->ui.expect(QStringLiteral("is being restored by another copy"), Ui::Answer::Ok,
                     QStringLiteral("Problem"));
        runUntilEnd();
        // The loop goes back to the list. DATAMAKE is absent, so the missing database did not lead
        // to the offer of a new one.
        QCOMPARE(w->ui.screensOpened, QStringList({"PICKDATA", "PICKDATA"}));
        QVERIFY(QFile::exists(restoring.path() + ProjectDatabase::containerName));
    }
};

QTEST_MAIN(TestMainLoop)
#include "tst_mainloop.moc"
