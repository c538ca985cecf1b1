#pragma once

#include "core/queries/querysheets.h"

#include <optional>

class Database;

// Finding one sheet by originator, type and number, or the last sheet of an originator and type.
namespace SheetFinder {
// The rewrite of the number box when it is left: 5 digits with leading zeros, or empty when
// that gives 00000 (a blank or zero entry counts as no number).
QString rewriteNumber(const QString &typed);
// With a number: the sheet of the originator and type with exactly that number. Without one
// (empty, blank or zero): the sheet with the highest number of the originator and type.
std::optional<QuerySheets::SheetKey> find(Database &db, const QString &madeby, const QString &type,
                                          const QString &number);
} // namespace SheetFinder
