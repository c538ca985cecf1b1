/*
 * Looks a sheet up by key prefix: originator and type, followed by five digits when a number was
 * typed.
 */
#include "core/queries/sheetfinder.h"

#include "core/queries/querynumbering.h"
#include "storage/record.h"

namespace SheetFinder {

QString rewriteNumber(const QString &typed) {
    const qint64 value = QueryNumbering::numericValue(typed);
    return value == 0 ? QString() : QueryNumbering::fiveDigits(value);
}

std::optional<QuerySheets::SheetKey> find(Database &db, const QString &madeby, const QString &type,
                                          const QString &number) {
    // Padding both parts to full width keeps a short originator or type from matching the start of
    // a longer one.
    const QString keyPrefix =
        padded(madeby, QuerySheets::madebyWidth) + padded(type, QuerySheets::typeWidth);
    const QString wanted = rewriteNumber(number);
    if (wanted.isEmpty())
        return QuerySheets::lastWithPrefix(db, keyPrefix);
    return QuerySheets::firstWithPrefix(db, keyPrefix + wanted);
}

} // namespace SheetFinder
