#pragma once

#include "core/queries/querysheets.h"
#include "storage/memotext.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QMap>
#include <QVariant>
#include <memory>

// A small register in a fresh project database: companies, query types, sheets, recipients and
// holidays, written straight into the tables. A test of screens hands it a UiWorkplace.
struct RegisterFixture {
    std::unique_ptr<Workplace> w;

    explicit RegisterFixture(std::unique_ptr<Workplace> place = std::make_unique<Workplace>())
        : w(std::move(place)) {
        w->makeProjectDatabase(w->dataFolder());
        w->sv.inhibitdays = QStringLiteral("SAT,SUN,");
    }

    Database &db() { return w->context->project(); }

    // The project as reports print it in their titles, and no printer chosen.
    void nameProject(const QString &number, const QString &title) {
        w->sv.project = number;
        w->sv.projtitle = title;
        w->sv.printername = QString();
    }

    // A company; its name is "Company <ref>" unless given.
    void addCompany(const QString &ref, const QString &prefix = {}, int days = 0,
                    const QString &name = {}) {
        Record r(Schema::table(QStringLiteral("POPNM")));
        r.set(QStringLiteral("NAMEREF"), ref)
            .set(QStringLiteral("NAME"), name.isEmpty() ? QStringLiteral("Company ") + ref : name)
            .set(QStringLiteral("TQPREFIX"), prefix)
            .set(QStringLiteral("TQRETND"), qint64(days));
        Tables::insert(db(), r);
    }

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
        for (const QString &field : labelFields())
            r.set(field,
                  emptyLabels.contains(field) ? QString() : QStringLiteral("Label ") + field);
        Tables::insert(db(), r);
    }

    // A type with the given labels (field -> label) and no others; flags set true when listed.
    void addTypeWithLabels(const QString &code, const QString &desc,
                           const QMap<QString, QString> &labels, const QStringList &flags = {}) {
        Record r(Schema::table(QStringLiteral("POPTQTYP")));
        r.set(QStringLiteral("CODE"), code).set(QStringLiteral("DESC"), desc);
        for (auto it = labels.begin(); it != labels.end(); ++it)
            r.set(it.key(), it.value());
        for (const QString &flag : flags)
            r.set(flag, true);
        Tables::insert(db(), r);
    }

    // The labels a new RFI-like type gets.
    static QMap<QString, QString> queryLabels() {
        return {{"MADEBY", "Originator"},
                {"QUERYNO", "TQ No."},
                {"DATERECD", "Issued by Originator"},
                {"ISSUDATE", "Issued to Actionee"},
                {"RETNDATE", "Due Back from Actionee"},
                {"RETEDATE", "Returned from Actionee"},
                {"RETURNDATE", "Returned to Originator"},
                {"ACTION", "Action By"},
                {"ACTIONBY", "Further Action By"},
                {"DETAILS", "Details of Query"},
                {"FURTHER", "Details of Further Action"},
                {"MCINO", "MCI No."},
                {"VALUEEST", "Estimated Value"},
                {"VALUERPT", "Reported Value"},
                {"VALUECLI", "Client Offer"},
                {"VALUEAGR", "Value Agreed"},
                {"COSTEST", "Estimated Cost"},
                {"COSTRPT", "Reported Cost"},
                {"COSTSUB", "Sub-Con. Assessment"},
                {"COSTAGR", "Cost Agreed"}};
    }

    static QuerySheets::SheetKey key(const QString &madeby, const QString &type,
                                     const QString &number) {
        return QuerySheets::SheetKey::of(madeby, type, number);
    }

    // A sheet with its fields stored as given (memo fields in their stored form).
    void addSheet(const QString &madeby, const QString &type, const QString &number,
                  const QMap<QString, QVariant> &fields = {}) {
        Record r(Schema::table(QStringLiteral("POPTQ")));
        r.set(QStringLiteral("MADEBY"), madeby)
            .set(QStringLiteral("TYPE"), type)
            .set(QStringLiteral("QUERYNO"), number);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            r.set(it.key(), it.value());
        Tables::insert(db(), r);
    }

    // A sheet whose DETAILS and FURTHER are given as plain text and stored escaped.
    void addSheetPlainText(const QString &madeby, const QString &type, const QString &number,
                           QMap<QString, QVariant> fields = {}) {
        for (const QString &memo : {QStringLiteral("DETAILS"), QStringLiteral("FURTHER")}) {
            if (fields.contains(memo))
                fields[memo] = encodeText(fields.value(memo).toString());
        }
        addSheet(madeby, type, number, fields);
    }

    // A recipient of a sheet with its comments stored as given.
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

    // A recipient whose comments are given as plain text and stored escaped.
    void addRecipientPlainText(const QuerySheets::SheetKey &sheet, const QString &level,
                               const QString &nameref, bool dealt = false,
                               const QString &comments = {}) {
        addRecipient(sheet, level, nameref, dealt,
                     comments.isEmpty() ? QString() : encodeText(comments));
    }

    void addHoliday(const QDate &date) {
        Tables::insert(
            db(),
            Record(Schema::table(QStringLiteral("POPHOL"))).set(QStringLiteral("HDATE"), date));
    }

    Record sheet(const QuerySheets::SheetKey &key) { return *QuerySheets::read(db(), key); }

    qint64 count(const QString &table, const QString &where = {}, const QVariantList &binds = {}) {
        return Tables::count(db(), Schema::table(table), where, binds);
    }
};
