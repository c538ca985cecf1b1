#pragma once

#include <QString>

class Database;

// The system parameters of a project: rows of POPPM addressed by a one-character designator and
// a two-character code. A lookup of a missing row gives the empty value and adds nothing; a
// write adds the row when it is missing, so the next lookup finds what was written.
namespace SystemParameters {
QString getDescByRef(Database &db, const QString &designator, const QString &code);
bool getFlagByRef(Database &db, const QString &designator, const QString &code);
QString getMapByRef(Database &db, const QString &designator, const QString &code);

// Returns DESCRIP as stored (padded to 30 characters).
QString setDescByRef(Database &db, const QString &designator, const QString &code,
                     const QString &text);
bool setFlagByRef(Database &db, const QString &designator, const QString &code, bool flag);
bool setMappedToByRef(Database &db, const QString &designator, const QString &code,
                      const QString &text);

// The structure version row ("0", "-1"), written after each upgrade step.
bool updateStpm(Database &db, const QString &version);
} // namespace SystemParameters
