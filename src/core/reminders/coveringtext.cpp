/*
 * Keeps a project's covering text in one parameter row, with an empty memo standing for the
 * standard text. write stores the standard wording as empty and read turns empty back into it, so
 * both must agree on what counts as blank.
 */
#include "core/reminders/coveringtext.h"

#include "base/text.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "storage/tables.h"

namespace CoveringText {

namespace {
const QString where = QStringLiteral("WHERE DESIGNATOR = ? AND CODE = ?");
// In the order of the placeholders in where; write also takes the key fields of a new row from
// here by index.
const QVariantList binds{QStringLiteral("0"), QStringLiteral("RM")};
} // namespace

QString standard() {
    return QStringLiteral("Dear Sirs,\n\n"
                          "Our register shows the query sheets below as overdue or due back "
                          "soon from you. Please let us have your answers by the dates shown, or "
                          "tell us when we may expect them.\n\n"
                          "Thank you.");
}

QString read(Database &db) {
    const auto row = Tables::selectOne(db, Schema::table(QStringLiteral("POPPM")), where, binds);
    const QString text = row ? row->text(QStringLiteral("COMMENT")) : QString();
    return text.trimmed().isEmpty() ? standard() : text;
}

void write(Database &db, const QString &text) {
    QString kept = withoutTrailingWhiteSpace(text);
    // A project that keeps the standard wording stores no copy of it, so a later change to
    // standard() reaches that project too.
    if (kept.trimmed().isEmpty() || kept == standard())
        kept.clear();
    const TableDef &table = Schema::table(QStringLiteral("POPPM"));
    Transaction t(db);
    // No row updated means the project has none yet, so it is inserted in the same transaction.
    if (Tables::update(db, table, {{QStringLiteral("COMMENT"), kept}}, where, binds) == 0) {
        Record row(table);
        row.set(QStringLiteral("DESIGNATOR"), binds.at(0))
            .set(QStringLiteral("CODE"), binds.at(1))
            .set(QStringLiteral("COMMENT"), kept);
        Tables::insert(db, row);
    }
    t.commit();
}

} // namespace CoveringText
