#pragma once

#include <QChar>
#include <QString>

class Database;

// Titles of the register report (table POPTQTIT): the report's second line remembered for each
// type and predefined criterion. The criteria are the letters A to F: "All Records", "Overdue
// Only", "Outstanding & Overdue", "Returned (reviewed)", "Reviewed but Not Returned to
// Originator", "Any Not Returned to Originator". A row is keyed by the type code (three
// characters) and the letter padded with blanks to three characters.
namespace QueryTypes {
constexpr int reportTitleWidth = 50;

// Where the title is asked for; only the sixth criterion's fallback differs between them.
enum class TitleRequest {
    CriterionChosen, // a predefined criterion was chosen: F falls back to its own caption
    TypeApplied,     // the type was applied: F falls back to "Any Not Returned Records"
};

// The title used when the type has no row for the letter; empty for a letter outside A to F.
QString fallbackReportTitle(QChar letter, TitleRequest request = TitleRequest::CriterionChosen);

// The remembered title of a type and letter, without trailing blanks; the fallback title when
// the type has no such row. A stored empty title stays empty.
QString reportTitle(Database &db, const QString &code, QChar letter,
                    TitleRequest request = TitleRequest::CriterionChosen);
bool hasReportTitle(Database &db, const QString &code, QChar letter);

// Remembers a title (cut to 50 characters) for a type and letter, adding the row when it is
// missing. Titles stay when their type is deleted.
void storeReportTitle(Database &db, const QString &code, QChar letter, const QString &title);

} // namespace QueryTypes
