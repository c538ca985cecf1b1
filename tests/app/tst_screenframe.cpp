/*
 * Checks what a screen gets from ScreenBase, using a parent screen that opens a child from a
 * button, and then checks the wording built by ErrorReport. In the modal tests a handler is
 * registered with onScreen first. runScreen then shows the screen and the handler plays the user
 * by sending keys or pressing buttons. The focus test shows the screen without running it, and the
 * error test needs no screen at all.
 */
#include "base/errorreport.h"
#include "base/errors.h"
#include "ui/framework/screenbase.h"
#include "uiworkplace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
class ChildScreen : public ScreenBase {
public:
    explicit ChildScreen(AppContext &c)
        : ScreenBase(c, QStringLiteral("CHILD"), QStringLiteral("Child")) {}
};

class ParentScreen : public ScreenBase {
public:
    explicit ParentScreen(AppContext &c)
        : ScreenBase(c, QStringLiteral("PARENT"), QStringLiteral("Parent")) {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
        other = new QLineEdit(this);
        body()->addWidget(field);
        body()->addWidget(other);
        auto *open = new QPushButton(QStringLiteral("Open"), this);
        open->setObjectName(QStringLiteral("open"));
        body()->addWidget(open);
        // The child lives on the stack of this click handler, so runChild has to be finished with
        // it before the lambda returns.
        connect(open, &QPushButton::clicked, this, [this] {
            ChildScreen child(context());
            runChild(child);
        });
    }
    int activations = 0;
    QLineEdit *field;
    QLineEdit *other;

protected:
    void activated() override { ++activations; }
};
} // namespace

// The frame every screen shares, and the general error handler's texts.
class TestScreenFrame : public QObject {
    Q_OBJECT

private slots:
    void frameHasNoCloseBoxAndEscapeCloses() {
        UiWorkplace w;
        ParentScreen screen(*w.context);
        QVERIFY(!(screen.windowFlags() & Qt::WindowCloseButtonHint));
        // The handler returns 1, yet the test expects Rejected, which is 0. The result must
        // therefore come from Escape closing the dialog and not from the handler's own return
        // value.
        w.ui.onScreen(QStringLiteral("PARENT"), [](QDialog &d) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return 1;
        });
        QCOMPARE(w.ui.runScreen(&screen), int(QDialog::Rejected));
        QVERIFY(!screen.isVisible());
    }

    void activatedOnShowAndAfterEachChild() {
        UiWorkplace w;
        ParentScreen screen(*w.context);
        w.ui.onScreen(QStringLiteral("CHILD"), [](QDialog &d) {
            press(d.findChild<QToolButton *>(QStringLiteral("closeButton")));
            return 0;
        });
        w.ui.onScreen(QStringLiteral("PARENT"), [&](QDialog &d) {
            // QCOMPARE contains a bare return, which a handler returning int cannot hold, so it
            // gets a void lambda of its own. A failure leaves only that inner lambda.
            [&] { QCOMPARE(screen.activations, 1); }();
            press(d.findChild<QPushButton *>(QStringLiteral("open")));
            press(d.findChild<QPushButton *>(QStringLiteral("open")));
            return 0;
        });
        w.ui.runScreen(&screen);
        // One activation on show plus one after each of the two children makes 3.
        QCOMPARE(screen.activations, 3);
        QCOMPARE(w.ui.screensOpened, QStringList({"PARENT", "CHILD", "CHILD"}));
    }

    void focusedFieldTurnsYellow() {
        UiWorkplace w;
        ParentScreen screen(*w.context);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.activateWindow();
        screen.field->setFocus();
        // Focus arrives only once the window is active, which happens asynchronously, hence the
        // retrying check.
        QTRY_VERIFY(screen.field->hasFocus());
        // Reads one pixel, 6 in from the right edge at half height. That is clear of the border,
        // and the field is empty, so no text covers the background there.
        const auto inside = [](QWidget *w) {
            return w->grab().toImage().pixelColor(w->width() - 6, w->height() / 2);
        };
        QCOMPARE(inside(screen.field), QColor(255, 255, 0));
        screen.other->setFocus();
        QTRY_VERIFY(screen.other->hasFocus());
        QCOMPARE(inside(screen.field), QColor(Qt::white));
    }

    void errorTextLeavesOutWhatIsNotKnown() {
        TollivantError full(1705, QStringLiteral("File access is denied"),
                            QStringLiteral("USE POPNM"));
        full.setRoutine(QStringLiteral("COMPANY.INIT"), 12);
        QCOMPARE(ErrorReport::errorText(full),
                 QStringLiteral("Sorry! An Error Has Occurred: \nError No.: 1705\nNature: File "
                                "access is denied\nDetails:USE POPNM\nProcedure:COMPANY.INIT\n"
                                "Line No.:12\n\nIt would be very helpful if you wrote down the "
                                "\ndetails above when calling for assistance.\n"));
        TollivantError lineOnly(7, QStringLiteral("x"));
        lineOnly.setRoutine(QString(), 40);
        QVERIFY(!ErrorReport::errorText(lineOnly).contains(QStringLiteral("Procedure:")));
        QVERIFY(ErrorReport::errorText(lineOnly).contains(QStringLiteral("Line No.:40\n")));
        TollivantError none(7, QStringLiteral("x"));
        // A line number of 0 counts as not known, whereas 40 above is printed even without a
        // routine name.
        none.setRoutine(QString(), 0);
        QVERIFY(!ErrorReport::errorText(none).contains(QStringLiteral("Line No.")));
        QVERIFY(ErrorReport::printerText(QStringLiteral("Tollivant"))
                    .startsWith(QStringLiteral("Tollivant is unable to print\n")));
    }
};

QTEST_MAIN(TestScreenFrame)
#include "tst_screenframe.moc"
