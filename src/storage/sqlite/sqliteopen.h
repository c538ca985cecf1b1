#pragma once

#include "storage/database.h"

#include <memory>
#include <source_location>

class DatabaseEngine;

namespace Sqlite {
// Opens an SQLite database file: rollback journal, synchronous=FULL (unless read-only) and a busy
// timeout.
std::unique_ptr<DatabaseEngine> open(const QString &path, Database::Mode mode,
                                     std::source_location where);
} // namespace Sqlite
