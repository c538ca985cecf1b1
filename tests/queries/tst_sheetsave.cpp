/*
 * Exercises SheetSave against a fresh fixture database for each test function and each data row.
 * Validation and the offer of response days are checked through data tables, while the save tests
 * write to the database and read the sheet and the company's days back. Most saves go through a
 * helper that reads the sheet first, so they start from current data; the test of competing edits
 * calls SheetSave::save itself with an older record. Refused, outdated and failed saves are each
 * checked for leaving both the sheet and the company's days as they were.
 */
#include "base/errors.h"
#include "core/app/appcontext.h"
#include "core/queries/sheetsave.h"
#include "registerfixture.h"

#include <QTest>

using QuerySheets::SheetKey;
using Result = SheetSave::Outcome::Result;

// The rules of saving a sheet's edits: the details a type asks for, the response days offered
// to the originator's company, and the one transaction that stores the sheet and the company's
// days together.
class TestSheetSave : public QObject {
    Q_OBJECT

private:
    // Built in init() and dropped in cleanup(), so it is null outside a running test; nothing a
    // test stores reaches the next one.
    std::unique_ptr<RegisterFixture> f;
    // The one sheet init() stores, with the details "stored" and no due date.
    const SheetKey sheet = RegisterFixture::key("ABC", "TQ", "00001");

    // The received date is fixed, so the due date alone decides the response time. Leaving due out
    // gives a null date, meaning no due date. Details are passed as plain text, whereas the stored
    // column is compared through uncodeText().
    static SheetSave::Edits edits(const QString &details, const QDate &due = {}) {
        SheetSave::Edits e;
        e.daterecd = QDate(2024, 3, 4); // a Monday
        e.retndate = due;
        e.details = details;
        e.mcino = QStringLiteral("M-1");
        return e;
    }
    const WorkingCalendar &calendar() { return f->w->context->calendar(); }
    // A save of edits made on the sheet as it is stored now (or on an empty sheet when there is
    // none).
    SheetSave::Outcome save(const SheetKey &key, const SheetSave::Edits &e,
                            std::optional<int> days = std::nullopt) {
        // Reading immediately before saving makes the record and the original edits match the
        // stored row, so this helper doesn't provoke a Changed result. For a missing sheet the
        // empty record lets the save run and report SheetGone.
        const Record asRead =
            QuerySheets::read(f->db(), key).value_or(Record(QuerySheets::table()));
        return SheetSave::save(f->db(), key, asRead, SheetSave::editsOf(asRead), e, days);
    }

private slots:
    // ABC starts with 7 response days and XYZ with 0, which the offers below depend on. TQ asks
    // for details; SI is set up so that it doesn't.
    void init() {
        f = std::make_unique<RegisterFixture>();
        f->addCompany("ABC", "AB", 7);
        f->addCompany("XYZ", "", 0);
        f->addType("TQ");
        f->addType("SI", {"DETAILS"});
        f->addSheet("ABC", "TQ", "00001", {{"DETAILS", encodeText("stored")}});
    }
    void cleanup() { f.reset(); }

    void validate_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("problem");
        // The message quotes the label the fixture gives the field, not a fixed name.
        const QString missing = QStringLiteral("The 'Label DETAILS' Must be Completed");
        QTest::newRow("labelled, typed") << "TQ"
                                         << "text" << QString();
        QTest::newRow("labelled, empty") << "TQ"
                                         << "" << missing;
        QTest::newRow("labelled, blanks and line breaks") << "TQ"
                                                          << "   \n  \r\n"
                                                          << missing;
        QTest::newRow("not labelled, empty") << "SI"
                                             << "" << QString();
        // A type that isn't registered has no label to ask for, so empty details pass.
        QTest::newRow("no such type") << "ZZ"
                                      << "" << QString();
    }
    void validate() {
        QFETCH(QString, type);
        QFETCH(QString, details);
        QFETCH(QString, problem);
        const SheetKey key = RegisterFixture::key("ABC", type, "00001");
        // No problem comes back as an empty optional, turned into the empty string the passing
        // rows expect.
        QCOMPARE(SheetSave::validate(f->db(), key, edits(details)).value_or(QString()), problem);
    }

    // Offers run from 1 to 99 days. Counting Monday to Friday from 4 March 2024, 20 full weeks end
    // on Monday 22 July, which is 100 days and too many; Friday 19 July is 99 and still offered.
    // 13 March is 7 days, equal to what ABC already has, so there is nothing to offer.
    void daysToOffer_data() {
        QTest::addColumn<QString>("originator");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("days");    // the response time of the edits
        QTest::addColumn<int>("offered"); // -1: none
        QTest::newRow("0 days") << "ABC" << QDate(2024, 3, 4) << 0 << -1;
        QTest::newRow("1 day") << "ABC" << QDate(2024, 3, 5) << 1 << 1;
        QTest::newRow("99 days") << "ABC" << QDate(2024, 7, 19) << 99 << 99;
        QTest::newRow("100 days") << "ABC" << QDate(2024, 7, 22) << 100 << -1;
        QTest::newRow("the company's own") << "ABC" << QDate(2024, 3, 13) << 7 << -1;
        QTest::newRow("no due date") << "ABC" << QDate() << 0 << -1;
        QTest::newRow("company without days") << "XYZ" << QDate(2024, 3, 6) << 2 << 2;
        QTest::newRow("no such company") << "NOBODY" << QDate(2024, 3, 6) << 2 << -1;
    }
    void daysToOffer() {
        QFETCH(QString, originator);
        QFETCH(QDate, due);
        QFETCH(int, days);
        QFETCH(int, offered);
        const SheetKey key = RegisterFixture::key(originator, "TQ", "00002");
        // The sheet must exist, even for the originator without a company, or the missing sheet
        // alone would give no offer and hide the rule under test.
        f->addSheet(originator, "TQ", "00002");
        const SheetSave::Edits e = edits("text", due);
        // Confirms the row's day count first, so a wrong calendar result isn't mistaken for a
        // wrong offer.
        QCOMPARE(SheetSave::responseDays(calendar(), e.daterecd, e.retndate), days);
        QCOMPARE(SheetSave::daysToOffer(f->db(), calendar(), key, e).value_or(-1), offered);
    }

    // 6 March is 2 days, which differs from ABC's 7 and would be offered if the sheet existed; its
    // absence is the only reason for none.
    void noDaysAreOfferedForASheetDeletedElsewhere() {
        const SheetKey gone = RegisterFixture::key("ABC", "TQ", "00009");
        QVERIFY(
            !SheetSave::daysToOffer(f->db(), calendar(), gone, edits("text", QDate(2024, 3, 6))));
    }

    void saveStoresTheSheetAndTheCompanysDays() {
        const SheetSave::Outcome outcome = save(sheet, edits("new text", QDate(2024, 3, 20)), 12);
        QVERIFY(outcome.saved());
        QVERIFY(outcome.problem.isEmpty());
        const Record stored = f->sheet(sheet);
        // Memo text is compared in the form memoTrim() gives it, since the stored text needn't
        // match the typed text exactly.
        QCOMPARE(uncodeText(stored.text("DETAILS")), memoTrim("new text"));
        QCOMPARE(stored.date("RETNDATE"), QDate(2024, 3, 20));
        QCOMPARE(stored.trimmed("MCINO"), QStringLiteral("M-1"));
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 12);

        // Without days the company keeps its own.
        QVERIFY(save(sheet, edits("again", QDate(2024, 3, 6))).saved());
        // The new due date is 2 days away, yet the company stays at 12: its days change only when
        // they are passed to the save.
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 12);
    }

    void aFailedCompanyWriteLeavesTheSheetUnwritten() {
        if (Workplace::testingOnServer())
            QSKIP("the failure is made by an SQLite trigger");
        // The trigger lets the sheet's own write through and aborts the update of the company
        // table, so the failure strikes between the two halves of the save.
        f->db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON POPNM BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(TollivantError,
                                 save(sheet, edits("new text", QDate(2024, 3, 20)), 12));
        // The transaction must be closed by the time the exception arrives; otherwise the reads
        // below would run inside it and later work would join it.
        QVERIFY(!f->db().inTransaction());
        const Record stored = f->sheet(sheet);
        QCOMPARE(uncodeText(stored.text("DETAILS")), memoTrim("stored"));
        QVERIFY(stored.date("RETNDATE").isNull());
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);
    }

    // Another user stored the further action while this one edited the due date: nothing is
    // stored, their version comes back, and a save over it writes the due date and the days
    // alone.
    void aSheetChangedElsewhereIsNotOverwritten() {
        // Kept from before the other user's save, so it is out of date when it is passed in below.
        const Record asRead = f->sheet(sheet);
        const SheetSave::Edits original = SheetSave::editsOf(asRead);
        SheetSave::Edits mine = original;
        mine.retndate = QDate(2024, 3, 20);
        QVERIFY(save(sheet,
                     [&] {
                         SheetSave::Edits theirs = SheetSave::editsOf(f->sheet(sheet));
                         theirs.further = "theirs";
                         return theirs;
                     }())
                    .saved());

        SheetSave::Outcome outcome = SheetSave::save(f->db(), sheet, asRead, original, mine, 12);
        QCOMPARE(outcome.result, Result::Changed);
        QCOMPARE(
            outcome.problem,
            QStringLiteral("This sheet was changed by another user while you were editing it"));
        QCOMPARE(uncodeText(outcome.theirs->text("FURTHER")), memoTrim("theirs"));
        QVERIFY(f->sheet(sheet).date("RETNDATE").isNull());
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);

        // Their record becomes the new as-read version, but original stays the baseline for the
        // edits. Only RETNDATE differs between original and mine, so FURTHER keeps "theirs". With
        // a baseline taken from their record, the old FURTHER in mine would count as an edit and
        // overwrite it.
        outcome = SheetSave::save(f->db(), sheet, *outcome.theirs, original, mine, 12);
        QVERIFY(outcome.saved());
        const Record stored = f->sheet(sheet);
        QCOMPARE(stored.date("RETNDATE"), QDate(2024, 3, 20));
        QCOMPARE(uncodeText(stored.text("FURTHER")), memoTrim("theirs"));
        // The raw stored text is compared here, without decoding: an untouched field must not even
        // be re-encoded differently.
        QCOMPARE(stored.text("DETAILS"), asRead.text("DETAILS"));
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 12);
    }

    void refusedAndGoneStoreNothing() {
        // Details of only a blank and a line break count as empty, so the save itself applies the
        // validation, and the 12 days passed along are dropped too.
        SheetSave::Outcome outcome = save(sheet, edits(" \n"), 12);
        QCOMPARE(outcome.result, Result::Refused);
        QCOMPARE(outcome.problem, QStringLiteral("The 'Label DETAILS' Must be Completed"));
        QCOMPARE(uncodeText(f->sheet(sheet).text("DETAILS")), memoTrim("stored"));
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);

        const SheetKey gone = RegisterFixture::key("ABC", "TQ", "00009");
        outcome = save(gone, edits("text"), 12);
        QCOMPARE(outcome.result, Result::SheetGone);
        QCOMPARE(outcome.problem, QStringLiteral("This sheet has been deleted by another user: "
                                                 "nothing could be stored"));
        QCOMPARE(*QuerySheets::companyResponseDays(f->db(), "ABC"), 7);
        // Saving must not bring the deleted sheet back as a new row.
        QVERIFY(!QuerySheets::exists(f->db(), gone));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSheetSave)
#include "tst_sheetsave.moc"
