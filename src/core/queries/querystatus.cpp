/*
 * Judges the status of a query sheet from its dates and assembles report texts from its type and
 * its recipients. The recipient texts share one path: recipients() reads the rows of the sheet
 * into a list, each function filters them by level, reference or comments, and the remaining
 * entries are joined with CR LF. The type texts come through typeColumn, which tells an unknown
 * type apart from an empty value. Key arguments pass through storedKey first, so one that is too
 * long matches nothing instead of being cut to fit some other row.
 */
#include "core/queries/querystatus.h"

#include "core/companies/companylookups.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/record.h"
#include "storage/schema.h"

#include <QStringList>
#include <optional>

namespace QueryStatus {

namespace {

const QString crlf = QStringLiteral("\r\n");

// A key argument in its stored form, or nothing when it cannot match a field of that width.
std::optional<QString> storedKey(const QString &value, int width) {
    // Only blanks beyond the width are dropped. For width 3, "AB" becomes "AB ", "ABC  " becomes
    // "ABC", and "ABCD" gives no key, because cutting it would match the row of "ABC".
    qsizetype end = value.size();
    while (end > width && value.at(end - 1) == u' ')
        --end;
    if (end > width)
        return std::nullopt;
    return padded(value.left(end), width);
}

struct Recipient {
    QString level;
    QString nameref;
    bool dealtWith = false;
    QString comments; // as stored (escaped)
};

// The recipients of a sheet in POPTQACT1 order; the comments are read only when asked for.
QList<Recipient> recipients(Database &db, const QString &type, const QString &madeby,
                            const QString &queryno, bool withComments) {
    QList<Recipient> result;
    const auto t = storedKey(type, Schema::typeCodeWidth);
    const auto m = storedKey(madeby, Schema::companyRefWidth);
    const auto q = storedKey(queryno, Schema::queryNoWidth);
    // One argument that cannot match settles the result, so no statement is run.
    if (!t || !m || !q)
        return result;
    // COMMENTS is added as the last column, so the indexes 0 to 2 read below are the same with and
    // without it.
    Statement st = db.prepare(
        QStringLiteral("SELECT LEVEL, NAMEREF, DEALTWITH%1 FROM POPTQACT "
                       "WHERE TYPE = ? AND MADEBY = ? AND QUERYNO = ? ORDER BY LEVEL, NAMEREF")
            .arg(withComments ? QStringLiteral(", COMMENTS") : QString()));
    st.bindAll({*t, *m, *q});
    while (st.step()) {
        Recipient r;
        r.level = padded(st.text(0), 1);
        r.nameref = padded(st.text(1), Schema::companyRefWidth);
        r.dealtWith = st.integer(2) != 0;
        if (withComments)
            r.comments = st.text(3);
        result.append(r);
    }
    return result;
}

// Empty or white space only (a comment of line breaks counts as none).
bool onlyWhiteSpace(const QString &text) {
    return text.trimmed().isEmpty();
}

// One column of a type's row, or nothing when the type does not exist.
std::optional<QVariant> typeColumn(Database &db, const QString &type, const QString &column) {
    const auto code = storedKey(type, 3);
    if (!code)
        return std::nullopt;
    // The column name cannot be a bound value, so it is put into the text in quoted form; DESC,
    // for one, is an SQL keyword.
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM POPTQTYP WHERE CODE = ? LIMIT 1")
                                  .arg(Schema::quoted(column)));
    st.bind(1, *code);
    if (!st.step())
        return std::nullopt;
    return st.column(0);
}

} // namespace

bool levelMatches(const QString &storedLevel, const QString &level) {
    // The stored level is padded to one character so that an empty one still matches " ". An
    // argument of more than one character matches no level unless it is empty.
    return level.isEmpty() || padded(storedLevel, 1).startsWith(level);
}

Status status(const QDate &dueBack, const QDate &returnedByActionee,
              const QDate &returnedToOriginator, const QDate &asAt) {
    // The order of the tests is the rule: without a due-back date the returns do not count, and a
    // missing return by the actionee outranks the one to the originator, even if the latter has a
    // date.
    if (dueBack.isNull())
        return Status::NoReturnDate;
    // The due day itself is not overdue: due on 10 March, a sheet is outstanding as at 10 March
    // and overdue as at 11 March.
    const bool overdue = !asAt.isNull() && dueBack < asAt;
    if (returnedByActionee.isNull())
        return overdue ? Status::OverdueFromActionee : Status::OutstandingFromActionee;
    if (returnedToOriginator.isNull())
        return overdue ? Status::OverdueToOriginator : Status::OutstandingToOriginator;
    return Status::Returned;
}

QString statusText(Status status) {
    switch (status) {
    case Status::NoReturnDate:
        return QStringLiteral("No Return Date Specified");
    case Status::OverdueFromActionee:
        return QStringLiteral("Overdue from Actionee");
    case Status::OutstandingFromActionee:
        return QStringLiteral("Outstanding from Actionee");
    case Status::OverdueToOriginator:
        return QStringLiteral("Overdue Return to Orig.");
    case Status::OutstandingToOriginator:
        return QStringLiteral("Outstanding Return to Orig.");
    case Status::Returned:
        break;
    }
    return {};
}

QString tqStatus(const QDate &dueBack, const QDate &returnedByActionee,
                 const QDate &returnedToOriginator, const QDate &asAt) {
    return statusText(status(dueBack, returnedByActionee, returnedToOriginator, asAt));
}

QString tqStatus(const Record &sheet, const QDate &asAt) {
    // The three field names are easily confused: RETNDATE is the due-back date, RETEDATE the
    // return by the actionee and RETURNDATE the return to the originator.
    return tqStatus(sheet.date(QStringLiteral("RETNDATE")), sheet.date(QStringLiteral("RETEDATE")),
                    sheet.date(QStringLiteral("RETURNDATE")), asAt);
}

QVariant tqTypeField(Database &db, const QString &type, const QString &fieldName) {
    const TableDef &table = Schema::table(QStringLiteral("POPTQTYP"));
    // The name is looked up in the table definition before any SQL is built, so only the name of a
    // defined field reaches the statement.
    const FieldDef *field = table.field(fieldName.trimmed().toUpper());
    if (!field)
        return QString();
    std::optional<QVariant> stored;
    // A table of an older structure lacks the later labels: they read as empty.
    if (db.columns(table.name).contains(field->name))
        stored = typeColumn(db, type, field->name);
    // A missing column and an unknown type both arrive here without a value. The empty storage
    // form goes through the same conversion as a stored one, so the caller gets the field's own
    // kind in either case.
    QVariant value = fromStorage(*field, stored ? *stored : Schema::emptyStorage(*field));
    switch (field->type) {
    case FieldType::Char:
        return padded(value.toString(), field->width);
    case FieldType::Memo:
        return uncodeText(value.toString());
    default:
        return value;
    }
}

QString getTqAction(Database &db, const QString &type, const QString &madeby,
                    const QString &queryno, const QString &level) {
    QStringList lines;
    for (const Recipient &r : recipients(db, type, madeby, queryno, false)) {
        if (!levelMatches(r.level, level) || onlyWhiteSpace(r.nameref))
            continue;
        // The mark takes one column in either case, so the references line up: "*ACME    " above "
        // BETA    ".
        lines << (r.dealtWith ? QStringLiteral("*") : QStringLiteral(" ")) + r.nameref;
    }
    return lines.join(crlf);
}

QString getTqActionFull(Database &db, const QString &type, const QString &madeby,
                        const QString &queryno, const QString &level) {
    QStringList lines;
    // The rows are already collected in a list, so the name lookup for each recipient does not run
    // inside an open scan of POPTQACT.
    for (const Recipient &r : recipients(db, type, madeby, queryno, false)) {
        if (!levelMatches(r.level, level) || onlyWhiteSpace(r.nameref))
            continue;
        lines << r.nameref + QStringLiteral(" - ") + CompanyLookups::getNameByRef(db, r.nameref) +
                     (r.dealtWith ? QStringLiteral(" (D/W)") : QString());
    }
    return lines.join(crlf);
}

QString getTqRemarks(Database &db, const QString &type, const QString &madeby,
                     const QString &queryno, const QString &level) {
    Q_UNUSED(level);
    QStringList entries;
    for (const Recipient &r : recipients(db, type, madeby, queryno, true)) {
        if (onlyWhiteSpace(r.nameref) || onlyWhiteSpace(r.comments))
            continue;
        // A recipient who has dealt with the sheet gives "ACME     (Dealt With) : ", then a line
        // break and the comments. The reference keeps its padding, hence the run of blanks.
        entries << r.nameref + (r.dealtWith ? QStringLiteral(" (Dealt With)") : QString()) +
                       QStringLiteral(" : ") + crlf + uncodeText(r.comments);
    }
    return entries.join(crlf);
}

QString getTqRemarksByLevel(Database &db, const QString &type, const QString &madeby,
                            const QString &queryno, const QString &level) {
    QStringList entries;
    for (const Recipient &r : recipients(db, type, madeby, queryno, true)) {
        if (!levelMatches(r.level, level) || onlyWhiteSpace(r.nameref) ||
            onlyWhiteSpace(r.comments))
            continue;
        // The heading ends in " :" without the blank that getTqRemarks puts after its colon;
        // printed layouts depend on such differences.
        entries << r.nameref + QStringLiteral(" :") + crlf + uncodeText(r.comments);
    }
    return entries.join(crlf);
}

QString getTqDescByType(Database &db, const QString &type) {
    const auto desc = typeColumn(db, type, QStringLiteral("DESC"));
    return padded(desc ? desc->toString() : QString(), 30);
}

QString getPreNarByTqTyp(Database &db, const QString &type, const QString &stage) {
    // The test is case-sensitive and looks at the first character only, so "a" and an empty stage
    // both select FURPRENAR.
    const QString column =
        stage.startsWith(u'A') ? QStringLiteral("ACTPRENAR") : QStringLiteral("FURPRENAR");
    const auto text = typeColumn(db, type, column);
    // The text is not passed through uncodeText here, unlike a memo field read with tqTypeField.
    return text ? text->toString() : QString();
}

} // namespace QueryStatus
