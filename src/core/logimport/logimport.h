#pragma once

#include "core/logimport/logmapping.h"
#include "core/logimport/logsheetrows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// An existing query log brought into the register: every row below the headings becomes a sheet
// with its recipients, or is refused with its row number and the reason. The dry run tells what
// the import would do and changes nothing; the import adds every sheet that is not refused (and,
// when asked, the companies the log names that the register does not hold) in one transaction,
// so that a failure part of the way through leaves the register as it was.
namespace LogImport {

struct Source {
    QString path;
    QString sheet; // of a workbook; empty for the first
};

// A row not imported, or a cell cut, as the user is told it.
struct RowNote {
    qint64 row = 0;
    QString text;
};

struct Result {
    // Why nothing could be done (the file unreadable, no column for the number); empty when
    // the rows were read.
    QString problem;
    QStringList headings;
    qint64 headingRow = 0;
    qint64 rowsRead = 0; // rows below the headings that are not blank
    qint64 added = 0;    // sheets added, or that the dry run would add
    qint64 refusedCount = 0;
    // Each refused row, and each cut cell, in row order (the first maxListed of each).
    QList<RowNote> refused;
    QList<RowNote> cuts;
    QList<LogCompany> newCompanies;
    bool ok() const { return problem.isEmpty(); }
};

// How many refused rows and cut cells a result lists; the counts go on beyond.
constexpr int maxListed = 100000;

struct Options {
    // Add the companies the log names that the register does not hold (else their sheets carry
    // the reference as it is, as a sheet may carry any reference).
    bool addCompanies = false;
    // Called for each refused row as it is met (the command line prints them at once).
    std::function<void(const RowNote &)> onRefused;
    // Called now and then with the row being read.
    std::function<void(qint64 row)> progress;
};

// What the import would do; changes nothing.
Result dryRun(Database &db, const Source &source, const LogMapping &mapping,
              const Options &options = {});
// Imports the log in one transaction.
Result run(Database &db, const Source &source, const LogMapping &mapping,
           const Options &options = {});

// The mapping to start from for a log: the one saved for its shape, else the guess from its
// headings (with the default type's labels, and the project's date format unless the dates seen
// tell otherwise).
LogMapping startingMapping(Database &db, const QString &dataFolder, const QStringList &headings,
                           const QList<LogRow> &firstRows, const QString &defaultType, bool usDates,
                           bool *saved = nullptr);

// One line per refused row: "row 12: no number".
QString lineOf(const RowNote &note);

} // namespace LogImport
