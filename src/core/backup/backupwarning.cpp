/*
 * Decides from a date kept as text whether the back-up reminder is due, and words it. The date and
 * the flag that enables the reminder sit in the same system parameter, which recordedDate reads
 * and switchOff changes.
 */
#include "core/backup/backupwarning.h"

#include "base/dates.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "storage/systemparameters.h"

namespace BackupWarning {

QString dateText(const QDate &date, bool usFormat) {
    return Dates::text(date, usFormat);
}

QDate readDate(const QString &text, bool usFormat) {
    return Dates::parse(text, usFormat).value_or(QDate());
}

bool isDue(const QString &recordedDate, bool usFormat, const QDate &today) {
    const QDate last = readDate(recordedDate, usFormat);
    // A text that names no date counts as due, so an unreadable record brings the reminder up.
    // With today 15 March the limit is 8 March: a record of 7 March is due.
    return !last.isValid() || last < today.addDays(-7);
}

QString recordedDate(Database &db) {
    return withoutTrailingBlanks(
        SystemParameters::getDescByRef(db, QStringLiteral("0"), QStringLiteral("BK")));
}

QString warningText(const QString &recordedDate) {
    const QString first =
        recordedDate.isEmpty()
            ? QStringLiteral("This project has not been backed up.")
            : QStringLiteral("This project has not been backed up since %1.").arg(recordedDate);
    return first + QStringLiteral("\n\nYou should back it up as soon as possible.\n\n"
                                  "The back-up and restore features can be selected from the "
                                  "utilities menu.\n");
}

void switchOff(Database &db, SharedValues &sv) {
    SystemParameters::setFlagByRef(db, QStringLiteral("0"), QStringLiteral("BK"), false);
    // Kept in step with the stored flag, so that the running session does not go on reminding.
    sv.backupwarning = false;
}

} // namespace BackupWarning
