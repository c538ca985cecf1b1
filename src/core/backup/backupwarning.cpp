#include "core/backup/backupwarning.h"

#include "base/sharedvalues.h"
#include "storage/systemparameters.h"

#include <QRegularExpression>

namespace BackupWarning {

QString dateText(const QDate &date, bool usFormat) {
    if (!date.isValid())
        return {};
    return date.toString(usFormat ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
}

QDate readDate(const QString &text, bool usFormat) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const int first = m.captured(1).toInt();
    const int second = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year >= 60 ? 1900 : 2000;
    const int day = usFormat ? second : first;
    const int month = usFormat ? first : second;
    if (!QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

bool isDue(const QString &recordedDate, bool usFormat, const QDate &today) {
    const QDate last = readDate(recordedDate, usFormat);
    return !last.isValid() || last < today.addDays(-7);
}

QString recordedDate(Database &db) {
    return SystemParameters::getDescByRef(db, QStringLiteral("0"), QStringLiteral("BK")).trimmed();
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
    sv.backupwarning = false;
}

} // namespace BackupWarning
