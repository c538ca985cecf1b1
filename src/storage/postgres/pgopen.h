#pragma once

#include "storage/database.h"

#include <memory>
#include <source_location>

class DatabaseEngine;

namespace Postgres {
// Connects to the server a connection file names and selects its schema (made, with the types
// its tables use, when `mode` may create and it is missing). Throws TollivantError with a clear
// message when the server cannot be reached, refuses the login or lacks the schema.
std::unique_ptr<DatabaseEngine> open(const QString &connectionFile, Database::Mode mode,
                                     std::source_location where);
} // namespace Postgres
