#pragma once

#include <QList>
#include <QString>
#include <optional>

// The fields of the register that a column of a query log can fill.
enum class LogField {
    Ignore,
    Number,     // the query number, perhaps with the originator's prefix ("ABC-012")
    Originator, // a company reference or name
    Type,       // a type code or description
    Raised,     // POPTQ.DATERECD, issued by the originator
    Issued,     // ISSUDATE, issued to the actionee
    Due,        // RETNDATE, due back from the actionee
    Answered,   // RETEDATE, returned by the actionee
    Closed,     // RETURNDATE, returned to the originator
    OtherRef,   // MCINO
    Details,
    Further,
    Actionees, // level "A" recipients, one per line ("REF", "REF (Dealt With)", a name)
    FurtherBy, // level " " recipients
    // Comments: "REF :" (or "REF (Dealt With) :") lines, each followed by that recipient's
    // comments, or a plain text for the first recipient of the level.
    Response,  // the actionees' (level "A")
    Remarks,   // the further-action recipients' (level " ")
    DealtWith, // the sheet's own flag, from a status or yes/no column
    ValueEst,
    ValueRpt,
    ValueCli,
    ValueAgr,
    ValueStatus,
    CostEst,
    CostRpt,
    CostSub,
    CostAgr,
    CostStatus,
    Impact,
};

namespace LogFields {

// Every field in the order the import screen offers them.
const QList<LogField> &all();
// The name a mapping text uses ("number", "raised", ...).
QString name(LogField field);
std::optional<LogField> fromName(const QString &name);
// The caption the import screen shows.
QString caption(LogField field);
// The POPTQ field a date, text or amount column fills; empty for the others.
QString storedField(LogField field);
bool isDate(LogField field);
bool isAmount(LogField field);
// The field a column heading names, guessed from the words a query log heads its columns with
// ("RFI No", "TQ Ref", "Raised", "Date Issued", "Due", "Response", "Answered By", "Status",
// "From", "To", ...); Ignore when the heading is none of them.
LogField guess(const QString &heading);
// A heading as guess() compares it: lower case, punctuation as blanks, blanks single.
QString normalHeading(const QString &heading);

} // namespace LogFields
