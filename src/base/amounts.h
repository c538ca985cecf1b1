#pragma once

#include <QString>

// Amounts are held as whole numbers in units of their last decimal (hundredths for two
// decimals), so that sums are exact. They are shown with a decimal point, and typed as digits
// with an optional leading minus, commas as thousands separators anywhere before the decimal
// point, and at most as many decimals as the amount has; blank is zero.
namespace Amounts {

// "-1234567.80"; without a point when there are no decimals.
QString format(qint64 units, int decimals);
// The same with a comma between each three digits before the point: "-1,234,567.80".
QString formatGrouped(qint64 units, int decimals);

enum class ParseError { None, NotAnAmount, TooLarge, TooSmall };
struct Parsed {
    qint64 units = 0; // when error is None
    ParseError error = ParseError::None;
    bool ok() const { return error == ParseError::None; }
};
// A typed amount (blanks around it are ignored). One beyond maxUnits is TooLarge, one below
// -maxUnits TooSmall.
Parsed parse(const QString &text, int decimals, qint64 maxUnits);

} // namespace Amounts
