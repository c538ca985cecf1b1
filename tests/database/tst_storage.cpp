/*
 * Writes records to a freshly made project database and reads them back, both as records and with
 * plain SQL, so that the conversion and the form in the file are checked separately. Each test
 * gets its own workplace from init, and most work on the project that workplace has open. The key
 * test opens two further connections to the same folder, and the last test swaps in a database
 * with an older structure.
 */
#include "base/errors.h"
#include "storage/projectdatabase.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"
#include "workplace.h"

#include <QTest>

// The stored form of every field type, the keys the database keeps unique, and the system
// parameter routines.
class TestStorage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Workplace> w;
    QString folder;

private slots:
    void init() {
        w = std::make_unique<Workplace>();
        // The quotes, dollar sign, blank and umlaut in the folder name make each test also prove
        // that paths with such characters work.
        folder = w->dataFolder(QStringLiteral("P $'\"x ü"));
        w->makeProjectDatabase(folder);
    }
    void cleanup() { w.reset(); }

    void fieldsRoundTripInTheirStoredForm() {
        Database &db = w->context->project();
        const TableDef &poptq = Schema::table(QStringLiteral("POPTQ"));
        Record r(poptq);
        // Values are given shorter or longer than their fields on purpose: text is padded with
        // blanks or cut to the width of the field when stored.
        r.set(QStringLiteral("MADEBY"), QStringLiteral("abc"))
            .set(QStringLiteral("QUERYNO"), QStringLiteral("00001"))
            .set(QStringLiteral("TYPE"), QStringLiteral("TQ"))
            .set(QStringLiteral("MCINO"), QStringLiteral("ÄÖÜ longer than fifteen chars"))
            .set(QStringLiteral("DATERECD"), QDate(2024, 2, 29))
            .set(QStringLiteral("DEALTWITH"), true)
            .set(QStringLiteral("VALUEEST"), qint64(99999999999))
            .set(QStringLiteral("IMPACT"), QStringLiteral("line 1\r\nline \"2\" 'x'"));
        Tables::insert(db, r);

        const auto back = Tables::selectOne(db, poptq);
        QVERIFY(back);
        QCOMPARE(back->text(QStringLiteral("MADEBY")), QStringLiteral("abc     "));
        QCOMPARE(back->text(QStringLiteral("TYPE")), QStringLiteral("TQ "));
        // Fifteen characters are kept. The three umlauts take two bytes each in UTF-8, so a cut
        // counted in bytes would end earlier.
        QCOMPARE(back->text(QStringLiteral("MCINO")), QStringLiteral("ÄÖÜ longer than"));
        QCOMPARE(back->date(QStringLiteral("DATERECD")), QDate(2024, 2, 29));
        QVERIFY(back->date(QStringLiteral("ISSUDATE")).isNull());
        QVERIFY(back->flag(QStringLiteral("DEALTWITH")));
        QCOMPARE(back->number(QStringLiteral("VALUEEST")), qint64(99999999999));
        QCOMPARE(back->text(QStringLiteral("IMPACT")), QStringLiteral("line 1\r\nline \"2\" 'x'"));
        // Dates are stored as text in the order year, month, day, and a date that was never set as
        // an empty text. Were it NULL, the whole joined value would be NULL too.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT DATERECD || '|' || ISSUDATE FROM POPTQ")).toString(),
            QStringLiteral("20240229|"));
        // The empty date sorts before every other date.
        QCOMPARE(db.scalar(QStringLiteral("SELECT min(DATERECD) < '19000101' FROM POPTQ "
                                          "WHERE ISSUDATE = ''"))
                     .toInt(),
                 0);
    }

    void amountsWiderThanTheirFieldAreRefused() {
        Database &db = w->context->project();
        const TableDef &poptq = Schema::table(QStringLiteral("POPTQ"));
        Record r(poptq);
        r.set(QStringLiteral("MADEBY"), QStringLiteral("A"))
            .set(QStringLiteral("VALUEEST"), qint64(100000000000));
        // 99999999999, with eleven digits, still fits in the test above; this amount has twelve.
        // The insert throws and leaves no row, instead of cutting the number.
        QVERIFY_THROWS_EXCEPTION(FieldOverflowError, Tables::insert(db, r));
        QCOMPARE(Tables::count(db, poptq), 0);
    }

    void uniqueKeysHoldAcrossTwoConnections_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("keyFields");
        QTest::newRow("company") << "POPNM" << QStringList{"NAMEREF"};
        QTest::newRow("query") << "POPTQ" << QStringList{"MADEBY", "TYPE", "QUERYNO"};
        QTest::newRow("recipient")
            << "POPTQACT" << QStringList{"TYPE", "MADEBY", "QUERYNO", "LEVEL", "NAMEREF"};
        QTest::newRow("type") << "POPTQTYP" << QStringList{"CODE"};
    }
    void uniqueKeysHoldAcrossTwoConnections() {
        QFETCH(QString, table);
        QFETCH(QStringList, keyFields);
        const TableDef &def = Schema::table(table);
        Record r(def);
        // Only the key fields are filled, all with "K", so the second insert can clash on nothing
        // but the key.
        for (const QString &f : keyFields)
            r.set(f, QStringLiteral("K"));
        // The second connection has not seen the first insert in its own memory, so the refusal
        // has to come from the shared database.
        auto first = ProjectDatabase::open(folder);
        auto second = ProjectDatabase::open(folder);
        Tables::insert(*first, r);
        QVERIFY_THROWS_EXCEPTION(DuplicateKeyError, Tables::insert(*second, r));
        QCOMPARE(Tables::count(*first, def), 1);
    }

    void systemParameters() {
        Database &db = w->context->project();
        const QString z = QStringLiteral("0");
        // A parameter that does not exist reads as 30 blanks, the full width of the description,
        // and its flag as false. Neither is an error.
        QCOMPARE(SystemParameters::getDescByRef(db, z, QStringLiteral("XX")), QString(30, u' '));
        QVERIFY(!SystemParameters::getFlagByRef(db, z, QStringLiteral("XX")));
        const TableDef &poppm = Schema::table(QStringLiteral("POPPM"));
        const qint64 before = Tables::count(db, poppm);
        QCOMPARE(SystemParameters::setDescByRef(db, z, QStringLiteral("XX"), QStringLiteral("a")),
                 padded(QStringLiteral("a"), 30));
        SystemParameters::setDescByRef(db, z, QStringLiteral("XX"), QStringLiteral("b"));
        // The first call adds the row and the second changes it, so the table grows by one and not
        // by two.
        QCOMPARE(Tables::count(db, poppm), before + 1);
        QCOMPARE(SystemParameters::getDescByRef(db, z, QStringLiteral("XX")).trimmed(),
                 QStringLiteral("b"));
        SystemParameters::setFlagByRef(db, z, QStringLiteral("XX"), true);
        SystemParameters::setMappedToByRef(db, z, QStringLiteral("XX"), QStringLiteral(" 7"));
        QVERIFY(SystemParameters::getFlagByRef(db, z, QStringLiteral("XX")));
        QCOMPARE(SystemParameters::getMapByRef(db, z, QStringLiteral("XX")), QStringLiteral(" 7"));
        // Flag and mapping go into the row that holds the description, so the count stays the
        // same.
        QCOMPARE(Tables::count(db, poppm), before + 1);
    }

    void olderStructureReadsMissingFieldsAsEmpty() {
        const QString old = w->dataFolder(QStringLiteral("OLD"));
        // 100 stands for structure 1.00, which has no VALUEEST column in POPTQ yet.
        w->makeProjectDatabase(old, 100);
        Database &db = w->context->project();
        const TableDef &poptq = Schema::table(QStringLiteral("POPTQ"));
        Record r(poptq);
        r.set(QStringLiteral("MADEBY"), QStringLiteral("A"))
            .set(QStringLiteral("VALUEEST"), qint64(5));
        Tables::insert(db, r);
        const auto back = Tables::selectOne(db, poptq);
        QVERIFY(back);
        // The 5 is dropped without an error, since there is no column to hold it, and the field
        // reads back as 0. Code that writes to an older structure gets no warning of this.
        QCOMPARE(back->number(QStringLiteral("VALUEEST")), qint64(0));
        QVERIFY(!db.columns(QStringLiteral("POPTQ")).contains(QStringLiteral("VALUEEST")));
    }
};

// Starts a full application object, unlike the guiless variant used for the memo text tests.
QTEST_MAIN(TestStorage)
#include "tst_storage.moc"
