/*
 * Drives the date field, the reference box and the record grid as a user would, with real key and
 * mouse events, and checks what they show and which signals they send. Most tests put the widget
 * into a shown window, wait until it has the focus, attach signal spies and only then act, so the
 * spies count just the steps under test. Tests that need no focus make the widget on its own.
 * Small helpers read colours from a rendered picture and find the spot of a check box. Expected
 * signal counts run on through a test, so a step added in the middle shifts the later ones.
 */
#include "ui/widgets/datefield.h"
#include "ui/widgets/recordgrid.h"
#include "ui/widgets/referencecombobox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window holding the widget under test and a plain line edit after it, so that Tab leaves
// the widget for a real next field.
template <typename W> struct Form {
    // The window is the parent of both widgets and deletes them with itself. Tab follows the order
    // in which they are created, so `widget` has to be made before `next`.
    Form() {
        auto *layout = new QVBoxLayout(&window);
        widget = new W(&window);
        next = new QLineEdit(&window);
        layout->addWidget(widget);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
    }

    // Has to succeed before any key is sent: showing and activating a window are only requests to
    // the window system. The focus is given with OtherFocusReason because a line edit entered by
    // Tab would select its text, and the first key would then replace it.
    bool ready() {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        widget->setFocus(Qt::OtherFocusReason);
        return widget->hasFocus();
    }

    QWidget window;
    W *widget = nullptr;
    QLineEdit *next = nullptr;
};

// Samples one pixel, 8 in from the right edge at half height, where short left-aligned text does
// not reach. Text that fills the field would spoil the sample.
QColor backgroundOf(QWidget *widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() - 8, image.height() / 2);
}

// Counts pixels that are clearly red, with some room for smoothed letter edges. Pure red (255, 0,
// 0) counts; yellow (255, 255, 0) and white do not, as their green is above 90, so a focused
// background adds nothing.
int redPixels(QWidget *widget) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

// The events of a real double click: QTest's own sends the second press alone.
void doubleClick(QWidget *widget, const QPoint &pos) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The keys 1 to 3 differ from the row numbers 0 to 2, so a mix-up of key and row shows. Only the
// first row has a colour and only the last is ticked; an invalid QColor stands for no colour.
QList<RecordGrid::Row> threeRows() {
    return {
        {{QStringLiteral("ALPHA"), QStringLiteral("first")}, 1, QColor(128, 255, 128), false},
        {{QStringLiteral("BRAVO"), QStringLiteral("second")}, 2, QColor(), false},
        {{QStringLiteral("CHARLIE"), QStringLiteral("third")}, 3, QColor(), true},
    };
}

// Asks the style where it draws the indicator, so clicks hit it under any style. Without
// HasCheckIndicator the style would reserve no place for it. The result is in viewport
// coordinates, like visualRect(), so clicks must go to the viewport and not to the view.
QRect checkBoxRect(QTableView *view, const QModelIndex &index) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot named before the suffix.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void parseDate_data();
    void parseDate();
    void typedDate_data();
    void typedDate();
    void correctedDateClearsTheMark();
    void typingOverwrites();
    void setDateAndFormat();
    void startupDateKey();
    void calendarKey();
    void focusColourShows();

    void referenceUpperCaseAndWidth();
    void referencePopupShowsBothColumns();
    void referenceChosenSignals();
    void referenceItemsAndPadding();

    void gridColours();
    void gridTicks();
    void gridReadOnlyTicks();
    void gridEditing();
    void gridCurrentRow();
    void gridActivation();
    void gridManyRows();
};

// `valid` and `date` are separate columns because an empty text is valid and yet gives a null
// date.
void TestWidgets::parseDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("us");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("date");

    QTest::newRow("day first") << "01/02/2024" << false << true << QDate(2024, 2, 1);
    QTest::newRow("month first") << "01/02/2024" << true << true << QDate(2024, 1, 2);
    QTest::newRow("single digits") << "1/2/2024" << false << true << QDate(2024, 2, 1);
    QTest::newRow("dots") << "15.03.2024" << false << true << QDate(2024, 3, 15);
    QTest::newRow("31 February") << "31/02/2024" << false << false << QDate();
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is.
    QTest::newRow("29 February 1900") << "29/02/1900" << false << false << QDate();
    QTest::newRow("29 February 2000") << "29/02/2000" << false << true << QDate(2000, 2, 29);
    QTest::newRow("US 29 February 2000") << "02/29/2000" << true << true << QDate(2000, 2, 29);
    QTest::newRow("US month 31") << "12/31/2024" << true << true << QDate(2024, 12, 31);
    // The same text as the row above: read day first, its 31 lands in the month and is refused,
    // not swapped round.
    QTest::newRow("month 31 read day first") << "12/31/2024" << false << false << QDate();
    QTest::newRow("US month 13") << "13/01/2024" << true << false << QDate();
    // These two rows fix the turn of the century for two-digit years: 59 becomes 2059 and 60
    // becomes 1960.
    QTest::newRow("year 59") << "1/1/59" << false << true << QDate(2059, 1, 1);
    QTest::newRow("year 60") << "1/1/60" << false << true << QDate(1960, 1, 1);
    QTest::newRow("year 00") << "31/12/00" << false << true << QDate(2000, 12, 31);
    QTest::newRow("year 99") << "31/12/99" << false << true << QDate(1999, 12, 31);
    // Digits without separators are cut as two, two and the rest: 01, 02 and 24 give 1 February
    // 2024. Four digits leave nothing for the year and fail.
    QTest::newRow("six digits") << "010224" << false << true << QDate(2024, 2, 1);
    QTest::newRow("eight digits US") << "02012024" << true << true << QDate(2024, 2, 1);
    QTest::newRow("four digits") << "0102" << false << false << QDate();
    QTest::newRow("blanks in pieces") << "1 /2 /24  " << false << true << QDate(2024, 2, 1);
    // Only two-digit years get a century; 024 is refused, not read as 24.
    QTest::newRow("three-digit year") << "1/2/024" << false << false << QDate();
    QTest::newRow("no year") << "01/02/" << false << false << QDate();
    QTest::newRow("day 0") << "0/1/2024" << false << false << QDate();
    QTest::newRow("letters") << "ab/cd/efgh" << false << false << QDate();
    // No date at all is an answer, not an error: the result holds a null date. Separators and
    // blanks alone count as empty too.
    QTest::newRow("empty") << "" << false << true << QDate();
    QTest::newRow("separators only") << " / / " << false << true << QDate();
}

void TestWidgets::parseDate() {
    QFETCH(QString, text);
    QFETCH(bool, us);
    QFETCH(bool, valid);
    QFETCH(QDate, date);

    // Two levels of "nothing" are told apart: no value means the text is bad, a value holding a
    // null date means the text is empty. The value is read only when there is one.
    const std::optional<QDate> parsed = DateField::parseDate(text, us);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, date);
}

// `shown` is the text after the field has been left. Good dates come out with two-digit days and
// months and a four-digit year, however they were typed.
void TestWidgets::typedDate_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("us");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("date");

    QTest::newRow("two-digit year")
        << "010224" << false << "01/02/2024" << true << QDate(2024, 2, 1);
    QTest::newRow("separators typed")
        << "1/2/24" << false << "01/02/2024" << true << QDate(2024, 2, 1);
    QTest::newRow("US") << "020124" << true << "02/01/2024" << true << QDate(2024, 2, 1);
    QTest::newRow("year 59") << "010159" << false << "01/01/2059" << true << QDate(2059, 1, 1);
    QTest::newRow("year 60") << "010160" << false << "01/01/1960" << true << QDate(1960, 1, 1);
    QTest::newRow("29 February 2000")
        << "29022000" << false << "29/02/2000" << true << QDate(2000, 2, 29);
    // Eight digits fill the field, so the separators appear although the day does not exist; the
    // text must survive for the user to correct.
    QTest::newRow("31 February") << "31022024" << false << "31/02/2024" << false << QDate();
    QTest::newRow("29 February 1900") << "29021900" << false << "29/02/1900" << false << QDate();
    QTest::newRow("US month 13") << "13012024" << true << "13/01/2024" << false << QDate();
    // Day and month without a year are kept with both separators and count as invalid, not as
    // empty.
    QTest::newRow("half typed") << "0102" << false << "01/02/" << false << QDate();
    QTest::newRow("full text typed")
        << "01/02/2024" << false << "01/02/2024" << true << QDate(2024, 2, 1);
    QTest::newRow("dots typed") << "1.2.24" << false << "01/02/2024" << true << QDate(2024, 2, 1);
    QTest::newRow("empty") << "" << false << "" << true << QDate();
}

// Typed into a real field and left with Tab: a date is shown in full and reported, a bad text
// stays as typed, is marked and reported, and the focus moves on either way.
void TestWidgets::typedDate() {
    QFETCH(QString, keys);
    QFETCH(bool, us);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    QFETCH(QDate, date);

    Form<DateField> form;
    DateField *field = form.widget;
    field->setUsFormat(us);
    QVERIFY(form.ready());
    // The spies are attached after the format is set and the focus is in, so they count only what
    // typing and Tab cause.
    QSignalSpy changed(field, &DateField::dateChanged);
    QSignalSpy invalid(field, &DateField::invalidDate);
    QSignalSpy finished(field, &QLineEdit::editingFinished);

    field->setCursorPosition(0);
    QTest::keyClicks(field, keys);
    QTest::keyClick(field, Qt::Key_Tab);

    QVERIFY(form.next->hasFocus());
    QCOMPARE(field->displayText(), shown);
    QCOMPARE(field->isValid(), valid);
    QCOMPARE(field->hasAcceptableInput(), valid);
    QCOMPARE(field->date(), date);
    // A line edit holds back editingFinished while its input is not acceptable, so exactly one of
    // the first two signals comes. For invalid, finished and changed in turn, "31022024" gives 1,
    // 0, 0; "010224" gives 0, 1, 1; and an empty field gives 0, 1, 0, as its date was null before.
    QCOMPARE(invalid.count(), valid ? 0 : 1);
    QCOMPARE(finished.count(), valid ? 1 : 0);
    QCOMPARE(changed.count(), date.isValid() ? 1 : 0);
    if (date.isValid())
        QCOMPARE(changed.at(0).at(0).toDate(), date);
    QCOMPARE(field->palette().color(QPalette::Text) == QColor(Qt::red), !valid);
}

// Return checks the date as Tab does but keeps the focus, which lets the same field be corrected
// in place.
void TestWidgets::correctedDateClearsTheMark() {
    Form<DateField> form;
    DateField *field = form.widget;
    QVERIFY(form.ready());
    const QColor normal = field->palette().color(QPalette::Text);
    QSignalSpy changed(field, &DateField::dateChanged);
    QSignalSpy invalid(field, &DateField::invalidDate);

    QTest::keyClicks(field, QStringLiteral("31022024"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(field->hasFocus());

    // Overwriting the first two places turns 31/02/2024 into 28/02/2024.
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("28"));
    // The mark goes with the first change to the text, before the date is checked again.
    // dateChanged waits until the field is finished, hence still 0 below.
    QCOMPARE(field->palette().color(QPalette::Text), normal);
    QCOMPARE(changed.count(), 0);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(field->date(), QDate(2024, 2, 28));
    QCOMPARE(invalid.count(), 1);
}

void TestWidgets::typingOverwrites() {
    Form<DateField> form;
    DateField *field = form.widget;
    field->setDate(QDate(2024, 2, 1));
    QVERIFY(form.ready());
    // From the start, 15 takes the places of 01 and leaves month and year alone. Inserting would
    // have pushed the other digits along.
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("15"));
    QCOMPARE(field->displayText(), QStringLiteral("15/02/2024"));
}

void TestWidgets::setDateAndFormat() {
    DateField field;
    QSignalSpy changed(&field, &DateField::dateChanged);
    QVERIFY(field.isValid());
    QVERIFY(field.date().isNull());

    field.setDate(QDate(2024, 12, 31));
    QCOMPARE(field.displayText(), QStringLiteral("31/12/2024"));
    QCOMPARE(changed.count(), 1);
    // Setting the date it already holds must stay silent, or a screen that writes back on
    // dateChanged could go round in circles.
    field.setDate(QDate(2024, 12, 31));
    QCOMPARE(changed.count(), 1);

    // The format changes the display only. No signal comes from it: the final count of 2 is the
    // first date and the clearing.
    field.setUsFormat(true);
    QCOMPARE(field.displayText(), QStringLiteral("12/31/2024"));
    QCOMPARE(field.date(), QDate(2024, 12, 31));

    field.setDate(QDate());
    QVERIFY(field.isValid());
    QVERIFY(field.hasAcceptableInput());
    QVERIFY(field.date().isNull());
    QCOMPARE(changed.count(), 2);
}

// The startup date is set on the class, not on one field, and here before the field is made. Day
// 17 cannot be a month, so a wrong order in either format would show.
void TestWidgets::startupDateKey() {
    DateField::setStartupDate(QDate(2023, 5, 17));
    Form<DateField> form;
    DateField *field = form.widget;
    QVERIFY(form.ready());
    QSignalSpy changed(field, &DateField::dateChanged);

    QTest::keyClick(field, Qt::Key_F8);
    QCOMPARE(field->displayText(), QStringLiteral("17/05/2023"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toDate(), QDate(2023, 5, 17));

    field->setDate(QDate());
    field->setUsFormat(true);
    QTest::keyClick(field, Qt::Key_F8);
    QCOMPARE(field->displayText(), QStringLiteral("05/17/2023"));

    // A read-only field must ignore the key, so the date cleared by the program stays null.
    field->setDate(QDate());
    field->setReadOnly(true);
    QTest::keyClick(field, Qt::Key_F8);
    QVERIFY(field->date().isNull());
}

// F7 does nothing until the key is switched on. Then the field only asks for a calendar by signal
// and leaves its own date untouched.
void TestWidgets::calendarKey() {
    Form<DateField> form;
    DateField *field = form.widget;
    QVERIFY(form.ready());
    QSignalSpy requested(field, &DateField::calendarRequested);

    QTest::keyClick(field, Qt::Key_F7);
    QCOMPARE(requested.count(), 0);

    field->setCalendarKey(true);
    QTest::keyClick(field, Qt::Key_F7);
    QCOMPARE(requested.count(), 1);
    QVERIFY(field->date().isNull());
}

// The screens colour the focused entry field through a style sheet; the widgets must not hide
// it, not even while a date is marked invalid.
void TestWidgets::focusColourShows() {
    Form<DateField> form;
    // The sheet is set on the window, so it reaches the combo box added below as well as the
    // field.
    form.window.setStyleSheet(
        QStringLiteral("QLineEdit:focus, QComboBox:focus { background-color: rgb(255, 255, 0); }"));
    auto *combo = new ReferenceComboBox(&form.window);
    combo->setEditable(true);
    form.window.layout()->addWidget(combo);
    QVERIFY(form.ready());
    DateField *field = form.widget;
    const QColor yellow(255, 255, 0);

    QCOMPARE(backgroundOf(field), yellow);
    QTest::keyClicks(field, QStringLiteral("31022024"));
    // Still no red while typing: the impossible date is judged only when the field is left.
    QCOMPARE(redPixels(field), 0);
    QTest::keyClick(field, Qt::Key_Tab);
    // Once the focus has gone the yellow goes too, but the red text stays to show which field is
    // wrong.
    QVERIFY(backgroundOf(field) != yellow);
    QVERIFY(redPixels(field) > 0);
    // Coming back by mouse leaves the text unselected, so its own colour shows.
    field->setFocus(Qt::MouseFocusReason);
    QCOMPARE(backgroundOf(field), yellow);
    QVERIFY(redPixels(field) > 0);

    combo->setFocus(Qt::TabFocusReason);
    QVERIFY(combo->lineEdit()->hasFocus());
    QCOMPARE(backgroundOf(combo->lineEdit()), yellow);
}

void TestWidgets::referenceUpperCaseAndWidth() {
    Form<ReferenceComboBox> form;
    ReferenceComboBox *combo = form.widget;
    combo->setEditable(true);
    combo->setFieldWidth(8);
    QVERIFY(form.ready());

    // Ten letters are typed into a field of eight: the last two are dropped and the rest turned to
    // upper case.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("abcdefghij"));
    QCOMPARE(combo->currentReference(), QStringLiteral("ABCDEFGH"));

    // "ß" has no one-character upper case: it keeps its place, so all eight characters fit.
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("straße12"));
    QCOMPARE(combo->currentReference(), QStringLiteral("STRAßE12"));
    combo->setCurrentReference(QStringLiteral("weiß"));
    QCOMPARE(combo->currentReference(), QStringLiteral("WEIß"));

    // The box is as wide as the field, whatever the length of the items.
    ReferenceComboBox narrow;
    narrow.setEditable(true);
    narrow.setFieldWidth(3);
    ReferenceComboBox wide;
    wide.setEditable(true);
    wide.setFieldWidth(8);
    // Taken before the items are set, to compare with afterwards. A name of fifty W would stretch
    // a box sized by its contents; here only the field widths 3 and 8 may make a difference.
    const int wideBefore = wide.sizeHint().width();
    const QList<ReferenceComboBox::Item> items{
        {QStringLiteral("LONGREF1"), QString(50, QLatin1Char('W'))}};
    narrow.setItems(items);
    wide.setItems(items);
    QVERIFY(narrow.sizeHint().width() < wide.sizeHint().width());
    QCOMPARE(wide.sizeHint().width(), wideBefore);
}

// The box is left not editable, so the choice can only come from the list.
void TestWidgets::referencePopupShowsBothColumns() {
    Form<ReferenceComboBox> form;
    ReferenceComboBox *combo = form.widget;
    combo->setFieldWidth(3);
    combo->setItems({{QStringLiteral("ABC"), QStringLiteral("Alpha Building Contractors Ltd")},
                     {QStringLiteral("XYZ"), QStringLiteral("Xylophone Yard Zone")}});
    QVERIFY(form.ready());
    QSignalSpy chosen(combo, &ReferenceComboBox::referenceChosen);

    combo->showPopup();
    QTreeView *tree = combo->treeView();
    QCOMPARE(combo->view(), tree);
    // The popup may appear and vanish only after further events have run, so both checks wait
    // instead of looking once.
    QTRY_VERIFY(tree->isVisible());
    QCOMPARE(tree->model()->columnCount(), 2);
    QVERIFY(!tree->isColumnHidden(1));
    const QRect nameCell = tree->visualRect(tree->model()->index(0, 1));
    QVERIFY(tree->viewport()->rect().contains(nameCell.topLeft()));
    // Both columns must fit without scrolling sideways, which makes the popup wider than a box
    // only three characters wide.
    QVERIFY(tree->viewport()->width() >= tree->columnWidth(0) + tree->columnWidth(1));
    QVERIFY(tree->width() > combo->width());

    // Moving to the second row and pressing Return chooses XYZ as a user would, so the signal
    // comes exactly once.
    tree->setCurrentIndex(tree->model()->index(1, 0));
    QTest::keyClick(tree, Qt::Key_Return);
    QTRY_VERIFY(!tree->isVisible());
    QCOMPARE(combo->currentReference(), QStringLiteral("XYZ"));
    QCOMPARE(combo->currentName(), QStringLiteral("Xylophone Yard Zone"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("XYZ"));
}

void TestWidgets::referenceChosenSignals() {
    Form<ReferenceComboBox> form;
    ReferenceComboBox *combo = form.widget;
    combo->setEditable(true);
    combo->setFieldWidth(8);
    combo->setItems({{QStringLiteral("ABC"), QStringLiteral("Alpha")}});
    QVERIFY(form.ready());
    QSignalSpy chosen(combo, &ReferenceComboBox::referenceChosen);

    // The program's own choice finds the listed reference whatever the case and sends no signal;
    // only the user's choices do.
    combo->setCurrentReference(QStringLiteral("abc"));
    QCOMPARE(combo->currentReference(), QStringLiteral("ABC"));
    QCOMPARE(chosen.count(), 0);

    // A typed beginning of a listed reference stays as typed; nothing is added to the list.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("ab"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    QVERIFY(form.next->hasFocus());
    // The typed text is reported once, on leaving, in upper case. AB is not completed to ABC.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("AB"));
    QCOMPARE(combo->count(), 1);

    // Leaving again without a change reports nothing.
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    QCOMPARE(chosen.count(), 1);
}

// References and names may come padded with blanks from storage. Padding is left out of both the
// comparison and what is handed back.
void TestWidgets::referenceItemsAndPadding() {
    ReferenceComboBox combo;
    combo.setFieldWidth(8);
    const QList<ReferenceComboBox::Item> items{
        {QStringLiteral("AB      "), QStringLiteral("Ab Engineers                 ")},
        {QStringLiteral("________"), QStringLiteral("The Project")}};
    combo.setItems(items);
    // A new list chooses nothing by itself.
    QCOMPARE(combo.currentReference(), QString());

    combo.setCurrentReference(QStringLiteral("ab      "));
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.currentReference(), QStringLiteral("AB"));
    QCOMPARE(combo.currentName(), QStringLiteral("Ab Engineers"));

    // Setting the list again keeps the chosen reference if it is still listed.
    combo.setItems(items);
    QCOMPARE(combo.currentReference(), QStringLiteral("AB"));

    // A box that is not editable can hold only listed references, so an unknown one leaves it
    // empty.
    combo.setCurrentReference(QStringLiteral("NOSUCH"));
    QCOMPARE(combo.currentReference(), QString());

    // An editable box keeps an unknown reference in upper case, with an empty name. A listed one
    // still selects its row, as the last check shows.
    combo.setEditable(true);
    combo.setCurrentReference(QStringLiteral("nosuch"));
    QCOMPARE(combo.currentReference(), QStringLiteral("NOSUCH"));
    QCOMPARE(combo.currentName(), QString());
    combo.setCurrentReference(QStringLiteral("________"));
    QCOMPARE(combo.currentIndex(), 1);
}

void TestWidgets::gridColours() {
    RecordGrid grid;
    grid.setColumns({QStringLiteral("Ref."), QStringLiteral("Name")});
    grid.setTickColumn(true);
    grid.setRows(threeRows());
    const int tick = grid.tickColumn();
    // The tick column stands after the data columns: with two of them, 0 and 1, it is 2.
    QCOMPARE(tick, 2);
    const QColor green(128, 255, 128);

    QCOMPARE(grid.cellColour(0, 0), green);
    QCOMPARE(grid.cellColour(0, 1), green);
    // By default a row's colour covers its data columns but not the tick column.
    QVERIFY(!grid.cellColour(0, tick).isValid());
    QVERIFY(!grid.cellColour(1, 0).isValid());
    const QAbstractItemModel *model = grid.view()->model();
    QCOMPARE(model->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), green);
    QVERIFY(!model->index(1, 1).data(Qt::BackgroundRole).isValid());

    // The given columns replace the default: column 1 loses its colour and the tick column gains
    // it.
    grid.setColouredColumns({0, tick});
    QVERIFY(!grid.cellColour(0, 1).isValid());
    QCOMPARE(grid.cellColour(0, tick), green);

    // A colour rule follows the ticks as they change.
    const QColor grey(192, 192, 192);
    // The function takes the place of the colours stored in the rows: the first row, green until
    // now, turns white because it is not ticked.
    grid.setColourFunction(
        [grey](const RecordGrid::Row &row) { return row.tick ? grey : QColor(Qt::white); });
    QCOMPARE(grid.cellColour(2, 0), grey);
    QCOMPARE(grid.cellColour(0, 0), QColor(Qt::white));
    grid.setTick(0, true);
    QCOMPARE(grid.cellColour(0, 0), grey);
}

void TestWidgets::gridTicks() {
    Form<RecordGrid> form;
    RecordGrid *grid = form.widget;
    grid->setColumns({QStringLiteral("Recipient"), QStringLiteral("Comments")});
    grid->setTickColumn(true, QStringLiteral("Dealt With"));
    grid->setRows(threeRows());
    QVERIFY(form.ready());
    QSignalSpy toggled(grid, &RecordGrid::tickToggled);

    // The first row is current once rows are set, so the space bar ticks row 0. The signal carries
    // the row and the new state.
    QTest::keyClick(grid->view(), Qt::Key_Space);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toInt(), 0);
    QCOMPARE(toggled.at(0).at(1).toBool(), true);
    QVERIFY(grid->row(0).tick);

    QTableView *view = grid->view();
    const QModelIndex box = view->model()->index(2, grid->tickColumn());
    // The last row starts ticked, so the click takes the tick away and the signal reports false.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, checkBoxRect(view, box).center());
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toInt(), 2);
    QCOMPARE(toggled.at(1).at(1).toBool(), false);
    QVERIFY(!grid->row(2).tick);
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Setting a tick from the screen is not a toggle by the user.
    grid->setTick(1, true);
    QCOMPARE(toggled.count(), 2);
    QVERIFY(grid->row(1).tick);
}

// Tries both ways a user could change a tick, space bar and click, and neither may alter the row
// or send a signal.
void TestWidgets::gridReadOnlyTicks() {
    Form<RecordGrid> form;
    RecordGrid *grid = form.widget;
    grid->setColumns({QStringLiteral("Recipient")});
    grid->setTickColumn(true);
    grid->setTickEditable(false);
    grid->setRows(threeRows());
    QVERIFY(form.ready());
    QSignalSpy toggled(grid, &RecordGrid::tickToggled);
    QTableView *view = grid->view();
    const QModelIndex box = view->model()->index(0, grid->tickColumn());

    QVERIFY(!(box.flags() & Qt::ItemIsUserCheckable));
    QTest::keyClick(view, Qt::Key_Space);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, checkBoxRect(view, box).center());
    QCOMPARE(toggled.count(), 0);
    QVERIFY(!grid->row(0).tick);
    QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestWidgets::gridEditing() {
    Form<RecordGrid> form;
    RecordGrid *grid = form.widget;
    grid->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    // Column 1 takes at most 5 characters, so "hello world" typed below is stored as "hello".
    grid->setEditableColumn(1, 5);
    grid->setRows(threeRows());
    QVERIFY(form.ready());
    QSignalSpy edited(grid, &RecordGrid::cellEdited);
    QSignalSpy activated(grid, &RecordGrid::activated);
    QTableView *view = grid->view();
    // The open cell editor is the line edit that has the focus. The result is null when none is
    // open, so an editor must be open before it is used.
    auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };

    // The read-only column cannot be edited.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!view->indexWidget(view->model()->index(1, 0)));

    view->setCurrentIndex(view->model()->index(1, 1));
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(editor());
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("hello world"));
    QTest::keyClick(editor(), Qt::Key_Return);
    // The edit may be handed over only once the event loop runs again after Return, hence the
    // wait. The signal carries row, column and new text.
    QTRY_COMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toInt(), 1);
    QCOMPARE(edited.at(0).at(1).toInt(), 1);
    QCOMPARE(edited.at(0).at(2).toString(), QStringLiteral("hello"));
    QCOMPARE(grid->row(1).cells.at(1), QStringLiteral("hello"));

    // Escape abandons the edit; leaving unchanged reports nothing.
    QTest::keyClick(view, Qt::Key_F2);
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("other"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    // Opened again after Escape, the editor must start from "hello". Leaving it with Tab then
    // changes nothing and the count stays at 1.
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(grid->row(1).cells.at(1), QStringLiteral("hello"));

    // A double click edits the editable column and activates the row elsewhere.
    const QPoint nameCell = view->visualRect(view->model()->index(2, 1)).center();
    doubleClick(view->viewport(), nameCell);
    QVERIFY(view->indexWidget(view->model()->index(2, 1)));
    QCOMPARE(activated.count(), 0);
    // Closes the editor so that the next double click starts from a plain table.
    QTest::keyClick(editor(), Qt::Key_Escape);
    const QPoint codeCell = view->visualRect(view->model()->index(2, 0)).center();
    doubleClick(view->viewport(), codeCell);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
}

void TestWidgets::gridCurrentRow() {
    Form<RecordGrid> form;
    RecordGrid *grid = form.widget;
    grid->setColumns({QStringLiteral("Ref."), QStringLiteral("Name")});
    // Attached before the rows are set, so that the first row becoming current is counted too.
    QSignalSpy current(grid, &RecordGrid::currentRowChanged);
    grid->setRows(threeRows());
    QVERIFY(form.ready());
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toInt(), 0);

    QTableView *view = grid->view();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentKey(), QVariant(2));
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(grid->currentRow(), 2);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(grid->currentRow(), 0);
    // Four changes so far: row 0 when the rows were set, then Down to 1, End to 2 and Home to 0.
    QCOMPARE(current.count(), 4);

    // A refresh stays on the same record, wherever it now stands.
    grid->setCurrentRow(1);
    QList<RecordGrid::Row> rows = threeRows();
    // Key 2 moves from row 1 to row 0. The current row follows the key, which gives one signal;
    // setting the same rows again gives none.
    std::swap(rows[0], rows[1]);
    current.clear();
    grid->setRows(rows);
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->currentKey(), QVariant(2));
    QCOMPARE(current.count(), 1);
    grid->setRows(rows);
    QCOMPARE(current.count(), 1);

    // When the record has gone, the first row becomes current.
    rows.removeFirst();
    grid->setRows(rows);
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->currentKey(), QVariant(1));
    // The row number is 0 before and after, yet the signal comes because another record, key 1
    // instead of 2, is now current.
    QCOMPARE(current.count(), 2);

    // Only keys 1 and 3 are left, so key 3 is at row 1. An unknown key gives -1.
    QCOMPARE(grid->findRowByKey(3), 1);
    QCOMPARE(grid->findRowByKey(42), -1);
    grid->setCurrentRow(grid->findRowByKey(3));
    QCOMPARE(grid->currentRow(), 1);

    // With no rows the current row is -1, and listeners are told so.
    grid->setRows({});
    QCOMPARE(grid->currentRow(), -1);
    QCOMPARE(current.last().at(0).toInt(), -1);
}

void TestWidgets::gridActivation() {
    Form<RecordGrid> form;
    RecordGrid *grid = form.widget;
    grid->setColumns({QStringLiteral("Ref.")});
    grid->setRows(threeRows());
    QVERIFY(form.ready());
    QSignalSpy activated(grid, &RecordGrid::activated);

    grid->setCurrentRow(2);
    // Built by hand because QTest::keyClick() does not give the event back, and its accepted state
    // is checked at the end.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid->view(), &enter);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    // Someone listens, so Enter does not go on to the screen's default button.
    QVERIFY(enter.isAccepted());
}

// Keys equal row numbers here, so the expected results can be read off directly. Every third row
// is coloured and ticked.
void TestWidgets::gridManyRows() {
    RecordGrid grid;
    grid.setColumns(
        {QStringLiteral("Originator"), QStringLiteral("Type"), QStringLiteral("Query No")});
    grid.setTickColumn(true);
    grid.view()->setColumnWidth(0, 123);
    grid.resize(400, 300);
    grid.show();

    QList<RecordGrid::Row> rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        rows.append({{QStringLiteral("COMP%1").arg(i % 97), QStringLiteral("TQ "),
                      QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'))},
                     i,
                     i % 3 == 0 ? QColor(192, 192, 192) : QColor(),
                     i % 3 == 0});
    }
    grid.setRows(rows);
    QCOMPARE(grid.rowCount(), 10000);
    QCOMPARE(grid.findRowByKey(9999), 9999);
    grid.setCurrentRow(5000);
    // The refresh must find key 5000 again among ten thousand rows and stay on it.
    grid.setRows(rows);
    QCOMPARE(grid.currentRow(), 5000);
    // Refreshing keeps the screen's column layout.
    QCOMPARE(grid.view()->columnWidth(0), 123);
    // The cells must be painted from the model: a widget for each cell or tick would make the
    // number of children grow with the rows.
    QVERIFY(grid.findChildren<QWidget *>().size() < 20);
}

// Makes the QApplication that widgets need before running the tests. The .moc file is included
// after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
