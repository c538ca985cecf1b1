#include "core/queries/financialdetails.h"

#include "storage/record.h"
#include "storage/schema.h"
#include "storage/sqlitedb.h"
#include "storage/tables.h"
#include "core/querytypes/querytypes.h"

namespace FinancialDetails {

namespace {

const TableDef &poptq() {
    return Schema::table(QStringLiteral("POPTQ"));
}

const QString sheetWhere = QStringLiteral("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?");

QVariantList sheetBinds(const SheetKey &key) {
    const TableDef &t = poptq();
    return {Tables::key(t, QStringLiteral("MADEBY"), key.madeby),
            Tables::key(t, QStringLiteral("TYPE"), key.type),
            Tables::key(t, QStringLiteral("QUERYNO"), key.queryno)};
}

bool isAsciiDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

QString statusCode(const QString &status) {
    return padded(status.toUpper(), 1);
}

} // namespace

QStringList amountFields() {
    return valueFields + costFields;
}

QList<Status> valueStatuses() {
    return {{QStringLiteral("E"), QStringLiteral("Estimated")},
            {QStringLiteral("C"), QStringLiteral("Client Offer")},
            {QStringLiteral("A"), QStringLiteral("Agreed")},
            {cancelledValueStatus, QStringLiteral("Cancelled")}};
}

QList<Status> costStatuses() {
    return {{QStringLiteral("E"), QStringLiteral("Estimated")},
            {QStringLiteral("S"), QStringLiteral("Sub-Con. Assessment")},
            {QStringLiteral("A"), QStringLiteral("Agreed")},
            {QStringLiteral("C"), QStringLiteral("Cancelled")}};
}

QString statusText(const QList<Status> &statuses, const QString &code) {
    for (const Status &s : statuses)
        if (s.code == code)
            return s.text;
    return {};
}

QMap<QString, QString> labels(Database &db, const QString &type) {
    const Record row = QueryTypes::lookup(db, type);
    QMap<QString, QString> result;
    const QStringList fields = amountFields() << impactField;
    for (const QString &field : fields)
        result.insert(field, row.trimmed(field));
    return result;
}

std::optional<Details> load(Database &db, const SheetKey &key) {
    const auto row = Tables::selectOne(db, poptq(), sheetWhere, sheetBinds(key));
    if (!row)
        return std::nullopt;
    Details d;
    for (const QString &field : amountFields())
        d.amounts.insert(field, row->number(field));
    d.valueStatus = row->text(valueStatusField);
    d.costStatus = row->text(costStatusField);
    d.impact = row->text(impactField);
    return d;
}

bool save(Database &db, const SheetKey &key, const Details &details, const QStringList &fields) {
    QMap<QString, QVariant> values;
    for (const QString &field : fields) {
        if (field == valueStatusField)
            values.insert(field, statusCode(details.valueStatus));
        else if (field == costStatusField)
            values.insert(field, statusCode(details.costStatus));
        else if (field == impactField)
            values.insert(field, details.impact);
        else
            values.insert(field, details.amounts.value(field));
    }
    Transaction t(db);
    if (Tables::count(db, poptq(), sheetWhere, sheetBinds(key)) == 0)
        return false;
    if (!values.isEmpty())
        Tables::update(db, poptq(), values, sheetWhere, sheetBinds(key));
    t.commit();
    return true;
}

ParsedAmount parseAmount(const QString &input) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    QString digits;
    for (QChar ch : whole) {
        if (isAsciiDigit(ch))
            digits += ch;
        else if (ch != u',')
            return {0, AmountError::NotAnAmount};
    }
    for (QChar ch : fraction)
        if (!isAsciiDigit(ch))
            return {0, AmountError::NotAnAmount};
    if (fraction.size() > 2 || (digits.isEmpty() && fraction.isEmpty()))
        return {0, AmountError::NotAnAmount};
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    const AmountError outOfRange = negative ? AmountError::TooSmall : AmountError::TooLarge;
    if (digits.size() > 9)
        return {0, outOfRange};
    qint64 units = 0;
    for (QChar ch : digits + fraction.leftJustified(2, u'0'))
        units = units * 10 + (ch.unicode() - u'0');
    if (units > maxAmount)
        return {0, outOfRange};
    return {negative ? -units : units, AmountError::None};
}

QString formatAmount(qint64 units) {
    const bool negative = units < 0;
    const quint64 a = negative ? quint64(-units) : quint64(units);
    QString whole = QString::number(a / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString(), whole)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace FinancialDetails
