#pragma once

#include "base/text.h"
#include "storage/schema.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// One row of a table in the program's own terms: Char and Memo as QString (Char padded to its
// width once stored), Date as QDate (null = the empty date), Logical as bool, Numeric as qint64
// in units of its last decimal (hundredths for N(12,2)), General as the picture's bytes.
class Record {
public:
    Record() = default;
    explicit Record(const TableDef &table);

    const TableDef *table() const { return m_table; }

    bool has(const QString &field) const { return m_values.contains(field.toUpper()); }
    QVariant value(const QString &field) const { return m_values.value(field.toUpper()); }
    Record &set(const QString &field, const QVariant &value);

    // Stored text as it is, padded for Char fields.
    QString text(const QString &field) const;
    // Text without trailing blanks.
    QString trimmed(const QString &field) const;
    QDate date(const QString &field) const;
    bool flag(const QString &field) const;
    qint64 number(const QString &field) const;
    QByteArray blob(const QString &field) const;

    const QMap<QString, QVariant> &values() const { return m_values; }

private:
    const TableDef *m_table = nullptr;
    QMap<QString, QVariant> m_values;
};

// Conversions between the program's values and the stored form of a field. Writing a value that
// does not fit a Numeric field throws FieldOverflowError.
QVariant toStorage(const FieldDef &field, const QVariant &value);
QVariant fromStorage(const FieldDef &field, const QVariant &stored);
