/*
 * Puts rows into the register, sheet type, sheet and recipient tables straight through
 * Tables::insert, so the rules of Companies::add, such as folding and the refusal of blanks, are
 * not applied. A test can therefore plant a lower-case reference. countWhere reads the result back
 * with the same padding as the stored keys.
 */
#pragma once

// Small builders of register rows for the company tests.

#include "storage/database.h"
#include "storage/record.h"
#include "storage/tables.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace Fixture {

inline void addCompany(Database &db, const QString &ref,
                       const QMap<QString, QVariant> &values = {}) {
    Record r(Schema::table(QStringLiteral("POPNM")));
    r.set(QStringLiteral("NAMEREF"), ref);
    // These are set after NAMEREF, so a NAMEREF entry among the values would replace ref.
    for (auto it = values.begin(); it != values.end(); ++it)
        r.set(it.key(), it.value());
    Tables::insert(db, r);
}

inline void addType(Database &db, const QString &code, const QString &madebyCaption) {
    Record r(Schema::table(QStringLiteral("POPTQTYP")));
    r.set(QStringLiteral("CODE"), code);
    r.set(QStringLiteral("DESC"), code + QStringLiteral(" type"));
    r.set(QStringLiteral("MADEBY"), madebyCaption);
    Tables::insert(db, r);
}

inline void addSheet(Database &db, const QString &madeby, const QString &type, int number) {
    Record r(Schema::table(QStringLiteral("POPTQ")));
    r.set(QStringLiteral("MADEBY"), madeby).set(QStringLiteral("TYPE"), type);
    // Zero-filled to five digits: 1 becomes 00001. addRecipient formats its number the same way,
    // so equal numbers give equal QUERYNO text in both tables.
    r.set(QStringLiteral("QUERYNO"), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')));
    Tables::insert(db, r);
}

inline void addRecipient(Database &db, const QString &madeby, const QString &type, int number,
                         const QString &level, const QString &nameref) {
    Record r(Schema::table(QStringLiteral("POPTQACT")));
    r.set(QStringLiteral("MADEBY"), madeby).set(QStringLiteral("TYPE"), type);
    r.set(QStringLiteral("QUERYNO"), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')));
    r.set(QStringLiteral("LEVEL"), level).set(QStringLiteral("NAMEREF"), nameref);
    Tables::insert(db, r);
}

// Rows of a table whose field holds exactly the (padded) value.
inline qint64 countWhere(Database &db, const QString &table, const QString &field,
                         const QString &value) {
    const TableDef &t = Schema::table(table);
    // The field name goes into the SQL text quoted, while the value is bound. Tables::key pads it,
    // so a caller passes THREE and not its blank-filled form.
    return Tables::count(db, t, QStringLiteral("WHERE %1 = ?").arg(Schema::quoted(field)),
                         {Tables::key(t, field, value)});
}

} // namespace Fixture
