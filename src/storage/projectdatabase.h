#pragma once

#include "storage/database.h"

#include <QString>
#include <memory>

// The project database of a data folder: one SQLite file Tollivant.DBC holding the eight
// tables, or, for a project on a database server, the connection file Tollivant.DBS naming the
// server and the schema that holds them.
namespace ProjectDatabase {
inline const QString containerName = QStringLiteral("Tollivant.DBC");
inline const QString lockFileName = QStringLiteral("LOCKED.DCT");

// Path of the existing container in a folder (name matched without regard to case), or empty.
// A connection file counts as the container when there is one.
QString find(const QString &folder);
// The folder's connection file, or empty.
QString findConnection(const QString &folder);
bool onServer(const QString &folder);
// Path at which a new container is made.
QString newPath(const QString &folder);
bool exists(const QString &folder);
// Opens the folder's container; creates the file when `create` is set.
std::unique_ptr<Database> open(const QString &folder, bool create = false);
} // namespace ProjectDatabase
