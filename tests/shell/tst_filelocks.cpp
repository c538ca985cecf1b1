/*
 * Checks that a file lock keeps separate processes apart and that a leftover lock file is removed
 * only when nobody holds it. The tests work in a temporary folder that init() makes and cleanup()
 * deletes. Locks are taken in this process, while tryFromOutside() or a longer-lived HolderProcess
 * plays the rival, because two locks within one process do not refuse each other. Order matters: a
 * rival has to report its lock before this process tries the same path, and has to be killed
 * before the path is expected to be free.
 */
#include "base/filelocks.h"
#include "holderprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// What a second process answers when it tries to take a lock ("locked", "refused", ...); the
// lock goes with it.
QString tryFromOutside(const QString &kind, const QString &path) {
    // The holder is a temporary that lives until the answer has been turned into a string, so two
    // tries in a row do not meet each other's lock.
    return QString::fromUtf8(HolderProcess(QStringLiteral("lockholder"), {kind, path}).answer());
}

} // namespace

// Qt Test runs the private slots as tests, calling init() before and cleanup() after each one, so
// no lock file carries over from one test to the next.
class TestFileLocks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondProcessRefused();
    void killedHolderReleases();
    void instanceFileEmptied();
    void staleLockRemoved();
    void heldLockKept();
    void ownLockKept();
    void lockBuiltUnderIsRemovedSafely();
    void presenceSharedAndExclusive();
    void oneOpenFilePerProcess();
    void movedLockStaysHeld();
    void missingFolder();
    void usersWhoMayReadMayLock();

private:
    // Owns the folder on disk: resetting the pointer deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // A data folder whose path holds blanks, quotes, a dollar and non-ASCII letters.
    QString m_folder;
};

void TestFileLocks::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // The closing slash is part of the value, as the tests build paths by appending a bare file
    // name.
    m_folder = m_tmp->filePath(QStringLiteral("Dätä $x 'q' \"z\"")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_folder));
}

void TestFileLocks::cleanup() {
    m_tmp.reset();
}

void TestFileLocks::secondProcessRefused() {
    const QString path = m_folder + "Tollivant.HDL";
    {
        FileLock lock(path, FileLock::Mode::Exclusive);
        QVERIFY(lock.isLocked());
        QCOMPARE(tryFromOutside("instance", path), QStringLiteral("refused"));
        QCOMPARE(tryFromOutside("shared", path), QStringLiteral("refused"));
    }
    // The lock went out of scope with the block above, so the same request that was refused now
    // succeeds.
    QCOMPARE(tryFromOutside("instance", path), QStringLiteral("locked"));
}

void TestFileLocks::killedHolderReleases() {
    const QString path = m_folder + "Tollivant.HDL";
    HolderProcess holder(QStringLiteral("lockholder"), {"instance", path});
    // The holder's answer is checked first, so that the refusal below can only come from its lock
    // and not from a slow start.
    QCOMPARE(holder.answer(), QByteArray("locked"));

    FileLock lock;
    QVERIFY(!lock.tryLock(path, FileLock::Mode::Exclusive));
    QCOMPARE(lock.failure(), FileLock::Failure::HeldElsewhere);
    QVERIFY(!lock.isLocked());

    holder.kill();
    QVERIFY2(QFile::exists(path), "the file stays; only its lock goes");
    // The object that was refused is used again: a failed try must leave it usable, and a later
    // success must reset failure() to None.
    QVERIFY(lock.tryLock(path, FileLock::Mode::Exclusive));
    QCOMPARE(lock.failure(), FileLock::Failure::None);
}

void TestFileLocks::instanceFileEmptied() {
    const QString path = m_folder + "Tollivant.HDL";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }
    FileLock lock(path, FileLock::Mode::Exclusive, FileLock::Option::Truncate);
    QVERIFY(lock.isLocked());
    // The size is read while the lock is still held: the 9 bytes written above are gone as soon as
    // the lock is taken, not only on release.
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestFileLocks::staleLockRemoved() {
    QVERIFY2(removeStaleLock(m_folder + "LOCKED.DCT"), "no lock file at all");

    // Where file names are case-sensitive this makes three files, and one call has to remove them
    // all; elsewhere it opens the same file three times.
    for (const char *name : {"LOCKED.DCT", "locked.dct", "Locked.Dct"}) {
        QFile f(m_folder + QString::fromLatin1(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(removeStaleLock(m_folder + "LOCKED.DCT"));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList());
}

void TestFileLocks::heldLockKept() {
    const QString path = m_folder + "LOCKED.DCT";
    HolderProcess builder(QStringLiteral("lockholder"), {"exclusive", path});
    QCOMPARE(builder.answer(), QByteArray("locked"));

    QVERIFY(!removeStaleLock(path));
    QVERIFY(QFile::exists(path));
    // On a case-sensitive system no file has this exact spelling, so a plain lookup would find
    // nothing and report success although LOCKED.DCT is held.
    QVERIFY2(!removeStaleLock(m_folder + "locked.dct"), "matched without regard to case");

    builder.kill();
    QVERIFY(removeStaleLock(path));
    QVERIFY(!QFile::exists(path));
}

void TestFileLocks::ownLockKept() {
    const QString path = m_folder + "LOCKED.DCT";
    FileLock building(path, FileLock::Mode::Exclusive);
    QVERIFY(building.isLocked());
    QCOMPARE(tryFromOutside("remove", path), QStringLiteral("kept"));
    QVERIFY2(!removeStaleLock(path), "this process's own lock is not stale");
    QVERIFY(QFile::exists(path));
    // With POSIX record locks, closing any descriptor of a file drops all locks the process has on
    // it. A check that opened and closed the file would lose the lock that way, so the state is
    // asked here and then confirmed from outside.
    QVERIFY2(FileLock::heldByThisProcess(path), "checking did not drop the lock");
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("refused"));
}

void TestFileLocks::lockBuiltUnderIsRemovedSafely() {
    const QString path = m_folder + "LOCKED.DCT";
    FileLock building(path, FileLock::Mode::Exclusive);
    QVERIFY(building.unlockAndRemove());
    QVERIFY(!building.isLocked());
    QVERIFY(!QFile::exists(path));

    // A new build after a removal locks a new file, which others see as held.
    QVERIFY(building.tryLock(path, FileLock::Mode::Exclusive));
    QCOMPARE(tryFromOutside("remove", path), QStringLiteral("kept"));
    building.unlock();
    // unlock() leaves the file behind, unlike unlockAndRemove(), so there is still something for
    // the other process to remove.
    QCOMPARE(tryFromOutside("remove", path), QStringLiteral("removed"));
    QVERIFY(!QFile::exists(path));
}

void TestFileLocks::presenceSharedAndExclusive() {
    const QString path = presenceFilePath(m_folder);
    QVERIFY(path.startsWith(m_folder));

    HolderProcess other(QStringLiteral("lockholder"), {"shared", path});
    QCOMPARE(other.answer(), QByteArray("locked"));

    FileLock present(path, FileLock::Mode::Shared);
    QVERIFY2(present.isLocked(), "two copies may have the project open");
    FileLock alone;
    // The other process holds a shared lock, which is enough to refuse an exclusive one. The
    // refusal must not cost this process the shared lock it has through the other object.
    QVERIFY(!alone.tryLock(path, FileLock::Mode::Exclusive));
    QCOMPARE(alone.failure(), FileLock::Failure::HeldElsewhere);
    QVERIFY2(FileLock::heldByThisProcess(path), "a refused step keeps the shared lock");

    other.kill();
    QVERIFY2(alone.tryLock(path, FileLock::Mode::Exclusive), "own shared lock does not block");
    // Even a shared try is refused now, which shows that the exclusive lock took effect although
    // this process holds a shared one as well.
    QCOMPARE(tryFromOutside("shared", path), QStringLiteral("refused"));

    // Giving up the exclusive lock falls back to the shared one that is still held: others may
    // share again but not take the file alone.
    alone.unlock();
    QCOMPARE(tryFromOutside("shared", path), QStringLiteral("locked"));
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("refused"));

    present.unlock();
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("locked"));

    HolderProcess exclusive(QStringLiteral("lockholder"), {"exclusive", path});
    QCOMPARE(exclusive.answer(), QByteArray("locked"));
    QVERIFY(!present.tryLock(path, FileLock::Mode::Shared));
    QCOMPARE(present.failure(), FileLock::Failure::HeldElsewhere);
}

void TestFileLocks::oneOpenFilePerProcess() {
    const QString path = m_folder + "LOCKED.DCT";
    auto first = std::make_unique<FileLock>(path, FileLock::Mode::Exclusive);
    // A second lock on the same path in the same process succeeds, even though both are exclusive.
    FileLock second(path, FileLock::Mode::Exclusive);
    QVERIFY(first->isLocked() && second.isLocked());

    // Releasing one of the two must not free the file. Others are refused until the second is
    // released too.
    first.reset();
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("refused"));
    second.unlock();
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("locked"));
}

void TestFileLocks::movedLockStaysHeld() {
    const QString path = m_folder + "Tollivant.HDL";
    FileLock kept;
    {
        // The inner block destroys the moved-from object, whose destructor must not release the
        // lock that has passed to the outer one.
        FileLock taken(path, FileLock::Mode::Exclusive);
        kept = std::move(taken);
    }
    QVERIFY(kept.isLocked());
    QCOMPARE(kept.path(), path);
    QCOMPARE(tryFromOutside("exclusive", path), QStringLiteral("refused"));
}

void TestFileLocks::missingFolder() {
    FileLock lock;
    // The missing folder is not created for the lock, and the failure differs from HeldElsewhere,
    // so a caller can tell a bad path from a busy one.
    QVERIFY(!lock.tryLock(m_folder + "missing/Tollivant.HDL", FileLock::Mode::Exclusive));
    QCOMPARE(lock.failure(), FileLock::Failure::CannotOpen);
    QVERIFY(!lock.tryLock(m_folder + "absent", FileLock::Mode::Exclusive,
                          FileLock::Option::DoNotCreate));
    QVERIFY(!QFile::exists(m_folder + "absent"));
}

// A lock file made by one user is shared by everyone who works in the folder: whoever may read
// it (the maker's umask decides) may open it for writing, which an exclusive lock needs.
void TestFileLocks::usersWhoMayReadMayLock() {
#ifdef Q_OS_UNIX
    const mode_t before = ::umask(022);
    {
        FileLock lock(m_folder + "shared.lck", FileLock::Mode::Shared);
        QVERIFY(lock.isLocked());
    }
    ::umask(077);
    {
        FileLock lock(m_folder + "private.lck", FileLock::Mode::Shared);
        QVERIFY(lock.isLocked());
    }
    ::umask(before);
    // A umask of 022 strips group and other write from a new file, 0666 becoming 0644, so these
    // bits have to be added explicitly. Under 077 the others may not read either, and nothing may
    // be added for them.
    const auto write = QFile::WriteGroup | QFile::WriteOther;
    QCOMPARE(QFile::permissions(m_folder + "shared.lck") & write, write);
    QCOMPARE(QFile::permissions(m_folder + "private.lck") &
                 (write | QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
#else
    QSKIP("permission bits are a POSIX matter");
#endif
}

QTEST_GUILESS_MAIN(TestFileLocks)
#include "tst_filelocks.moc"
