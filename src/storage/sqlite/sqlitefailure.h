#pragma once

#include <QString>
#include <source_location>

struct sqlite3;

namespace Sqlite {
// Throws the failure `rc` of `statement`: DuplicateKeyError for a refused unique or primary key,
// TollivantError otherwise, with the connection's message when it is about `rc`.
[[noreturn]] void fail(sqlite3 *db, int rc, const QString &statement, std::source_location where);
} // namespace Sqlite
