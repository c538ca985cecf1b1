#include "core/queries/sheetsave.h"

#include "base/text.h"
#include "core/calendar/workingcalendar.h"
#include "core/querytypes/querytypes.h"
#include "storage/memotext.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace SheetSave {

namespace {
using QuerySheets::SheetKey;

bool storeEdits(Database &db, const SheetKey &key, const Edits &edits) {
    const QMap<QString, QVariant> fields{
        {QStringLiteral("DETAILS"), encodeText(edits.details)},
        {QStringLiteral("DATERECD"), edits.daterecd},
        {QStringLiteral("ISSUDATE"), edits.issudate},
        {QStringLiteral("RETNDATE"), edits.retndate},
        {QStringLiteral("RETEDATE"), edits.retedate},
        {QStringLiteral("RETURNDATE"), edits.returndate},
        {QStringLiteral("FURTHER"), encodeText(edits.further)},
        {QStringLiteral("MCINO"), edits.mcino},
    };
    return Tables::update(db, QuerySheets::table(), fields, QuerySheets::whereKey(), key.binds()) >
           0;
}

void storeCompanyDays(Database &db, const QString &madeby, int days) {
    Tables::update(db, Schema::table(QStringLiteral("POPNM")),
                   {{QStringLiteral("TQRETND"), qint64(days)}}, QStringLiteral("WHERE NAMEREF = ?"),
                   {padded(madeby, QuerySheets::madebyWidth)});
}
} // namespace

int responseDays(const WorkingCalendar &calendar, const QDate &daterecd, const QDate &retndate) {
    return calendar.workdays(daterecd, retndate);
}

std::optional<QString> validate(Database &db, const SheetKey &key, const Edits &edits) {
    const Record type = QueryTypes::lookup(db, key.type);
    const QString detailsLabel = withoutTrailingBlanks(type.text(QStringLiteral("DETAILS")));
    if (!detailsLabel.isEmpty() && memoTrim(edits.details).isEmpty())
        return QStringLiteral("The '%1' Must be Completed").arg(detailsLabel);
    return std::nullopt;
}

std::optional<int> daysToOffer(Database &db, const WorkingCalendar &calendar, const SheetKey &key,
                               const Edits &edits) {
    const int days = responseDays(calendar, edits.daterecd, edits.retndate);
    if (!QuerySheets::isResponseDays(days))
        return std::nullopt;
    const std::optional<int> companyDays = QuerySheets::companyResponseDays(db, key.madeby);
    if (!companyDays || *companyDays == days || !QuerySheets::exists(db, key))
        return std::nullopt;
    return days;
}

Outcome save(Database &db, const SheetKey &key, const Edits &edits,
             std::optional<int> companyDays) {
    if (const std::optional<QString> problem = validate(db, key, edits))
        return {Outcome::Result::Refused, *problem};
    Transaction transaction(db);
    if (!storeEdits(db, key, edits)) {
        return {Outcome::Result::SheetGone,
                QStringLiteral("This sheet has been deleted by another user: "
                               "nothing could be stored")};
    }
    if (companyDays)
        storeCompanyDays(db, key.madeby, *companyDays);
    transaction.commit();
    return {};
}

} // namespace SheetSave
