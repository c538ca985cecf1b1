#pragma once

#include "storage/repeatedkeys.h"
#include "storage/schema.h"

#include <QString>
#include <QStringList>

class Database;

// The table builder of a data folder. On a folder without a database it makes a new one in the
// first structure, with the default data of the program folder's DEFAULTS; on an existing
// database it rebuilds it ("Pack and Reindex"): every table is checked, its index tags are built
// anew and the file is compacted. While it works it holds the folder's lock file and the project
// to itself (BuildLock). Rows that repeat a key the database keeps unique are moved out of the
// way of the key's index tag before it is built (RepeatedKeys); repeatedKeys() tells what was
// done.
//
// A new database is built beside the folder under a passing name and put in place as
// Tollivant.DBC only once complete, so a build that stops half-way leaves no database behind.
class TableBuilder {
public:
    // What the builder tells the screen while it works.
    class Observer {
    public:
        virtual ~Observer() = default;
        // The message line.
        virtual void message(const QString &text) = 0;
        // The status box of a table (its index in Schema::projectTables()).
        virtual void status(int table, const QString &text) = 0;
        // Asked when the defaults hold a company list: true to take it.
        virtual bool importDefaultNames() = 0;
        // Called now and then during long steps so that the screen can show its progress.
        virtual void working() {}
    };

    enum class Outcome { Built, LockExists, LockFailed, InUse, FolderNotWritable, Damaged };

    // `datalocation` is the data folder, `whereami` the program folder (its DEFAULTS subfolder
    // holds the default data).
    TableBuilder(QString datalocation, QString whereami);

    // The labels of the eight status boxes, in table order.
    static const QStringList &statusLabels();
    // "Done:{n} Records" with n right-aligned in 8 characters.
    static QString doneText(qint64 rows);

    Outcome build(Observer &observer);
    // What was found wrong when build() returned Damaged.
    QString problem() const { return m_problem; }
    // True when build() made a new database (false: it rebuilt one).
    bool created() const { return m_created; }
    // The repeated keys the last build() mended, also when it then found the database damaged.
    const RepeatedKeys &repeatedKeys() const { return m_repeatedKeys; }

    // The passing name under which a new database is built.
    static inline const QString buildingName = QStringLiteral("Tollivant.DBC.building");

private:
    void handleTable(Database &db, int index, int version, Observer &observer);
    qint64 takeDefaults(Database &db, const TableDef &table, Observer &observer);

    QString m_folder;
    QString m_whereami;
    QString m_problem;
    bool m_created = false;
    QStringList m_damagedTables;
    RepeatedKeys m_repeatedKeys{QString()};
};
