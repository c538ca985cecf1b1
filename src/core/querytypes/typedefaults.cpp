/*
 * Supplies the starting values of a new query type and the fixed captions of the sheet labels.
 * newType() joins the padded code and the given description with defaultLabels(), which takes a
 * set of sheet labels chosen by the code and adds the financial ones. Descriptions and labels
 * group the codes differently: "SQ1" is described as "Site Query" but gets the labels of an
 * unlisted code. Nothing here touches the database; the finished row is a plain Record.
 */
#include "core/querytypes/typedefaults.h"

#include "core/querytypes/querytypes.h"

#include <QStringList>

namespace QueryTypes {

namespace {
// Expects a code that is already upper case and padded, and brings the text to the same form. "TQ"
// is compared as "TQ ", so "TQ1" does not match.
bool exactly(const QString &typeCode, const char *text) {
    return typeCode == code(QString::fromLatin1(text));
}

// The text is not padded here, so "SI" matches "SI ", "SI2" and "SIX" alike.
bool beginsWith(const QString &typeCode, const char *text) {
    return typeCode.startsWith(QLatin1StringView(text));
}

// The labels of a request for information, which most codes share.
QMap<QString, QString> requestLabels() {
    return {{QStringLiteral("MADEBY"), QStringLiteral("Originator")},
            {QStringLiteral("QUERYNO"), QStringLiteral("RFI No.")},
            {QStringLiteral("DATERECD"), QStringLiteral("Issued by Originator")},
            {QStringLiteral("ISSUDATE"), QStringLiteral("Issued to Actionee")},
            {QStringLiteral("RETNDATE"), QStringLiteral("Due Back from Actionee")},
            {QStringLiteral("RETEDATE"), QStringLiteral("Returned from Actionee")},
            {QStringLiteral("RETURNDATE"), QStringLiteral("Returned to Originator")},
            {QStringLiteral("ACTION"), QStringLiteral("Action By")},
            {QStringLiteral("ACTIONBY"), QStringLiteral("Further Action By")},
            {QStringLiteral("DETAILS"), QStringLiteral("Details of Query")},
            {QStringLiteral("FURTHER"), QStringLiteral("Details of Further Action")},
            {QStringLiteral("MCINO"), QStringLiteral("MCI No.")}};
}

// The labels of an instruction (confirmation of a verbal instruction, site instruction): no
// return to the originator and no further-action recipients.
QMap<QString, QString> instructionLabels(const QString &queryNo, const QString &issued) {
    // RETURNDATE and ACTIONBY are present with empty texts, which hides those fields on a sheet of
    // the type. FURTHER holds the body of the instruction here and DETAILS its subject.
    return {{QStringLiteral("MADEBY"), QStringLiteral("Originator")},
            {QStringLiteral("QUERYNO"), queryNo},
            {QStringLiteral("DATERECD"), QStringLiteral("Date Discussed")},
            {QStringLiteral("ISSUDATE"), issued},
            {QStringLiteral("RETNDATE"), QStringLiteral("Due Back")},
            {QStringLiteral("RETEDATE"), QStringLiteral("Received Back")},
            {QStringLiteral("RETURNDATE"), QString()},
            {QStringLiteral("ACTION"), QStringLiteral("Issued To")},
            {QStringLiteral("ACTIONBY"), QString()},
            {QStringLiteral("DETAILS"), QStringLiteral("Subject")},
            {QStringLiteral("FURTHER"), QStringLiteral("Details")},
            {QStringLiteral("MCINO"), QStringLiteral("A.I. No.")}};
}

// The first matching group wins. "RFI", "TQ" and "SQ" share the request labels and differ in the
// caption of the number only; "CVI" and codes beginning with "SI" take the instruction set
// instead.
QMap<QString, QString> sheetLabels(const QString &typeCode) {
    QMap<QString, QString> labels = requestLabels();
    if (exactly(typeCode, "RFI"))
        return labels;
    if (exactly(typeCode, "TQ")) {
        labels[QStringLiteral("QUERYNO")] = QStringLiteral("TQ No.");
        return labels;
    }
    if (exactly(typeCode, "SQ")) {
        labels[QStringLiteral("QUERYNO")] = QStringLiteral("SQ No.");
        return labels;
    }
    if (exactly(typeCode, "CVI"))
        return instructionLabels(QStringLiteral("CVI No."), QStringLiteral("Confirmation Issued"));
    if (beginsWith(typeCode, "SI"))
        return instructionLabels(QStringLiteral("SI No."), QStringLiteral("Instruction Issued"));
    // Other codes, such as "AI" or "TQ1", keep the request wording for dates and actions but get
    // neutral captions for the two reference numbers.
    labels[QStringLiteral("QUERYNO")] = QStringLiteral("Ref No.");
    labels[QStringLiteral("MCINO")] = QStringLiteral("Other Ref.");
    return labels;
}
} // namespace

// The groups do not overlap, so the order of the tests does not affect the result. "SI" has to
// match exactly: "SI2" gets no description, although sheetLabels() gives it the labels of a site
// instruction.
std::optional<QString> defaultDescription(const QString &typed) {
    const QString typeCode = code(typed);
    if (exactly(typeCode, "CVI"))
        return QStringLiteral("Confirm. Verbal Instruction");
    if (exactly(typeCode, "RFI"))
        return QStringLiteral("Request for Information");
    if (beginsWith(typeCode, "SQ"))
        return QStringLiteral("Site Query");
    if (beginsWith(typeCode, "TQ"))
        return QStringLiteral("Technical Query");
    if (exactly(typeCode, "SI"))
        return QStringLiteral("Site Instruction");
    if (beginsWith(typeCode, "AI"))
        return QStringLiteral("Architects Instruction");
    // No value differs from an empty text: it tells the caller to leave the description alone.
    return std::nullopt;
}

QMap<QString, QString> defaultLabels(const QString &typed) {
    // sheetLabels() needs the normalised code, so typed text such as "cvi" is converted here.
    QMap<QString, QString> labels = sheetLabels(code(typed));
    labels.insert(QStringLiteral("VALUEEST"), QStringLiteral("Estimated Value"));
    labels.insert(QStringLiteral("VALUERPT"), QStringLiteral("Reported Value"));
    labels.insert(QStringLiteral("VALUECLI"), QStringLiteral("Client Offer"));
    labels.insert(QStringLiteral("VALUEAGR"), QStringLiteral("Value Agreed"));
    labels.insert(QStringLiteral("COSTEST"), QStringLiteral("Estimated Cost"));
    labels.insert(QStringLiteral("COSTRPT"), QStringLiteral("Reported Cost"));
    labels.insert(QStringLiteral("COSTSUB"), QStringLiteral("Sub-Con. Assessment"));
    labels.insert(QStringLiteral("COSTAGR"), QStringLiteral("Cost Agreed"));
    // The empty labels are entered explicitly, so the map names every label column that a new row
    // sets: twelve for the sheet, eight financial ones and these three.
    labels.insert(QStringLiteral("IMPACT"), QString());
    labels.insert(QStringLiteral("ACTIVITY"), QString());
    labels.insert(QStringLiteral("REVNO"), QString());
    return labels;
}

// These captions do not depend on a type and differ in places from the default labels: QUERYNO is
// "Query No" here but "RFI No." for a request. The field name has to be given in upper case.
QString designCaption(const QString &field) {
    static const QMap<QString, QString> captions = {
        {QStringLiteral("MADEBY"), QStringLiteral("Originator")},
        {QStringLiteral("QUERYNO"), QStringLiteral("Query No")},
        {QStringLiteral("DATERECD"), QStringLiteral("Issued By Originator")},
        {QStringLiteral("ISSUDATE"), QStringLiteral("Issued To Actionee")},
        {QStringLiteral("RETNDATE"), QStringLiteral("Due Back from Actionee")},
        {QStringLiteral("RETEDATE"), QStringLiteral("Returned By Actionee")},
        {QStringLiteral("RETURNDATE"), QStringLiteral("Returned to Originator")},
        {QStringLiteral("MCINO"), QStringLiteral("MCI No")},
        {QStringLiteral("DETAILS"), QStringLiteral("Details of Query")},
        {QStringLiteral("ACTION"), QStringLiteral("Actionee")},
        {QStringLiteral("FURTHER"), QStringLiteral("Further Action")},
        {QStringLiteral("ACTIONBY"), QStringLiteral("Further Action By")}};
    return captions.value(field);
}

// The description is taken as given; defaultDescription() is not consulted. Narratives and flags
// are not set and keep the values of an empty Record.
Record newType(const QString &typed, const QString &description) {
    Record row(table());
    row.set(QStringLiteral("CODE"), code(typed));
    row.set(QStringLiteral("DESC"), description);
    const QMap<QString, QString> labels = defaultLabels(typed);
    for (auto it = labels.begin(); it != labels.end(); ++it)
        row.set(it.key(), it.value());
    return row;
}

} // namespace QueryTypes
