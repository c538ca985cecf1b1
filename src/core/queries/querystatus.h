#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class Database;
class Record;

// The status word of a sheet and the texts assembled from its type and recipients, as the
// report layouts print them. Their output is placed as it comes, so every blank and line break
// counts: line breaks are CR LF, references keep their stored 8 characters, names their 50.
//
// The sheet arguments are taken as stored (type 3 characters, originator 8, number 8); shorter
// ones are padded with blanks, and one that is longer than its field once trailing blanks are
// dropped matches no row. The procedures only read: they can be called in the middle of a run
// over POPTQ or any other work.
namespace QueryStatus {

// The status of a sheet as TQ_STATUS judges it, for code that counts sheets by status.
enum class Status {
    NoReturnDate,
    OverdueFromActionee,
    OutstandingFromActionee,
    OverdueToOriginator,
    OutstandingToOriginator,
    Returned, // both returns made: the empty status text
};
Status status(const QDate &dueBack, const QDate &returnedByActionee,
              const QDate &returnedToOriginator, const QDate &asAt);
// The status word TQ_STATUS gives for a status.
QString statusText(Status status);

// TQ_STATUS: "No Return Date Specified", "Overdue from Actionee", "Outstanding from Actionee",
// "Overdue Return to Orig.", "Outstanding Return to Orig." or empty once both returns are made.
// A null QDate is the empty date. "Overdue" means the due-back date is strictly before the
// as-at date; an empty as-at date makes nothing overdue.
QString tqStatus(const QDate &dueBack, const QDate &returnedByActionee,
                 const QDate &returnedToOriginator, const QDate &asAt);
// The same for a POPTQ record (RETNDATE, RETEDATE, RETURNDATE).
QString tqStatus(const Record &sheet, const QDate &asAt);

// TQTYPE_FIELD: the value of a POPTQTYP field (name in any case) for a type, of the field's
// own kind: text with its trailing blanks, bool for the flags, memo text unescaped. A name
// that is no field of POPTQTYP gives the empty text; a type that does not exist gives the
// field's empty value (blanks of its width, false, empty memo).
QVariant tqTypeField(Database &db, const QString &type, const QString &fieldName);

// The level argument of the next three compares with POPTQACT.LEVEL only as far as it
// reaches: "" matches both levels, "A" the actionees, " " the recipients for further action.
// Recipients come in POPTQACT1 order: level " " before level "A", each by NAMEREF.

// GET_TQACTION: one line per recipient of the level with a reference: "*" when the recipient
// has dealt with the sheet, else a blank, then NAMEREF (8 characters). Lines joined by CR LF,
// none after the last; empty when no recipient qualifies.
QString getTqAction(Database &db, const QString &type, const QString &madeby,
                    const QString &queryno, const QString &level);

// GET_TQACTIONFULL: lines of NAMEREF, " - ", the company's NAME (50 characters, blanks when
// the company does not exist) and " (D/W)" when dealt with.
QString getTqActionFull(Database &db, const QString &type, const QString &madeby,
                        const QString &queryno, const QString &level);

// GET_TQREMARKS: for every recipient of either level (the level is not used) with a reference
// and comments: NAMEREF, " (Dealt With)" when dealt with, " : ", CR LF, the unescaped
// comments. Entries joined by CR LF.
QString getTqRemarks(Database &db, const QString &type, const QString &madeby,
                     const QString &queryno, const QString &level);

// GET_TQREMARKSBYLEVEL: as getTqRemarks for the recipients of one level, each entry NAMEREF,
// " :", CR LF, the unescaped comments (no dealt-with marker).
QString getTqRemarksByLevel(Database &db, const QString &type, const QString &madeby,
                            const QString &queryno, const QString &level);

// GETTQDESCBYTYPE: POPTQTYP.DESC as stored (30 characters); 30 blanks for an unknown type.
QString getTqDescByType(Database &db, const QString &type);

// GETPRENARBYTQTYP: ACTPRENAR for a stage that begins with "A", FURPRENAR for any other, as
// stored; empty for an unknown type.
QString getPreNarByTqTyp(Database &db, const QString &type, const QString &stage);

// Whether a stored LEVEL matches a level argument as described above.
bool levelMatches(const QString &storedLevel, const QString &level);

} // namespace QueryStatus
