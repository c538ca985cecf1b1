/*
 * Turns one set of table descriptions into the SQL that creates, extends and indexes those tables,
 * for SQLite or PostgreSQL. The descriptions are built once, on first use, and handed out as
 * constant references, so callers may keep pointers to tables and fields. Fields, and one later
 * table, carry the structure version that added them; fieldsAt filters on it, which gives the
 * layout of an older database from the same list. Creating a table and adding a column both go
 * through columnSql, so a column gets the same type and default whichever way it arrives.
 */
#include "storage/schema.h"

#include "base/errors.h"

#include <QByteArray>
#include <QVariant>

namespace {
// The values follow the order of FieldDef's members: name, type, width, decimals, addedIn. The
// last three are plain ints, so swapping them in the struct would still compile and put numbers in
// the wrong place. companyRef stays at its default, false.
FieldDef c(const char *name, int width, int version = 100) {
    return {QString::fromLatin1(name), FieldType::Char, width, 0, version};
}
// A company reference field, rewritten when a company's reference changes.
FieldDef ref(const char *name) {
    FieldDef f = c(name, Schema::companyRefWidth);
    f.companyRef = true;
    return f;
}
FieldDef n(const char *name, int width, int decimals, int version = 100) {
    return {QString::fromLatin1(name), FieldType::Numeric, width, decimals, version};
}
// The width does not reach the column: the type names used for a date carry no length in either
// engine.
FieldDef d(const char *name) {
    return {QString::fromLatin1(name), FieldType::Date, 8, 0, 100};
}
FieldDef l(const char *name) {
    return {QString::fromLatin1(name), FieldType::Logical, 1, 0, 100};
}
FieldDef m(const char *name, int version = 100) {
    return {QString::fromLatin1(name), FieldType::Memo, 0, 0, version};
}
FieldDef g(const char *name) {
    return {QString::fromLatin1(name), FieldType::General, 0, 0, 100};
}
// The order of `fields` is the order of the index key, so a lookup must give the leading fields to
// profit from the index.
IndexDef idx(const char *tag, QStringList fields, bool unique = false) {
    return {QString::fromLatin1(tag), std::move(fields), unique};
}

// Within a table, fields of later versions stand after the older ones. ADD COLUMN appends, so an
// upgraded database then has its columns in the same order as a new one; a new field belongs at
// the end, with its version.
std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    t.push_back({QStringLiteral("POPNM"),
                 {ref("NAMEREF"),    c("NAME", 50),       c("DESC", 50),       c("ADDRESS1", 50),
                  c("ADDRESS2", 50), c("ADDRESS3", 50),   c("ADDRESS4", 50),   c("ADDRESS5", 50),
                  c("POSTCODE", 8),  c("CONTACT", 30),    c("CONTPOS", 30),    c("TFNO", 20),
                  c("TFNO2", 20),    c("MOBNO", 20),      c("MOBNO2", 20),     c("FAXNO", 20),
                  c("EMAIL", 50),    n("FSCOPIES", 2, 0), n("SDCOPIES", 2, 0), n("REVWDAYS", 2, 0),
                  c("LREVIEWER", 8), c("LASTUSED", 10),   l("NORETEDATE"),     c("TQPREFIX", 3),
                  n("TQRETND", 2, 0)},
                 {idx("POPNM", {"NAMEREF"}, true)}});
    t.push_back({QStringLiteral("POPPJ"),
                 {c("PROJECTNO", Schema::projectNoWidth), c("PROJTITLE", 80), g("LOGO"), l("FLAG")},
                 {idx("POPPJ", {"PROJECTNO"})}});
    t.push_back({QStringLiteral("POPPM"),
                 {c("DESIGNATOR", 1), c("CODE", 2), c("MAPPEDTO", 2), c("DESCRIP", 30),
                  l("DEFAULT"), m("COMMENT"), m("NOTES"), l("REVIEW"), l("APPROVE"), l("RESUB"),
                  l("REJECT"), l("RETURN"), c("TITLE", 30), l("FLAG")},
                 {idx("POPPM", {"DESIGNATOR", "CODE"})}});
    t.push_back({QStringLiteral("POPHOL"), {d("HDATE")}, {idx("POPHOL", {"HDATE"})}});
    t.push_back({QStringLiteral("POPTQTYP"),
                 {c("CODE", Schema::typeCodeWidth),
                  c("DESC", 30),
                  c("MADEBY", 30),
                  c("QUERYNO", 30),
                  c("REVNO", 30),
                  c("DETAILS", 30),
                  c("ACTION", 30),
                  c("DATERECD", 30),
                  c("ISSUDATE", 30),
                  c("RETNDATE", 30),
                  c("RETEDATE", 30),
                  c("RETURNDATE", 30),
                  c("FURTHER", 30),
                  c("ACTIONBY", 30),
                  c("MCINO", 30),
                  l("SDATERECD"),
                  l("SISSUDATE"),
                  l("SRETNDATE"),
                  l("SRETURNDT"),
                  l("SRETEDATE"),
                  l("SMCINO"),
                  l("SACTIONEE"),
                  l("SACTIONBY"),
                  m("ACTPRENAR"),
                  m("FURPRENAR"),
                  l("FLAG"),
                  c("VALUEEST", 30, 101),
                  c("VALUERPT", 30, 101),
                  c("VALUECLI", 30, 101),
                  c("VALUEAGR", 30, 101),
                  c("COSTEST", 30, 101),
                  c("COSTSUB", 30, 101),
                  c("COSTRPT", 30, 101),
                  c("COSTAGR", 30, 101),
                  c("ACTIVITY", 30, 102),
                  c("IMPACT", 30, 102)},
                 {idx("POPTQTYP", {"CODE"}, true)}});
    // This table has 13 fields at version 100, 23 at 101 and 25 at 102. Its unique key runs
    // MADEBY, TYPE, QUERYNO, whereas POPTQACT1 below begins with TYPE, so key values taken by
    // position cannot be exchanged between the two.
    t.push_back({QStringLiteral("POPTQ"),
                 {ref("MADEBY"),
                  c("QUERYNO", Schema::queryNoWidth),
                  m("DETAILS"),
                  d("DATERECD"),
                  d("ISSUDATE"),
                  d("RETNDATE"),
                  d("RETEDATE"),
                  d("RETURNDATE"),
                  m("FURTHER"),
                  c("MCINO", 15),
                  l("FLAG"),
                  c("TYPE", Schema::typeCodeWidth),
                  l("DEALTWITH"),
                  n("VALUEEST", 12, 2, 101),
                  n("VALUERPT", 12, 2, 101),
                  n("VALUECLI", 12, 2, 101),
                  n("VALUEAGR", 12, 2, 101),
                  c("VALUESTATU", 1, 101),
                  n("COSTEST", 12, 2, 101),
                  n("COSTSUB", 12, 2, 101),
                  n("COSTRPT", 12, 2, 101),
                  n("COSTAGR", 12, 2, 101),
                  c("COSTSTATUS", 1, 101),
                  n("ACTIVITY", 7, 2, 102),
                  m("IMPACT", 102)},
                 {idx("POPTQ", {"MADEBY", "TYPE", "QUERYNO"}, true)}});
    t.push_back({QStringLiteral("POPTQTIT"),
                 {c("CODE", Schema::typeCodeWidth), c("RPTOPT", 3), c("DESC", 50), l("FLAG")},
                 {idx("POPTQTIT", {"CODE", "RPTOPT"})}});
    // The first index refuses a second row for the same sheet, level and company. The second holds
    // the same five fields led by NAMEREF, for finding rows by company, and need not be unique as
    // well.
    t.push_back(
        {QStringLiteral("POPTQACT"),
         {c("TYPE", Schema::typeCodeWidth), ref("MADEBY"), c("QUERYNO", Schema::queryNoWidth),
          c("LEVEL", 1), ref("NAMEREF"), l("DEALTWITH"), m("COMMENTS"), l("FLAG")},
         {idx("POPTQACT1", {"TYPE", "MADEBY", "QUERYNO", "LEVEL", "NAMEREF"}, true),
          idx("POPTQACT2", {"NAMEREF", "LEVEL", "TYPE", "MADEBY", "QUERYNO"})}});
    // The reminders sent (1.03): one row per sheet listed in a reminder to a company.
    TableDef reminders{QStringLiteral("POPTQREM"),
                       {d("SENTDATE"), ref("NAMEREF"), c("TYPE", Schema::typeCodeWidth),
                        ref("MADEBY"), c("QUERYNO", Schema::queryNoWidth), c("EMAIL", 50),
                        c("SENTTIME", 8)},
                       {idx("POPTQREM1", {"TYPE", "MADEBY", "QUERYNO", "SENTDATE"}),
                        idx("POPTQREM2", {"NAMEREF", "SENTDATE"})}};
    reminders.addedIn = 103;
    // The helpers stamp these fields with version 100. Without this loop fieldsAt(102) would
    // return seven fields for a table that existsAt(102) says is not there.
    for (FieldDef &f : reminders.fields)
        f.addedIn = 103;
    t.push_back(std::move(reminders));
    return t;
}
} // namespace

QString FieldDef::serverType() const {
    // Text compares byte by byte; the domains (made with the schema) keep the kinds apart as the
    // declared types of a file do.
    switch (type) {
    case FieldType::Char:
        return QStringLiteral("text COLLATE \"C\"");
    case FieldType::Numeric:
        // Whole numbers in units of the last decimal: with two decimals, 12.50 is held as 1250, so
        // reading the column back needs the field's `decimals`.
        return QStringLiteral("bigint");
    case FieldType::Date:
        return QStringLiteral("datetext");
    case FieldType::Logical:
        return QStringLiteral("logical");
    case FieldType::Memo:
        return QStringLiteral("memotext");
    case FieldType::General:
        return QStringLiteral("generalblob");
    }
    // Reached only by a value outside the enumeration. Having no default case lets a compiler warn
    // when a new FieldType is not handled here.
    return {};
}

// SQLite accepts made-up type names and derives the column's affinity from parts of them: CHAR and
// TEXT give text, BLOB leaves values as they are, and NUMERIC and LOGICAL end up numeric. A
// renamed text type must keep such a part, or stored text that looks like a number could be
// converted.
QString FieldDef::sqlType() const {
    switch (type) {
    case FieldType::Char:
        return QStringLiteral("CHAR(%1)").arg(width);
    case FieldType::Numeric:
        return QStringLiteral("NUMERIC(%1,%2)").arg(width).arg(decimals);
    case FieldType::Date:
        return QStringLiteral("DATETEXT");
    case FieldType::Logical:
        return QStringLiteral("LOGICAL");
    case FieldType::Memo:
        return QStringLiteral("MEMOTEXT");
    case FieldType::General:
        return QStringLiteral("GENERALBLOB");
    }
    return {};
}

qint64 FieldDef::maxUnits() const {
    // N(w,d): w counts the decimal point and the decimals.
    const int digits = decimals > 0 ? width - decimals - 1 + decimals : width;
    // N(12,2) leaves 12 - 2 - 1 + 2 = 11 digits, so the limit is 99999999999 units, that is
    // 999999999.99; N(2,0) uses both digits and gives 99. A qint64 can hold the power of ten for
    // up to 18 digits.
    qint64 max = 1;
    for (int i = 0; i < digits; ++i)
        max *= 10;
    return max - 1;
}

// Ignores case and returns null for an unknown name; requireField throws instead. The pointer
// leads into `fields`, so it lasts until that vector is changed or the table is destroyed.
const FieldDef *TableDef::field(const QString &fieldName) const {
    for (const FieldDef &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const FieldDef &TableDef::requireField(const QString &fieldName) const {
    if (const FieldDef *f = field(fieldName))
        return *f;
    throw TollivantError(1, QStringLiteral("Field %1 not found in %2").arg(fieldName, name));
}

// Returns copies in declared order, which becomes the column order of a created table. The result
// is empty for a table whose fields were all added later.
std::vector<FieldDef> TableDef::fieldsAt(int version) const {
    std::vector<FieldDef> result;
    for (const FieldDef &f : fields)
        if (f.addedIn <= version)
            result.push_back(f);
    return result;
}

QStringList TableDef::fieldNames() const {
    QStringList names;
    for (const FieldDef &f : fields)
        names << f.name;
    return names;
}

namespace Schema {

const std::vector<TableDef> &projectTables() {
    // A local static is built by the first caller while other threads wait, and it is not changed
    // afterwards.
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// Kept apart from projectTables, so loops over a project's tables leave it out; table() still
// finds it by name.
const TableDef &dtafiles() {
    static const TableDef table{
        QStringLiteral("DTAFILES"), {c("DESC", 60), c("PATH", 250)}, {idx("DTAFILES", {"DESC"})}};
    return table;
}

const TableDef &table(const QString &name) {
    for (const TableDef &t : projectTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    if (name.compare(dtafiles().name, Qt::CaseInsensitive) == 0)
        return dtafiles();
    throw TollivantError(1, QStringLiteral("Table %1 not found").arg(name));
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString quoted(const QString &identifier) {
    return QLatin1Char('"') + QString(identifier).replace(u'"', QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The tag alone would not do: POPNM's index is tagged POPNM like its table, and IDX_POPNM_POPNM
// keeps the two apart.
QString indexName(const TableDef &table, const IndexDef &index) {
    return QStringLiteral("IDX_%1_%2").arg(table.name, index.tag);
}

// NOT NULL with a constant default is what lets ADD COLUMN run on a table that already has rows,
// which then take the default. HDATE in SQLite becomes "HDATE" DATETEXT NOT NULL DEFAULT ''.
static QString columnSql(const FieldDef &f, SqlDialect dialect) {
    QString def;
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Date:
    case FieldType::Memo:
        def = QStringLiteral("''");
        break;
    case FieldType::Numeric:
    case FieldType::Logical:
        def = QStringLiteral("0");
        break;
    case FieldType::General:
        // In SQLite x'' is an empty blob, but PostgreSQL reads that form as a bit string, hence
        // the cast.
        def = dialect == SqlDialect::Postgres ? QStringLiteral("''::bytea") : QStringLiteral("x''");
        break;
    }
    return QStringLiteral("%1 %2 NOT NULL DEFAULT %3")
        .arg(quoted(f.name), dialect == SqlDialect::Postgres ? f.serverType() : f.sqlType(), def);
}

// SQLite's tables have a rowid without declaring one. On the server BY DEFAULT lets an insert
// supply its own rowid, but such an insert does not advance the identity counter.
QString createTableSql(const TableDef &table, const std::vector<FieldDef> &fields,
                       SqlDialect dialect) {
    QStringList cols;
    // A server table keeps the order rows were stored in as SQLite's rowid does.
    if (dialect == SqlDialect::Postgres)
        cols << QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const FieldDef &f : fields)
        cols << columnSql(f, dialect);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), cols.join(u", "));
}

QString createTableSql(const TableDef &table, int version, SqlDialect dialect) {
    return createTableSql(table, table.fieldsAt(version), dialect);
}

QStringList createIndexSql(const TableDef &table, SqlDialect dialect) {
    // Byte order in both engines.
    const QString collation = dialect == SqlDialect::Postgres ? QStringLiteral(" COLLATE \"C\"")
                                                              : QStringLiteral(" COLLATE BINARY");
    QStringList result;
    for (const IndexDef &index : table.indexes) {
        QStringList cols;
        // The collation is added without looking at the field's type. PostgreSQL refuses one on
        // bigint, so a Numeric field cannot be indexed this way; the indexes declared above use
        // Char and Date fields.
        for (const QString &f : index.fields)
            cols << quoted(f) + collation;
        result << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                           quoted(indexName(table, index)), quoted(table.name), cols.join(u", "));
    }
    return result;
}

QString addColumnSql(const TableDef &table, const FieldDef &field, SqlDialect dialect) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
        .arg(quoted(table.name), columnSql(field, dialect));
}

QVariant emptyStorage(const FieldDef &field) {
    switch (field.type) {
    case FieldType::Char:
        // Char values are stored padded, so an empty TYPE is three blanks and differs from a
        // zero-length text.
        return QString(field.width, u' ');
    case FieldType::Date:
    case FieldType::Memo:
        // Empty but not null; a plain QString() would be null, while the columns are NOT NULL.
        return QString(QLatin1String(""));
    case FieldType::Numeric:
    case FieldType::Logical:
        return qint64(0);
    case FieldType::General:
        return QByteArray("");
    }
    return {};
}

} // namespace Schema
