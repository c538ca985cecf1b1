#pragma once

#include "storage/database.h"

// Which SQL the engine behind a connection speaks; only storage asks.
SqlDialect dialectOf(const Database &db);
