/*
 * Reads, adds, edits and deletes the rows of POPTQTYP and names the columns that the type screen
 * works with. A code passes through key() before it reaches a query, so "TQ" and "TQ " hit the
 * same row. Access to a single row shares one WHERE clause and one bound key. add(), remove() and
 * store() run in a transaction of their own, while storeEdit() hands a guarded update to Tables.
 * The field lists are static and are built on first use.
 */
#include "core/querytypes/querytypes.h"

#include "base/errors.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace QueryTypes {

namespace {
const QString byCode = QStringLiteral("WHERE CODE = ?");

// Supplies the one value for the placeholder in byCode. The code is padded first, so "SI" is
// compared as "SI ".
QVariantList codeKey(const QString &code) {
    return {Tables::key(table(), QStringLiteral("CODE"), key(code))};
}
} // namespace

const TableDef &table() {
    return Schema::table(QStringLiteral("POPTQTYP"));
}

// "tq" becomes "TQ " and "rfix" becomes "RFI". Use key() instead where the letter case of a given
// code has to survive.
QString code(const QString &typed) {
    return padded(upperCase(typed), codeWidth);
}

QString key(const QString &code) {
    return padded(code, codeWidth);
}

QList<ListEntry> list(Database &db) {
    QList<ListEntry> entries;
    Tables::forEach(db, table(), QStringLiteral("ORDER BY CODE"), {}, [&](const Record &r) {
        entries.append({r.text(QStringLiteral("CODE")), r.trimmed(QStringLiteral("DESC"))});
        return true;
    });
    return entries;
}

std::optional<Record> find(Database &db, const QString &code) {
    return Tables::selectOne(db, table(), byCode, codeKey(code));
}

bool exists(Database &db, const QString &code) {
    return Tables::count(db, table(), byCode, codeKey(code)) > 0;
}

Record lookup(Database &db, const QString &code) {
    if (std::optional<Record> row = find(db, code))
        return *row;
    return Record(table());
}

QString label(Database &db, const QString &code, const QString &field) {
    const FieldDef &f = table().requireField(field);
    // A field must be in the table definition, but the column may still be absent from an older
    // database. The label is then empty and no query is run.
    if (!db.columns(table().name).contains(f.name))
        return {};
    // Column and table names cannot be bound as parameters, so they are quoted into the text; the
    // code alone is bound.
    const QVariant value =
        db.scalar(QStringLiteral("SELECT %1 FROM %2 %3 LIMIT 1")
                      .arg(Schema::quoted(f.name), Schema::quoted(table().name), byCode),
                  codeKey(code));
    return withoutTrailingBlanks(value.toString());
}

QString description(Database &db, const QString &code) {
    return label(db, code, QStringLiteral("DESC"));
}

const QStringList &sheetLabelFields() {
    static const QStringList fields = {
        QStringLiteral("MADEBY"),     QStringLiteral("QUERYNO"),  QStringLiteral("DATERECD"),
        QStringLiteral("ISSUDATE"),   QStringLiteral("RETNDATE"), QStringLiteral("RETEDATE"),
        QStringLiteral("RETURNDATE"), QStringLiteral("MCINO"),    QStringLiteral("DETAILS"),
        QStringLiteral("ACTION"),     QStringLiteral("FURTHER"),  QStringLiteral("ACTIONBY")};
    return fields;
}

// The flag names cannot be derived by putting an S before the label: RETURNDATE goes with
// SRETURNDT and ACTION with SACTIONEE. MADEBY, QUERYNO, DETAILS and FURTHER have no flag. The
// label is matched whatever its letter case.
QString simplifiedFlagField(const QString &labelField) {
    static const QMap<QString, QString> flags = {
        {QStringLiteral("DATERECD"), QStringLiteral("SDATERECD")},
        {QStringLiteral("ISSUDATE"), QStringLiteral("SISSUDATE")},
        {QStringLiteral("RETNDATE"), QStringLiteral("SRETNDATE")},
        {QStringLiteral("RETEDATE"), QStringLiteral("SRETEDATE")},
        {QStringLiteral("RETURNDATE"), QStringLiteral("SRETURNDT")},
        {QStringLiteral("MCINO"), QStringLiteral("SMCINO")},
        {QStringLiteral("ACTION"), QStringLiteral("SACTIONEE")},
        {QStringLiteral("ACTIONBY"), QStringLiteral("SACTIONBY")}};
    return flags.value(labelField.toUpper());
}

const QStringList &simplifiedFlagFields() {
    // Derived from sheetLabelFields(), so a change in the order of the labels carries over to the
    // flags. Labels without a flag are skipped.
    static const QStringList fields = [] {
        QStringList list;
        for (const QString &label : sheetLabelFields())
            if (const QString flag = simplifiedFlagField(label); !flag.isEmpty())
                list << flag;
        return list;
    }();
    return fields;
}

const QStringList &financialLabelFields() {
    static const QStringList fields = {
        QStringLiteral("VALUEEST"), QStringLiteral("VALUERPT"), QStringLiteral("VALUECLI"),
        QStringLiteral("VALUEAGR"), QStringLiteral("COSTEST"),  QStringLiteral("COSTRPT"),
        QStringLiteral("COSTSUB"),  QStringLiteral("COSTAGR"),  QStringLiteral("IMPACT")};
    return fields;
}

const QStringList &narrativeFields() {
    static const QStringList fields = {QStringLiteral("ACTPRENAR"), QStringLiteral("FURPRENAR")};
    return fields;
}

// The check and the insert share a transaction. Should another workstation still get in first, the
// insert raises DuplicateKeyError, which gives the same answer as the check.
AddResult add(Database &db, const Record &type) {
    const QString typeCode = key(type.text(QStringLiteral("CODE")));
    try {
        Transaction t(db);
        if (exists(db, typeCode))
            return AddResult::Exists;
        // The row is written with the padded code, because lookups compare the padded form. The
        // caller's record is left as it was.
        Record row = type;
        row.set(QStringLiteral("CODE"), typeCode);
        Tables::insert(db, row);
        t.commit();
    } catch (const DuplicateKeyError &) {
        return AddResult::Exists;
    }
    return AddResult::Added;
}

void remove(Database &db, const QString &code) {
    Transaction t(db);
    Tables::remove(db, table(), byCode, codeKey(code));
    t.commit();
}

void store(Database &db, const QString &code, const QMap<QString, QVariant> &fields) {
    // Field names are resolved through the table definition before the transaction opens.
    QMap<QString, QVariant> values;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        values.insert(table().requireField(it.key()).name, it.value());
    Transaction t(db);
    Tables::update(db, table(), values, byCode, codeKey(code));
    t.commit();
}

void storeField(Database &db, const QString &code, const QString &field, const QVariant &value) {
    store(db, code, {{field, value}});
}

Tables::GuardedUpdate storeEdit(Database &db, const QString &code,
                                const QMap<QString, QVariant> &asRead,
                                const QMap<QString, QVariant> &original,
                                const QMap<QString, QVariant> &edited) {
    // Two comparisons are at work: `original` against `edited` decides what is written, and
    // `asRead` against the stored row decides whether it may be written.
    return Tables::updateIfUnchanged(db, table(), byCode, codeKey(code), asRead,
                                     Tables::changedFields(table(), original, edited));
}

QString deletedText() {
    return QStringLiteral("This query type has been deleted by another user: "
                          "nothing could be stored");
}

QString narrativeForEditor(const QString &stored) {
    QString text = stored;
    // The pair has to go before the lone CR: in the other order "a\r\nb" would become "a\n\nb",
    // with a blank line added.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString narrativeFromEditor(const QString &edited, const QString &stored) {
    // The comparison is made in the editor's form, so a stored text with lone LF breaks is not
    // rewritten merely because the screen was saved.
    if (edited == narrativeForEditor(stored))
        return stored;
    // Breaks are reduced to LF before they are expanded. Expanding "a\r\nb" directly would give
    // "a\r\r\nb".
    QString text = narrativeForEditor(edited);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace QueryTypes
