#pragma once

#include "reports/registerselection.h"

#include <QDate>
#include <QString>

class Database;
class QCommandLineParser;
struct SharedValues;

// The selection options that `report` and `list` share, and the register selection they make:
// the criteria of the "Print Query Sheets" screen, the status as one of its predefined status
// criteria.
namespace SelectionOptions {

// --type, --originator, --status, --as-at, --actionee (up to twice: "or"), --details,
// --further and --exclude-dealt-with.
void add(QCommandLineParser &parser);
// The lines of the verbs' help that describe them.
QString help();
// True when any of them is given.
bool anyGiven(const QCommandLineParser &parser);

struct Selection {
    RegisterSelection::Criteria criteria;
    RegisterSelection::Criterion criterion = RegisterSelection::Criterion::AllRecords;
};
// The selection the options ask for in the open project. A type is given or else TQ, when the
// project has it, or the first type. Refuses (Cli::Failure) bad input: a date that is not one,
// a status, type or reference that cannot be.
Selection read(const QCommandLineParser &parser, Database &db, const SharedValues &sv);

// A date typed on the command line: in the project's date format (day/month/year, or
// month/day/year in a US project) or as ISO 8601 (2024-02-29). Refuses what is not a date,
// naming the option.
QDate parseDate(const QString &option, const QString &text, bool usFormat);

} // namespace SelectionOptions
