#include "storage/record.h"

#include "storage/sqlitedb.h"
#include "base/errors.h"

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
    QString t = text(field);
    qsizetype end = t.size();
    while (end > 0 && t.at(end - 1) == u' ')
        --end;
    t.truncate(end);
    return t;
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

QString padded(const QString &text, int width) {
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), u' ');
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
        const qint64 units = value.toLongLong();
        if (units > field.maxUnits() || units < -field.maxUnits())
            throw FieldOverflowError(2, QStringLiteral("Value %1 does not fit %2 N(%3,%4)")
                                            .arg(formatUnits(units, field.decimals), field.name)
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

QString formatUnits(qint64 units, int decimals) {
    if (decimals == 0)
        return QString::number(units);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = units < 0;
    const quint64 a = negative ? quint64(-units) : quint64(units);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / quint64(scale))
        .arg(a % quint64(scale), decimals, 10, QLatin1Char('0'));
}

std::optional<qint64> parseUnits(const QString &input, int decimals) {
    QString text = input.trimmed();
    text.remove(u',');
    if (text.isEmpty())
        return 0;
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (QChar ch : whole + fraction)
        if (!ch.isDigit() || ch.unicode() > 127)
            return std::nullopt;
    if (fraction.size() > decimals)
        return std::nullopt;
    if (whole.size() > 17)
        return std::nullopt;
    fraction = fraction.leftJustified(decimals, u'0');
    qint64 units = 0;
    for (QChar ch : whole + fraction)
        units = units * 10 + (ch.unicode() - u'0');
    return negative ? -units : units;
}
