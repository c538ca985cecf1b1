/*
 * Drives the shared keyboard behaviour of screens with simulated keys and clicks. KeysScreen
 * supplies two text widgets and two buttons that log their clicks, while the pickWith helpers open
 * the Edit menu, choose an item and wait for the menu to close. One test then opens each screen
 * listed by AllScreensFixture to see that the menu is there and opens. Menu and key events need an
 * active window, so each KeysScreen is activated before keys are sent to it.
 */
#include "allscreensfixture.h"
#include "ui/framework/buttons.h"
#include "ui/framework/screenbase.h"
#include "widgetsteps.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A screen with two fields and two buttons, one of them the default when asked for.
class KeysScreen : public ScreenBase {
public:
    KeysScreen(AppContext &c, bool withDefault)
        : ScreenBase(c, QStringLiteral("KEYS"), QStringLiteral("Keys")) {
        field = new QLineEdit(QStringLiteral("Harbour & Quay"), this);
        notes = new QPlainTextEdit(QStringLiteral("first line\nsecond"), this);
        first = makeButton(this, QStringLiteral("First"), QStringLiteral("first"));
        second = makeButton(this, QStringLiteral("Second"), QStringLiteral("second"));
        // The casts give the braced list a single element type, which the three different pointer
        // types could not provide by themselves.
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(notes),
                           static_cast<QWidget *>(first), static_cast<QWidget *>(second)})
            body()->addWidget(w);
        // With false no button is the default, and the Enter test then expects Return in the field
        // to press nothing.
        second->setDefault(withDefault);
        connect(first, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("first"); });
        connect(second, &QPushButton::clicked, this,
                [this] { pressed << QStringLiteral("second"); });
    }
    QLineEdit *field;
    QPlainTextEdit *notes;
    QPushButton *first;
    QPushButton *second;
    // Holds the names in click order, so a comparison catches a wrong button as well as a missing
    // or doubled click.
    QStringList pressed;
};

// Gives null when the screen has no such menu. The pick helpers dereference the result unchecked,
// so a test verifies the menu before using them.
QMenu *editMenu(QWidget &screen) {
    return screen.findChild<QMenu *>(QStringLiteral("editMenu"));
}

// Opens the Edit menu with Alt+E and picks an item by its access key.
bool pickWithKeys(QWidget &screen, Qt::Key accessKey) {
    // Alt+E goes to the screen, but the access key must go to the menu itself, and only once it is
    // visible.
    QTest::keyClick(&screen, Qt::Key_E, Qt::AltModifier);
    QMenu *menu = editMenu(screen);
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000))
        return false;
    QTest::keyClick(menu, accessKey);
    // True means only that the menu opened and closed again. Whether the item did its work is for
    // the caller to check.
    return QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000);
}

// Opens the Edit menu with a click on the bar and clicks an item.
bool pickWithMouse(QWidget &screen, const QString &item) {
    auto *bar = screen.findChild<QMenuBar *>(QStringLiteral("menuBar"));
    QMenu *menu = editMenu(screen);
    // The title's rectangle is in the bar's coordinates, as the item's rectangle below is in the
    // menu's, so each click is sent to the widget that owns the rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000))
        return false;
    // Items are looked up by object name, not by caption, and the name must exist because the
    // result is used unchecked.
    QAction *action = menu->findChild<QAction *>(item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000);
}
} // namespace

// The keys every screen shares: the Edit menu of each screen, which works while the screen is
// modal, and Enter on buttons.
class TestScreenKeys : public QObject {
    Q_OBJECT

private slots:
    void editMenuWorksOnAModalScreen() {
        UiWorkplace w;
        // A second visible window gives the application-modal screen something to block.
        QMainWindow main;
        main.show();
        KeysScreen screen(*w.context, false);
        screen.setWindowModality(Qt::ApplicationModal);
        QVERIFY(activate(screen));
        QVERIFY(editMenu(screen));
        QCOMPARE(editMenu(screen)->title(), QStringLiteral("&Edit"));

        screen.field->setFocus();
        QTRY_VERIFY(screen.field->hasFocus());
        // Starts with no selection, so the selected text checked next can only come from Select
        // All.
        screen.field->deselect();
        QVERIFY(pickWithKeys(screen, Qt::Key_L)); // Select All
        QCOMPARE(screen.field->selectedText(), QStringLiteral("Harbour & Quay"));
        QVERIFY(pickWithKeys(screen, Qt::Key_C)); // Copy
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Harbour & Quay"));
        QVERIFY(pickWithKeys(screen, Qt::Key_A)); // Clear
        QCOMPARE(screen.field->text(), QString());
        // The paste that follows is expected to land in this field, so the focus must be back
        // first. It inserts what Copy took, which Clear has left on the clipboard.
        QVERIFY(QTest::qWaitFor([&] { return screen.field->hasFocus(); }, 2000));
        QVERIFY(pickWithMouse(screen, QStringLiteral("pasteAction")));
        QCOMPARE(screen.field->text(), QStringLiteral("Harbour & Quay"));

        // Clear takes only the selection, and does not touch the clipboard.
        screen.notes->setFocus();
        QTRY_VERIFY(screen.notes->hasFocus());
        QTextCursor cursor = screen.notes->textCursor();
        // Selects the word "first" from the start of the text, so clearing it leaves " line" and
        // the untouched second line.
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        screen.notes->setTextCursor(cursor);
        QVERIFY(pickWithMouse(screen, QStringLiteral("clearAction")));
        QCOMPARE(screen.notes->toPlainText(), QStringLiteral(" line\nsecond"));
        QVERIFY(pickWithKeys(screen, Qt::Key_T)); // Cut, with nothing selected
        QCOMPARE(screen.notes->toPlainText(), QStringLiteral(" line\nsecond"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Harbour & Quay"));
    }

    void everyRegisteredScreenHasTheEditMenu_data() { AllScreensFixture::addScreenRows(); }
    void everyRegisteredScreenHasTheEditMenu() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        // Declared after the fixture, so the dialog is destroyed before the fixture it was opened
        // from.
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        if (!qobject_cast<ScreenBase *>(d.get()))
            QSKIP("The splash screen takes no input");
        QMenu *menu = editMenu(*d);
        QVERIFY(menu);
        QTest::keyClick(d.get(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        // Escape goes to the menu, not the screen, so only the menu should close.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    void enterPressesTheFocusedButtonThenTheDefault() {
        UiWorkplace w;
        KeysScreen plain(*w.context, false);
        QVERIFY(activate(plain));
        plain.first->setFocus();
        QTRY_VERIFY(plain.first->hasFocus());
        QTest::keyClick(plain.first, Qt::Key_Return);
        // The main Return key and the keypad's Enter are different key codes, and both have to
        // press the button.
        QTest::keyClick(plain.first, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(plain.pressed, QStringList({"first", "first"}));
        // Enter in a field of a screen without a default button presses nothing, not even the
        // button that had the focus last.
        plain.field->setFocus();
        QTRY_VERIFY(plain.field->hasFocus());
        QTest::keyClick(plain.field, Qt::Key_Return);
        QCOMPARE(plain.pressed, QStringList({"first", "first"}));
        // The object lives to the end of the test, so it is closed here to leave the next screen
        // free to become the active window.
        plain.close();

        KeysScreen withDefault(*w.context, true);
        QVERIFY(activate(withDefault));
        withDefault.first->setFocus();
        QTRY_VERIFY(withDefault.first->hasFocus());
        QTest::keyClick(withDefault.first, Qt::Key_Return);
        withDefault.field->setFocus();
        QTRY_VERIFY(withDefault.field->hasFocus());
        QTest::keyClick(withDefault.field, Qt::Key_Return);
        // Return on the focused first button gives "first" although second is the default. Return
        // in the field then falls to the default and gives "second".
        QCOMPARE(withDefault.pressed, QStringList({"first", "second"}));
    }
};

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
