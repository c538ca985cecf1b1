// IMPLOG as a user drives it from Other Utilities: the log chosen through the Ui service, its
// first rows and the guessed field of each column shown, a field changed, the dry run's list,
// the question about companies the register does not hold, and the import stored.

#include "core/companies/companies.h"
#include "core/logimport/savedmappings.h"
#include "core/queries/recipients.h"
#include "logfixtures.h"
#include "registerfixture.h"
#include "ui/exchange/utilitiesscreen.h"
#include "ui/logimport/logimportscreen.h"
#include "uiworkplace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace LogFixtures;

namespace {

// Returns the item texts in row order, so that a whole list can be compared at once and an empty
// one gives an empty list.
QStringList listed(QListWidget *list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

// Qt Test calls init before and cleanup after each test slot, so each starts on a register of its
// own. Messages and screens are scripted on the Ui service before the press that raises them.
class TestLogImportScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RegisterFixture> f;
    // The cast holds because init gives the fixture a UiWorkplace; another kind of workplace there
    // would make it undefined.
    UiWorkplace &place() { return static_cast<UiWorkplace &>(*f->w); }

private slots:
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addTypeWithLabels("TQ", "Technical Query", RegisterFixture::queryLabels());
        f->addCompany("ABC", "ABC", 0, "ABC Contractors");
        // The log's second record carries this number, so it is refused as a duplicate, and the
        // count of POPTQ starts at 1.
        f->addSheet("ABC", "TQ", "00002");
    }
    // A scripted message that was not shown fails the test here. The check returns before the
    // reset, and the old fixture then lives until init replaces it.
    void cleanup() {
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(u'|')));
        f.reset();
    }

    void importFromOtherUtilities() {
        const QString log = f->w->root() + "log.csv";
        // One record can be stored and names an unknown company, one repeats a key in the
        // register, and one has a day that does not exist. The break inside the quotes does not
        // start a new row, so the records are rows 2 to 4.
        QVERIFY(writeBytes(log, "RFI No;Raised;Colour;Subject;Answered By\r\n"
                                "1;01/03/2023;blue;\"First\r\nquery\";New Co\r\n"
                                "2;02/03/2023;red;Second;\r\n"
                                "3;31/02/2023;red;Third;\r\n"));
        ScriptedUi &ui = f->w->ui;
        ui.chooseNext(log);
        // Answered Yes, so New Co from row 2 goes into the register, where the end of the test
        // looks for NEWCO.
        ui.expect("The log names 1 companies that are not in the register", Ui::Answer::Yes,
                  "Companies Not in the Register");
        ui.expect("1 sheets added, 2 rows refused", Ui::Answer::Ok, "Import");
        // Set by the last statement of the checks, so it stays false if the screen did not open or
        // if a check failed.
        bool shown = false;
        ui.onScreen("IMPLOG", [&](QDialog &d) {
            auto &screen = static_cast<LogImportScreen &>(d);
            // A failed QCOMPARE or QVERIFY does a plain return, which a lambda returning a number
            // cannot hold. The inner lambda takes that return, and the screen is still closed
            // afterwards.
            [&] {
                QCOMPARE(screen.windowTitle(), QString("Import a Query Log"));
                auto *importButton = child<QPushButton>(&screen, "importButton");
                QVERIFY(!importButton->isEnabled());
                QVERIFY(press(child<QPushButton>(&screen, "chooseFileButton")));
                QCOMPARE(child<QLineEdit>(&screen, "fileBox")->text(), log);

                auto *preview = child<QTableWidget>(&screen, "previewTable");
                QCOMPARE(preview->rowCount(), 3);
                QCOMPARE(preview->horizontalHeaderItem(3)->text(), QString("Subject"));
                // The table shows a line break in a cell as " / ".
                QCOMPARE(preview->item(0, 3)->text(), QString("First / query"));
                // The row headers give the row in the file, not in the table: the third record is
                // row 4, as the headings are row 1.
                QCOMPARE(preview->verticalHeaderItem(2)->text(), QString("4"));

                // The fields guessed from the headings, one box for each column.
                auto field = [&](int column) {
                    // Each box holds the LogField as a number in its item data, so the checks do
                    // not depend on the wording or order of the items.
                    return LogField(child<QComboBox>(&screen, QString("fieldBox%1").arg(column))
                                        ->currentData()
                                        .toInt());
                };
                QCOMPARE(field(0), LogField::Number);
                QCOMPARE(field(1), LogField::Raised);
                QCOMPARE(field(2), LogField::Ignore);
                QCOMPARE(field(3), LogField::Details);
                QCOMPARE(field(4), LogField::Actionees);
                // Each box is read under its column, and Tab goes through them in column order.
                auto *first = child<QComboBox>(&screen, "fieldBox0");
                QCOMPARE(first->accessibleName(), QString("A: RFI No"));
                QCOMPARE(first->nextInFocusChain(), child<QComboBox>(&screen, "fieldBox1"));
                QCOMPARE(child<QComboBox>(&screen, "fieldBox4")->nextInFocusChain(),
                         child<QComboBox>(&screen, "dateFormatBox"));
                auto *colour = child<QComboBox>(&screen, "fieldBox2");
                // Takes Colour from Ignore to OtherRef; the value "blue" is later found in MCINO.
                colour->setCurrentIndex(colour->findData(int(LogField::OtherRef)));
                auto *originator = child<QComboBox>(&screen, "originatorBox");
                // No column of this log gives an originator, so the one chosen here becomes the
                // ABC of each key.
                originator->setCurrentIndex(originator->findData(QString("ABC")));
                QCOMPARE(child<QComboBox>(&screen, "typeBox")->currentData().toString(),
                         QString("TQ"));

                QVERIFY(press(child<QPushButton>(&screen, "dryRunButton")));
                auto *result = child<QListWidget>(&screen, "resultList");
                // Row 2 is the one sheet that would be added. Number 2 becomes 00002 in the key,
                // and "New Co" becomes the reference NEWCO.
                QCOMPARE(listed(result),
                         (QStringList{"1 sheets would be added, 2 rows refused",
                                      "Row 3 refused: the key ABC TQ 00002 is already in the "
                                      "register",
                                      "Row 4 refused: the date \"31/02/2023\" in \"Raised\" is "
                                      "not a date",
                                      "Company not in the register: NEWCO (New Co), first named "
                                      "in row 2"}));
                // The dry run stores nothing: the sheet from init is still the only one.
                QCOMPARE(f->count("POPTQ"), 1);

                QVERIFY(importButton->isEnabled());
                QVERIFY(press(importButton));
                QCOMPARE(listed(result).value(0), QString("1 sheets added, 2 rows refused"));
                shown = true;
            }();
            // Outside the inner lambda, so that the screen also closes after a failed check.
            press(screen.closeButton());
            return 0;
        });
        UtilitiesScreen utilities(*f->w->context);
        utilities.show();
        QVERIFY(press(utilities.button("importLogButton")));
        QVERIFY(shown);

        QCOMPARE(f->count("POPTQ"), 2);
        // The log's number 1 is stored padded to five digits.
        const Record sheet = f->sheet(RegisterFixture::key("ABC", "TQ", "00001"));
        QCOMPARE(sheet.trimmed("MCINO"), QString("blue"));
        QCOMPARE(sheet.date("DATERECD"), QDate(2023, 3, 1));
        QCOMPARE(Recipients::forSheet(f->db(), RegisterFixture::key("ABC", "TQ", "00001"))
                     .value(0)
                     .trimmed("NAMEREF"),
                 QString("NEWCO"));
        QVERIFY(Companies::exists(f->db(), "NEWCO"));

        // The mapping is kept for the next log with these headings.
        const std::optional<LogMapping> saved = SavedMappings::find(
            f->w->sv.datalocation, {"RFI No", "Raised", "Colour", "Subject", "Answered By"});
        QVERIFY(saved);
        // The field chosen by hand is kept, not the Ignore that was guessed.
        QCOMPARE(saved->fieldOf(2), LogField::OtherRef);
        QCOMPARE(saved->defaultOriginator, QString("ABC"));
    }

    void unreadableFileAndViewOnly() {
        const QString bad = f->w->root() + "photo.csv";
        // The length is given because the bytes include zeros, at which a plain string would end.
        QVERIFY(writeBytes(bad, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00", 11)));
        ScriptedUi &ui = f->w->ui;
        ui.expect("The file is not a spreadsheet", Ui::Answer::Ok, "Error");
        // Set before the screen is built, so that it opens for this user.
        f->w->sv.userid = "U";
        LogImportScreen screen(*f->w->context);
        screen.show();
        screen.openLog(bad);
        QVERIFY(!child<QPushButton>(&screen, "dryRunButton")->isEnabled());
        QVERIFY(!child<QPushButton>(&screen, "importButton")->isEnabled());

        QVERIFY(writeBytes(f->w->root() + "ok.csv", "TQ Ref,Subject\n7,x\n"));
        screen.openLog(f->w->root() + "ok.csv");
        // A readable log turns on the dry run after the refused one had left it off, while the
        // import stays off for this user.
        QVERIFY(child<QPushButton>(&screen, "dryRunButton")->isEnabled());
        QVERIFY(!child<QPushButton>(&screen, "importButton")->isEnabled());
    }
};

// Makes the application object with widget support, which the screens need.
QTEST_MAIN(TestLogImportScreen)
#include "tst_logimportscreen.moc"
