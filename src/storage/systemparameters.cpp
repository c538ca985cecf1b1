/*
 * Reads and writes single fields of POPPM rows, each addressed by a designator and a code. The
 * getters go through lookup, which takes one row or none; the setters go through write, which
 * updates the row or inserts it, in a transaction. Both bind their keys through keyOf, so a row
 * written under a key is found again by it.
 */
#include "storage/systemparameters.h"

#include "storage/tables.h"

namespace SystemParameters {
namespace {
const TableDef &poppm() {
    return Schema::table(QStringLiteral("POPPM"));
}

const QString whereKey = QStringLiteral("WHERE DESIGNATOR = ? AND CODE = ?");

// Brings both values into stored form, since the WHERE clause compares them with stored text.
// Their order must follow the placeholders of whereKey.
QVariantList keyOf(const QString &designator, const QString &code) {
    return {Tables::key(poppm(), QStringLiteral("DESIGNATOR"), designator),
            Tables::key(poppm(), QStringLiteral("CODE"), code)};
}

// If a key occurs twice, the lowest rowid wins; selectOne appends its LIMIT 1 after this ORDER BY.
std::optional<Record> lookup(Database &db, const QString &designator, const QString &code) {
    return Tables::selectOne(db, poppm(), whereKey + QStringLiteral(" ORDER BY rowid"),
                             keyOf(designator, code));
}

// The insert follows only when the update counted 0 rows. applyStep reaches this through
// updateStpm with its own transaction already open.
void write(Database &db, const QString &designator, const QString &code, const QString &field,
           const QVariant &value) {
    Transaction t(db);
    if (Tables::update(db, poppm(), {{field, value}}, whereKey, keyOf(designator, code)) == 0) {
        Record row(poppm());
        row.set(QStringLiteral("DESIGNATOR"), designator)
            .set(QStringLiteral("CODE"), code)
            .set(field, value);
        Tables::insert(db, row);
    }
    t.commit();
}
} // namespace

QString getDescByRef(Database &db, const QString &designator, const QString &code) {
    const auto row = lookup(db, designator, code);
    return row ? row->text(QStringLiteral("DESCRIP")) : QString(30, u' ');
}

bool getFlagByRef(Database &db, const QString &designator, const QString &code) {
    const auto row = lookup(db, designator, code);
    return row && row->flag(QStringLiteral("FLAG"));
}

QString getMapByRef(Database &db, const QString &designator, const QString &code) {
    const auto row = lookup(db, designator, code);
    return row ? row->text(QStringLiteral("MAPPEDTO")) : QString(2, u' ');
}

QString setDescByRef(Database &db, const QString &designator, const QString &code,
                     const QString &text) {
    // The result is computed from the argument, not read back.
    write(db, designator, code, QStringLiteral("DESCRIP"), text);
    return padded(text, 30);
}

bool setFlagByRef(Database &db, const QString &designator, const QString &code, bool flag) {
    write(db, designator, code, QStringLiteral("FLAG"), flag);
    return true;
}

bool setMappedToByRef(Database &db, const QString &designator, const QString &code,
                      const QString &text) {
    write(db, designator, code, QStringLiteral("MAPPEDTO"), text);
    return true;
}

bool updateStpm(Database &db, const QString &version) {
    setDescByRef(db, QStringLiteral("0"), QStringLiteral("-1"), version);
    return true;
}
} // namespace SystemParameters
