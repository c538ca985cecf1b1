#pragma once

#include "core/logimport/logcompanies.h"
#include "core/logimport/logmapping.h"
#include "core/logimport/logrecipients.h"
#include "core/logimport/logrow.h"
#include "core/queries/querysheets.h"
#include "storage/record.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// A row of the log turned into a sheet of the register by the register's rules: the key is the
// originator (a company by reference or name, or the one whose query prefix the number carries,
// or the default), the type (by code or description, or the code the number carries, or the
// default) and the number as five digits; dates in the log's format or as day numbers; texts
// cut to their field's width and each cut told.
class LogSheetRows {
public:
    struct Sheet {
        Record record; // POPTQ, memo texts stored escaped
        QList<LogRecipient> recipients;
        QuerySheets::SheetKey key() const { return QuerySheets::SheetKey::fromRecord(record); }
    };
    struct Converted {
        std::optional<Sheet> sheet;
        // Why the row is not imported; empty when it is.
        QString refusal;
        // Cells cut to their field's width, and texts moved, as the user is told.
        QStringList notes;
    };

    LogSheetRows(Database &db, const LogMapping &mapping, const QStringList &headings);

    // Why no row can be imported with this mapping (no column for the number, no type); empty
    // when rows can be.
    QString problem() const { return m_problem; }
    Converted convert(const LogRow &row);
    // The companies the rows converted so far name and the register does not hold, in the order
    // they were met.
    const QList<LogCompany> &newCompanies() const { return m_companies.added(); }

private:
    QString heading(LogField field) const;

    LogMapping m_mapping;
    QStringList m_headings;
    QString m_problem;
    QHash<QString, QString> m_typeCodes; // upper-case code, lower-case description -> code
    LogCompanies m_companies;
};
