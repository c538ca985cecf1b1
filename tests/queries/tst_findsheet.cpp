/*
 * Tests the search for a sheet at three levels: SheetFinder called directly, the number box of the
 * find screen alone, and the find screen opened from the register. Each test starts from the
 * sheets that init() adds, some of which are near misses that a loose comparison of originator or
 * type would return. The register test queues a handler for each press of the Find button there,
 * and follows the originator kept in sv.srcmadeby from one search to the next.
 */
#include "core/queries/sheetfinder.h"
#include "registerfixture.h"
#include "ui/queries/findsheetscreen.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"
#include "widgetsteps.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using QuerySheets::SheetKey;

// Finding a sheet: the search by originator, type and number, the screen FINDQSHT and the
// originator it remembers for the run.
class TestFindSheet : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<RegisterFixture> f;

    // Fills the find screen and presses Find.
    static ScriptedUi::ScreenHandler searching(const QString &type, const QString &originator,
                                               const QString &number) {
        // Captures by copy, because the handler runs after searching() has returned and its
        // arguments may be gone.
        return [=](QDialog &d) {
            d.findChild<ReferenceComboBox *>("typeBox")->setCurrentReference(type);
            d.findChild<ReferenceComboBox *>("originatorBox")->setCurrentReference(originator);
            d.findChild<QLineEdit *>("numberBox")->setText(number);
            d.findChild<QPushButton *>("findButton")->click();
            return 0;
        };
    }

private slots:
    void init() {
        f = std::make_unique<RegisterFixture>(std::make_unique<UiWorkplace>());
        f->addCompany("ABC");
        f->addType("RFI");
        f->addType("TQ");
        // The gaps matter: 13 and 7 are numbers that the tests search for in vain, and 00020 is
        // the highest, found when no number is given.
        for (const char *n : {"00001", "00012", "00020"})
            f->addSheet("ABC", "RFI", n);
        // RFJ comes straight after RFI in sort order and has a higher number. A search for the
        // highest RFI that ran on into the next type would return 00099.
        f->addSheet("ABC", "RFJ", "00099");
        // ABCD begins with ABC and also has a higher number, so matching the originator by its
        // beginning would give 00050 for ABC instead of 00020.
        f->addSheet("ABCD", "RFI", "00050");
        f->addSheet("ABC", "TQ", "00003");
    }
    void cleanup() {
        // Checked before the reset, since the messages go with the fixture.
        QVERIFY2(f->w->ui.allMessagesShown(), qPrintable(f->w->ui.pendingMessages().join(" | ")));
        f.reset();
    }

    void find_data() {
        QTest::addColumn<QString>("originator");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("found"); // number found, empty for none
        QTest::newRow("exact number") << "ABC"
                                      << "RFI"
                                      << "12"
                                      << "00012";
        QTest::newRow("five digits") << "ABC"
                                     << "RFI"
                                     << "00001"
                                     << "00001";
        QTest::newRow("missing number") << "ABC"
                                        << "RFI"
                                        << "13"
                                        << "";
        QTest::newRow("no number: the highest") << "ABC"
                                                << "RFI"
                                                << ""
                                                << "00020";
        // Zero is rewritten to an empty number, so it finds the highest sheet just as an empty box
        // does.
        QTest::newRow("zero counts as none") << "ABC"
                                             << "RFI"
                                             << "0"
                                             << "00020";
        QTest::newRow("other type") << "ABC"
                                    << "TQ"
                                    << ""
                                    << "00003";
        QTest::newRow("type without sheets") << "ABC"
                                             << "SI"
                                             << ""
                                             << "";
        QTest::newRow("unknown originator") << "NOBODY"
                                            << "RFI"
                                            << ""
                                            << "";
        QTest::newRow("originator that extends another") << "ABCD"
                                                         << "RFI"
                                                         << ""
                                                         << "00050";
    }
    void find() {
        QFETCH(QString, originator);
        QFETCH(QString, type);
        QFETCH(QString, number);
        QFETCH(QString, found);
        const auto hit = SheetFinder::find(f->db(), originator, type, number);
        // An empty "found" column means that the search must return no key at all.
        QCOMPARE(hit.has_value(), !found.isEmpty());
        if (hit)
            QCOMPARE(*hit, RegisterFixture::key(originator, type, found));
    }

    void numberRewrite() {
        // Numbers are filled with zeros to five digits, while zero and blanks become empty.
        QCOMPARE(SheetFinder::rewriteNumber("12"), QStringLiteral("00012"));
        QCOMPARE(SheetFinder::rewriteNumber("0"), QString());
        QCOMPARE(SheetFinder::rewriteNumber("  "), QString());
        FindSheetScreen screen(*f->w->context, RegisterFixture::key("ABC", "TQ", "00003"));
        QVERIFY(activate(screen));
        auto *number = screen.findChild<QLineEdit *>("numberBox");
        number->setText("7");
        // The rewrite happens when the box loses the focus; setText() alone would leave "7"
        // standing. That is why the window has to be active first.
        QVERIFY(leave(number, screen.findChild<QPushButton *>("findButton")));
        QCOMPARE(number->text(), QStringLiteral("00007"));
        number->setText("000");
        QVERIFY(leave(number, screen.findChild<QPushButton *>("findButton")));
        QVERIFY(number->text().isEmpty());
    }

    void findFromTheRegister() {
        // Set before the find screen is opened, which then offers ABC as the originator.
        f->w->sv.srcmadeby = "ABC";
        QuerySheetsScreen sheets(*f->w->context);
        sheets.show();
        // The register starts on the first sheet, so the later move to 00012 can only come from
        // the search.
        QCOMPARE(sheets.currentSheet(), RegisterFixture::key("ABC", "RFI", "00001"));
        QString caption, message, typeShown, originatorShown, originatorShownLater;
        // Three searches, their handlers in order: found, not found, closed.
        f->w->ui.onScreen("FINDQSHT", [&](QDialog &d) {
            caption = d.windowTitle();
            message = static_cast<ScreenBase &>(d).messageLine()->text();
            typeShown = d.findChild<ReferenceComboBox *>("typeBox")->currentReference();
            originatorShown = d.findChild<ReferenceComboBox *>("originatorBox")->currentReference();
            // searching() only builds a handler; the trailing (d) runs it at once on this dialog.
            return searching("RFI", "ABC", "12")(d);
        });
        // ABCD has just 00050, so 7 finds nothing. The lower case is deliberate: the originator is
        // expected to be remembered as "ABCD".
        f->w->ui.onScreen("FINDQSHT", searching("RFI", "abcd", "7"));
        f->w->ui.onScreen("FINDQSHT", [&](QDialog &d) {
            auto *originator = d.findChild<ReferenceComboBox *>("originatorBox");
            originatorShownLater = originator->currentReference();
            // No company XYZ was added, yet closing the screen is expected to remember it.
            originator->setCurrentReference("XYZ");
            static_cast<ScreenBase &>(d).closeButton()->click();
            return 0;
        });

        // The find screen opens and closes within this click, so the values caught by the first
        // handler can be checked right after it.
        sheets.findChild<QPushButton *>("findButton")->click();
        QCOMPARE(caption, QStringLiteral("Find TQ's"));
        QCOMPARE(message, QStringLiteral("Enter Doc. Originator & Number "));
        QVERIFY(typeShown.isEmpty());
        QCOMPARE(originatorShown, QStringLiteral("ABC"));
        QCOMPARE(sheets.currentSheet(), RegisterFixture::key("ABC", "RFI", "00012"));
        // The box shows the number at its full width of eight, "00012" and three blanks.
        QCOMPARE(sheets.findChild<QLineEdit *>("numberBox")->text(), QStringLiteral("00012   "));

        // Nothing found: the message, and the register keeps its sheet.
        f->w->ui.expect("Cannot Locate Any Documents ", Ui::Answer::Ok, "Error");
        sheets.findChild<QPushButton *>("findButton")->click();
        QCOMPARE(sheets.currentSheet(), RegisterFixture::key("ABC", "RFI", "00012"));
        QVERIFY(!f->w->ui.shown.isEmpty());
        QCOMPARE(f->w->ui.shown.last().text, QStringLiteral("Cannot Locate Any Documents "));
        // The originator is remembered, whatever the outcome.
        QCOMPARE(f->w->sv.srcmadeby, QStringLiteral("ABCD"));

        // Closing searches nothing and remembers the originator shown.
        sheets.findChild<QPushButton *>("findButton")->click();
        // The third handler saw what the failed search left behind, so the remembered originator
        // also reaches the next find screen.
        QCOMPARE(originatorShownLater, QStringLiteral("ABCD"));
        QCOMPARE(f->w->sv.srcmadeby, QStringLiteral("XYZ"));
        QCOMPARE(sheets.currentSheet(), RegisterFixture::key("ABC", "RFI", "00012"));
    }
};

QTEST_MAIN(TestFindSheet)
#include "tst_findsheet.moc"
