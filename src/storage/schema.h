#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The one description of every table: creation, rebuild, structure upgrade, padding, copying
// rows by field name, export, import and saved defaults all read it.
enum class FieldType { Char, Numeric, Date, Logical, Memo, General };

struct FieldDef {
    QString name;
    FieldType type;
    int width = 0;     // characters for Char, total width for Numeric
    int decimals = 0;  // Numeric only
    int addedIn = 100; // structure version that added the field (100 = 1.00)
    // Holds a company reference (POPNM.NAMEREF) that follows the company when its reference is
    // changed. Fields of the same name that hold something else (the originator caption of a
    // query type) or that nothing maintains (POPNM.LREVIEWER) are not marked.
    bool companyRef = false;

    // Declared column type; it names the field type so that a stored table tells what it holds.
    QString sqlType() const;
    // Column type on a database server (Numeric is stored in units of its last decimal).
    QString serverType() const;
    // Largest absolute value of a Numeric field, in units of its last decimal.
    qint64 maxUnits() const;
};

struct IndexDef {
    QString tag;
    QStringList fields;
    // The keys that screens keep unique are also refused twice by the database, so that two
    // workstations adding the same key at the same moment get exactly one row.
    bool unique = false;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    // Structure version that added the table (100 = 1.00, a table of every project database);
    // the upgrade step to that version makes it, and a database of an older structure has none.
    int addedIn = 100;

    // Whether a database of the structure `version` has the table.
    bool existsAt(int version) const { return addedIn <= version; }

    const FieldDef *field(const QString &name) const;
    const FieldDef &requireField(const QString &name) const;
    // The fields of the table in the structure of a version.
    std::vector<FieldDef> fieldsAt(int version) const;
    QStringList fieldNames() const;
};

// The SQL that differs between the engines: column types and index collation.
enum class SqlDialect { Sqlite, Postgres };

namespace Schema {
constexpr int firstVersion = 100;

// The widths of the key fields that the program's rules and screens size themselves by; the
// tables below are declared with them. A company reference: POPNM.NAMEREF and every field that
// holds one (Char fields are stored padded with blanks to their width).
constexpr int companyRefWidth = 8;
// A query type's code: POPTQTYP.CODE and the TYPE of sheets and recipients.
constexpr int typeCodeWidth = 3;
// A sheet's query number: QUERYNO of sheets and recipients.
constexpr int queryNoWidth = 8;
// A project's number: POPPJ.PROJECTNO.
constexpr int projectNoWidth = 10;

// The tables of a project database, in the order the table builder handles them: the eight of
// every structure, then those that later structures added.
const std::vector<TableDef> &projectTables();
// The workstation's list of project databases.
const TableDef &dtafiles();
// A project table by name (upper case); throws when unknown.
const TableDef &table(const QString &name);

// Identifier quoted for SQL (several field names are SQL words: DESC, DEFAULT, RETURN).
QString quoted(const QString &identifier);
// SQLite name of an index tag (index and table names share one namespace).
QString indexName(const TableDef &table, const IndexDef &index);

QString createTableSql(const TableDef &table, int version, SqlDialect dialect = SqlDialect::Sqlite);
// A table with exactly the given fields, in their order.
QString createTableSql(const TableDef &table, const std::vector<FieldDef> &fields,
                       SqlDialect dialect);
QStringList createIndexSql(const TableDef &table, SqlDialect dialect = SqlDialect::Sqlite);
QString addColumnSql(const TableDef &table, const FieldDef &field,
                     SqlDialect dialect = SqlDialect::Sqlite);
// Empty value of a field in storage form.
QVariant emptyStorage(const FieldDef &field);
} // namespace Schema

// The project's own company row.
inline const QString projectOwnRef = QStringLiteral("________");
