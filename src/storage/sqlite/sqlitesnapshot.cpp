/*
 * Copies the connected database into a fresh file through a second connection, retrying while
 * locks are in the way and leaving no partial file behind when the backup fails.
 */
#include "storage/sqlite/sqliteconnection.h"

#include "base/errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>

// SQLite's online backup: all pages in one step, read under one read lock, so the copy shows one
// state of the database.
void SqliteConnection::snapshotTo(const QString &file, std::chrono::milliseconds patience,
                                  std::source_location where) {
    const QString statement = QStringLiteral("backup %1").arg(m_path);
    QFile::remove(file);
    auto to = open(file, Database::Mode::ReadWriteCreate, where);
    const auto discard = [&] {
        // The connection goes first, because an open file cannot be removed on every platform.
        to.reset();
        QFile::remove(file);
    };
    sqlite3_backup *backup = sqlite3_backup_init(to->m_db, "main", m_db, "main");
    if (!backup) {
        // The error is built before discard(), which closes the connection that holds its code and
        // message.
        const TollivantError error(sqlite3_errcode(to->m_db),
                                   QString::fromUtf8(sqlite3_errmsg(to->m_db)), statement, where);
        discard();
        throw error;
    }
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < patience.count()) {
            sqlite3_sleep(50);
            continue;
        }
        break;
    }
    // Needed after a failed step too: it frees the backup object, which must happen before either
    // connection closes. It does not report a step that ended busy or locked, so rc is looked at
    // first.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finished;
        discard();
        throw TollivantError(code, QString::fromUtf8(sqlite3_errstr(code)), statement, where);
    }
}
