#pragma once

#include <QByteArray>
#include <QString>

// What a query type's document template is built from: the type's record (labels as stored,
// trailing blanks allowed; an empty label leaves its section out), its two narratives, and the
// project's logo.
struct QueryTemplateContent {
    QString layout = QStringLiteral("Query"); // "Query" or "Instruction", any case
    QString desc;                             // POPTQTYP.DESC
    QString madeBy;                           // labels, POPTQTYP.MADEBY ... ACTIONBY
    QString queryNo;
    QString dateRecd;
    QString issuDate;
    QString retnDate;
    QString reteDate;
    QString returnDate;
    QString mciNo;
    QString details;
    QString action;
    QString further;
    QString actionBy;
    QString actPreNar; // narratives; only whether they are empty matters here
    QString furPreNar;
    QByteArray logo; // POPPJ.LOGO, BMP or PNG bytes; empty: the title block instead
    QString systemName = QStringLiteral("Tollivant");
    // The two lines of the title block shown when there is no logo; empty: the system name
    // and "Query & Response Sheet".
    QString title;
    QString subtitle;
};

// Builds the word-processor template of a query type: the head table with logo or title
// block and the type's description, originator and number; the own company's name and
// address; one shaded row per dated field and the other reference; the narrative, action and
// details sections; signature rows and distribution grids; the further-action sections; and a
// page footer with page and total-page fields. Every place a sheet document fills is a pair of
// bookmarks NAME and EndNAME around a placeholder character.
class QueryTemplate {
public:
    // The layout word in upper case: "QUERY" or "INSTRUCTION".
    static QString layoutWord(const QString &layout);
    // The template's file name in the Templates folder: type code as stored (blanks kept),
    // then "(" + layout word + ").DOC".
    static QString fileName(const QString &typeCode, const QString &layout);

    static QByteArray build(const QueryTemplateContent &content);

    // Builds the template and writes it to `path`, creating its folder. An existing file is
    // never overwritten. False with a message in `error` when the file cannot be written.
    static bool save(const QueryTemplateContent &content, const QString &path, QString *error);
};
