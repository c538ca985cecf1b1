#pragma once

#include "storage/schema.h"

#include <QString>

class Database;

// Query numbers and query references. A query number has 5 digits with leading zeros and is
// stored left-aligned in the 8-character POPTQ.QUERYNO, so that within an originator and a type
// the byte order of the key is the numeric order. The reference shown and printed for a sheet is
// the originator's current 3-character prefix followed by the stored number.
namespace QueryNumbering {
constexpr int numberDigits = 5;
constexpr int numberWidth = Schema::queryNoWidth;
constexpr int prefixWidth = 3;
constexpr qint64 highestNumber = 99999;

// GETTQPREFIXBYREF: POPNM.TQPREFIX of the company (the reference padded to 8 characters),
// 3 characters as stored; 3 blanks when there is no such company. Only reads.
QString getTqPrefixByRef(Database &db, const QString &ref);

// The numeric value of a typed number: leading blanks are skipped, then the digits up to the
// first other character count; a text without leading digits is 0.
qint64 numericValue(const QString &text);
// A value as 5 digits with leading zeros (values outside 0..99999 are held to that range).
QString fiveDigits(qint64 value);
// The rewrite of a number box when it is left: 7 becomes 00007, a blank box 00000.
QString rewriteNumber(const QString &typed);
// The stored form of a number: padded with blanks to 8 characters.
QString storedNumber(const QString &number);

// The number proposed for the next sheet of an originator and a type: the highest stored number
// of that pair plus one, or 00001 for the first. When 99999 is taken the lowest free number is
// proposed instead, and 00000 when every number is taken.
QString nextNumber(Database &db, const QString &madeby, const QString &type);

// The displayed query reference: the prefix padded to 3 characters, then the stored number.
QString queryReference(const QString &prefix, const QString &queryno);
} // namespace QueryNumbering
