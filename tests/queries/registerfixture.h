/*
 * Sets up a project database for the register tests and gives them short calls to fill and read
 * it. The constructor makes the workplace and its database; after that each add function builds
 * one record and inserts it through db(), so a test can put together just the state it needs.
 * key() gives the identity that sheet() and addRecipient() take. The free functions at the end
 * move the keyboard focus, for tests of what happens when a box is left.
 */
#pragma once

#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "core/queries/querysheets.h"
#include "workplace.h"

#include <QApplication>
#include <QMap>
#include <QTest>
#include <QWidget>
#include <memory>

// A small register in a fresh project database: companies, query types, sheets and recipients,
// written straight into the tables.
struct RegisterFixture {
    std::unique_ptr<Workplace> w;

    RegisterFixture() {
        w = std::make_unique<Workplace>();
        w->makeProjectDatabase(w->dataFolder());
        w->sv.inhibitdays = QStringLiteral("SAT,SUN,");
    }

    Database &db() { return w->context->project(); }

    // An empty name falls back to one built from the reference: "ABC" is stored as "Company ABC".
    void addCompany(const QString &ref, const QString &prefix = {}, int days = 0,
                    const QString &name = {}) {
        Record r(Schema::table(QStringLiteral("POPNM")));
        r.set(QStringLiteral("NAMEREF"), ref)
            .set(QStringLiteral("NAME"), name.isEmpty() ? QStringLiteral("Company ") + ref : name)
            .set(QStringLiteral("TQPREFIX"), prefix)
            .set(QStringLiteral("TQRETND"), qint64(days));
        Tables::insert(db(), r);
    }

    // Decides which label columns addType() fills, so a label a test relies on must be listed
    // here.
    static const QStringList &labelFields() {
        static const QStringList fields{"MADEBY",     "QUERYNO",  "DETAILS",  "ACTION",
                                        "DATERECD",   "ISSUDATE", "RETNDATE", "RETEDATE",
                                        "RETURNDATE", "FURTHER",  "ACTIONBY", "MCINO"};
        return fields;
    }

    // A type whose labels are the field names in mixed case ("Label DATERECD"), except those
    // given as empty.
    void addType(const QString &code, const QStringList &emptyLabels = {},
                 const QString &desc = {}) {
        Record r(Schema::table(QStringLiteral("POPTQTYP")));
        r.set(QStringLiteral("CODE"), code)
            .set(QStringLiteral("DESC"), desc.isEmpty() ? QStringLiteral("Type ") + code : desc);
        // Only listed fields are looked up, so a name in emptyLabels that is not in labelFields()
        // has no effect.
        for (const QString &field : labelFields())
            r.set(field,
                  emptyLabels.contains(field) ? QString() : QStringLiteral("Label ") + field);
        Tables::insert(db(), r);
    }

    static QuerySheets::SheetKey key(const QString &madeby, const QString &type,
                                     const QString &number) {
        return QuerySheets::SheetKey::of(madeby, type, number);
    }

    void addSheet(const QString &madeby, const QString &type, const QString &number,
                  const QMap<QString, QVariant> &fields = {}) {
        Record r(Schema::table(QStringLiteral("POPTQ")));
        r.set(QStringLiteral("MADEBY"), madeby)
            .set(QStringLiteral("TYPE"), type)
            .set(QStringLiteral("QUERYNO"), number);
        // Applied after the key fields, so an entry for TYPE, say, is set later than the type
        // argument.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            r.set(it.key(), it.value());
        Tables::insert(db(), r);
    }

    void addRecipient(const QuerySheets::SheetKey &sheet, const QString &level,
                      const QString &nameref, bool dealt = false, const QString &comments = {}) {
        Record r(Schema::table(QStringLiteral("POPTQACT")));
        r.set(QStringLiteral("TYPE"), sheet.type)
            .set(QStringLiteral("MADEBY"), sheet.madeby)
            .set(QStringLiteral("QUERYNO"), sheet.queryno)
            .set(QStringLiteral("LEVEL"), level)
            .set(QStringLiteral("NAMEREF"), nameref)
            .set(QStringLiteral("DEALTWITH"), dealt)
            .set(QStringLiteral("COMMENTS"), comments);
        Tables::insert(db(), r);
    }

    void addHoliday(const QDate &date) {
        Tables::insert(
            db(),
            Record(Schema::table(QStringLiteral("POPHOL"))).set(QStringLiteral("HDATE"), date));
    }

    // The sheet must exist: the result of the read is dereferenced without a check.
    Record sheet(const QuerySheets::SheetKey &key) { return *QuerySheets::read(db(), key); }

    qint64 count(const QString &table, const QString &where = {}, const QVariantList &binds = {}) {
        return Tables::count(db(), Schema::table(table), where, binds);
    }
};

// Shows a screen and makes it the active window, so that focus moves as the user's would.
inline bool activate(QWidget &screen) {
    // A widget has the focus only while its window is active, so leave() depends on this having
    // returned true.
    screen.show();
    screen.activateWindow();
    return QTest::qWaitForWindowActive(&screen);
}

// Puts the focus on a widget and takes it away again (onto `next`).
inline bool leave(QWidget *widget, QWidget *next) {
    widget->setFocus(Qt::OtherFocusReason);
    // Without this check, a widget that never got the focus would count as having been left.
    if (!widget->hasFocus())
        return false;
    next->setFocus(Qt::OtherFocusReason);
    return !widget->hasFocus();
}
