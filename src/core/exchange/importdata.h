#pragma once

#include "core/exchange/exchangefiles.h"

#include <QList>
#include <QString>
#include <functional>

class AppContext;
class Database;
struct TableDef;

// Import of a project's base data from an exchange folder. Each group replaces its project
// tables from the group's files in one transaction: the files are checked before anything is
// touched, and a file that turns out unreadable on the way (or a failing write) rolls the whole
// group back, so a project table is never left emptied or half filled.
namespace ImportData {

// Why an exchange file cannot be imported.
enum class FileProblem {
    None,
    Unreadable,    // the file cannot be opened
    NotADatabase,  // not a table file at all
    Damaged,       // a table file that fails its integrity check or breaks off
    NoTable,       // a table file without the table
    MissingFields, // lacks fields that every structure of the table has
    WrongType,     // a field declared with another type, or holding a value not of its type
};

struct FileCheck {
    FileProblem problem = FileProblem::None;
    QString detail; // the fields concerned, or the failure's own text
    // The sentence that explains the problem to the user.
    QString text(const TableDef &table) const;
};

// Checks an exchange file against the project table of the same name. Fields added by later
// structures may be missing (they import empty) and unknown fields are ignored; every field of
// the first structure must be there, and every known field must have the table's type and hold
// only values of that type.
FileCheck checkFile(const QString &path, const TableDef &table);

// How many rows of a file were appended and how many were skipped because their key (company
// reference, type code) was already taken by an earlier row of the same file.
struct TableCount {
    QString table;
    qint64 appended = 0;
    qint64 duplicates = 0;
};

struct GroupResult {
    enum class Outcome { Imported, FileMissing, FileUnusable } outcome = Outcome::Imported;
    QStringList missingTables; // FileMissing: the tables whose file is not in the folder
    QString file;              // FileUnusable: the file that could not be imported
    QString reason;            // FileUnusable: why, for the user
    QList<TableCount> counts;  // Imported
};

// Replaces the tables of one group from the files in `folder`, in one transaction:
// - POPPJ: every row replaced by the file's; the first row (a blank one when the file has none)
//   gets `projectNumber` and the title the project's first row had;
// - POPPM: every row but the version row replaced by the file's rows but its version row;
// - POPNM: every row but the project's own row "________" replaced by the file's others;
// - POPTQTYP, POPHOL: every row replaced by the file's.
// Fields the file lacks are empty, fields the table lacks are dropped. The first row of a key is
// kept and later rows of the same key are skipped and counted. When any file of the group is
// missing or unusable nothing of the group changes.
GroupResult importGroup(Database &db, ExchangeFiles::Group group, const QString &folder,
                        const QString &projectNumber);

// The message line text shown while a group is imported.
QString progressText(ExchangeFiles::Group group);
// The message shown when a table's file is not in the folder.
QString missingText(const QString &table);

enum class Outcome { Refused, Done };

// "Import Data" after the questions: refuses the data folder (or an empty box) with "Current
// and Import Paths are the same!"; otherwise takes the project to itself (when another copy has
// it open nothing is imported and the user is told), imports each chosen group in order with
// the messages for missing and unusable files, sets `export_path` to the folder and rewrites the
// settings file. `progress` gets the message line texts, "Import Completed" last (with the
// counts of skipped duplicate keys, when there were any).
Outcome run(AppContext &context, const QString &folder, const QList<ExchangeFiles::Group> &chosen,
            const std::function<void(const QString &)> &progress);

} // namespace ImportData
