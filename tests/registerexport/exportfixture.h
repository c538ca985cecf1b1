/*
 * Fills a RegisterFixture with a fixed project whose values the export tests compare cell by cell,
 * and builds the export request that goes with it. Both parts share one as-at date, so days late
 * do not depend on the day of the run. fill has to run before an export; request touches no
 * database, and a test may narrow it further before use.
 */
#pragma once

#include "registerfixture.h"

#include "reports/export/registerexport.h"

#include <QDate>

// A small register to export: type TQ with every label (amounts included), type CVI without
// further action, return to the originator or amounts, and sheets whose texts hold what a
// spreadsheet file finds awkward (quotes, commas, line breaks, a leading '=').
namespace ExportFixture {

inline QDate march(int day) {
    return QDate(2024, 3, day);
}
inline const QDate asAt = march(15);

inline void fill(RegisterFixture &f) {
    f.nameProject(QStringLiteral("P100"), QStringLiteral("Riverside Hospital Extension"));
    f.addCompany(QStringLiteral("ACME"), QStringLiteral("ACM"), 0, QStringLiteral("Acme Ltd"));
    f.addCompany(QStringLiteral("BUILDCO"), QStringLiteral("BCO"));
    f.addCompany(QStringLiteral("ZED"));
    f.addTypeWithLabels(QStringLiteral("TQ"), QStringLiteral("Technical Query"),
                        RegisterFixture::queryLabels());
    // CVI starts from the TQ labels and then has eleven of them blanked. A blank label drops its
    // column. The two status columns are not in the list, yet the column test expects them to go
    // as well.
    QMap<QString, QString> cvi = RegisterFixture::queryLabels();
    for (const char *field : {"RETURNDATE", "ACTIONBY", "FURTHER", "VALUEEST", "VALUERPT",
                              "VALUECLI", "VALUEAGR", "COSTEST", "COSTRPT", "COSTSUB", "COSTAGR"})
        cvi[QString::fromLatin1(field)] = QString();
    cvi[QStringLiteral("QUERYNO")] = QStringLiteral("CVI No.");
    f.addTypeWithLabels(QStringLiteral("CVI"), QStringLiteral("Confirm. Verbal Instruction"), cvi);

    using F = QMap<QString, QVariant>;
    // Amounts are whole hundredths: 125000 is exported as 1250.00 and -80050 as -800.50.
    f.addSheetPlainText("ACME", "TQ", "00001",
                        F{{"DATERECD", march(1)},
                          {"ISSUDATE", march(4)},
                          {"RETNDATE", march(8)},
                          {"MCINO", "M-101"},
                          {"DETAILS", "Fire stopping, \"type B\"\nat grid line 4"},
                          {"VALUEEST", qint64(125000)},
                          {"VALUESTATU", "E"},
                          {"COSTEST", qint64(-80050)},
                          {"COSTSTATUS", "S"}});
    // Due on the as-at day itself and returned on the 12th, so it is not overdue.
    f.addSheetPlainText("ACME", "TQ", "00002",
                        F{{"DATERECD", march(6)},
                          {"RETNDATE", march(15)},
                          {"RETEDATE", march(12)},
                          {"DETAILS", "=SUM(A1:A2) is not a formula"},
                          {"FURTHER", "Ductwork clash"}});
    f.addSheetPlainText("BUILDCO", "TQ", "00001", F{{"DATERECD", march(2)}});
    f.addSheetPlainText("ACME", "CVI", "00001", F{{"DATERECD", march(3)}});

    // Recipients of kind "A" come out under Action By and Response, the one of kind " " under
    // Further Action By and Remarks. The true marks ZED as dealt with.
    const auto first = RegisterFixture::key("ACME", "TQ", "00001");
    f.addRecipientPlainText(first, "A", "BUILDCO");
    f.addRecipientPlainText(first, "A", "ZED", true, QStringLiteral("Checked on site\nSee sketch"));
    f.addRecipientPlainText(first, " ", "BUILDCO", false, QStringLiteral("Agreed, proceed"));
    f.w->sv.date = asAt;
}

// Every sheet of a type as at the fixture's date.
inline RegisterExport::Request request(const QString &type = QStringLiteral("TQ")) {
    // The other criteria and the figures keep their defaults, which give both value and cost
    // columns.
    RegisterExport::Request r;
    r.criteria.type = type;
    r.criteria.asAt = asAt;
    return r;
}

} // namespace ExportFixture
