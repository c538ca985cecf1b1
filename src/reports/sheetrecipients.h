#pragma once

#include "storage/database.h"

#include <QList>
#include <QString>

// The recipients of one sheet after another, as a register report prints them: read with one
// statement prepared once, each sheet's recipients once, in POPTQACT1 order. The texts are those
// of QueryStatus::getTqAction and getTqRemarks for the same sheet.
class SheetRecipients {
public:
    // Comments are read only when asked for.
    SheetRecipients(Database &db, bool withComments);

    // Reads the recipients of a sheet (its key as stored).
    void read(const QString &type, const QString &madeby, const QString &queryno);

    // GET_TQACTION of the level: "*" or a blank, then NAMEREF, one line per recipient.
    QString action(const QString &level) const;
    // GET_TQREMARKS: NAMEREF, " (Dealt With)" when dealt with, " : ", CR LF, the comments.
    QString remarks() const;

private:
    struct Recipient {
        QString level;
        QString nameref;
        bool dealtWith = false;
        QString comments; // as stored
    };

    Statement m_statement;
    bool m_withComments;
    QList<Recipient> m_recipients;
};
