#pragma once

#include "core/overview/sheetstanding.h"

#include <QString>
#include <functional>

class Database;

// The reads of the overview: the sheets of a type (or of every type) with their dates, and the
// actionees of the sheets that were not closed by a date. Each is one statement read once.
namespace Overview::Scan {

struct SheetRow {
    // MADEBY + TYPE + QUERYNO as stored (each padded to its width), as the index compares them.
    QString key;
    SheetDates dates;
    QString madeby() const;
    QString type() const;
    QString queryno() const;
};

// An empty type reads every type; a type code that no sheet can hold reads none.
void sheets(Database &db, const QString &type, const std::function<void(const SheetRow &)> &each);

// The level "A" recipients (with a reference) of every sheet of the type, read from the index of
// POPTQACT alone: the key of the sheet (MADEBY + TYPE + QUERYNO as stored) and the reference.
void actioneeKeys(Database &db, const QString &type,
                  const std::function<void(const QString &sheetKey, const QString &nameref)> &each);

// The level "A" recipients (with a reference) of the sheets of the type whose returns were not
// both made on or before `asAt`; only those of `actionee` when it is given.
void actionees(Database &db, const QString &type, const QDate &asAt, const QString &actionee,
               const std::function<void(const QString &nameref, const SheetRow &)> &each);

} // namespace Overview::Scan
