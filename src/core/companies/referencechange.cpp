#include "core/companies/referencechange.h"

#include "base/errors.h"
#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "storage/database.h"
#include "storage/record.h"
#include "storage/tables.h"

namespace ReferenceChange {

namespace {
const TableDef *describedTable(const QString &name) {
    const QString upper = name.toUpper();
    for (const TableDef &table : Schema::projectTables())
        if (table.name == upper)
            return &table;
    return nullptr;
}
// The rows of a reference field that hold a value, in a form the table's index tags can answer.
// A field that leads an index is found through it. A field that stands second in an index (the
// originator in the recipients' key, after the type) is found through that index for each value
// of its first field; those few values are read from the index a step at a time rather than
// by reading every row.
QPair<QString, QVariantList> rowsHolding(Database &db, const ReferenceField &ref,
                                         const QString &value) {
    const QString field = Schema::quoted(ref.field->name);
    const QPair<QString, QVariantList> plain = {QStringLiteral("WHERE %1 = ?").arg(field), {value}};
    for (const IndexDef &index : ref.table->indexes)
        if (index.fields.value(0) == ref.field->name)
            return plain;
    for (const IndexDef &index : ref.table->indexes) {
        if (index.fields.value(1) != ref.field->name)
            continue;
        const QString lead = Schema::quoted(index.fields.first());
        const QString table = Schema::quoted(ref.table->name);
        Statement st =
            db.prepare(QStringLiteral("WITH RECURSIVE v(x) AS (SELECT min(%1) FROM %2 UNION ALL "
                                      "SELECT (SELECT min(%1) FROM %2 WHERE %1 > v.x) FROM v "
                                      "WHERE v.x IS NOT NULL) SELECT x FROM v WHERE x IS NOT NULL")
                           .arg(lead, table));
        QVariantList binds;
        QStringList marks;
        while (st.step() && binds.size() < 200) {
            binds << st.column(0);
            marks << QStringLiteral("?");
        }
        if (binds.isEmpty() || binds.size() >= 200)
            return plain;
        binds << value;
        return {QStringLiteral("WHERE %1 IN (%2) AND %3 = ?").arg(lead, marks.join(u','), field),
                binds};
    }
    return plain;
}
} // namespace

std::vector<ReferenceField> referenceFields(Database &db) {
    std::vector<ReferenceField> fields;
    const QStringList names = db.tableNames();
    for (const QString &name : names) {
        const TableDef *table = describedTable(name);
        if (!table)
            continue;
        const QStringList &stored = db.columns(name);
        for (const FieldDef &field : table->fields)
            if (field.companyRef && stored.contains(field.name))
                fields.push_back({table, &field});
    }
    return fields;
}

Outcome check(Database &db, const QString &oldRef, const QString &newRef) {
    const QString from = padded(oldRef, Companies::referenceWidth);
    const QString to = padded(newRef, Companies::referenceWidth);
    if (isBlank(to))
        return Outcome::NewBlank;
    if (to == from)
        return Outcome::SameAsOld;
    if (Companies::exists(db, to))
        return Outcome::NewExists;
    if (isBlank(from) || !Companies::exists(db, from))
        return Outcome::OldMissing;
    return Outcome::Changed;
}

Outcome rewrite(Database &db, const QString &oldRef, const QString &newRef,
                const Progress &progress) {
    const QString from = padded(oldRef, Companies::referenceWidth);
    const QString to = padded(newRef, Companies::referenceWidth);
    Transaction t(db);
    // Checked again inside the transaction: another workstation may have added the new
    // reference since the question was asked.
    if (const Outcome refusal = check(db, from, to); refusal != Outcome::Changed)
        return refusal;
    try {
        for (const ReferenceField &ref : referenceFields(db)) {
            const auto [where, binds] = rowsHolding(db, ref, from);
            const int changed =
                Tables::update(db, *ref.table, {{ref.field->name, to}}, where, binds);
            if (progress)
                progress(ref, changed);
        }
    } catch (const DuplicateKeyError &) {
        // Sheets or recipients of a deleted company still carry the new reference under the
        // same key; the transaction is rolled back as it unwinds.
        return Outcome::KeyTaken;
    }
    t.commit();
    return Outcome::Changed;
}

Outcome change(AppContext &context, const QString &oldRef, const QString &newRef,
               const Progress &progress) {
    context.closeProject();
    ProjectLock exclusive;
    if (!context.takeProjectExclusively(exclusive))
        return AppContext::refusalOf(exclusive) == AppContext::Refusal::InUse
                   ? Outcome::ProjectInUse
                   : Outcome::FolderNotWritable;
    Outcome outcome = Outcome::Changed;
    try {
        Database &db = context.project();
        // Room for every page the change touches, so that none is written twice before the
        // commit. The connection is closed afterwards, and the setting with it.
        db.setCacheSize(262144);
        outcome = rewrite(db, oldRef, newRef, progress);
    } catch (...) {
        context.closeProject();
        throw;
    }
    context.closeProject();
    return outcome;
}

} // namespace ReferenceChange
