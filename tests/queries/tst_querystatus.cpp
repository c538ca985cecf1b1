/*
 * Checks the texts that QueryStatus builds for a sheet against a small project database. Before
 * each test row, init fills a fresh Workplace with one sheet type, two companies and recipients of
 * several sheets, and the tests read it back through db(). The expected strings depend on those
 * rows, so a change in init usually means changing the strings too. The date-based status is the
 * exception: it is worked out from its arguments or from a Record that is never inserted.
 */
#include "core/queries/querystatus.h"
#include "storage/memotext.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QTest>

// The status word of a sheet and the recipient, comment and type texts that the report
// layouts print as they come.
class TestQueryStatus : public QObject {
    Q_OBJECT

private:
    // Owns the database of the current test row. It is empty outside init and cleanup, so nothing
    // may call db() before init has run.
    std::unique_ptr<Workplace> w;

    // Looked up through w on each call, so that a test which replaces w reaches the new database
    // and not the one before.
    Database &db() { return w->context->project(); }

    // Adds one recipient row to a sheet. The key parts go in unpadded, while the tests query with
    // both padded and trimmed ones. The comments pass through encodeText, so quotes, percent signs
    // and line breaks in them must come back unchanged from the remarks.
    void addRecipient(const QString &type, const QString &madeby, const QString &queryno,
                      const QString &level, const QString &nameref, bool dealtWith,
                      const QString &comments = {}) {
        Record r(Schema::table(QStringLiteral("POPTQACT")));
        r.set(QStringLiteral("TYPE"), type)
            .set(QStringLiteral("MADEBY"), madeby)
            .set(QStringLiteral("QUERYNO"), queryno)
            .set(QStringLiteral("LEVEL"), level)
            .set(QStringLiteral("NAMEREF"), nameref)
            .set(QStringLiteral("DEALTWITH"), dealtWith)
            .set(QStringLiteral("COMMENTS"), encodeText(comments));
        Tables::insert(db(), r);
    }

    // Gives a recipient reference its full name. XYZ deliberately has no such row here, which is
    // why its name prints as 50 blanks in the full action list.
    void addCompany(const QString &ref, const QString &name) {
        Record r(Schema::table(QStringLiteral("POPNM")));
        r.set(QStringLiteral("NAMEREF"), ref).set(QStringLiteral("NAME"), name);
        Tables::insert(db(), r);
    }

    // Brings a key part or reference to eight characters, so "ORIG" becomes "ORIG" and four
    // blanks.
    static QString p8(const QString &text) { return padded(text, 8); }

private slots:
    // Qt Test calls this before each test function and each of its data rows, so no row sees what
    // another one left. The project database has to be made before the first insert.
    void init() {
        w = std::make_unique<Workplace>();
        w->makeProjectDatabase(w->dataFolder());

        Record type(Schema::table(QStringLiteral("POPTQTYP")));
        // SISSUDATE stays unset for the test of a false flag. The action narrative is stored with
        // its quotes already escaped as %/Q%, which shows which calls unescape it and which hand
        // it over as it is.
        type.set(QStringLiteral("CODE"), QStringLiteral("TQ"))
            .set(QStringLiteral("DESC"), QStringLiteral("Technical Query"))
            .set(QStringLiteral("MADEBY"), QStringLiteral("Originator"))
            .set(QStringLiteral("SDATERECD"), true)
            .set(QStringLiteral("ACTPRENAR"), QStringLiteral("Please reply.\r\nSay %/Q%yes%/Q%"))
            .set(QStringLiteral("FURPRENAR"), QStringLiteral("For information"));
        Tables::insert(db(), type);

        addCompany(QStringLiteral("ABC"), QStringLiteral("Abc Builders Ltd"));
        addCompany(QStringLiteral("FUR1"), QStringLiteral("Further & Sons"));
        // Inserted out of order: the texts follow POPTQACT1, not the order of entry.
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIG"), QStringLiteral("00001"),
                     QStringLiteral("A"), QStringLiteral("XYZ"), false);
        // The trailing blank line in these comments is there to be dropped: the remarks must end
        // with one line break after the last text line.
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIG"), QStringLiteral("00001"),
                     QStringLiteral("A"), QStringLiteral("ABC"), true,
                     QStringLiteral("Line 1\r\nIt's \"ok\" 100%\r\n\r\n"));
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIG"), QStringLiteral("00001"),
                     QStringLiteral(" "), QStringLiteral("FUR1"), false,
                     QStringLiteral("Further\tnote"));
        // A recipient without a reference. It shares the blank level with FUR1 but must appear
        // neither in the action lists nor in the remarks.
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIG"), QStringLiteral("00001"),
                     QStringLiteral(" "), QString(), true, QStringLiteral("no reference"));
        // Rows of other sheets that share a part of the key.
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIG"), QStringLiteral("00002"),
                     QStringLiteral("A"), QStringLiteral("OTHER"), true, QStringLiteral("x"));
        addRecipient(QStringLiteral("RFI"), QStringLiteral("ORIG"), QStringLiteral("00001"),
                     QStringLiteral("A"), QStringLiteral("OTHER"), true, QStringLiteral("x"));
        // ORIGIN begins with ORIG, so a lookup that matched only the start of the originator would
        // wrongly bring in OTHER.
        addRecipient(QStringLiteral("TQ"), QStringLiteral("ORIGIN"), QStringLiteral("00001"),
                     QStringLiteral("A"), QStringLiteral("OTHER"), true, QStringLiteral("x"));
    }
    void cleanup() { w.reset(); }

    // The due date itself still counts as outstanding: with 15 March 2024 due, the status turns to
    // overdue on 16 March. A missing due date wins over both return dates, and without the
    // actionee's return the originator's date changes nothing. Once both are back the status is
    // empty, however late. An empty as-at date never makes a sheet overdue.
    void tqStatus_data() {
        QTest::addColumn<QDate>("dueBack");
        QTest::addColumn<QDate>("byActionee");
        QTest::addColumn<QDate>("toOriginator");
        QTest::addColumn<QDate>("asAt");
        QTest::addColumn<QString>("status");
        const QDate due(2024, 3, 15);
        const QDate none;
        QTest::newRow("no due date") << none << none << none << due << "No Return Date Specified";
        QTest::newRow("no due date, both returned")
            << none << due << due << due << "No Return Date Specified";
        QTest::newRow("due on the as-at date")
            << due << none << none << due << "Outstanding from Actionee";
        QTest::newRow("due the day before")
            << due << none << none << due.addDays(1) << "Overdue from Actionee";
        QTest::newRow("due later")
            << due << none << none << due.addDays(-30) << "Outstanding from Actionee";
        QTest::newRow("returned to originator only")
            << due << none << due << due.addDays(1) << "Overdue from Actionee";
        QTest::newRow("back from actionee, due today")
            << due << due << none << due << "Outstanding Return to Orig.";
        QTest::newRow("back from actionee, past due")
            << due << due.addDays(-1) << none << due.addDays(1) << "Overdue Return to Orig.";
        QTest::newRow("both returned, long after") << due << due << due << due.addYears(5) << "";
        QTest::newRow("both returned, before due") << due << due << due << due.addDays(-9) << "";
        QTest::newRow("empty as-at date")
            << due << none << none << none << "Outstanding from Actionee";
    }
    void tqStatus() {
        QFETCH(QDate, dueBack);
        QFETCH(QDate, byActionee);
        QFETCH(QDate, toOriginator);
        QFETCH(QDate, asAt);
        QFETCH(QString, status);
        QCOMPARE(QueryStatus::tqStatus(dueBack, byActionee, toOriginator, asAt), status);

        // The overload taking a record must agree with the one taking dates. The three field names
        // are easy to mix up: RETNDATE is the due date, RETEDATE the actionee's return and
        // RETURNDATE the return to the originator.
        Record sheet(Schema::table(QStringLiteral("POPTQ")));
        sheet.set(QStringLiteral("RETNDATE"), dueBack)
            .set(QStringLiteral("RETEDATE"), byActionee)
            .set(QStringLiteral("RETURNDATE"), toOriginator);
        QCOMPARE(QueryStatus::tqStatus(sheet, asAt), status);
    }

    // An asterisk marks a dealt-with recipient in the short list, a blank any other; the full list
    // puts (D/W) after the name instead. An empty level selects both levels, and the blank level
    // sorts before A. "AA" must find nothing rather than be shortened to A.
    void actionLists_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("actionFull");
        // The reference takes eight characters and the name 50, so the columns line up even when
        // no name is found.
        const QString abc = QStringLiteral("ABC      - ") + padded("Abc Builders Ltd", 50);
        const QString xyz = QStringLiteral("XYZ      - ") + QString(50, u' ');
        const QString fur = QStringLiteral("FUR1     - ") + padded("Further & Sons", 50);
        QTest::newRow("actionees") << "A"
                                   << "*ABC     \r\n XYZ     " << abc + " (D/W)\r\n" + xyz;
        QTest::newRow("further action") << " "
                                        << " FUR1    " << fur;
        QTest::newRow("both levels, further first")
            << ""
            << " FUR1    \r\n*ABC     \r\n XYZ     " << fur + "\r\n" + abc + " (D/W)\r\n" + xyz;
        QTest::newRow("no such level") << "B"
                                       << ""
                                       << "";
        QTest::newRow("longer than the level") << "AA"
                                               << ""
                                               << "";
    }
    void actionLists() {
        QFETCH(QString, level);
        QFETCH(QString, action);
        QFETCH(QString, actionFull);
        const QString t = QStringLiteral("TQ "), m = p8("ORIG"), q = p8("00001");
        QCOMPARE(QueryStatus::getTqAction(db(), t, m, q, level), action);
        QCOMPARE(QueryStatus::getTqActionFull(db(), t, m, q, level), actionFull);
        // Trimmed arguments find the same sheet.
        QCOMPARE(QueryStatus::getTqAction(db(), "TQ", "ORIG", "00001", level), action);
    }

    void remarks() {
        const QString t = QStringLiteral("TQ "), m = p8("ORIG"), q = p8("00001");
        // FUR1's note has no line break of its own and gains one, while ABC's surplus one is
        // dropped. Each block thus ends in a single break, and the extra one between blocks leaves
        // an empty line.
        const QString fur = QStringLiteral("FUR1     : \r\nFurther\tnote\r\n");
        const QString abc =
            QStringLiteral("ABC      (Dealt With) : \r\nLine 1\r\nIt's \"ok\" 100%\r\n");
        // Further action before the actionees; XYZ (no comments) and the row without a
        // reference are left out; the level is not used.
        for (const QString &level : {QString(), QStringLiteral("A"), QStringLiteral(" ")})
            QCOMPARE(QueryStatus::getTqRemarks(db(), t, m, q, level), fur + "\r\n" + abc);

        // These headings differ from the ones above: no blank after the colon and no dealt-with
        // mark, even for ABC. Here the level does select the rows.
        const QString furByLevel = QStringLiteral("FUR1     :\r\nFurther\tnote\r\n");
        const QString abcByLevel = QStringLiteral("ABC      :\r\nLine 1\r\nIt's \"ok\" 100%\r\n");
        QCOMPARE(QueryStatus::getTqRemarksByLevel(db(), t, m, q, "A"), abcByLevel);
        QCOMPARE(QueryStatus::getTqRemarksByLevel(db(), t, m, q, " "), furByLevel);
        QCOMPARE(QueryStatus::getTqRemarksByLevel(db(), t, m, q, ""),
                 furByLevel + "\r\n" + abcByLevel);
    }

    void sheetWithoutRecipients() {
        const QString t = QStringLiteral("TQ "), m = p8("NOBODY"), q = p8("00001");
        QCOMPARE(QueryStatus::getTqAction(db(), t, m, q, ""), QString());
        QCOMPARE(QueryStatus::getTqActionFull(db(), t, m, q, ""), QString());
        QCOMPARE(QueryStatus::getTqRemarks(db(), t, m, q, ""), QString());
        QCOMPARE(QueryStatus::getTqRemarksByLevel(db(), t, m, q, ""), QString());
        // An originator longer than its field names no sheet, not a cut-off one.
        QCOMPARE(QueryStatus::getTqAction(db(), t, "ORIG00001", q, ""), QString());
    }

    // Fallbacks depend on the kind of field. For an unknown type, text comes back as blanks at
    // full width, a flag as false and a memo as an empty string; an unknown field name also gives
    // an empty string.
    void typeField_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text as stored") << "TQ "
                                        << "DESC" << QVariant(padded("Technical Query", 30));
        QTest::newRow("name in lower case") << "TQ"
                                            << "madeby" << QVariant(padded("Originator", 30));
        QTest::newRow("flag") << "TQ "
                              << "SDATERECD" << QVariant(true);
        QTest::newRow("flag not set") << "TQ "
                                      << "SISSUDATE" << QVariant(false);
        QTest::newRow("memo unescaped")
            << "TQ "
            << "ACTPRENAR" << QVariant(QStringLiteral("Please reply.\r\nSay \"yes\""));
        QTest::newRow("no such field") << "TQ "
                                       << "NOSUCH" << QVariant(QString());
        QTest::newRow("unknown type, text") << "ZZZ"
                                            << "DESC" << QVariant(QString(30, u' '));
        QTest::newRow("unknown type, flag") << "ZZZ"
                                            << "SDATERECD" << QVariant(false);
        QTest::newRow("unknown type, memo") << "ZZZ"
                                            << "FURPRENAR" << QVariant(QString());
    }
    void typeField() {
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const QVariant result = QueryStatus::tqTypeField(db(), type, field);
        // Compared separately because QVariant treats equal numbers of different types as equal:
        // true and 1 would pass the value check alone.
        QCOMPARE(result.typeId(), value.typeId());
        QCOMPARE(result, value);
    }

    void typeFieldOfAnOlderStructure() {
        // Replaces the database from init, so the TQ row inserted below is the only type in it.
        // IMPACT is never set and must read as 30 blanks, not as the empty string of an unknown
        // field name.
        w = std::make_unique<Workplace>();
        w->makeProjectDatabase(w->dataFolder(QStringLiteral("OLD")), 100);
        Record type(Schema::table(QStringLiteral("POPTQTYP")));
        type.set(QStringLiteral("CODE"), QStringLiteral("TQ"));
        Tables::insert(db(), type);
        QCOMPARE(QueryStatus::tqTypeField(db(), "TQ ", "IMPACT"), QVariant(QString(30, u' ')));
    }

    void typeDescriptionAndNarratives() {
        QCOMPARE(QueryStatus::getTqDescByType(db(), "TQ "), padded("Technical Query", 30));
        QCOMPARE(QueryStatus::getTqDescByType(db(), "TQ"), padded("Technical Query", 30));
        QCOMPARE(QueryStatus::getTqDescByType(db(), "ZZZ"), QString(30, u' '));

        // The narratives come as stored: they are kept unescaped.
        QCOMPARE(QueryStatus::getPreNarByTqTyp(db(), "TQ ", "A"),
                 QStringLiteral("Please reply.\r\nSay %/Q%yes%/Q%"));
        // Only level A picks the action narrative. Other levels, the empty one included, get the
        // further one, and an unknown type gives an empty string.
        QCOMPARE(QueryStatus::getPreNarByTqTyp(db(), "TQ ", "B"),
                 QStringLiteral("For information"));
        QCOMPARE(QueryStatus::getPreNarByTqTyp(db(), "TQ ", ""), QString("For information"));
        QCOMPARE(QueryStatus::getPreNarByTqTyp(db(), "ZZZ", "A"), QString());
    }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQueryStatus)
#include "tst_querystatus.moc"
