#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class Database;

// Copying a project database between engines (a file and a server schema), and the check that
// a copy holds what its original holds.
namespace DatabaseCopy {

// What a table holds: its rows and a checksum of every stored value in stored order.
struct TableSum {
    QString table;
    qint64 rows = 0;
    QByteArray checksum;
    bool operator==(const TableSum &other) const = default;
};

// The sums of every project table the database holds, in table order.
std::vector<TableSum> sums(Database &db);

// Makes every project table of `from` in `to` (which holds none of them) with the columns it
// has in `from`, copies its rows in stored order and builds its index tags. Runs inside the
// callers' transactions; `working` is called now and then.
void copyTables(Database &from, Database &to, const std::function<void()> &working);

// The first table whose rows or checksum differ, as a sentence; empty when all agree.
QString difference(const std::vector<TableSum> &original, const std::vector<TableSum> &copy);

} // namespace DatabaseCopy
