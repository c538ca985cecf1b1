#pragma once

#include "core/logimport/logcompanies.h"

#include <QList>
#include <QString>
#include <QStringList>

// A recipient of an imported sheet.
struct LogRecipient {
    QString level; // "A" or " "
    QString ref;
    bool dealtWith = false;
    QString comments; // plain text
};

// The recipients and their comments as a log's cells hold them.
namespace LogRecipients {

// Adds the recipients a cell names on a level, one per line or separated by ';': a reference or
// a name, marked as dealt with by a leading '*' or a trailing "(Dealt With)" or "(D/W)"; "REF -
// Name" is the reference. A recipient already on the level is not added twice.
void addNamed(QList<LogRecipient> &to, const QString &text, const QString &level,
              LogCompanies &companies, qint64 row, QStringList *notes);

// Gives the comments of a cell to the recipients: after a line "REF :" or "REF (Dealt With) :"
// the lines are that recipient's (on `level`, else on the other level, else added on `level`);
// lines before any such line go to the first recipient of `level`. Returns what no recipient
// could take (there is none on the level), empty when every line went to one.
QString addComments(QList<LogRecipient> &to, const QString &text, const QString &level);

} // namespace LogRecipients
