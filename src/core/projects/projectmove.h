#pragma once

#include "storage/serverconnection.h"

#include <QString>
#include <functional>

class AppContext;

// Moving the project of the data folder `sv.datalocation` between a database file and a
// schema on a database server. The step needs the project to itself. Every table is copied in
// one transaction on the target, the copy is checked (rows and a checksum of every table)
// before that transaction commits, and only then the data folder is switched: the connection
// file Tollivant.DBS is put in place of Tollivant.DBC or the other way round. The old copy is
// kept aside (the file renamed, or the connection file renamed and the schema left as it was)
// until the user removes it. A move that stops half-way leaves the project where it was.
namespace ProjectMove {

enum class Outcome { Moved, InUse, FolderNotWritable, AlreadyThere, TargetNotEmpty, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    // What the user is told.
    QString message;
    // Where the old copy was kept (a file path, or the renamed connection file).
    QString keptAside;
};

using Progress = std::function<void(const QString &step)>;

Result toServer(AppContext &context, const ServerConnection &target, const Progress &progress);
Result toFile(AppContext &context, const Progress &progress);

} // namespace ProjectMove
