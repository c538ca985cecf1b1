#pragma once

// A project database to back up and restore, its rows to compare before and after, and the
// working files a run may leave in a data folder.

#include "storage/database.h"
#include "storage/projectdatabase.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace BackupFixture {

// Every row of every project table of a database file, in the order of the rows, with its
// stored values.
inline QStringList rowsOfFile(const QString &path) {
    QStringList rows;
    auto db = Database::open(path, Database::Mode::ReadOnly);
    for (const TableDef &table : Schema::projectTables()) {
        Statement st =
            db->prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.name));
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.column(c);
                values << (v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex()
                                                               : v.toString());
            }
            rows << table.name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The same for the project database of a data folder.
inline QStringList rows(const QString &folder) {
    return rowsOfFile(ProjectDatabase::find(folder));
}

// Three rows for every table, with a value of its type in every field (the texts begin with
// `mark` and the two letters after it), and `companies` companies, so that copying the
// database takes a while.
inline void fillProject(Database &db, int companies = 4000, QChar mark = u'K') {
    Transaction t(db);
    for (const TableDef &table : Schema::projectTables()) {
        for (int i = 0; i < 3; ++i) {
            Record r(table);
            for (const FieldDef &f : table.fields) {
                switch (f.type) {
                case FieldType::Char:
                    r.set(f.name, QStringLiteral("%1%2")
                                      .arg(QChar(mark.unicode() + i))
                                      .arg(f.name)
                                      .left(f.width));
                    break;
                case FieldType::Numeric:
                    r.set(f.name, qint64(i + 1));
                    break;
                case FieldType::Date:
                    r.set(f.name, QDate(2024, 2, 27 + i));
                    break;
                case FieldType::Logical:
                    r.set(f.name, i % 2 == 1);
                    break;
                case FieldType::Memo:
                    r.set(f.name, QStringLiteral("line one\r\nline \"two\" 'three' %1").arg(i));
                    break;
                case FieldType::General:
                    r.set(f.name, QByteArray(3000 + i, char(0x80 + i)));
                    break;
                }
            }
            Tables::insert(db, r);
        }
    }
    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    for (int i = 0; i < companies; ++i) {
        Record company(popnm);
        company
            .set(QStringLiteral("NAMEREF"), QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')))
            .set(QStringLiteral("NAME"), QStringLiteral("%1 Company %2 Ltd").arg(mark).arg(i))
            .set(QStringLiteral("ADDRESS1"), QStringLiteral("%1 High Street").arg(i));
        Tables::insert(db, company);
    }
    SystemParameters::setFlagByRef(db, QStringLiteral("0"), QStringLiteral("BK"), true);
    t.commit();
}

// The working folders and temporary files of backups, restores and the archiver anywhere below
// a folder, by relative path.
inline QStringList workingFiles(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, {QStringLiteral(".Tollivant-*"), QStringLiteral(".arkvo-*")},
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

} // namespace BackupFixture
