/*
 * Reads and stores the financial fields of one row of POPTQ, found by the three parts of its
 * SheetKey. load turns the row into a Details, which the caller keeps as the state read and copies
 * for editing. save takes these versions back, turns each into a map of field values and leaves it
 * to Tables::updateIfUnchanged to compare and write. The status lists and labels only supply texts
 * for display.
 */
#include "core/queries/financialdetails.h"

#include "core/querytypes/querytypes.h"
#include "storage/database.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace FinancialDetails {

namespace {

const TableDef &poptq() {
    return Schema::table(QStringLiteral("POPTQ"));
}

// The three placeholders are filled by position, so sheetBinds must keep this order.
const QString sheetWhere = QStringLiteral("WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?");

QVariantList sheetBinds(const SheetKey &key) {
    const TableDef &t = poptq();
    return {Tables::key(t, QStringLiteral("MADEBY"), key.madeby),
            Tables::key(t, QStringLiteral("TYPE"), key.type),
            Tables::key(t, QStringLiteral("QUERYNO"), key.queryno)};
}

// An empty status becomes one blank, the form in which "none" is held.
QString statusCode(const QString &status) {
    return padded(status.toUpper(), 1);
}

Details detailsOf(const Record &row) {
    Details d;
    for (const QString &field : amountFields())
        d.amounts.insert(field, row.number(field));
    // The statuses and the impact are taken untrimmed, because save later compares them with what
    // is stored.
    d.valueStatus = row.text(valueStatusField);
    d.costStatus = row.text(costStatusField);
    d.impact = row.text(impactField);
    return d;
}

// The named fields of figures, by field name. As typed, a status is stored in upper case; as read,
// it is kept as it was stored.
enum class Form { Read, Typed };
// The form matters for a stored "a": the check for other users' changes needs it as "a", or the
// untouched row would seem changed. Between two typed versions "a" and "A" must be equal, so both
// are raised to upper case.
QMap<QString, QVariant> valuesOf(const Details &details, const QStringList &fields, Form form) {
    const auto status = [form](const QString &code) {
        return form == Form::Typed ? statusCode(code) : code;
    };
    QMap<QString, QVariant> values;
    for (const QString &field : fields) {
        if (field == valueStatusField)
            values.insert(field, status(details.valueStatus));
        else if (field == costStatusField)
            values.insert(field, status(details.costStatus));
        else if (field == impactField)
            values.insert(field, details.impact);
        else
            values.insert(field, details.amounts.value(field));
    }
    return values;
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

// Codes are compared with their letter case, so "a" finds nothing. The list must be the one for
// the field: "C" is Client Offer among value statuses and Cancelled among cost statuses.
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
    return detailsOf(*row);
}

SaveOutcome save(Database &db, const SheetKey &key, const Details &asRead, const Details &original,
                 const Details &edited, const QStringList &fields) {
    // Two comparisons meet here. All named fields are checked against asRead, but only those
    // differing between original and edited are written: if VALUEEST goes from 1000 to 1500 and
    // the rest stay, VALUEEST alone is stored.
    const Tables::GuardedUpdate written = Tables::updateIfUnchanged(
        db, poptq(), sheetWhere, sheetBinds(key), valuesOf(asRead, fields, Form::Read),
        Tables::changedFields(poptq(), valuesOf(original, fields, Form::Typed),
                              valuesOf(edited, fields, Form::Typed)));
    switch (written.result) {
    case Tables::GuardResult::Saved:
        break;
    case Tables::GuardResult::Changed:
        // The stored row is handed back so that the caller can show it, or pass it as asRead in a
        // second save.
        return {SaveResult::Changed, detailsOf(*written.current)};
    case Tables::GuardResult::Deleted:
        return {SaveResult::Gone, std::nullopt};
    }
    // A default SaveOutcome means Saved.
    return {};
}

} // namespace FinancialDetails
