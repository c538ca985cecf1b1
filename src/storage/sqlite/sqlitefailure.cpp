/*
 * Turns an SQLite result code into a thrown exception, choosing its type by the code.
 */
#include "storage/sqlite/sqlitefailure.h"

#include "base/errors.h"

#include <sqlite3.h>

namespace Sqlite {

void fail(sqlite3 *db, int rc, const QString &statement, std::source_location where) {
    const QString message = db && sqlite3_errcode(db) == rc ? QString::fromUtf8(sqlite3_errmsg(db))
                                                            : QString::fromUtf8(sqlite3_errstr(rc));
    // Both are extended codes: a connection that reports only primary codes never gets into this
    // branch.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw DuplicateKeyError(rc, message, statement, where);
    throw TollivantError(rc, message, statement, where);
}

} // namespace Sqlite
