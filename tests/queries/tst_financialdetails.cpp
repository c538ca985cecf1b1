/*
 * Tests the financial details of a query sheet from the stored row to the screen and back. init()
 * gives each test a fresh database with four sheets that differ only in type, so the labels of the
 * type decide what the screen shows. Most tests open the screen, put text into its boxes, press
 * Save and read the row again with stored(); a few call the FinancialDetails functions directly.
 * An expected message has to be announced before the press that raises it, and cleanup() fails a
 * test whose message never came.
 */
#include "base/errors.h"
#include "core/queries/financialdetails.h"
#include "storage/schema.h"
#include "storage/tables.h"
#include "ui/queries/financialdetailsscreen.h"
#include "ui/widgets/referencecombobox.h"
#include "uiworkplace.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace FinancialDetails;

// The financial details of a sheet: labels and hiding by type, what is stored and what is
// refused, and the view-only form.
class TestFinancialDetails : public QObject {
    Q_OBJECT

private:
    // Screens are built on its context, so they must be gone before cleanup() resets it. They are,
    // being local to the test functions.
    std::unique_ptr<UiWorkplace> w;

    Database &db() { return w->context->project(); }

    // TQ has every label, RFI none for COSTSUB and IMPACT, NOV only the two reported amounts.
    void addType(const QString &code, const QStringList &emptyLabels) {
        // These texts matter beyond the labels on the screen: refusedAmounts() expects a message
        // that begins with "Estimated Value".
        const QMap<QString, QString> standard = {{"VALUEEST", "Estimated Value"},
                                                 {"VALUERPT", "Reported Value"},
                                                 {"VALUECLI", "Client Offer"},
                                                 {"VALUEAGR", "Value Agreed"},
                                                 {"COSTEST", "Estimated Cost"},
                                                 {"COSTRPT", "Reported Cost"},
                                                 {"COSTSUB", "Sub-Con. Assessment"},
                                                 {"COSTAGR", "Cost Agreed"},
                                                 {"IMPACT", "Impact"}};
        Record r(Schema::table(QStringLiteral("POPTQTYP")));
        r.set(QStringLiteral("CODE"), code);
        // An empty label is what hides a field, so emptyLabels is in effect the list of hidden
        // fields.
        for (auto it = standard.begin(); it != standard.end(); ++it)
            r.set(it.key(), emptyLabels.contains(it.key()) ? QString() : it.value());
        Tables::insert(db(), r);
    }

    void addSheet(const QString &type) {
        Record r(Schema::table(QStringLiteral("POPTQ")));
        r.set(QStringLiteral("MADEBY"), QStringLiteral("ORIG"))
            .set(QStringLiteral("TYPE"), type)
            .set(QStringLiteral("QUERYNO"), QStringLiteral("00001"));
        // Amounts are whole hundredths, and each field gets its own value so that a mix-up between
        // fields shows. In the order of amountFields(), VALUEEST gets 101 (shown as 1.01), COSTRPT
        // 106, COSTSUB 107 and COSTAGR 108; the tests compare with these numbers, so they depend
        // on that order.
        qint64 units = 101;
        for (const QString &field : amountFields())
            r.set(field, units++);
        // The bare \r in the impact text is deliberate test data: a text entered on the screen is
        // stored with \r\n, so a \r that survives a save proves the text was not written again.
        r.set(valueStatusField, QStringLiteral("C"))
            .set(costStatusField, QStringLiteral("S"))
            .set(impactField, QStringLiteral("Old\rimpact \"as typed\""));
        Tables::insert(db(), r);
    }

    // Key parts are padded to the widths 8, 3 and 8, so "TQ" becomes "TQ ". Lookups in this class
    // use the same padded form.
    static SheetKey key(const QString &type) {
        return {padded("ORIG", 8), padded(type, 3), padded("00001", 8)};
    }

    // The type alone finds the row because init() adds one sheet for each type. The row must
    // exist, as the result is dereferenced unchecked.
    Record stored(const QString &type) {
        return *Tables::selectOne(db(), Schema::table(QStringLiteral("POPTQ")),
                                  QStringLiteral("WHERE TYPE = ?"), {padded(type, 3)});
    }

    std::unique_ptr<FinancialDetailsScreen> open(const QString &type) {
        const SheetKey k = key(type);
        // The screen takes its sheet as three plain values in the order originator, type, number.
        // It is shown rather than run as a modal dialog, so the test goes on and can still read
        // result() after the screen has closed.
        auto screen = std::make_unique<FinancialDetailsScreen>(
            *w->context, QVariantList{k.madeby, k.type, k.queryno});
        screen->show();
        return screen;
    }

    // Boxes are named after their field in lower case: "VALUEEST" is found as "valueest".
    static QLineEdit *amount(QWidget *screen, const QString &field) {
        return child<QLineEdit>(screen, field.toLower());
    }

private slots:
    void init() {
        w = std::make_unique<UiWorkplace>();
        w->makeProjectDatabase(w->dataFolder());
        addType(QStringLiteral("TQ"), {});
        addType(QStringLiteral("RFI"), {QStringLiteral("COSTSUB"), QStringLiteral("IMPACT")});
        addType(QStringLiteral("NOV"),
                {"VALUEEST", "VALUECLI", "VALUEAGR", "COSTEST", "COSTSUB", "COSTAGR", "IMPACT"});
        // XX gets a sheet but no type row, for the case of a sheet whose type does not exist.
        for (const char *type : {"TQ", "RFI", "NOV", "XX"})
            addSheet(QString::fromLatin1(type));
    }
    void cleanup() {
        // Must come before the reset, since the record of messages belongs to the workplace.
        QVERIFY2(w->ui.allMessagesShown(), qPrintable(w->ui.pendingMessages().join(u'|')));
        w.reset();
    }

    void hidingByType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("every label") << "TQ" << QStringList();
        QTest::newRow("no sub-contractor, no impact") << "RFI" << QStringList{"COSTSUB", "IMPACT"};
        QTest::newRow("reported amounts only")
            << "NOV" << QStringList{"VALUEEST", "VALUECLI", "VALUEAGR", "COSTEST",
                                    "COSTSUB",  "COSTAGR",  "IMPACT"};
        // With no type row there are no labels at all, so the eight amounts and the impact are all
        // expected to be hidden.
        QTest::newRow("type that does not exist") << "XX" << (amountFields() << "IMPACT");
    }
    void hidingByType() {
        QFETCH(QString, type);
        QFETCH(QStringList, hidden);
        auto screen = open(type);
        QCOMPARE(screen->objectName(), QStringLiteral("TQFINDETL"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("Query Sheet Financial Details"));
        QCOMPARE(child<QLabel>(screen.get(), "heading")->text(),
                 QStringLiteral("Query Sheet Financial Details"));
        const QMap<QString, QString> typeLabels = labels(db(), type);
        const QStringList fields = amountFields() << impactField;
        for (const QString &field : fields) {
            // The data row lists only what is hidden; a field it does not name must be visible.
            // isVisible() can be true only because open() has shown the screen.
            const bool shown = !hidden.contains(field);
            QWidget *box = child<QWidget>(screen.get(), field.toLower());
            auto *label = child<QLabel>(screen.get(), field.toLower() + "Label");
            QVERIFY(box && label);
            QCOMPARE(box->isVisible(), shown);
            QCOMPARE(label->isVisible(), shown);
            if (shown)
                QCOMPARE(label->text(), typeLabels.value(field));
        }
        // These stay visible for every type, even for XX, where neither group has an amount left
        // to show.
        for (const char *always : {"valueGroup", "costGroup", "valuestatu", "coststatus", "save"})
            QVERIFY2(child<QWidget>(screen.get(), always)->isVisible(), always);
        QCOMPARE(child<QGroupBox>(screen.get(), "valueGroup")->title(),
                 QStringLiteral("Value (Costs Recoverable from Client)"));
        QCOMPARE(child<QGroupBox>(screen.get(), "costGroup")->title(),
                 QStringLiteral("Costs (Expenditure)"));
    }

    void withoutImpactTheScreenIsShorter() {
        auto full = open("TQ");
        auto shortScreen = open("RFI");
        // RFI lacks the impact text, and the screen has to give up that space rather than leave a
        // gap: more than 40 pixels.
        QVERIFY(shortScreen->height() < full->height() - 40);
        // Save and the close button sit right below the groups.
        auto *save = child<QPushButton>(shortScreen.get(), "save");
        auto *group = child<QGroupBox>(shortScreen.get(), "costGroup");
        // mapTo() turns the top of Save into a position on the screen, so that it can be set
        // against the bottom edge of the group.
        QVERIFY(save->mapTo(shortScreen.get(), QPoint()).y() - group->geometry().bottom() < 40);
    }

    void loadsTheStoredFigures() {
        auto screen = open("TQ");
        // The stored 101 hundredths appear as 1.01.
        QCOMPARE(amount(screen.get(), "VALUEEST")->text(), QStringLiteral("1.01"));
        QCOMPARE(amount(screen.get(), "COSTAGR")->text(), QStringLiteral("1.08"));
        auto *valueStatus = child<ReferenceComboBox>(screen.get(), "valuestatu");
        QCOMPARE(valueStatus->currentReference(), QStringLiteral("C"));
        QCOMPARE(valueStatus->currentName(), QStringLiteral("Client Offer"));
        QCOMPARE(child<ReferenceComboBox>(screen.get(), "coststatus")->currentName(),
                 QStringLiteral("Sub-Con. Assessment"));
        // The editor shows the stored \r as a line break, which reads back as \n.
        QCOMPARE(child<QPlainTextEdit>(screen.get(), "impact")->toPlainText(),
                 QStringLiteral("Old\nimpact \"as typed\""));
    }

    void statusLists() {
        // Joins code and text into one string, so that a single comparison covers the codes, the
        // texts and their order.
        const auto codes = [](const QList<Status> &list) {
            QStringList result;
            for (const Status &s : list)
                result << s.code + "=" + s.text;
            return result;
        };
        QCOMPARE(codes(valueStatuses()),
                 (QStringList{"E=Estimated", "C=Client Offer", "A=Agreed", "X=Cancelled"}));
        QCOMPARE(codes(costStatuses()),
                 (QStringList{"E=Estimated", "S=Sub-Con. Assessment", "A=Agreed", "C=Cancelled"}));
        auto screen = open("TQ");
        auto *box = child<ReferenceComboBox>(screen.get(), "valuestatu");
        QCOMPARE(box->items().size(), 4);
        // The code C is in both lists with different meanings, so a code must be looked up in the
        // list of its own field. An unknown code gives an empty text.
        QCOMPARE(statusText(valueStatuses(), "C"), QStringLiteral("Client Offer"));
        QCOMPARE(statusText(costStatuses(), "C"), QStringLiteral("Cancelled"));
        QCOMPARE(statusText(valueStatuses(), "Q"), QString());
    }

    void saveStoresShownFiguresExactly() {
        // The query further down uses typeof(), an SQLite function that tells how a value is held
        // in the file.
        if (Workplace::testingOnServer())
            QSKIP("checks the storage classes of a file");
        auto screen = open("TQ");
        // Covers thousands separators, one decimal or none, an empty box, surrounding blanks and
        // both ends of the allowed range.
        const QMap<QString, QString> typed = {
            {"VALUEEST", "1,234,567.89"}, {"VALUERPT", "-12.5"},
            {"VALUECLI", "0.1"},          {"VALUEAGR", "999,999,999.99"},
            {"COSTEST", "1000000"},       {"COSTRPT", ""},
            {"COSTSUB", "  7 "},          {"COSTAGR", "-999999999.99"}};
        for (auto it = typed.begin(); it != typed.end(); ++it)
            amount(screen.get(), it.key())->setText(it.value());
        // Given in lower case on purpose; the stored code is expected to be "X".
        child<ReferenceComboBox>(screen.get(), "valuestatu")->setCurrentReference("x");
        child<ReferenceComboBox>(screen.get(), "coststatus")->setCurrentReference("A");
        auto *impact = child<QPlainTextEdit>(screen.get(), "impact");
        impact->clear();
        QTest::keyClicks(impact, "Delay: 3 weeks");
        QTest::keyClick(impact, Qt::Key_Return);
        QTest::keyClicks(impact, "Cost \"50%\"\t'x'");
        // A no-break space is easily lost, because toPlainText() turns it into an ordinary space.
        // The comparison at the end expects it to arrive in the table unchanged.
        impact->insertPlainText(QString::fromUtf8(" –\u00a0é"));
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        QCOMPARE(screen->result(), int(QDialog::Accepted));
        QVERIFY(!screen->isVisible());

        const Record r = stored("TQ");
        // Each amount is the typed one times 100: "-12.5" becomes -1250, "0.1" becomes 10 and "  7
        // " becomes 700. An empty box is stored as 0, and -999,999,999.99 is exactly -maxAmount.
        const QMap<QString, qint64> expected = {{"VALUEEST", 123456789}, {"VALUERPT", -1250},
                                                {"VALUECLI", 10},        {"VALUEAGR", 99999999999},
                                                {"COSTEST", 100000000},  {"COSTRPT", 0},
                                                {"COSTSUB", 700},        {"COSTAGR", -maxAmount}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(r.number(it.key()), it.value());
        // Stored as whole hundredths, never as binary floating point.
        QCOMPARE(db().scalar("SELECT typeof(VALUECLI) || ':' || VALUECLI FROM POPTQ "
                             "WHERE TYPE = 'TQ '")
                     .toString(),
                 QStringLiteral("integer:10"));
        QCOMPARE(r.text(valueStatusField), QStringLiteral("X"));
        QCOMPARE(r.text(costStatusField), QStringLiteral("A"));
        // The Return key press is stored as \r\n, the tab and the quotes as they were typed.
        QCOMPARE(r.text(impactField),
                 QString::fromUtf8("Delay: 3 weeks\r\nCost \"50%\"\t'x' –\u00a0é"));
    }

    void hiddenFiguresAndUntouchedTextsStayAsStored() {
        auto screen = open("RFI");
        // The hidden box is not stored even when something put text into it.
        amount(screen.get(), "COSTSUB")->setText("5.00");
        // A shown box is changed as well, so the check for 200 proves that the save did take place
        // while COSTSUB kept its 107.
        amount(screen.get(), "COSTEST")->setText("2.00");
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        Record r = stored("RFI");
        QCOMPARE(r.number("COSTSUB"), qint64(107));
        QCOMPARE(r.number("COSTEST"), qint64(200));
        // The impact is hidden for RFI, so its text must not be touched either.
        QCOMPARE(r.text(impactField), QStringLiteral("Old\rimpact \"as typed\""));

        // A shown impact text that was not changed keeps its stored line breaks.
        screen = open("TQ");
        // Saving with nothing changed must leave the row as addSheet() wrote it, codes and amounts
        // included.
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        r = stored("TQ");
        QCOMPARE(r.text(impactField), QStringLiteral("Old\rimpact \"as typed\""));
        QCOMPARE(r.text(valueStatusField), QStringLiteral("C"));
        QCOMPARE(r.number("VALUEEST"), qint64(101));
    }

    void refusedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "12a3"
                                 << "Estimated Value Is Not An Amount: 12a3";
        QTest::newRow("three decimals") << "1.234"
                                        << "Is Not An Amount";
        QTest::newRow("two points") << "1.2.3"
                                    << "Is Not An Amount";
        QTest::newRow("minus alone") << "-"
                                     << "Is Not An Amount";
        QTest::newRow("minus inside") << "12-3"
                                      << "Is Not An Amount";
        // Unicode classes these characters as digits too, so a check that accepts any Unicode
        // digit would let them through.
        QTest::newRow("other digits") << QString::fromUtf8("١٢٣") << "Is Not An Amount";
        // In hundredths this is 100,000,000,000, while maxAmount is 99,999,999,999.
        QTest::newRow("one more than the largest")
            << "1,000,000,000.00"
            << "Estimated Value Is Too Large: 1,000,000,000.00\r\n"
               "The Largest Amount That Can Be Stored Is 999,999,999.99";
        QTest::newRow("ten digits") << "9999999999.99"
                                    << "Is Too Large";
        // Too long even for a 64-bit integer, which ends near 9.2 times 10 to the 18th. It must
        // still be reported as too large, not wrap round or count as something other than an
        // amount.
        QTest::newRow("twenty digits") << "99999999999999999999"
                                       << "Is Too Large";
        QTest::newRow("below the smallest")
            << "-1,000,000,000"
            << "The Smallest Amount That Can Be Stored Is -999,999,999.99";
    }
    void refusedAmounts() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto screen = open("TQ");
        amount(screen.get(), "VALUERPT")->setText("5");
        // setText() is not held back by a validator, so Save has to deal with texts that could not
        // be typed.
        amount(screen.get(), "VALUEEST")->setText(typed);
        w->ui.expect(message, Ui::Answer::Ok, "Error");
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        QVERIFY(screen->isVisible());
        // The focus goes back to the refused box. focusWidget() names the child that holds the
        // focus within the screen, so the check does not need the window to be active.
        QCOMPARE(screen->focusWidget(), amount(screen.get(), "VALUEEST"));
        // Nothing at all is stored, not even the amounts that were fine.
        const Record r = stored("TQ");
        QCOMPARE(r.number("VALUEEST"), qint64(101));
        QCOMPARE(r.number("VALUERPT"), qint64(102));
    }

    void typingFollowsTheEntryPattern() {
        auto screen = open("TQ");
        QLineEdit *box = amount(screen.get(), "VALUEEST");
        box->clear();
        // The letters are dropped while typing, and so are the digits after the second decimal:
        // "-12ab,345.6789" leaves "-12,345.67".
        QTest::keyClicks(box, "-12ab,345.6789");
        QCOMPARE(box->text(), QStringLiteral("-12,345.67"));
        box->clear();
        // Of twelve digits the box takes ten. That is one more than the largest amount has, so a
        // number that is too large can still be typed and is left for Save to refuse.
        QTest::keyClicks(box, "123456789012");
        QCOMPARE(box->text(), QStringLiteral("1234567890"));
        // Leaving the box shows an amount that fits in its usual form; one that does not fit
        // stays as typed until Save refuses it.
        emit box->editingFinished();
        QCOMPARE(box->text(), QStringLiteral("1234567890"));
        QLineEdit *other = amount(screen.get(), "VALUERPT");
        other->clear();
        QTest::keyClicks(other, "1234567.5");
        // Emitted by hand, as the test does not move the focus out of the box. The amount gains
        // its separators and second decimal: 1234567.5 becomes 1,234,567.50.
        emit other->editingFinished();
        QCOMPARE(other->text(), QStringLiteral("1,234,567.50"));
        // VALUEEST still holds 1234567890, so Save is refused although VALUERPT would fit.
        w->ui.expect("Is Too Large");
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        QCOMPARE(stored("TQ").number("VALUEEST"), qint64(101));
    }

    void closeButtonStoresNothing() {
        auto screen = open("TQ");
        amount(screen.get(), "VALUEEST")->setText("77");
        child<QPlainTextEdit>(screen.get(), "impact")->setPlainText("changed");
        // Escape makes a dialog reject, which is why the result is Rejected and the two changes
        // are dropped.
        QTest::keyClick(screen.get(), Qt::Key_Escape);
        QVERIFY(!screen->isVisible());
        QCOMPARE(screen->result(), int(QDialog::Rejected));
        const Record r = stored("TQ");
        QCOMPARE(r.number("VALUEEST"), qint64(101));
        QCOMPARE(r.text(impactField), QStringLiteral("Old\rimpact \"as typed\""));
    }

    void viewOnlyShowsTheFiguresOnly() {
        // Set before the screen is built, which then comes up as view-only.
        w->sv.userid = QStringLiteral("U");
        auto screen = open("TQ");
        QVERIFY(screen->viewOnly());
        QVERIFY(!child<QPushButton>(screen.get(), "save")->isVisible());
        // Text boxes become read-only while the status boxes are disabled, so each kind needs its
        // own check.
        QVERIFY(amount(screen.get(), "VALUEEST")->isReadOnly());
        QVERIFY(child<QPlainTextEdit>(screen.get(), "impact")->isReadOnly());
        QVERIFY(!child<ReferenceComboBox>(screen.get(), "valuestatu")->isEnabled());
        QCOMPARE(amount(screen.get(), "COSTSUB")->text(), QStringLiteral("1.07"));
        QVERIFY(child<QToolButton>(screen.get(), "closeButton")->isVisible());
    }

    void openedByNameForTheSheet() {
        const SheetKey k = key("TQ");
        // The handler plays the user while openScreen() runs, so it has to be registered first. It
        // returns the result of the dialog, which is what openScreen() is expected to hand back.
        w->ui.onScreen("TQFINDETL", [](QDialog &screen) {
            amount(&screen, "COSTRPT")->setText("42.5");
            press(child<QPushButton>(&screen, "save"));
            return screen.result();
        });
        QCOMPARE(w->ui.openScreen("TQFINDETL", {k.madeby, k.type, k.queryno}),
                 int(QDialog::Accepted));
        QCOMPARE(stored("TQ").number("COSTRPT"), qint64(4250));
        // The RFI sheet has the same originator and number, so its unchanged 106 shows that the
        // type in the key was respected.
        QCOMPARE(stored("RFI").number("COSTRPT"), qint64(106));
    }

    void sheetDeletedMeanwhile() {
        auto screen = open("TQ");
        // The screen has already loaded the sheet, so only Save can notice that the row is gone.
        Tables::remove(db(), Schema::table("POPTQ"), "WHERE TYPE = ?", {padded("TQ", 3)});
        amount(screen.get(), "VALUEEST")->setText("1");
        w->ui.expect("No Longer Exists", Ui::Answer::Ok, "Error");
        QVERIFY(press(child<QPushButton>(screen.get(), "save")));
        // Unlike after a refused amount, the screen closes, as there is no sheet left to correct.
        // The count shows that Save did not insert the row again.
        QVERIFY(!screen->isVisible());
        QCOMPARE(Tables::count(db(), Schema::table("POPTQ"), "WHERE TYPE = ?", {padded("TQ", 3)}),
                 qint64(0));
    }

    void overflowInTheStoreIsRefusedWhole() {
        const Details asRead = *load(db(), key("TQ"));
        Details d = asRead;
        d.amounts["VALUEEST"] = 5;
        // One hundredth over the limit, passed straight to save() so that the checks of the screen
        // play no part.
        d.amounts["COSTAGR"] = maxAmount + 1;
        // The 5 for VALUEEST is valid by itself; finding 101 afterwards shows that one bad amount
        // stops the whole save.
        QVERIFY_THROWS_EXCEPTION(FieldOverflowError,
                                 save(db(), key("TQ"), asRead, asRead, d, amountFields()));
        QCOMPARE(stored("TQ").number("VALUEEST"), qint64(101));
    }
};

// Runs the private slots as tests, with init() and cleanup() around each one and around each data
// row.
QTEST_MAIN(TestFinancialDetails)
#include "tst_financialdetails.moc"
