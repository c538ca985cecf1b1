// The register exported to .xlsx and .csv and the file imported into an empty project gives
// the same register: every field the export holds comes back, and the second project's export
// is the first one's, cell for cell.

#include "core/companies/companies.h"
#include "core/logimport/logimport.h"
#include "core/logimport/logtable.h"
#include "core/queries/recipients.h"
#include "logfixtures.h"
#include "registerfixture.h"
#include "reports/export/registerexport.h"

#include <QTest>

using namespace LogFixtures;

namespace {

// Fixed so that both registers and the export criteria use the same day. With today's date, the
// two exports could differ for reasons unrelated to the import.
const QDate asAt(2024, 3, 15);

// A register with what a spreadsheet file finds awkward: quotes, commas, line breaks and a
// leading '=' in texts, negative amounts, recipients on both levels with comments.
void fill(RegisterFixture &f) {
    f.nameProject("P100", "Riverside");
    f.addCompany("ACME", "ACM", 0, "Acme Ltd");
    f.addCompany("BUILDCO", "BCO");
    // ZED is given no prefix, so its sheet 00003 covers a reference that carries a number alone.
    f.addCompany("ZED");
    f.addTypeWithLabels("TQ", "Technical Query", RegisterFixture::queryLabels());
    using F = QMap<QString, QVariant>;
    // Amounts are whole hundredths: 125000 is 1,250.00 and -80050 is -800.50. DETAILS holds a
    // comma, quotes and a line break in one text, which a CSV cell must quote and double to keep.
    f.addSheetPlainText("ACME", "TQ", "00001",
                        F{{"DATERECD", QDate(2024, 3, 1)},
                          {"ISSUDATE", QDate(2024, 3, 4)},
                          {"RETNDATE", QDate(2024, 3, 8)},
                          {"MCINO", "M-101"},
                          {"DETAILS", "Fire stopping, \"type B\"\nat grid line 4"},
                          {"VALUEEST", qint64(125000)},
                          {"VALUESTATU", "E"},
                          {"COSTEST", qint64(-80050)},
                          {"COSTSTATUS", "S"}});
    // The three return dates, the 15th, 12th and 14th, all differ, so columns swapped on the way
    // out or back show up in the comparison. FURTHER has an empty line inside it, which must not
    // end the cell or the row.
    f.addSheetPlainText("ACME", "TQ", "00002",
                        F{{"DATERECD", QDate(2024, 3, 6)},
                          {"RETNDATE", QDate(2024, 3, 15)},
                          {"RETEDATE", QDate(2024, 3, 12)},
                          {"RETURNDATE", QDate(2024, 3, 14)},
                          {"DETAILS", "=SUM(A1:A2) is not a formula"},
                          {"FURTHER", "Ductwork clash\n\nsee level 2"},
                          {"VALUEAGR", qint64(99)},
                          {"VALUESTATU", "A"}});
    f.addSheetPlainText("BUILDCO", "TQ", "00017",
                        F{{"DATERECD", QDate(2024, 3, 2)}, {"DETAILS", "Ceiling void"}});
    f.addSheetPlainText("ZED", "TQ", "00003",
                        F{{"DATERECD", QDate(2024, 3, 2)}, {"DETAILS", "No prefix"}});
    // BUILDCO stands on both levels of this sheet, with a comment on one of them, so the import
    // has to keep recipients apart by level as well as by company.
    const auto first = RegisterFixture::key("ACME", "TQ", "00001");
    f.addRecipientPlainText(first, "A", "BUILDCO");
    f.addRecipientPlainText(first, "A", "ZED", true, "Checked on site\nSee sketch");
    f.addRecipientPlainText(first, " ", "BUILDCO", false, "Agreed, proceed");
    f.addRecipientPlainText(RegisterFixture::key("ACME", "TQ", "00002"), " ", "ZED", true);
    f.w->sv.date = asAt;
}

RegisterExport::Request request() {
    RegisterExport::Request r;
    r.criteria.type = "TQ";
    r.criteria.asAt = asAt;
    r.criterion = RegisterSelection::Criterion::AllRecords;
    return r;
}

// What a sheet holds that the export carries: its fields and its recipients.
QStringList sheetFacts(Database &db) {
    QStringList facts;
    // Fields that fill() leaves unset, such as VALUERPT and COSTAGR, are listed too, so a value
    // the import puts into the wrong column is noticed.
    const QStringList fields{
        "MADEBY",     "TYPE",       "QUERYNO", "DATERECD", "ISSUDATE", "RETNDATE", "RETEDATE",
        "RETURNDATE", "MCINO",      "DETAILS", "FURTHER",  "VALUEEST", "VALUERPT", "VALUECLI",
        "VALUEAGR",   "VALUESTATU", "COSTEST", "COSTRPT",  "COSTSUB",  "COSTAGR",  "COSTSTATUS"};
    // Ordering by the key makes the lists of two databases comparable whatever order the sheets
    // were inserted in.
    for (const Record &sheet :
         Tables::select(db, QuerySheets::table(), "ORDER BY MADEBY, TYPE, QUERYNO")) {
        QStringList values;
        for (const QString &field : fields)
            values << field + u'=' + sheet.value(field).toString();
        for (const Record &r : Recipients::forSheet(db, QuerySheets::SheetKey::fromRecord(sheet)))
            values << QStringLiteral("[%1|%2|%3|%4]")
                          .arg(r.text("LEVEL"), r.trimmed("NAMEREF"))
                          .arg(r.flag("DEALTWITH"))
                          .arg(r.text("COMMENTS"));
        facts << values.join(u' ');
    }
    return facts;
}

} // namespace

// One register is filled, exported and imported into a second, empty one. The result is then
// judged three ways: by the stored fields and recipients, by a company prefix, and by a second
// export.
class TestExportRoundTrip : public QObject {
    Q_OBJECT

private slots:
    // The file ending chooses the format through formatOf(), for the first export and the second
    // alike.
    void roundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "register.xlsx";
        QTest::newRow("csv") << "register.csv";
    }
    void roundTrip() {
        QFETCH(QString, name);
        RegisterFixture a;
        fill(a);
        const QString exported = a.w->root() + name;
        const RegisterExport::Outcome written = RegisterExport::write(
            a.db(), a.w->sv, request(), exported, RegisterExport::formatOf(exported));
        QVERIFY2(written.written, qPrintable(written.problem));
        // Two sheets of ACME, one of BUILDCO and one of ZED.
        QCOMPARE(written.sheets, 4);

        // An empty project with the same type.
        RegisterFixture b;
        // Reference and name differ from the first project's, so the last comparison would fail if
        // the exported rows carried either.
        b.nameProject("P200", "Empty");
        b.addTypeWithLabels("TQ", "Technical Query", RegisterFixture::queryLabels());
        b.w->sv.date = asAt;
        const LogTable::Preview preview =
            LogTable::preview(exported, {}, 20, LogMappings::typeLabels(b.db(), "TQ"));
        QVERIFY2(preview.ok(), qPrintable(preview.problem));
        // The suggested mapping is used unedited: an exported file has to be importable without
        // choosing a column by hand.
        const LogMapping mapping = LogImport::startingMapping(
            b.db(), b.w->sv.datalocation, preview.headings, preview.rows, "TQ", false);
        LogImport::Options options;
        // The second register starts without companies. If they were not added here, the lookup of
        // ACME below would find no record to read.
        options.addCompanies = true;
        const LogImport::Result imported = LogImport::run(b.db(), {exported, {}}, mapping, options);
        QVERIFY2(imported.ok(), qPrintable(imported.problem));
        // The reasons are compared as text, so a failure prints which rows were refused and why.
        QStringList refused;
        for (const LogImport::RowNote &n : imported.refused)
            refused << LogImport::lineOf(n);
        QCOMPARE(refused, QStringList());
        QCOMPARE(imported.added, 4);

        QCOMPARE(sheetFacts(b.db()), sheetFacts(a.db()));
        // The companies come with the prefixes their references carried.
        QCOMPARE(Companies::find(b.db(), "ACME")->trimmed("TQPREFIX"), QString("ACM"));

        const QString again = b.w->root() + name;
        QVERIFY(RegisterExport::write(b.db(), b.w->sv, request(), again,
                                      RegisterExport::formatOf(again))
                    .written);
        // The row number leads each text, so a row that moved fails the test as well as a changed
        // cell.
        QCOMPARE(rowTexts(again, "Register"), rowTexts(exported, "Register"));
    }
};

QTEST_GUILESS_MAIN(TestExportRoundTrip)
#include "tst_exportroundtrip.moc"
