/*
 * Runs the query type functions straight against a project database, with no screen involved. Each
 * test writes rows through addType, QueryTypes::add, store or storeReportTitle and reads them back
 * through the lookups or by counting table rows. A new Workplace is made before each test and
 * dropped after it, so the exact counts rely on tables that start without rows of their own. Codes
 * are held at three characters, labels at 30 and report titles at 50, which is why some checks
 * expect padded or cut text.
 */
#include "core/querytypes/querytypes.h"
#include "core/querytypes/reporttitles.h"
#include "core/querytypes/typedefaults.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QTest>

// The type table's lookups and writes, the defaults of new types and the report titles.
class TestQueryTypes : public QObject {
    Q_OBJECT

private:
    // Owns the workplace whose context gives the project database. It is filled by init and
    // emptied by cleanup, so db() may be called only in between.
    std::unique_ptr<Workplace> w;
    Database &db() { return w->context->project(); }

    // A failing QCOMPARE here returns from this helper only: the failure is recorded, but the
    // calling test carries on with its next statement.
    void addType(const QString &code, const QString &desc = QStringLiteral("Test")) {
        QCOMPARE(QueryTypes::add(db(), QueryTypes::newType(code, desc)),
                 QueryTypes::AddResult::Added);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so the six rows
    // of fallbackTitles do not see one another's titles.
    void init() {
        w = std::make_unique<Workplace>();
        w->makeProjectDatabase(w->dataFolder());
    }
    void cleanup() { w.reset(); }

    // TQ and TQX are chosen because one begins with the other: a compare that stopped at the
    // shorter text would mix them up. The caller may pass a code with or without its padding, so
    // "TQ" and "TQ " find the same row.
    void lookupsCompareTheWholePaddedCode() {
        addType(QStringLiteral("TQ"), QStringLiteral("Technical Query"));
        addType(QStringLiteral("TQX"), QStringLiteral("Other"));
        QCOMPARE(QueryTypes::description(db(), QStringLiteral("TQ")),
                 QStringLiteral("Technical Query"));
        QCOMPARE(QueryTypes::description(db(), QStringLiteral("TQ ")),
                 QStringLiteral("Technical Query"));
        QCOMPARE(QueryTypes::label(db(), QStringLiteral("TQX"), QStringLiteral("QUERYNO")),
                 QStringLiteral("Ref No."));
        QVERIFY(!QueryTypes::exists(db(), QStringLiteral("T")));
        // Stored codes are compared as they are; only typed ones are forced to upper case.
        QVERIFY(!QueryTypes::exists(db(), QStringLiteral("tq")));
        // The code is forced to upper case and filled with spaces to three characters, so "tq"
        // becomes "TQ ".
        QCOMPARE(QueryTypes::code(QStringLiteral("tq")), QStringLiteral("TQ "));

        // A code without a row gives empty labels, false flags and empty narratives.
        const Record none = QueryTypes::lookup(db(), QStringLiteral("ZZZ"));
        for (const QString &f : QueryTypes::sheetLabelFields() + QueryTypes::financialLabelFields())
            QCOMPARE(none.trimmed(f), QString());
        for (const QString &f : QueryTypes::simplifiedFlagFields())
            QVERIFY(!none.flag(f));
        // The untrimmed text is compared here: a narrative has no fixed width, so an empty one has
        // no padding either.
        QCOMPARE(none.text(QStringLiteral("ACTPRENAR")), QString());
        QCOMPARE(QueryTypes::label(db(), QStringLiteral("ZZZ"), QStringLiteral("DETAILS")),
                 QString());

        const QList<QueryTypes::ListEntry> list = QueryTypes::list(db());
        QCOMPARE(list.size(), 2);
        // The list hands out codes with their padding. A space sorts before a letter, so "TQ "
        // stands ahead of "TQX".
        QCOMPARE(list.at(0).code, QStringLiteral("TQ "));
        QCOMPARE(list.at(1).code, QStringLiteral("TQX"));
    }

    void addingATakenCodeWritesNothing() {
        addType(QStringLiteral("RFI"), QStringLiteral("First"));
        QCOMPARE(QueryTypes::add(
                     db(), QueryTypes::newType(QStringLiteral("RFI"), QStringLiteral("Second"))),
                 QueryTypes::AddResult::Exists);
        // Another workstation's connection adding the same code is refused by the key.
        auto other = ProjectDatabase::open(w->sv.datalocation, false);
        QCOMPARE(QueryTypes::add(
                     *other, QueryTypes::newType(QStringLiteral("RFI"), QStringLiteral("Third"))),
                 QueryTypes::AddResult::Exists);
        // Both refused calls must leave the first row untouched. An add that replaced the row
        // would also keep the count at 1, so the description is checked as well.
        QCOMPARE(Tables::count(db(), QueryTypes::table()), 1);
        QCOMPARE(QueryTypes::description(db(), QStringLiteral("RFI")), QStringLiteral("First"));
    }

    void storeAndRemove() {
        addType(QStringLiteral("SI"));
        addType(QStringLiteral("SQ"));
        QueryTypes::store(db(), QStringLiteral("SI"),
                          {{QStringLiteral("DETAILS"), QStringLiteral("  Indented")},
                           {QStringLiteral("SMCINO"), true},
                           {QStringLiteral("DESC"), QString(40, u'x')}});
        const Record si = QueryTypes::lookup(db(), QStringLiteral("SI"));
        // Leading spaces belong to the text: "  Indented" has 10 characters and is followed by 20
        // spaces to fill 30.
        QCOMPARE(si.text(QStringLiteral("DETAILS")), padded(QStringLiteral("  Indented"), 30));
        QVERIFY(si.flag(QStringLiteral("SMCINO")));
        // Text that is too long is cut, not refused: 40 characters go in and 30 are kept.
        QCOMPARE(si.text(QStringLiteral("DESC")), QString(30, u'x'));
        // SQ was not named in the store call, so its default label must still be there.
        QCOMPARE(QueryTypes::label(db(), QStringLiteral("SQ"), QStringLiteral("DETAILS")),
                 QStringLiteral("Details of Query"));

        // Removing a type leaves its sheets and its report titles alone.
        Record sheet(Schema::table(QStringLiteral("POPTQ")));
        // The sheet carries the removed code in TYPE, so a removal that reached into the sheets
        // would bring the count below down to 0.
        sheet.set(QStringLiteral("MADEBY"), QStringLiteral("ABC"));
        sheet.set(QStringLiteral("QUERYNO"), QStringLiteral("00001"));
        sheet.set(QStringLiteral("TYPE"), QStringLiteral("SI"));
        Tables::insert(db(), sheet);
        QueryTypes::storeReportTitle(db(), QStringLiteral("SI"), u'A', QStringLiteral("Kept"));
        QueryTypes::remove(db(), QStringLiteral("SI"));
        QVERIFY(!QueryTypes::exists(db(), QStringLiteral("SI")));
        QVERIFY(QueryTypes::exists(db(), QStringLiteral("SQ")));
        QCOMPARE(Tables::count(db(), Schema::table(QStringLiteral("POPTQ"))), 1);
        // If the title row had gone too, this would give the fallback for A, "All Records
        // Selected", instead of "Kept".
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("SI"), u'A'), QStringLiteral("Kept"));
    }

    // Uses a workplace of its own because the structure is settled when the database is made. The
    // new type row carries financial labels that this structure has no place for, and adding it
    // must succeed all the same. Reading such a label gives empty text.
    void olderStructureWithoutFinancialLabels() {
        Workplace old;
        old.makeProjectDatabase(old.dataFolder(), 100);
        Database &odb = old.context->project();
        QCOMPARE(QueryTypes::add(odb, QueryTypes::newType(QStringLiteral("RFI"), QString())),
                 QueryTypes::AddResult::Added);
        QCOMPARE(QueryTypes::label(odb, QStringLiteral("RFI"), QStringLiteral("VALUEEST")),
                 QString());
        // Storing a field that the structure lacks must return without an error and leave the rest
        // of the row as it was, which the MADEBY check then shows.
        QueryTypes::storeField(odb, QStringLiteral("RFI"), QStringLiteral("IMPACT"),
                               QStringLiteral("x"));
        QCOMPARE(QueryTypes::label(odb, QStringLiteral("RFI"), QStringLiteral("MADEBY")),
                 QStringLiteral("Originator"));
    }

    // newType only builds the row in memory, so the description is still unpadded here. Label text
    // read back from the table comes filled to 30 characters.
    void newTypeRow() {
        const Record r = QueryTypes::newType(QStringLiteral("rfi"), QStringLiteral("Requests"));
        QCOMPARE(r.text(QStringLiteral("CODE")), QStringLiteral("RFI"));
        QCOMPARE(r.text(QStringLiteral("DESC")), QStringLiteral("Requests"));
        // Eight of the financial fields start with a label. IMPACT, ACTIVITY and REVNO start
        // empty.
        const QMap<QString, QString> financial = {
            {QStringLiteral("VALUEEST"), QStringLiteral("Estimated Value")},
            {QStringLiteral("VALUERPT"), QStringLiteral("Reported Value")},
            {QStringLiteral("VALUECLI"), QStringLiteral("Client Offer")},
            {QStringLiteral("VALUEAGR"), QStringLiteral("Value Agreed")},
            {QStringLiteral("COSTEST"), QStringLiteral("Estimated Cost")},
            {QStringLiteral("COSTRPT"), QStringLiteral("Reported Cost")},
            {QStringLiteral("COSTSUB"), QStringLiteral("Sub-Con. Assessment")},
            {QStringLiteral("COSTAGR"), QStringLiteral("Cost Agreed")},
            {QStringLiteral("IMPACT"), QString()},
            {QStringLiteral("ACTIVITY"), QString()},
            {QStringLiteral("REVNO"), QString()}};
        for (auto it = financial.begin(); it != financial.end(); ++it)
            QCOMPARE(r.trimmed(it.key()), it.value());
        for (const QString &f : QueryTypes::simplifiedFlagFields() + QStringList{"FLAG"})
            QVERIFY(!r.flag(f));
        for (const QString &f : QueryTypes::narrativeFields())
            QCOMPARE(r.text(f), QString());
    }

    // The chosen column is the title given by default, and applied is the one given for
    // TitleRequest::TypeApplied. They are the same for A to E and differ for F alone.
    void fallbackTitles_data() {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("applied");
        QTest::newRow("A") << QChar(u'A') << "All Records Selected"
                           << "All Records Selected";
        QTest::newRow("B") << QChar(u'B') << "Overdue Records Only Selected"
                           << "Overdue Records Only Selected";
        // The space at the end is part of the title, and the compare is exact, so trimming the
        // fallback would fail this row.
        QTest::newRow("C") << QChar(u'C') << "Outstanding & Overdue "
                           << "Outstanding & Overdue ";
        QTest::newRow("D") << QChar(u'D') << "Returned Records Only Selected"
                           << "Returned Records Only Selected";
        QTest::newRow("E") << QChar(u'E') << "Reviewed but Not Returned Records"
                           << "Reviewed but Not Returned Records";
        QTest::newRow("F") << QChar(u'F') << "Any Not Returned to Originator"
                           << "Any Not Returned Records";
    }

    void fallbackTitles() {
        QFETCH(QChar, letter);
        QFETCH(QString, chosen);
        QFETCH(QString, applied);
        addType(QStringLiteral("TQ"));
        // A title stored for another type or another letter is not this one's.
        QueryTypes::storeReportTitle(db(), QStringLiteral("TQX"), letter, QStringLiteral("No"));
        // The other letter is B when A is tested and A otherwise, so TQ always has a stored title
        // that must not be picked up.
        QueryTypes::storeReportTitle(db(), QStringLiteral("TQ"), letter == u'A' ? u'B' : u'A',
                                     QStringLiteral("No"));
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("TQ"), letter), chosen);
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("TQ"), letter,
                                         QueryTypes::TitleRequest::TypeApplied),
                 applied);
        // Reports stored rows only, so it stays false although reportTitle has just returned a
        // text.
        QVERIFY(!QueryTypes::hasReportTitle(db(), QStringLiteral("TQ"), letter));

        QueryTypes::storeReportTitle(db(), QStringLiteral("TQ"), letter, QStringLiteral("Mine"));
        // A stored title wins for both kinds of request, so even the two wordings of F give way to
        // "Mine".
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("TQ"), letter),
                 QStringLiteral("Mine"));
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("TQ"), letter,
                                         QueryTypes::TitleRequest::TypeApplied),
                 QStringLiteral("Mine"));
    }

    void storingTitles() {
        const TableDef &titles = Schema::table(QStringLiteral("POPTQTIT"));
        QueryTypes::storeReportTitle(db(), QStringLiteral("RFI"), u'F', QStringLiteral("One"));
        QueryTypes::storeReportTitle(db(), QStringLiteral("RFI"), u'F', QString(60, u'y'));
        // The second store for the same code and letter updates the row instead of adding another.
        QCOMPARE(Tables::count(db(), titles), 1);
        // The result can be dereferenced because the count has just been found to be 1; QCOMPARE
        // would have left the test otherwise.
        const Record row = *Tables::selectOne(db(), titles);
        QCOMPARE(row.text(QStringLiteral("CODE")), QStringLiteral("RFI"));
        // The letter is stored in a column three characters wide, so F comes back with two spaces.
        QCOMPARE(row.text(QStringLiteral("RPTOPT")), QStringLiteral("F  "));
        QCOMPARE(row.text(QStringLiteral("DESC")), QString(50, u'y'));

        // A stored empty title is a title: no fallback.
        QueryTypes::storeReportTitle(db(), QStringLiteral("RFI"), u'F', QString());
        QCOMPARE(QueryTypes::reportTitle(db(), QStringLiteral("RFI"), u'F'), QString());

        // Rows that came twice with default data are both updated.
        Tables::insert(db(), row);
        QueryTypes::storeReportTitle(db(), QStringLiteral("RFI"), u'F', QStringLiteral("Two"));
        // The condition goes to the database as written, so the value must be padded to 50 by
        // hand. DESC is an SQL keyword and needs its quotes.
        QCOMPARE(Tables::count(db(), titles, QStringLiteral("WHERE \"DESC\" = ?"),
                               {padded(QStringLiteral("Two"), 50)}),
                 2);
    }

    void narrativeText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        // Each CR LF pair becomes one line feed, so the three breaks stay three and the blank line
        // survives.
        QTest::newRow("crlf") << "One\r\n\r\nThree\r\n"
                              << "One\n\nThree\n";
        QTest::newRow("lone breaks") << "A\nB\rC"
                                     << "A\nB\nC";
        QTest::newRow("quotes and escapes kept") << "It's \"%/C%\"  "
                                                 << "It's \"%/C%\"  ";
    }

    void narrativeText() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(QueryTypes::narrativeForEditor(stored), shown);
        // Unchanged text keeps its stored form exactly; changed text gets CR LF line breaks.
        QCOMPARE(QueryTypes::narrativeFromEditor(shown, stored), stored);
        // One change rewrites the breaks of the whole text, not just the new one: for "A\nB\rC"
        // the result is A, B, C and more, each parted by CR LF, and the lone breaks are gone.
        QString changed = shown + QStringLiteral("\nmore");
        QCOMPARE(QueryTypes::narrativeFromEditor(changed, stored),
                 QString(changed).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    }
};

// The moc file is included after this because the Q_OBJECT class is declared in a source file
// instead of a header.
QTEST_MAIN(TestQueryTypes)
#include "tst_querytypes.moc"
