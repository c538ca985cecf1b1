#pragma once

#include "storage/schema.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// Rows that repeat a key the database keeps unique (a company reference, a query type code, a
// sheet's originator, type and number, a recipient of a sheet at a level). They come from a
// database whose index tag was lost: an older copy of the data, an outside tool, a damaged file.
// Before "Pack and Reindex" builds such a tag anew, the first row of each key (in stored order)
// keeps it and every later row is moved out of its way; nothing is deleted:
// - a sheet gets the next free number of its originator and type, its Further Action text begins
//   with a remark naming the number it repeated, and the later rows of its recipients go with it
//   (the first later sheet takes the first later row of each recipient, and so on);
// - a company gets a free reference made from its own ("ACME" becomes "ACME~1"), a query type a
//   free code the same way ("TQ" becomes "T~1"); a key no sheet or recipient uses yet;
// - a recipient row that still repeats one of the same sheet and level, and a row for which no
//   free key is left, goes to a free table file in a folder beside the project, "Pack and
//   Reindex <date> <time>", which also holds the list of what was done ("Repeated keys.txt").
class RepeatedKeys {
public:
    // What happened to one repeated key.
    struct Mended {
        int table = 0;           // index in Schema::projectTables()
        QString key;             // the key as the user sees it, its fields joined by " / "
        int rows = 0;            // rows that had it
        QStringList newKeys;     // the keys the later rows have now, in stored order
        int setAside = 0;        // later rows moved to the folder's free table file
        int recipientsMoved = 0; // a sheet: later recipient rows that went with its later rows
    };

    // `folder` is the data folder, ending with a separator.
    explicit RepeatedKeys(QString folder);

    // Moves the later rows of every repeated unique key of the table out of the way, inside the
    // caller's transaction. Rows set aside are in their file before they leave the table.
    void mend(Database &db, int table);

    const QList<Mended> &mended() const { return m_mended; }
    // One line per repeated key, for the user.
    QStringList lines() const;
    // The list of what was done, written beside the project once anything was mended; empty
    // before, or when it could not be written.
    QString reportFile() const { return m_reportFile; }
    // Writes (again) the list of what was done; does nothing when nothing was mended.
    void writeReport(const QString &databasePath);

    static inline const QString reportName = QStringLiteral("Repeated keys.txt");

private:
    struct Group {
        QStringList values; // the key's stored values
        QList<qint64> rows; // rowids in stored order, the first one keeps the key
    };

    QList<Group> repeatedGroups(Database &db, const TableDef &table, const IndexDef &index);
    void mendByName(Database &db, int table, const QString &field, const QList<Group> &groups);
    void mendSheets(Database &db, const QList<Group> &groups);
    // Moves every row but the first of each group to the table's free file.
    void setAsideLaterRows(Database &db, int table, const QList<Group> &groups);
    // Moves the rows of the groups to the table's free file.
    void setAside(Database &db, int table, const QList<Group> &groups);
    QString freeName(const QString &taken, int width, QSet<QString> &used);
    QString freeNumber(Database &db, const QString &madeby, const QString &type);
    const QString &asideFolder();
    QString keyText(const QStringList &values) const;

    QString m_folder;
    QString m_asideFolder;
    QString m_reportFile;
    QList<Mended> m_mended;
    // Per originator and type: the numbers in use by sheets or recipients, and the highest.
    struct Numbers {
        QSet<QString> used;
        qint64 highest = 0;
    };
    QHash<QString, Numbers> m_numbers;
};
