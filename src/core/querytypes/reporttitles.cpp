/*
 * Remembers a report title for each pair of type and criterion in POPTQTIT, and supplies a fixed
 * text where no row exists. Reading, checking and storing all build their key with titleKey(), so
 * they agree on padding and letter case. It is the presence of a row, not its content, that
 * decides between the remembered title and the fallback.
 */
#include "core/querytypes/reporttitles.h"

#include "core/querytypes/querytypes.h"
#include "storage/database.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace QueryTypes {

namespace {
const QString byKey = QStringLiteral("WHERE CODE = ? AND RPTOPT = ?");

const TableDef &titles() {
    return Schema::table(QStringLiteral("POPTQTIT"));
}

// The letter 'b' becomes "B" followed by two blanks, the form in which RPTOPT is stored.
QString option(QChar letter) {
    return padded(QString(letter.toUpper()), 3);
}

// The values stand in the order of the placeholders in byKey: code first, then letter.
QVariantList titleKey(const QString &typeCode, QChar letter) {
    return {Tables::key(titles(), QStringLiteral("CODE"), QueryTypes::key(typeCode)),
            Tables::key(titles(), QStringLiteral("RPTOPT"), option(letter))};
}
} // namespace

QString fallbackReportTitle(QChar letter, TitleRequest request) {
    switch (letter.toUpper().unicode()) {
    case 'A':
        return QStringLiteral("All Records Selected");
    case 'B':
        return QStringLiteral("Overdue Records Only Selected");
    case 'C':
        return QStringLiteral("Outstanding & Overdue ");
    case 'D':
        return QStringLiteral("Returned Records Only Selected");
    case 'E':
        return QStringLiteral("Reviewed but Not Returned Records");
    case 'F':
        return request == TitleRequest::TypeApplied
                   ? QStringLiteral("Any Not Returned Records")
                   : QStringLiteral("Any Not Returned to Originator");
    default:
        return {};
    }
}

QString reportTitle(Database &db, const QString &typeCode, QChar letter, TitleRequest request) {
    // A key can occur in more than one row; ordering by rowid makes the one with the lowest rowid
    // answer every time.
    const std::optional<Record> row = Tables::selectOne(
        db, titles(), byKey + QStringLiteral(" ORDER BY rowid"), titleKey(typeCode, letter));
    if (!row)
        return fallbackReportTitle(letter, request);
    return row->trimmed(QStringLiteral("DESC"));
}

bool hasReportTitle(Database &db, const QString &typeCode, QChar letter) {
    return Tables::count(db, titles(), byKey, titleKey(typeCode, letter)) > 0;
}

void storeReportTitle(Database &db, const QString &typeCode, QChar letter, const QString &title) {
    // The update comes first and its row count tells whether an insert is needed. Both are in one
    // transaction, so they take effect together.
    Transaction t(db);
    // Rows that came in twice with default data all carry the same title afterwards.
    if (Tables::update(db, titles(), {{QStringLiteral("DESC"), title}}, byKey,
                       titleKey(typeCode, letter)) == 0) {
        Record row(titles());
        row.set(QStringLiteral("CODE"), QueryTypes::key(typeCode));
        row.set(QStringLiteral("RPTOPT"), option(letter));
        row.set(QStringLiteral("DESC"), title);
        Tables::insert(db, row);
    }
    t.commit();
}

} // namespace QueryTypes
