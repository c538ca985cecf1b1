#include "ui/widgets/fieldedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Types each character (a surrogate pair as one) with its own key press, as a keyboard does.
void typeKeys(QWidget *widget, const QString &text) {
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// A window with a box before the field and one after it, so that Tab enters and leaves it.
struct Window {
    explicit Window(int width, FieldEdit::LetterCase letterCase = FieldEdit::LetterCase::AsTyped) {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        field = new FieldEdit(width, letterCase, &window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
    }
    bool ready() {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus(Qt::OtherFocusReason);
        return field->hasFocus();
    }

    QWidget window;
    QLineEdit *before = nullptr;
    FieldEdit *field = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace

// The entry box of fixed-width fields: what it shows of a stored value, what typing does in
// both modes, the width limit, upper case, and what it hands back for storage.
class TestFieldEdit : public QObject {
    Q_OBJECT

private slots:
    void init() { FieldEdit::setOverwriting(true); }
    void cleanup() { FieldEdit::setOverwriting(true); }

    void typing_data();
    void typing();
    void storedValueRoundTrip();
    void tabSelectsAndTypingReplaces();
    void insertKeySwitchesModes();
    void pasteKeepsWhatFits();
    void longValueShownFromItsStart();
    void validatorRefusalIsReported();
};

void TestFieldEdit::typing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("refusals");

    // Overwriting: the typed characters take the places of those at the cursor.
    QTest::newRow("overwrite at start of a padded value")
        << 8 << false << true << "M-101   " << 0 << "Q-2"
        << "Q-201"
        << "Q-201   " << 0;
    QTest::newRow("overwrite in the middle") << 8 << false << true << "M-101" << 2 << "77"
                                             << "M-771"
                                             << "M-771   " << 0;
    QTest::newRow("overwrite runs on past the end") << 6 << false << true << "ABCD" << 3 << "xyz"
                                                    << "ABCxyz"
                                                    << "ABCxyz" << 0;
    QTest::newRow("typing at the end of a full box is refused")
        << 5 << false << true << "ABCDE" << 5 << "fg"
        << "ABCDE"
        << "ABCDE" << 2;
    QTest::newRow("overwrite stops at the width") << 5 << false << true << "ABCD" << 3 << "xyz"
                                                  << "ABCxy"
                                                  << "ABCxy" << 1;
    QTest::newRow("the same characters over themselves")
        << 5 << false << true << "ABC" << 0 << "ABx"
        << "ABx"
        << "ABx  " << 0;
    QTest::newRow("a full box still takes overwriting")
        << 5 << false << true << "ABCDE" << 1 << "bc"
        << "AbcDE"
        << "AbcDE" << 0;

    // Inserting: the characters at the cursor move on while there is room.
    QTest::newRow("insert at start") << 6 << false << false << "ABC" << 0 << "xy"
                                     << "xyABC"
                                     << "xyABC " << 0;
    QTest::newRow("insert in the middle") << 6 << false << false << "ABC" << 1 << "z"
                                          << "AzBC"
                                          << "AzBC  " << 0;
    QTest::newRow("insert at the end") << 6 << false << false << "ABC" << 3 << "de"
                                       << "ABCde"
                                       << "ABCde " << 0;
    QTest::newRow("insert into a full box is refused") << 5 << false << false << "ABCDE" << 2 << "z"
                                                       << "ABCDE"
                                                       << "ABCDE" << 1;

    // The width limit on an empty box.
    QTest::newRow("typing beyond the width") << 3 << false << true << "" << 0 << "abcd"
                                             << "abc"
                                             << "abc" << 1;

    // Letters other than ASCII, and upper case one character for one.
    QTest::newRow("accented letters") << 4 << false << true << "" << 0 << "éü"
                                      << "éü"
                                      << "éü  " << 0;
    QTest::newRow("accented overwrite") << 4 << false << true << "abc" << 1 << "é"
                                        << "aéc"
                                        << "aéc " << 0;
    QTest::newRow("upper case") << 5 << true << true << "" << 0 << "abé"
                                << "ABÉ"
                                << "ABÉ  " << 0;
    QTest::newRow("sharp s keeps its one place") << 6 << true << true << "" << 0 << "straße"
                                                 << "STRAßE"
                                                 << "STRAßE" << 0;
    QTest::newRow("upper case over a value") << 8 << true << true << "ACME    " << 0 << "bu"
                                             << "BUME"
                                             << "BUME    " << 0;

    // A character outside the Basic Multilingual Plane takes two places of the width.
    QTest::newRow("surrogate pair that fits") << 4 << false << true << "ab" << 2 << "\U0001F600"
                                              << "ab\U0001F600"
                                              << "ab\U0001F600" << 0;
    QTest::newRow("surrogate pair that does not fit")
        << 3 << false << true << "ab" << 2 << "\U0001F600"
        << "ab"
        << "ab " << 1;
    QTest::newRow("surrogate pair overwritten whole")
        << 4 << false << true << "a\U0001F600b" << 1 << "x"
        << "axb"
        << "axb " << 0;
}

void TestFieldEdit::typing() {
    QFETCH(int, width);
    QFETCH(bool, upper);
    QFETCH(bool, overwrite);
    QFETCH(QString, stored);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QFETCH(int, refusals);

    Window w(width, upper ? FieldEdit::LetterCase::Upper : FieldEdit::LetterCase::AsTyped);
    QVERIFY(w.ready());
    FieldEdit::setOverwriting(overwrite);
    w.field->setValue(stored);
    w.field->setCursorPosition(cursor);
    QSignalSpy refused(w.field, &FieldEdit::refused);

    typeKeys(w.field, typed);
    QCOMPARE(w.field->text(), shown);
    QCOMPARE(w.field->value(), value);
    QCOMPARE(refused.count(), refusals);
    if (refusals > 0)
        QCOMPARE(refused.first().first().toString(), FieldEdit::fullText(width));
}

void TestFieldEdit::storedValueRoundTrip() {
    FieldEdit field(15, FieldEdit::LetterCase::AsTyped);
    QCOMPARE(field.maxLength(), 15);
    field.setValue(QStringLiteral("M-101          "));
    QCOMPARE(field.text(), QStringLiteral("M-101"));
    QCOMPARE(field.cursorPosition(), 0);
    QCOMPARE(field.value(), QStringLiteral("M-101          "));
    // Only the padding goes: leading blanks and other white space are part of the value.
    field.setValue(QStringLiteral(" a\tb   "));
    QCOMPARE(field.text(), QStringLiteral(" a\tb"));
    field.setValue(QString(15, u' '));
    QCOMPARE(field.text(), QString());
    QCOMPARE(field.value(), QString(15, u' '));
    // Text put in by a screen keeps its letters as they are, even in an upper-case box.
    FieldEdit upper(8, FieldEdit::LetterCase::Upper);
    upper.setValue(QStringLiteral("Harbour"));
    QCOMPARE(upper.text(), QStringLiteral("Harbour"));
}

void TestFieldEdit::tabSelectsAndTypingReplaces() {
    Window w(8, FieldEdit::LetterCase::Upper);
    QVERIFY(w.ready());
    w.field->setValue(QStringLiteral("ABCDEFGH"));
    w.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.before, Qt::Key_Tab);
    QVERIFY(w.field->hasFocus());
    QCOMPARE(w.field->selectedText(), QStringLiteral("ABCDEFGH"));
    typeKeys(w.field, QStringLiteral("xyz"));
    QCOMPARE(w.field->text(), QStringLiteral("XYZ"));
    QCOMPARE(w.field->value(), QStringLiteral("XYZ     "));

    // Back-tab selects too.
    QTest::keyClick(w.field, Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());
    QTest::keyClick(w.after, Qt::Key_Backtab);
    QVERIFY(w.field->hasFocus());
    QCOMPARE(w.field->selectedText(), QStringLiteral("XYZ"));
}

void TestFieldEdit::insertKeySwitchesModes() {
    Window w(8);
    QVERIFY(w.ready());
    w.field->setValue(QStringLiteral("ABC"));
    QVERIFY(FieldEdit::overwriting());
    QTest::keyClick(w.field, Qt::Key_Insert);
    QVERIFY(!FieldEdit::overwriting());
    typeKeys(w.field, QStringLiteral("x"));
    QCOMPARE(w.field->text(), QStringLiteral("xABC"));

    // The mode is one for every box: the next box inserts as well.
    Window other(8);
    QVERIFY(other.ready());
    other.field->setValue(QStringLiteral("DEF"));
    typeKeys(other.field, QStringLiteral("y"));
    QCOMPARE(other.field->text(), QStringLiteral("yDEF"));
    QTest::keyClick(other.field, Qt::Key_Insert);
    QVERIFY(FieldEdit::overwriting());
    typeKeys(other.field, QStringLiteral("z"));
    QCOMPARE(other.field->text(), QStringLiteral("yzEF"));
    // Shift+Insert still pastes and leaves the mode alone.
    QApplication::clipboard()->setText(QStringLiteral("Q"));
    QTest::keyClick(other.field, Qt::Key_Insert, Qt::ShiftModifier);
    QVERIFY(FieldEdit::overwriting());
    QCOMPARE(other.field->text(), QStringLiteral("yzQEF"));
}

void TestFieldEdit::pasteKeepsWhatFits() {
    Window w(6, FieldEdit::LetterCase::Upper);
    QVERIFY(w.ready());
    QSignalSpy refused(w.field, &FieldEdit::refused);
    w.field->setValue(QStringLiteral("AB"));
    w.field->setCursorPosition(2);

    // Pasted text goes in at the cursor in upper case, its line breaks as blanks.
    QApplication::clipboard()->setText(QStringLiteral("c\nd"));
    QTest::keyClick(w.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.field->text(), QStringLiteral("ABC D"));
    QCOMPARE(refused.count(), 0);

    // What does not fit is left out, and the box says so.
    QApplication::clipboard()->setText(QStringLiteral("efgh"));
    w.field->paste(); // as the Edit menu does
    QCOMPARE(w.field->text(), QStringLiteral("ABC DE"));
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.last().first().toString().contains(u'6'));

    // Over a selection there is room again.
    w.field->setSelection(0, 3);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    QMetaObject::invokeMethod(w.field, "paste");
    QCOMPARE(w.field->text(), QStringLiteral("XY DE"));
    QCOMPARE(refused.count(), 1);
}

void TestFieldEdit::longValueShownFromItsStart() {
    Window w(50);
    w.field->setFixedWidth(80);
    QVERIFY(w.ready());
    const QString value = QStringLiteral("Riverside Hospital Extension - Phase Two Works");
    w.field->setValue(value);
    QCOMPARE(w.field->cursorPosition(), 0);
    // The start of the value is in view: its first letter is where the text begins.
    const auto cursorX = [&] {
        return w.field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    QVERIFY(cursorX() < w.field->width() / 4);

    // Typed on to its end and left, it is shown from its start again.
    w.field->end(false);
    typeKeys(w.field, QStringLiteral(" (B)"));
    QCOMPARE(w.field->text(), value + QStringLiteral(" (B)"));
    QVERIFY(cursorX() > w.field->width() / 2);
    QTest::keyClick(w.field, Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());
    QCOMPARE(w.field->cursorPosition(), 0);
    QVERIFY(cursorX() < w.field->width() / 4);
}

void TestFieldEdit::validatorRefusalIsReported() {
    Window w(5);
    QVERIFY(w.ready());
    w.field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,5}")), w.field));
    QSignalSpy refused(w.field, &FieldEdit::refused);
    w.field->setValue(QStringLiteral("00012"));
    typeKeys(w.field, QStringLiteral("9x"));
    QCOMPARE(w.field->text(), QStringLiteral("90012"));
    QCOMPARE(w.field->cursorPosition(), 1);
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.first().first().toString().contains(u'x'));
}

QTEST_MAIN(TestFieldEdit)
#include "tst_fieldedit.moc"
