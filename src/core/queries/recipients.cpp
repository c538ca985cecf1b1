/*
 * Maintains the recipients of a query sheet in POPTQACT and keeps a RecipientWorkList in step with
 * them. Each change goes to the table first, and the list then follows: a row that is stored is
 * put into it, and one that turns out to be gone is taken out. Rows are found by their full
 * five-part key. Comments are escaped on the way into the table and unescaped for display.
 */
#include "core/queries/recipients.h"

#include "base/errors.h"
#include "core/queries/recipientworklist.h"
#include "storage/memotext.h"
#include "storage/tables.h"

namespace Recipients {

namespace {
const QString whereSheet = QStringLiteral("WHERE TYPE = ? AND MADEBY = ? AND QUERYNO = ?");
// Built from whereSheet when the program starts, so it must stay below it: constants of one source
// file are initialised in the order in which they are written.
const QString whereRow = whereSheet + QStringLiteral(" AND LEVEL = ? AND NAMEREF = ?");
const QString inKeyOrder = QStringLiteral(" ORDER BY TYPE, MADEBY, QUERYNO, LEVEL, NAMEREF");

QVariantList sheetBinds(const QuerySheets::SheetKey &sheet) {
    return {sheet.type, sheet.madeby, sheet.queryno};
}

// The values follow the order of the placeholders in whereRow. Each is padded again, so a record
// whose texts have lost their trailing blanks still finds its row.
QVariantList rowBinds(const Record &row) {
    return {padded(row.text(QStringLiteral("TYPE")), QuerySheets::typeWidth),
            padded(row.text(QStringLiteral("MADEBY")), QuerySheets::madebyWidth),
            padded(row.text(QStringLiteral("QUERYNO")), QuerySheets::querynoWidth),
            padded(row.text(QStringLiteral("LEVEL")), 1),
            padded(row.text(QStringLiteral("NAMEREF")), namerefWidth)};
}
} // namespace

const TableDef &table() {
    return Schema::table(QStringLiteral("POPTQACT"));
}

QList<Record> forSheet(Database &db, const QuerySheets::SheetKey &sheet) {
    return Tables::select(db, table(), whereSheet + inKeyOrder, sheetBinds(sheet));
}

QList<Record> forSheet(Database &db, const QuerySheets::SheetKey &sheet, const QString &level) {
    // Padding turns an empty level into " ", so this selects the blank level and not both levels.
    return Tables::select(db, table(), whereSheet + QStringLiteral(" AND LEVEL = ?") + inKeyOrder,
                          sheetBinds(sheet) << padded(level, 1));
}

Record newRow(const QuerySheets::SheetKey &sheet, const QString &level, const QString &nameref) {
    Record r(table());
    r.set(QStringLiteral("TYPE"), sheet.type)
        .set(QStringLiteral("MADEBY"), sheet.madeby)
        .set(QStringLiteral("QUERYNO"), sheet.queryno)
        .set(QStringLiteral("LEVEL"), padded(level, 1))
        .set(QStringLiteral("NAMEREF"), padded(upperCase(nameref), namerefWidth))
        .set(QStringLiteral("DEALTWITH"), false)
        .set(QStringLiteral("COMMENTS"), QString());
    return r;
}

AddResult add(Database &db, RecipientWorkList &list, const QuerySheets::SheetKey &sheet,
              const QString &level, const QString &nameref) {
    if (nameref.trimmed().isEmpty())
        return AddResult::Empty;
    const Record row = newRow(sheet, level, nameref);
    // The list answers first and spares an insert, but it may lag behind the table, so a duplicate
    // key is still handled below.
    if (list.indexOf(row) >= 0)
        return AddResult::Exists;
    try {
        Tables::insert(db, row);
    } catch (const DuplicateKeyError &) {
        // Another user has added the row already. The stored one goes into the list, with its own
        // flag and comments instead of the blank ones of the new row.
        if (auto stored = Tables::selectOne(db, table(), whereRow, rowBinds(row)))
            list.put(*stored);
        return AddResult::Exists;
    }
    list.put(row);
    return AddResult::Added;
}

void remove(Database &db, RecipientWorkList &list, const Record &row) {
    Tables::remove(db, table(), whereRow, rowBinds(row));
    list.remove(row);
}

bool setDealtWith(Database &db, RecipientWorkList &list, const Record &row, bool dealtWith) {
    const bool stored = Tables::update(db, table(), {{QStringLiteral("DEALTWITH"), dealtWith}},
                                       whereRow, rowBinds(row)) > 0;
    // Only the flag is new here; the other fields put into the list are those of the caller's copy
    // and are not read again.
    Record changed = row;
    changed.set(QStringLiteral("DEALTWITH"), dealtWith);
    if (stored)
        list.put(changed);
    else
        list.remove(row);
    return stored;
}

std::optional<Record> read(Database &db, const Record &row) {
    return Tables::selectOne(db, table(), whereRow, rowBinds(row));
}

Tables::GuardedUpdate storeComments(Database &db, RecipientWorkList &list, const Record &asRead,
                                    const QString &plain) {
    // An empty comment is stored as an empty text without going through encodeText.
    const QString escaped = plain.isEmpty() ? QString() : encodeText(plain);
    const QString field = QStringLiteral("COMMENTS");
    // The guard covers COMMENTS alone, compared as it was when read, so a change to the dealt-with
    // flag in the meantime does not count as a conflict.
    Tables::GuardedUpdate written =
        Tables::updateIfUnchanged(db, table(), whereRow, rowBinds(asRead),
                                  Tables::fieldsOf(asRead, {field}), {{field, escaped}});
    if (written.current)
        list.put(*written.current);
    else
        list.remove(asRead);
    return written;
}

QString plainComments(const Record &row) {
    return uncodeText(row.text(QStringLiteral("COMMENTS")));
}

QString commentsFirstLine(const QString &stored) {
    // Only the text up to the first line break can make up the first line; a very long first
    // line is cut well past its first 280-character piece before it is laid out.
    constexpr qsizetype enough = 4 * memoLineWidth;
    // Cutting before unescaping avoids decoding a long memo as a whole; the factor 8 leaves room
    // for escapes that take several stored characters for one plain character.
    QString plain = uncodeText(stored.left(8 * enough));
    qsizetype end = plain.size();
    for (qsizetype i = 0; i < plain.size() && i < end; ++i) {
        if (plain.at(i) == u'\r' || plain.at(i) == u'\n') {
            end = i;
            break;
        }
    }
    // For "Wait\r\nfor reply" end is 4 and the result is "Wait". value(0) gives an empty text when
    // there is no line at all.
    return memoLines(plain.left(std::min(end, enough))).value(0);
}

} // namespace Recipients
