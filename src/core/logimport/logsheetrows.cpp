/*
 * Turns one log row at a time into a sheet record with its recipients, or into a reason for
 * refusing the row. The constructor checks the mapping and builds the table of query types;
 * convert() then reads the number first, because its prefix may settle the type and the
 * originator. Dates, texts, amounts, statuses and recipients follow. Company lookups go through
 * one shared LogCompanies, so the companies met add up from row to row. A cut or moved text adds a
 * note and the row goes on, while an unreadable number, date or amount ends it.
 */
#include "core/logimport/logsheetrows.h"

#include "base/amounts.h"
#include "base/text.h"
#include "core/queries/financialdetails.h"
#include "core/queries/querynumbering.h"
#include "core/queries/recipients.h"
#include "core/querytypes/querytypes.h"
#include "storage/memotext.h"
#include "storage/schema.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The width comes from the schema, so a cut follows the field's definition and no second figure
// has to be kept in step.
int widthOf(const char *table, const char *field) {
    return Schema::table(QString::fromLatin1(table)).requireField(QString::fromLatin1(field)).width;
}

// Only text cells are trimmed; the other kinds carry a text written out from their value.
QString cellText(const LogCell &cell) {
    return cell.kind == LogCell::Kind::Text ? cell.text.trimmed() : cell.text;
}

// A text cell's line breaks as the register's texts hold them.
QString plainText(const LogCell &cell) {
    QString t = cell.text;
    // Pairs go first: were the single \r replaced before them, each \r\n would turn into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return withoutTrailingWhiteSpace(t);
}

// Whatever is not listed counts as open, a blank cell included. A number cell holding 1 passes
// through its text "1".
bool isDealtWithWord(const QString &text) {
    static const QStringList yes = {"yes",      "y",        "true",       "1",        "x",
                                    "closed",   "close",    "answered",   "complete", "completed",
                                    "done",     "resolved", "dealt with", "d/w",      "dw",
                                    "returned", "finished", "\u2713",     "\u2714"};
    return yes.contains(text.trimmed().toLower());
}

// The first cell that is not blank decides alone. "Total: 40" is a total row, but "Totally" is
// not, as \b wants the word to end there.
bool isTotalRow(const LogRow &row) {
    static const QRegularExpression total(
        QStringLiteral("^(grand )?(total|totals|sum|count|subtotal|sub total)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const LogCell &c : row.cells) {
        if (!c.isBlank())
            return total.match(c.text.trimmed()).hasMatch();
    }
    return false;
}

// The number of a row and the prefix before it ("ABC-00012": ABC and 00012), or why the row has
// none.
struct NumberRead {
    QString number; // 5 digits
    QString prefix; // up to 3 letters or digits, upper case; empty when there is none
    QString refusal;
};

// A filled refusal means that number and prefix are not to be used. An unsuitable prefix is no
// refusal: it is dropped and the number stands.
NumberRead readNumber(const LogCell &cell, const LogRow &row) {
    NumberRead read;
    if (cell.formulaWithoutValue) {
        read.refusal = QStringLiteral("the number is a formula without a stored value (open the "
                                      "file in the spreadsheet program and save it again)");
        return read;
    }
    const QString text = cellText(cell);
    // The lazy first group leaves all the closing digits to the second. "ABC-00012" gives ABC and
    // 00012, and "2024/15" gives 2024 and 15. A text that ends in a letter, such as "12A", does
    // not match.
    static const QRegularExpression pattern(QStringLiteral("^(.*?)[\\s\\-/._#:]*(\\d+)[\\s.]*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // Fractions are refused by the cell's value, since the pattern would take the text "12.5" for
    // prefix 12 and number 5.
    if (text.isEmpty() || !m.hasMatch() ||
        (cell.kind == LogCell::Kind::Number && cell.number != std::floor(cell.number))) {
        if (isTotalRow(row))
            read.refusal = QStringLiteral("a total row, not a query");
        else if (text.isEmpty())
            read.refusal = QStringLiteral("no number");
        else
            read.refusal = QStringLiteral("\"%1\" is not a query number").arg(text);
        return read;
    }
    QString digits = m.captured(2);
    // Leading zeros go before the length is checked, so "0000012" counts as two digits. The last
    // digit stays, which keeps "0" from becoming empty.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > QueryNumbering::numberDigits) {
        read.refusal = QStringLiteral("the number \"%1\" is too long: a query number has at "
                                      "most %2 digits")
                           .arg(text)
                           .arg(QueryNumbering::numberDigits);
        return read;
    }
    read.number = QueryNumbering::fiveDigits(digits.toLongLong());
    static const QRegularExpression shortPrefix(QStringLiteral("^[A-Z0-9]{1,3}$"));
    read.prefix = upperCase(m.captured(1).trimmed());
    // Longer or punctuated prefixes can be neither a type code nor a company prefix here: "QUERY
    // 7" is number 7 without a prefix, and so is "2024/7".
    if (!shortPrefix.match(read.prefix).hasMatch())
        read.prefix.clear();
    return read;
}

// An amount in hundredths: a number, or a text such as "£1,250.50"; blank is 0.
enum class AmountRead { Ok, NotAnAmount, TooLarge };
// Leaves 0 in units unless the amount was read, so blank cells and failures both give 0.
AmountRead readAmount(const LogCell &cell, qint64 *units) {
    *units = 0;
    if (cell.kind == LogCell::Kind::Number) {
        // Rounding takes up the binary error of the decimals: 1250.5 becomes 125050. The limit is
        // tested while the value is still a double, because converting one beyond the range of
        // qint64 is undefined.
        const double hundredths = std::round(cell.number * 100.0);
        if (std::fabs(hundredths) > double(FinancialDetails::maxAmount))
            return AmountRead::TooLarge;
        *units = qint64(hundredths);
        return AmountRead::Ok;
    }
    if (cell.isBlank())
        return AmountRead::Ok;
    QString text = cell.text.trimmed();
    // Currency signs and spaces go, while thousands separators are left to Amounts::parse: "£
    // 1,250.50" is handed on as "1,250.50".
    for (const QString &symbol : {QStringLiteral("\u00a3"), QStringLiteral("$"),
                                  QStringLiteral("\u20ac"), QStringLiteral(" ")})
        text.remove(symbol);
    const Amounts::Parsed parsed =
        Amounts::parse(text, FinancialDetails::amountDecimals, FinancialDetails::maxAmount);
    if (parsed.ok()) {
        *units = parsed.units;
        return AmountRead::Ok;
    }
    return parsed.error == Amounts::ParseError::NotAnAmount ? AmountRead::NotAnAmount
                                                            : AmountRead::TooLarge;
}

} // namespace

// Sets m_problem to the first thing that rules out the import, or leaves it empty. Callers look at
// problem() before converting rows.
LogSheetRows::LogSheetRows(Database &db, const LogMapping &mapping, const QStringList &headings)
    : m_mapping(mapping)
    , m_headings(headings)
    , m_companies(db) {
    const QList<QueryTypes::ListEntry> types = QueryTypes::list(db);
    // Codes and descriptions share one table, kept apart by case. Where both give the same key, as
    // a code 100 and a description "100" do, the code wins in either order: insert() replaces an
    // earlier description, and a later description is not put in.
    for (const QueryTypes::ListEntry &t : types) {
        const QString code = withoutTrailingBlanks(t.code);
        m_typeCodes.insert(code.toUpper(), code);
        if (!t.desc.trimmed().isEmpty() && !m_typeCodes.contains(t.desc.trimmed().toLower()))
            m_typeCodes.insert(t.desc.trimmed().toLower(), code);
    }
    QString twice;
    for (int c = 0; c < m_mapping.columns.size() && twice.isEmpty(); ++c) {
        const LogField f = m_mapping.columns.at(c);
        // columnOf gives the first column with the field, so a column that is not its own field's
        // first is a second choice. Ignore may repeat freely.
        if (f != LogField::Ignore && m_mapping.columnOf(f) != c)
            twice =
                QStringLiteral("The field \"%1\" is chosen for two columns, %2 and %3: "
                               "choose it for one")
                    .arg(LogFields::caption(f), LogMappings::columnLetter(m_mapping.columnOf(f)),
                         LogMappings::columnLetter(c));
    }
    if (!twice.isEmpty())
        m_problem = twice;
    else if (m_mapping.columnOf(LogField::Number) < 0)
        m_problem = QStringLiteral("No column is taken for the query number: choose the column "
                                   "that holds it");
    else if (m_typeCodes.isEmpty())
        m_problem = QStringLiteral("You Must Define some TQ Types before you can continue");
    else if (!m_mapping.defaultType.trimmed().isEmpty() &&
             !m_typeCodes.contains(m_mapping.defaultType.trimmed().toUpper()))
        m_problem = QStringLiteral("There is no query type \"%1\" in the register")
                        .arg(m_mapping.defaultType.trimmed());
    // With one type in the register, every row is of that type unless it says otherwise.
    if (m_mapping.defaultType.trimmed().isEmpty() && types.size() == 1)
        m_mapping.defaultType = withoutTrailingBlanks(types.first().code);
}

// Names a column in messages by its quoted heading, or as "column C" where the heading is empty or
// the list of headings is shorter.
QString LogSheetRows::heading(LogField field) const {
    const int column = m_mapping.columnOf(field);
    const QString h = m_headings.value(column).trimmed();
    return h.isEmpty() ? QStringLiteral("column %1").arg(LogMappings::columnLetter(column))
                       : QStringLiteral("\"%1\"").arg(h);
}

// Each refusal returns at once with the reason and no sheet. Notes gathered up to then stay in the
// result.
LogSheetRows::Converted LogSheetRows::convert(const LogRow &row) {
    Converted out;
    const auto cellOf = [&](LogField field) { return row.cell(m_mapping.columnOf(field)); };
    const auto has = [&](LogField field) { return m_mapping.columnOf(field) >= 0; };

    // Comes before everything else because the prefix feeds the choice of type and originator
    // below.
    const NumberRead read = readNumber(cellOf(LogField::Number), row);
    if (!read.refusal.isEmpty()) {
        out.refusal = read.refusal;
        return out;
    }
    const QString &number = read.number;
    const QString &prefix = read.prefix;

    // The type: the column, the code the number carries, or the default.
    QString type;
    const QString typeText = has(LogField::Type) ? cellText(cellOf(LogField::Type)) : QString();
    if (!typeText.isEmpty()) {
        // The text is tried as a code in upper case, then as a description in lower case. A type
        // that is named but unknown refuses the row and does not fall back to the default.
        type = m_typeCodes.value(typeText.toUpper(), m_typeCodes.value(typeText.toLower()));
        if (type.isEmpty()) {
            out.refusal =
                QStringLiteral("there is no query type \"%1\" in the register").arg(typeText);
            return out;
        }
    } else if (!prefix.isEmpty() && m_typeCodes.contains(prefix)) {
        // The prefix is already in upper case, as the code keys are. With a type TQ in the
        // register, "TQ-00012" is of type TQ.
        type = m_typeCodes.value(prefix);
    } else {
        type = m_typeCodes.value(m_mapping.defaultType.trimmed().toUpper());
    }
    if (type.isEmpty()) {
        out.refusal = QStringLiteral("no query type: the row names none and no default type is "
                                     "chosen");
        return out;
    }
    // A prefix that equals the type's code is used up by it. Otherwise it may point to a company:
    // "ABC-00012" of type TQ leaves ABC for the originator.
    const QString companyPrefix = prefix == type ? QString() : prefix;

    // The originator: the column, the company whose prefix the number carries, or the default.
    std::optional<LogCompanies::Found> originator;
    // The column's text comes first, with the prefix passed along to the search. The prefix alone
    // is tried only when that finds no company, and the default only after both.
    if (has(LogField::Originator))
        originator = m_companies.find(cellText(cellOf(LogField::Originator)), companyPrefix,
                                      row.number, &out.notes);
    if (!originator && !companyPrefix.isEmpty()) {
        if (const std::optional<QString> ref = m_companies.byPrefix(companyPrefix))
            originator = LogCompanies::Found{*ref, true};
    }
    if (!originator)
        originator = m_companies.find(m_mapping.defaultOriginator, {}, row.number, &out.notes);
    if (!originator) {
        out.refusal = QStringLiteral("no originator: the row names none and no default "
                                     "originator is chosen");
        return out;
    }

    Record sheet(QuerySheets::table());
    sheet.set(QStringLiteral("MADEBY"), originator->ref)
        .set(QStringLiteral("TYPE"), type)
        .set(QStringLiteral("QUERYNO"), QueryNumbering::storedNumber(number));

    // Dates.
    for (LogField field : LogFields::all()) {
        if (!LogFields::isDate(field) || !has(field))
            continue;
        const LogCell cell = cellOf(field);
        // Two kinds of nothing are kept apart: an invalid QDate is a blank date and is stored,
        // while an unset optional is a cell that could not be read and refuses the row.
        std::optional<QDate> date;
        // Tested before the kind, since such a cell may have the kind Empty and would then pass as
        // a blank date.
        if (cell.formulaWithoutValue) {
            out.refusal = QStringLiteral("%1 is a formula without a stored value (open the file "
                                         "in the spreadsheet program and save it again)")
                              .arg(heading(field));
            return out;
        }
        switch (cell.kind) {
        case LogCell::Kind::Empty:
            date = QDate();
            break;
        case LogCell::Kind::Date:
            date = cell.date;
            break;
        case LogCell::Kind::Number:
            date = LogDates::fromSerial(cell.number);
            break;
        case LogCell::Kind::Text:
            date = LogDates::parse(cell.text, m_mapping.dateFormat);
            break;
        // These kinds leave the date unset, so a TRUE or an #N/A refuses the row below.
        case LogCell::Kind::Boolean:
        case LogCell::Kind::Error:
            break;
        }
        if (!date) {
            out.refusal = QStringLiteral("the date \"%1\" in %2 is not a date")
                              .arg(cell.text.trimmed(), heading(field));
            return out;
        }
        sheet.set(LogFields::storedField(field), *date);
    }

    // Texts: the other reference is cut to its width, the memo texts are kept whole.
    if (has(LogField::OtherRef)) {
        const QString text = cellText(cellOf(LogField::OtherRef));
        const int width = widthOf("POPTQ", "MCINO");
        // The cut text and the full text go into one arg() call, so a "%4" within the first is not
        // taken for the place of the second.
        if (text.size() > width)
            out.notes << QStringLiteral("%1 cut to %2 characters: \"%3\" (was \"%4\")")
                             .arg(heading(LogField::OtherRef))
                             .arg(width)
                             .arg(text.left(width), text);
        sheet.set(QStringLiteral("MCINO"), text.left(width));
    }
    // Both are held back until the end, because comments that no recipient takes may still be
    // added to the further action text.
    QString details = has(LogField::Details) ? plainText(cellOf(LogField::Details)) : QString();
    QString further = has(LogField::Further) ? plainText(cellOf(LogField::Further)) : QString();
    if (has(LogField::Impact))
        sheet.set(QStringLiteral("IMPACT"), plainText(cellOf(LogField::Impact)));

    // The sheet's own dealt-with flag.
    if (has(LogField::DealtWith)) {
        // A true/false cell is judged by its number, other kinds by their text against the list of
        // words.
        const LogCell cell = cellOf(LogField::DealtWith);
        sheet.set(QStringLiteral("DEALTWITH"), cell.kind == LogCell::Kind::Boolean
                                                   ? cell.number != 0
                                                   : isDealtWithWord(cell.text));
    }

    // Amounts, with two decimals.
    for (LogField field : LogFields::all()) {
        // Only mapped amount fields are set. A blank cell in a mapped column stores 0.
        if (!LogFields::isAmount(field) || !has(field))
            continue;
        const LogCell cell = cellOf(field);
        qint64 units = 0;
        switch (readAmount(cell, &units)) {
        case AmountRead::Ok:
            break;
        case AmountRead::NotAnAmount:
            out.refusal = QStringLiteral("\"%1\" in %2 is not an amount")
                              .arg(cell.text.trimmed(), heading(field));
            return out;
        case AmountRead::TooLarge:
            out.refusal = QStringLiteral("the amount %1 in %2 is too large")
                              .arg(cell.text.trimmed(), heading(field));
            return out;
        }
        sheet.set(LogFields::storedField(field), units);
    }
    // Statuses: a code, or a status's text.
    for (LogField field : {LogField::ValueStatus, LogField::CostStatus}) {
        if (!has(field))
            continue;
        const QString text = cellText(cellOf(field));
        const QList<FinancialDetails::Status> statuses = field == LogField::ValueStatus
                                                             ? FinancialDetails::valueStatuses()
                                                             : FinancialDetails::costStatuses();
        // The upper-cased cell stands as the code unless it equals a status's text, whatever the
        // case; then that status's code replaces it.
        QString code = upperCase(text);
        for (const FinancialDetails::Status &s : statuses) {
            if (text.compare(s.text, Qt::CaseInsensitive) == 0)
                code = s.code;
        }
        // Text that matches no status is cut, not refused: "xyz" is stored as "X" with a note.
        if (code.size() > 1) {
            out.notes << QStringLiteral("%1 cut to 1 character: \"%2\" (was \"%3\")")
                             .arg(heading(field), code.left(1), text);
            code = code.left(1);
        }
        sheet.set(LogFields::storedField(field), code);
    }

    // Recipients, one per line: "REF", "*REF", "REF (Dealt With)", a name.
    Sheet result;
    // Both recipient columns are read before the comments below, which look for their recipients
    // in this list.
    if (has(LogField::Actionees))
        LogRecipients::addNamed(result.recipients, plainText(cellOf(LogField::Actionees)),
                                Recipients::actioneeLevel, m_companies, row.number, &out.notes);
    if (has(LogField::FurtherBy))
        LogRecipients::addNamed(result.recipients, plainText(cellOf(LogField::FurtherBy)),
                                Recipients::furtherLevel, m_companies, row.number, &out.notes);
    for (const auto &[field, level] : {std::pair(LogField::Response, Recipients::actioneeLevel),
                                       std::pair(LogField::Remarks, Recipients::furtherLevel)}) {
        if (!has(field))
            continue;
        // Comes back filled only when the level has no recipient to take the loose lines.
        const QString rest =
            LogRecipients::addComments(result.recipients, plainText(cellOf(field)), level);
        if (rest.isEmpty())
            continue;
        // A blank line sets the added comments off from the text already there.
        further = further.isEmpty() ? rest : further + QStringLiteral("\n\n") + rest;
        out.notes << QStringLiteral("%1 is kept in the further action text: the row names no "
                                    "recipient for it")
                         .arg(heading(field));
    }
    // Encoded only now, when the text is complete, so that what was joined on above is encoded
    // together with the rest and just once.
    sheet.set(QStringLiteral("DETAILS"), encodeText(details));
    sheet.set(QStringLiteral("FURTHER"), encodeText(further));
    result.record = sheet;
    // The sheet is filled in at this last step alone, so a refused row never carries a half-made
    // one.
    out.sheet = result;
    return out;
}
