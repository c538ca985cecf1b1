/*
 * Builds a project database from hand-written register rows and finds printed text in a report
 * paginated from such data. The constructor opens the database through a Workplace; after that
 * each add method fills one Record and inserts it at once, so a row exists when the call returns.
 * Nothing here checks that the company or type a sheet refers to has been added, so the caller
 * answers for the completeness of the data. The Printed functions work on a PaginatedReport alone,
 * and find and heading return pointers into it, so the report has to outlive them.
 */
#pragma once

#include "storage/memotext.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "core/queries/querysheets.h"
#include "reportwriter/paginatedreport.h"
#include "workplace.h"

#include <QMap>
#include <QVariant>
#include <memory>

// A register in a fresh project database for the report tests: companies, types, sheets and
// recipients written straight into the tables.
struct SheetFixture {
    // Owns the workplace and with it the project database; db() and the add methods all reach the
    // tables through it.
    std::unique_ptr<Workplace> w;

    SheetFixture() {
        w = std::make_unique<Workplace>();
        w->makeProjectDatabase(w->dataFolder());
        w->sv.inhibitdays = QStringLiteral("SAT,SUN,");
        w->sv.project = QStringLiteral("P100");
        w->sv.projtitle = QStringLiteral("Riverside Hospital Extension");
        w->sv.printername = QString();
    }

    Database &db() { return w->context->project(); }

    void addCompany(const QString &ref, const QString &name, const QString &prefix = {}) {
        Record r(Schema::table(QStringLiteral("POPNM")));
        r.set(QStringLiteral("NAMEREF"), ref)
            .set(QStringLiteral("NAME"), name)
            .set(QStringLiteral("TQPREFIX"), prefix);
        Tables::insert(db(), r);
    }

    // A type with the given labels (field -> label); flags set true when listed.
    void addType(const QString &code, const QString &desc, const QMap<QString, QString> &labels,
                 const QStringList &flags = {}) {
        // Labels are set by column name and the flags after them, so a column named in both ends
        // up as true.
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
        // The keys are column names of the type table, and the map sorts them, so the order of the
        // lines has no effect. A caller can blank an entry in its own copy to get a type without
        // that label.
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

    // A sheet; DETAILS and FURTHER are given plain and stored escaped.
    void addSheet(const QString &madeby, const QString &type, const QString &number,
                  QMap<QString, QVariant> fields = {}) {
        // The field map is taken by value, so encoding the memo texts below leaves the caller's
        // map as it was.
        Record r(Schema::table(QStringLiteral("POPTQ")));
        r.set(QStringLiteral("MADEBY"), madeby)
            .set(QStringLiteral("TYPE"), type)
            .set(QStringLiteral("QUERYNO"), number);
        // Without the contains test, the index operator would add an entry for a memo the caller
        // never gave, and the loop below would then set it.
        for (const QString &memo : {QStringLiteral("DETAILS"), QStringLiteral("FURTHER")}) {
            if (fields.contains(memo))
                fields[memo] = encodeText(fields.value(memo).toString());
        }
        // Runs after the three key fields are set, so a MADEBY, TYPE or QUERYNO entry in the map
        // would replace the argument of that name.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            r.set(it.key(), it.value());
        Tables::insert(db(), r);
    }

    void addRecipient(const QuerySheets::SheetKey &sheet, const QString &level,
                      const QString &nameref, bool dealt = false, const QString &comments = {}) {
        Record r(Schema::table(QStringLiteral("POPTQACT")));
        // Blank comments go in as a null string without passing through encodeText; other comments
        // are escaped like the memo texts of a sheet.
        r.set(QStringLiteral("TYPE"), sheet.type)
            .set(QStringLiteral("MADEBY"), sheet.madeby)
            .set(QStringLiteral("QUERYNO"), sheet.queryno)
            .set(QStringLiteral("LEVEL"), level)
            .set(QStringLiteral("NAMEREF"), nameref)
            .set(QStringLiteral("DEALTWITH"), dealt)
            .set(QStringLiteral("COMMENTS"), comments.isEmpty() ? QString() : encodeText(comments));
        Tables::insert(db(), r);
    }
};

// Finding printed text in a paginated report.
namespace Printed {

// Every text run of the body, on every page.
inline QList<ReportElement> bodyTexts(const PaginatedReport &report) {
    // The elements are copied, so this list stays usable after the report is gone, unlike the
    // pointers from find and heading.
    QList<ReportElement> runs;
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (e.isText() && e.origin == ReportElement::Origin::Body)
                runs << e;
        }
    }
    return runs;
}

// The first body text run that equals `text` (or contains it with `partial`), or nullptr.
inline const ReportElement *find(const PaginatedReport &report, const QString &text,
                                 bool partial = false, int *pageNo = nullptr) {
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (!e.isText() || e.origin != ReportElement::Origin::Body)
                continue;
            // The page number is written on a match only; after a miss the caller's variable still
            // holds its old value.
            if (partial ? e.text.contains(text) : e.text == text) {
                if (pageNo)
                    *pageNo = page.number;
                return &e;
            }
        }
    }
    return nullptr;
}

// The first line of a bold heading that reads `label`, its words perhaps wrapped onto the lines
// below it in the same column; nullptr when there is none.
inline const ReportElement *heading(const PaginatedReport &report, const QString &label) {
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            // A wrapped heading starts with the first words of its label, so a run qualifies as a
            // start when the label begins with its text.
            if (!e.isText() || !e.style.bold || e.origin != ReportElement::Origin::Body ||
                !label.startsWith(e.text))
                continue;
            QString joined = e.text;
            qreal bottom = e.rect.bottom();
            bool more = true;
            // Appends one line per pass until the label's length is reached or no line follows.
            // For "Due Back from Actionee" printed as "Due Back from" over "Actionee", the 13
            // characters grow by a space and 8 more to 22, the length of the label, and the loop
            // ends.
            while (more && joined.size() < label.size()) {
                more = false;
                for (const ReportElement &f : page.elements) {
                    // A continuation line has the same left edge and starts where the line above
                    // ended; the half unit allows for a small gap between the lines.
                    if (f.isText() && f.style.bold && qAbs(f.rect.left() - e.rect.left()) < 0.01 &&
                        qAbs(f.rect.top() - bottom) < 0.5) {
                        joined += QLatin1Char(' ') + f.text;
                        bottom = f.rect.bottom();
                        more = true;
                        break;
                    }
                }
            }
            // The prefix test also lets through a bold run that shares just the opening words, so
            // the joined text has to equal the whole label.
            if (joined == label)
                return &e;
        }
    }
    return nullptr;
}

// Null arguments give false, so results of find can be passed straight in. Tops alone are
// compared, so both runs must come from the same page for the answer to mean anything.
inline bool onOneLine(const ReportElement *a, const ReportElement *b) {
    return a && b && qAbs(a->rect.top() - b->rect.top()) < 0.01;
}

} // namespace Printed
