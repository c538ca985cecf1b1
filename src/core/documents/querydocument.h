#pragma once

#include "rtf/rtfdocument.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One recipient of a sheet (a POPTQACT row with its company's name).
struct QueryDocumentRecipient {
    QString nameRef; // POPTQACT.NAMEREF as stored
    QString level;   // "A" for actionees, a blank for the recipients of further action
    QString name;    // the company's NAME
    bool dealtWith = false;
    QString comments; // unescaped; stored comments end with a line break of their own
};

// Everything a sheet document is filled from. Field names are the upper-case names of the
// sheet's columns (POPTQ); text values come unescaped, as the sheet editor shows them.
struct QueryDocumentSheet {
    QString queryNoPrefix;                // GETTQPREFIXBYREF(MADEBY), 3 characters
    QString queryNo;                      // POPTQ.QUERYNO as stored
    QMap<QString, QString> textFields;    // character and memo columns: MADEBY, TYPE, DETAILS ...
    QMap<QString, QDate> dateFields;      // date columns; a null date is the empty date
    QMap<QString, QString> numericFields; // numeric columns as decimal text ("1234.50")
    QMap<QString, QString> typeMemos;     // ACTPRENAR and FURPRENAR of the sheet's type
    QList<QueryDocumentRecipient> recipients; // in reference order
    QString ownCompanyName;                   // NAME of the own company record, as stored
    QString ownCompanyAddress;                // its one-line address
    bool usDates = false;                     // mm/dd/yyyy instead of dd/mm/yyyy
};

// Fills the bookmarked places of a query or instruction document from a sheet. A place is
// the text from a start bookmark NAME up to, not including, the last character before the end
// bookmark ENDNAME; that last character stays. Filling a filled document again replaces
// exactly those places, so text typed elsewhere stays and the bookmarks remain for the next
// fill.
class QueryDocument {
public:
    struct Result {
        bool ok = false;
        QByteArray rtf;
        QStringList filled; // upper-case names of the places filled, in document order
        QString error;
    };

    // What goes into the place of a bookmark (upper-case name compared), by the filling rules;
    // nothing when the name is not one the sheet fills.
    static std::optional<RtfFragment> value(const QString &bookmark,
                                            const QueryDocumentSheet &sheet);
    // A line break, then per recipient: in bold the reference, tab, ":", tab, name and a blank;
    // a tab and "(Dealt With)" in bold italic when dealt with; a line break; the comments in
    // italic and a line break when there are comments.
    static RtfFragment recipientList(const QList<QueryDocumentRecipient> &recipients);
    static QString dateText(const QDate &date, bool usDates);
    static QString wholeNumberText(const QString &decimal);

    static Result fill(const QByteArray &rtf, const QueryDocumentSheet &sheet);
    // Fills the document file in place; the file is replaced only once the new content is
    // completely written.
    static bool fillFile(const QString &path, const QueryDocumentSheet &sheet, QString *error);
};
