/*
 * Reads and writes table POPNM, with SQL of its own for the list and the existence test and the
 * Tables helpers for the rest. A reference goes through key() before it is compared in SQL, so
 * finding, updating and deleting agree on its form. Saving reports a blank, taken or vanished
 * reference, or another user's change, as a result value that the caller must look at.
 * enteredFields() is the shared list that decides what is stored, compared and copied.
 */
#include "core/companies/companies.h"

#include "base/errors.h"
#include "base/sharedvalues.h"
#include "storage/database.h"
#include "storage/tables.h"

namespace Companies {

namespace {
const TableDef &popnm() {
    static const TableDef &table = Schema::table(QStringLiteral("POPNM"));
    return table;
}

QVariant key(const QString &ref) {
    return Tables::key(popnm(), QStringLiteral("NAMEREF"), ref);
}

// Exactly 8 characters long, so it equals a padded reference without being padded itself.
const QString copyShopRef = QStringLiteral("COPYSHOP");
} // namespace

QString reference(const QString &typed) {
    return padded(upperCase(typed), referenceWidth);
}

QList<ListEntry> list(Database &db) {
    QList<ListEntry> entries;
    const QString sql = QStringLiteral("SELECT NAMEREF, NAME, %1 FROM POPNM ORDER BY NAMEREF");
    // DESC is an SQL keyword, so the column name has to be put in quoted.
    Statement st = db.prepare(sql.arg(Schema::quoted(QStringLiteral("DESC"))));
    while (st.step())
        entries.append({st.text(0), st.text(1), st.text(2)});
    return entries;
}

// Empty text matches the first entry and gives 0, unless the list is empty. The comparison is
// case-sensitive, so lower-case text does not find an upper-case reference.
int findByPrefix(const QList<ListEntry> &entries, const QString &typed) {
    const QString prefix = withoutTrailingBlanks(typed);
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).ref.startsWith(prefix))
            return int(i);
    return -1;
}

std::optional<Record> find(Database &db, const QString &ref) {
    return Tables::selectOne(db, popnm(), QStringLiteral("WHERE NAMEREF = ?"), {key(ref)});
}

bool exists(Database &db, const QString &ref) {
    const QString sql = QStringLiteral("SELECT 1 FROM POPNM WHERE NAMEREF = ?");
    return db.scalar(sql, {key(ref)}).isValid();
}

bool hasProjectRecord(Database &db) {
    return exists(db, projectOwnRef);
}

const QStringList &enteredFields() {
    // add() stores and update() compares just these fields: an entry value whose field is missing
    // here is dropped without a message.
    static const QStringList fields = {
        QStringLiteral("NAME"),     QStringLiteral("DESC"),     QStringLiteral("ADDRESS1"),
        QStringLiteral("ADDRESS2"), QStringLiteral("ADDRESS3"), QStringLiteral("ADDRESS4"),
        QStringLiteral("ADDRESS5"), QStringLiteral("POSTCODE"), QStringLiteral("CONTACT"),
        QStringLiteral("CONTPOS"),  QStringLiteral("TFNO"),     QStringLiteral("FAXNO"),
        QStringLiteral("EMAIL"),    QStringLiteral("TQRETND"),  QStringLiteral("TQPREFIX")};
    return fields;
}

const QStringList &copiedFields() {
    static const QStringList fields = [] {
        // Derived from the entered fields, so a field added there is copied too unless it is
        // removed here.
        QStringList f = enteredFields();
        f.removeAll(QStringLiteral("NAME"));
        f.removeAll(QStringLiteral("DESC"));
        return f;
    }();
    return fields;
}

SaveResult add(Database &db, const Record &entry) {
    const QString ref = entry.text(QStringLiteral("NAMEREF"));
    if (isBlank(ref))
        return SaveResult::RefBlank;
    if (exists(db, ref))
        return SaveResult::RefExists;
    Record row(popnm());
    row.set(QStringLiteral("NAMEREF"), ref);
    for (const QString &field : enteredFields())
        row.set(field, entry.value(field));
    try {
        Tables::insert(db, row);
    } catch (const DuplicateKeyError &) {
        // Another workstation added the same reference between the test and the write.
        return SaveResult::RefExists;
    }
    return SaveResult::Saved;
}

UpdateOutcome update(Database &db, const Record &asRead, const Record &original,
                     const Record &edited) {
    const QString ref = edited.text(QStringLiteral("NAMEREF"));
    if (isBlank(ref))
        return {SaveResult::RefBlank, std::nullopt};
    // Two baselines are at work: `original` decides what the user changed, `asRead` whether the
    // stored row may be overwritten. If the user changed only CONTACT and then stores over another
    // user's new EMAIL, `asRead` is that user's version, `original` is still the first one shown,
    // and only CONTACT is written.
    const QMap<QString, QVariant> changes =
        Tables::changedFields(popnm(), Tables::fieldsOf(original, enteredFields()),
                              Tables::fieldsOf(edited, enteredFields()));
    const Tables::GuardedUpdate written =
        Tables::updateIfUnchanged(db, popnm(), QStringLiteral("WHERE NAMEREF = ?"), {key(ref)},
                                  Tables::fieldsOf(asRead, enteredFields()), changes);
    switch (written.result) {
    case Tables::GuardResult::Saved:
        break;
    case Tables::GuardResult::Changed:
        // The stored version goes back to the caller, who can pass it as `asRead` in a second call
        // to store over it.
        return {SaveResult::Changed, written.current};
    case Tables::GuardResult::Deleted:
        return {SaveResult::RefMissing, std::nullopt};
    }
    return {};
}

DeleteResult remove(Database &db, const QString &ref) {
    // Compared in key form, the form the deletion uses, so that the project's own record is
    // recognised just as the database would find it.
    if (key(ref).toString() == projectOwnRef)
        return DeleteResult::ProjectRecord;
    Tables::remove(db, popnm(), QStringLiteral("WHERE NAMEREF = ?"), {key(ref)});
    return DeleteResult::Deleted;
}

QColor compColour(const SharedValues &sv, const QString &nameref) {
    // Padding lets a trimmed reference match as well as a stored one.
    const QString ref = padded(nameref, referenceWidth);
    if (ref == projectOwnRef)
        return QColor::fromRgb(sv.acolor);
    if (ref == copyShopRef)
        return QColor::fromRgb(sv.bcolor);
    return QColor(255, 255, 255);
}

} // namespace Companies
