#pragma once

#include "storage/schema.h"

#include <QString>
#include <functional>
#include <vector>

class AppContext;
class Database;

// Giving a company a new reference and carrying it into every record of the project database
// that holds the old one. The fields come from the schema description (FieldDef::companyRef)
// of each table the database holds; the whole rewrite is one transaction, so after a crash or
// a refusal every table carries the old reference or every table the new one.
namespace ReferenceChange {

struct ReferenceField {
    const TableDef *table;
    const FieldDef *field;
};
// The company reference fields of the tables the database holds, in the order of the tables in
// the database.
std::vector<ReferenceField> referenceFields(Database &db);

enum class Outcome {
    Changed,
    NewBlank,          // "A New Company Ref. Must Be Entered"
    SameAsOld,         // "New Company Ref. Needs to be Different to the Old One"
    NewExists,         // "New Company Ref. Already Exists"
    OldMissing,        // the company is no longer in the register
    ProjectInUse,      // another copy of the program has the project open
    FolderNotWritable, // the data folder cannot be written: the project cannot be taken alone
    KeyTaken,          // a query sheet or recipient already carries the new reference under its key
};

// The checks made before the change is confirmed. References are compared padded to 8.
Outcome check(Database &db, const QString &oldRef, const QString &newRef);

// Called after each field has been rewritten, inside the transaction.
using Progress = std::function<void(const ReferenceField &field, int rowsChanged)>;

// Checks again and rewrites every reference field equal to the old reference (all 8 characters)
// in one transaction. Anything but Changed leaves the database as it was.
Outcome rewrite(Database &db, const QString &oldRef, const QString &newRef,
                const Progress &progress = {});

// The whole change on the project of `datalocation`: every table is closed, the project is
// taken exclusively (ProjectInUse, before anything is changed, when another copy has it open;
// FolderNotWritable when the data folder cannot be written),
// rewritten, and closed again. The exclusive hold ends when this returns.
Outcome change(AppContext &context, const QString &oldRef, const QString &newRef,
               const Progress &progress = {});

} // namespace ReferenceChange
