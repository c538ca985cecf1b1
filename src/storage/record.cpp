/*
 * Holds a row as values keyed by field name and converts single values to and from their stored
 * form. Record itself checks nothing: set takes any name and value, and padding and range are
 * dealt with when toStorage runs. The readers rely on QVariant's conversions, so an absent field
 * reads as empty, 0 or false.
 */
#include "storage/record.h"

#include "base/amounts.h"
#include "base/errors.h"
#include "storage/database.h"

// Each field starts with its empty value, so has is true for the whole table. Names go in as the
// schema spells them while lookups use upper case, so the schema's names must be in upper case.
// The table is only pointed to and must outlive the record.
Record::Record(const TableDef &table)
    : m_table(&table) {
    for (const FieldDef &f : table.fields)
        m_values.insert(f.name, fromStorage(f, Schema::emptyStorage(f)));
}

Record &Record::set(const QString &field, const QVariant &value) {
    m_values.insert(field.toUpper(), value);
    return *this;
}

QString Record::text(const QString &field) const {
    return value(field).toString();
}

QString Record::trimmed(const QString &field) const {
    return withoutTrailingBlanks(text(field));
}

QDate Record::date(const QString &field) const {
    return value(field).toDate();
}

bool Record::flag(const QString &field) const {
    return value(field).toBool();
}

qint64 Record::number(const QString &field) const {
    return value(field).toLongLong();
}

QByteArray Record::blob(const QString &field) const {
    return value(field).toByteArray();
}

QVariant toStorage(const FieldDef &field, const QVariant &value) {
    switch (field.type) {
    case FieldType::Char:
        return padded(value.toString(), field.width);
    case FieldType::Memo:
        return value.toString();
    case FieldType::Date:
        return dateToStorage(value.toDate());
    case FieldType::Logical:
        return qint64(value.toBool() ? 1 : 0);
    case FieldType::Numeric: {
        // Units count the last decimal: in N(12,2) the amount 1234.56 is 123456. The limit is the
        // same on both sides of zero.
        const qint64 units = value.toLongLong();
        if (units > field.maxUnits() || units < -field.maxUnits())
            throw FieldOverflowError(2, QStringLiteral("Value %1 does not fit %2 N(%3,%4)")
                                            .arg(Amounts::format(units, field.decimals), field.name)
                                            .arg(field.width)
                                            .arg(field.decimals));
        return units;
    }
    case FieldType::General:
        return value.toByteArray();
    }
    return value;
}

QVariant fromStorage(const FieldDef &field, const QVariant &stored) {
    switch (field.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::Date:
        return dateFromStorage(stored.toString());
    case FieldType::Logical:
        return stored.toLongLong() != 0;
    case FieldType::Numeric:
        return stored.toLongLong();
    case FieldType::General:
        return stored.toByteArray();
    }
    return stored;
}
