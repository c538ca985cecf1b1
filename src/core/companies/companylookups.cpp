/*
 * Answers single questions about a company with one small SELECT each on POPNM. The public
 * functions name the fields they want, fetch() turns the argument into a key and reads them in
 * that order, and the caller shapes the result as padded text, a flag or an address. A missing
 * record travels as an empty optional, which keeps it apart from a record whose fields are blank
 * until the result is shaped.
 */
#include "core/companies/companylookups.h"

#include "core/companies/companies.h"
#include "storage/database.h"
#include "storage/record.h"

#include <QStringList>
#include <optional>

namespace CompanyLookups {

namespace {
// The order is that of the finished address. The values come back in the same order, so an index
// into this list also names the field of a value.
const QStringList addressFields = {QStringLiteral("CONTACT"),  QStringLiteral("NAME"),
                                   QStringLiteral("ADDRESS1"), QStringLiteral("ADDRESS2"),
                                   QStringLiteral("ADDRESS3"), QStringLiteral("ADDRESS4"),
                                   QStringLiteral("ADDRESS5"), QStringLiteral("POSTCODE")};

// The length alone decides: "ACME" has 4 characters and leads to the project's own record, while
// "ACME" followed by four blanks leads to ACME.
QString lookupKey(const QString &ref) {
    return ref.size() == Companies::referenceWidth ? ref : projectOwnRef;
}

// The values of the fields of the record the argument leads to, or nothing when there is none.
std::optional<QVariantList> fetch(Database &db, const QString &ref, const QStringList &fields) {
    QStringList columns;
    for (const QString &field : fields)
        columns << Schema::quoted(field);
    Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM POPNM WHERE NAMEREF = ? LIMIT 1").arg(columns.join(u", ")));
    // Parameters are numbered from 1, the result columns below from 0.
    st.bind(1, lookupKey(ref));
    if (!st.step())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i)
        values << st.column(i);
    return values;
}

QString textField(Database &db, const QString &ref, const QString &field) {
    // The width comes from the schema, so a missing record gives as many blanks as the field is
    // wide.
    const int width = Schema::table(QStringLiteral("POPNM")).requireField(field).width;
    const auto values = fetch(db, ref, {field});
    return padded(values ? values->first().toString() : QString(), width);
}
} // namespace

QString getNameByRef(Database &db, const QString &ref) {
    return textField(db, ref, QStringLiteral("NAME"));
}

QString getNmDescByRef(Database &db, const QString &ref) {
    return textField(db, ref, QStringLiteral("DESC"));
}

QString getTelNoByRef(Database &db, const QString &ref) {
    return textField(db, ref, QStringLiteral("TFNO"));
}

QString getFaxNoByRef(Database &db, const QString &ref) {
    return textField(db, ref, QStringLiteral("FAXNO"));
}

QString getEmailByRef(Database &db, const QString &ref) {
    return textField(db, ref, QStringLiteral("EMAIL"));
}

bool getNoReteDateByRef(Database &db, const QString &ref) {
    const auto values = fetch(db, ref, {QStringLiteral("NORETEDATE")});
    // A null value converts to 0 and so counts as false, like a missing record.
    return values && values->first().toLongLong() != 0;
}

QString getAddressByRef(Database &db, const QString &ref) {
    const auto values = fetch(db, ref, addressFields);
    QString text;
    if (!values)
        return text;
    for (const QVariant &value : *values) {
        const QString line = value.toString();
        if (!isBlank(line))
            text += line + QStringLiteral("\r\n");
    }
    return text;
}

QString getOneLineAddressByRef(Database &db, const QString &ref) {
    const auto values = fetch(db, ref, addressFields);
    QString text;
    if (!values)
        return text;
    // Counted by index because the field's name is needed to recognise the post code. NAME "Acme",
    // ADDRESS1 "1 High St" and POSTCODE "AB1" give "Acme  1 High St  AB1"; without a post code the
    // text ends in two spaces.
    for (qsizetype i = 0; i < values->size(); ++i) {
        const QString part = withoutTrailingBlanks(values->at(i).toString());
        if (part.isEmpty())
            continue;
        text += part;
        if (addressFields.at(i) != u"POSTCODE")
            text += QStringLiteral("  ");
    }
    return text;
}

} // namespace CompanyLookups
