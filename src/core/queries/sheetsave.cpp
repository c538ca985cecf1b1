/*
 * Checks the edits of one sheet and stores them without overwriting another user's changes.
 * editsOf() turns a stored record into the form the editor works on; save() compares that first
 * form with the edited one, writes only the fields that differ, and does so only if the record
 * still matches what was read. A company's response days can be stored in the same transaction,
 * and daysToOffer() works out whether there is a figure worth proposing.
 */
#include "core/queries/sheetsave.h"

#include "base/text.h"
#include "core/calendar/workingcalendar.h"
#include "core/editing/editconflict.h"
#include "core/querytypes/querytypes.h"
#include "storage/memotext.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace SheetSave {

namespace {
using QuerySheets::SheetKey;

// These fields are compared with the record as read before anything is written. A field added to
// changedFields() belongs here too, or another user's change to it would be overwritten unnoticed.
const QStringList &editedFields() {
    static const QStringList fields = {QStringLiteral("DATERECD"),   QStringLiteral("ISSUDATE"),
                                       QStringLiteral("RETNDATE"),   QStringLiteral("RETEDATE"),
                                       QStringLiteral("RETURNDATE"), QStringLiteral("MCINO"),
                                       QStringLiteral("DETAILS"),    QStringLiteral("FURTHER")};
    return fields;
}

// The stored values of the fields whose edits differ from what the editor first showed.
QMap<QString, QVariant> changedFields(const Edits &original, const Edits &edits) {
    QMap<QString, QVariant> fields;
    // Two null dates are equal and write nothing, while a date that was cleared differs and is
    // stored as a null date.
    auto date = [&](const char *field, const QDate &was, const QDate &now) {
        if (was != now)
            fields.insert(QString::fromLatin1(field), now);
    };
    date("DATERECD", original.daterecd, edits.daterecd);
    date("ISSUDATE", original.issudate, edits.issudate);
    date("RETNDATE", original.retndate, edits.retndate);
    date("RETEDATE", original.retedate, edits.retedate);
    date("RETURNDATE", original.returndate, edits.returndate);
    if (original.mcino != edits.mcino)
        fields.insert(QStringLiteral("MCINO"), edits.mcino);
    // Compared as plain text and encoded only for storing. As editsOf() passes the stored text
    // through the same conversion, differences made by that conversion alone do not count as
    // edits.
    if (original.details != edits.details)
        fields.insert(QStringLiteral("DETAILS"), encodeText(edits.details));
    if (original.further != edits.further)
        fields.insert(QStringLiteral("FURTHER"), encodeText(edits.further));
    return fields;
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

// The query type's DETAILS text is both the label and the switch: blank means the details are
// optional, while "Problem" makes them required and gives "The 'Problem' Must be Completed". No
// value means the edits are acceptable.
std::optional<QString> validate(Database &db, const SheetKey &key, const Edits &edits) {
    const Record type = QueryTypes::lookup(db, key.type);
    const QString detailsLabel = withoutTrailingBlanks(type.text(QStringLiteral("DETAILS")));
    if (!detailsLabel.isEmpty() && memoTrim(edits.details).isEmpty())
        return QStringLiteral("The '%1' Must be Completed").arg(detailsLabel);
    return std::nullopt;
}

// With a company figure of 10, dates that give 12 response days return 12, provided
// isResponseDays() accepts it; dates that give 10 return none, as there is nothing to change.
std::optional<int> daysToOffer(Database &db, const WorkingCalendar &calendar, const SheetKey &key,
                               const Edits &edits) {
    const int days = responseDays(calendar, edits.daterecd, edits.retndate);
    if (!QuerySheets::isResponseDays(days))
        return std::nullopt;
    const std::optional<int> companyDays = QuerySheets::companyResponseDays(db, key.madeby);
    // The tests run left to right: the null check must precede the dereference, and the sheet is
    // looked up only when the figures differ.
    if (!companyDays || *companyDays == days || !QuerySheets::exists(db, key))
        return std::nullopt;
    return days;
}

Edits editsOf(const Record &sheet) {
    Edits e;
    e.daterecd = sheet.date(QStringLiteral("DATERECD"));
    e.issudate = sheet.date(QStringLiteral("ISSUDATE"));
    e.retndate = sheet.date(QStringLiteral("RETNDATE"));
    e.retedate = sheet.date(QStringLiteral("RETEDATE"));
    e.returndate = sheet.date(QStringLiteral("RETURNDATE"));
    e.mcino = sheet.text(QStringLiteral("MCINO"));
    // Undoes the encoding that changedFields() applies, then brings the text into the editor's
    // form.
    e.details = QuerySheets::textForEditor(uncodeText(sheet.text(QStringLiteral("DETAILS"))));
    e.further = QuerySheets::textForEditor(uncodeText(sheet.text(QStringLiteral("FURTHER"))));
    return e;
}

// asRead guards against changes by others, whereas original against edits decides what is written.
// A field the user left alone is therefore not written, yet a change to it by someone else still
// stops the save.
Outcome save(Database &db, const SheetKey &key, const Record &asRead, const Edits &original,
             const Edits &edits, std::optional<int> companyDays) {
    // Checked before the transaction opens, so a refusal writes nothing.
    if (const std::optional<QString> problem = validate(db, key, edits))
        return {Outcome::Result::Refused, *problem, std::nullopt};
    Transaction transaction(db);
    const Tables::GuardedUpdate written = Tables::updateIfUnchanged(
        db, QuerySheets::table(), QuerySheets::whereKey(), key.binds(),
        Tables::fieldsOf(asRead, editedFields()), changedFields(original, edits));
    switch (written.result) {
    case Tables::GuardResult::Deleted:
        return {Outcome::Result::SheetGone,
                QStringLiteral("This sheet has been deleted by another user: "
                               "nothing could be stored"),
                std::nullopt};
    case Tables::GuardResult::Changed:
        // Passes on the row as it is stored now, so the caller can show or take over the other
        // user's version.
        return {Outcome::Result::Changed, EditConflict::changedText(EditConflict::Subject::Sheet),
                written.current};
    case Tables::GuardResult::Saved:
        break;
    }
    // Reached only once the sheet itself was written, and before the commit, so the sheet and the
    // company's figure are stored together or not at all.
    if (companyDays)
        storeCompanyDays(db, key.madeby, *companyDays);
    transaction.commit();
    return {};
}

} // namespace SheetSave
