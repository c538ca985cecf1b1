/*
 * Checks what a screen reader is told about the screens and whether the keyboard gets to their
 * fields. The helpers walk a dialog's child widgets and return a list of faults as text, so one
 * failing run names every widget at fault. The first tests use FormScreen, a made-up screen with
 * one example of each layout the naming rules deal with; the last three run once for each row that
 * AllScreensFixture adds. Names are read after the screen has been activated, because captions are
 * taken up when a screen is shown.
 */
#include "allscreensfixture.h"
#include "ui/framework/accessiblenames.h"
#include "ui/framework/captions.h"
#include "ui/framework/screenbase.h"
#include "widgetsteps.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// An object without an accessible interface, or a null one, reads as an empty text, so the checks
// for missing names count it as a fault instead of crashing.
QString accessibleText(QObject *object, QAccessible::Text text) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(text) : QString();
}

// Identifies a widget in a failure message, for example "issued (QLineEdit)".
QString where(const QWidget *w) {
    const QString name =
        w->objectName().isEmpty() ? QStringLiteral("(no object name)") : w->objectName();
    return name + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
           QLatin1Char(')');
}

// The widgets a user reaches with the keyboard: shown, enabled, taking the focus by Tab, and
// not passing it on to another widget.
QList<QWidget *> focusable(QDialog &screen) {
    QList<QWidget *> widgets;
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the screen did, so widgets on a tab
        // page that is not in front are left out. The window test drops children that are windows
        // of their own, such as a drop-down's popup. The focus policy is a set of bits:
        // StrongFocus contains TabFocus and passes, ClickFocus does not.
        if (w->window() == &screen && w->isVisibleTo(&screen) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            widgets.append(w);
    }
    return widgets;
}

// The widgets a screen reader reads: those above, disabled ones too, and the boxes, lists and
// texts that show a value without taking the focus.
QList<QWidget *> readable(QDialog &screen) {
    QList<QWidget *> widgets;
    for (QWidget *w : screen.findChildren<QWidget *>()) {
        // A table's headings are read as its columns.
        if (w->window() != &screen || !w->isVisibleTo(&screen) || w->focusProxy() ||
            qobject_cast<QHeaderView *>(w))
            continue;
        // The type tests let in boxes and lists that Tab passes by, such as a read-only box with
        // NoFocus. A plain label matches none of them, which is why unnamed looks for pictures
        // separately.
        if ((w->focusPolicy() & Qt::TabFocus) || qobject_cast<QLineEdit *>(w) ||
            qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
            qobject_cast<QAbstractItemView *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
            qobject_cast<QTextEdit *>(w))
            widgets.append(w);
    }
    return widgets;
}

// The columns of a table whose heading cells read no name.
QStringList unnamedColumns(QTableView *table) {
    // The table's accessible children form one flat list of headings and cells, so the column
    // number cannot be worked out from i. It is counted from the column headings met so far.
    QStringList faults;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    int column = 0;
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface *cell = iface->child(i);
        if (!cell || cell->role() != QAccessible::ColumnHeader)
            continue;
        // A hidden column may have an empty heading, but it is still counted below so that column
        // stays in step with the table's own numbering. The message counts from 1: column 0 is
        // reported as "column 1".
        if (!table->isColumnHidden(column) && cell->text(QAccessible::Name).trimmed().isEmpty())
            faults << where(table) + QStringLiteral(" column %1").arg(column + 1);
        ++column;
    }
    return faults;
}

// What a screen reader cannot name on a screen: focusable widgets without a name (a tab bar by
// its tabs), the columns of tables without headings, and pictures without a description.
QStringList unnamed(QDialog &screen) {
    QStringList faults;
    for (QWidget *w : readable(screen)) {
        // A tab bar is judged by the text of each tab, so its own name is not asked for.
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i).trimmed().isEmpty())
                    faults << where(w) + QStringLiteral(" tab %1").arg(i + 1);
            }
            continue;
        }
        if (accessibleText(w, QAccessible::Name).trimmed().isEmpty())
            faults << where(w);
        auto *table = qobject_cast<QTableView *>(w);
        // isHidden is true only for a heading row that was itself hidden, so a table deliberately
        // shown without headings gives no column faults.
        if (table && !table->horizontalHeader()->isHidden())
            faults << unnamedColumns(table);
    }
    // Only labels that hold a picture need a description; a text label has a null pixmap and is
    // skipped.
    for (QLabel *l : screen.findChildren<QLabel *>()) {
        if (!l->isVisibleTo(&screen) || l->pixmap().isNull())
            continue;
        if (accessibleText(l, QAccessible::Description).trimmed().isEmpty())
            faults << where(l) + QStringLiteral(" picture");
    }
    return faults;
}

// Fields whose name differs from the caption beside them.
QStringList misnamed(QDialog &screen) {
    QStringList faults;
    for (QWidget *w : readable(screen)) {
        const QString caption = AccessibleNames::caption(w);
        // Nothing can be compared without a caption. Buttons are left out because they are read by
        // their own text, as the "..." button of FormScreen is, and not by the label of their row.
        if (caption.isEmpty() || qobject_cast<QAbstractButton *>(w))
            continue;
        const QString name = accessibleText(w, QAccessible::Name);
        // The comparison is exact, spaces included. An empty name beside a caption is reported
        // here as well as by unnamed. Both texts go into one arg call, so a "%2" inside a name is
        // not replaced by the caption.
        if (name != caption)
            faults << where(w) + QStringLiteral(" is \"%1\" beside \"%2\"").arg(name, caption);
    }
    return faults;
}

// The widgets Tab (or Shift+Tab) visits from the one with the focus until it comes round again,
// or a widget keeps the key to itself.
QList<QWidget *> tabbedTo(QDialog &screen, Qt::Key key, int most) {
    // Each widget is listed once, in the order first met. The loop does not stop at a repeat: it
    // ends after the given number of steps, or sooner if the focus is lost or moves to another
    // window. A widget that keeps the key therefore costs the remaining steps but cannot hang the
    // test.
    QList<QWidget *> visited;
    for (int i = 0; i < most; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != &screen)
            break;
        if (!visited.contains(focus))
            visited.append(focus);
        // The key goes to whichever widget has the focus now. Shift is sent with Backtab because a
        // keyboard sends them together.
        QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return visited;
}

bool sameOptionGroup(const QRadioButton *a, const QRadioButton *b) {
    // When either button is in a QButtonGroup, both must be in the same exclusive one. The
    // comparison comes first: if only b has a group it fails, and a's null group is not
    // dereferenced.
    if (a->group() || b->group())
        return a->group() == b->group() && a->group()->exclusive();
    // Without groups, Qt makes auto-exclusive buttons with the same parent act as one group.
    return a->autoExclusive() && b->autoExclusive() && a->parentWidget() == b->parentWidget();
}

// Whether Tab reaches a widget: an option button is one stop with the others of its group (Tab
// reaches the group, the arrow keys each option).
bool reached(QWidget *w, const QList<QWidget *> &visited) {
    if (visited.contains(w))
        return true;
    // For anything but an option button the cast gives null and the answer is false, so the search
    // below runs only with a valid option.
    auto *option = qobject_cast<QRadioButton *>(w);
    return option && std::any_of(visited.begin(), visited.end(), [option](QWidget *v) {
               auto *other = qobject_cast<QRadioButton *>(v);
               return other && sameOptionGroup(option, other);
           });
}

// A screen made of every kind of row a screen has, for the rules that name fields.
class FormScreen : public ScreenBase {
public:
    // Builds the rows in the order they appear. Each field's object name is what the tests look it
    // up by, so a renamed field has to be renamed in the test rows too.
    explicit FormScreen(AppContext &c, const QString &caption = QStringLiteral("Form"))
        : ScreenBase(c, QStringLiteral("FORM"), caption) {
        auto *form = new QFormLayout;
        // A form row's label passes the focus on, so its "&" is given as the captions helper
        // gives it.
        form->addRow(Captions::literal(QStringLiteral("Cost & Value")),
                     edit(QStringLiteral("formField")));
        // Here the field side of the form row is a layout and not a widget, so the caption has to
        // be carried through to the box inside it.
        auto *refRow = new QHBoxLayout;
        refRow->addWidget(edit(QStringLiteral("refField")));
        refRow->addStretch(1);
        form->addRow(QStringLiteral("Company Ref."), refRow);
        auto *type = new QComboBox(this);
        type->setObjectName(QStringLiteral("typeBox"));
        type->addItems({QStringLiteral("RFI"), QStringLiteral("TQ")});
        form->addRow(QStringLiteral("Type"), type);
        body()->addLayout(form);

        auto *grid = new QGridLayout;
        // Two label and field pairs share row 0, with column 2 left empty between them. The field
        // in column 4 must take "Due Back" from column 3, not "Issued" from column 0.
        grid->addWidget(new QLabel(QStringLiteral("Issued"), this), 0, 0);
        grid->addWidget(edit(QStringLiteral("issued")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Due Back"), this), 0, 3);
        grid->addWidget(edit(QStringLiteral("dueBack")), 0, 4);
        grid->addWidget(new QLabel(QStringLiteral("Data Path"), this), 1, 0);
        // The cell beside "Data Path" holds a box and a folder button: the box takes the caption
        // as its name, and the button uses it in its description.
        auto *pathRow = new QHBoxLayout;
        pathRow->addWidget(edit(QStringLiteral("path")));
        auto *folder = new QPushButton(QStringLiteral("..."), this);
        folder->setObjectName(QStringLiteral("folder"));
        pathRow->addWidget(folder);
        grid->addLayout(pathRow, 1, 1);
        // Row 2 has nothing in column 0. The field must stay without a name and not borrow "Data
        // Path" from the row above.
        grid->addWidget(edit(QStringLiteral("unlabelled")), 2, 1);
        body()->addLayout(grid);

        auto *row = new QHBoxLayout;
        // The first "&" marks P as the access key and "&&" stands for one real ampersand, so the
        // name to be read is "Prefix & Number".
        buddy = new QLabel(QStringLiteral("&Prefix && Number"), this);
        row->addWidget(buddy);
        auto *prefix = edit(QStringLiteral("prefix"));
        buddy->setBuddy(prefix);
        row->addWidget(prefix);
        // What stands before this box is another field and not a label, so it gets no name; the
        // prefix's caption must not spread along the row.
        row->addWidget(edit(QStringLiteral("afterPrefix")));
        body()->addLayout(row);

        // This label is kept in a member so that a test can change its text between two showings.
        listLabel = new QLabel(QStringLiteral("Action By"), this);
        body()->addWidget(listLabel);
        // A list inside a frame that passes the focus on to it, as the record grid does.
        auto *frame = new QWidget(this);
        auto *inner = new QVBoxLayout(frame);
        auto *list = new QTableView(frame);
        list->setObjectName(QStringLiteral("list"));
        inner->addWidget(list);
        // The frame drops out of the focusable and readable lists because of its proxy, so the
        // caption above the frame has to reach the list inside it.
        frame->setFocusProxy(list);
        body()->addWidget(frame);

        // Two pages, each opened by its text and with a list under the same caption.
        auto *pages = new QTabWidget(this);
        // The object names come from the page titles: "Details" gives detailsText and detailsList,
        // "Further" gives furtherText and furtherList.
        for (const QString &page : {QStringLiteral("Details"), QStringLiteral("Further")}) {
            auto *widget = new QWidget(pages);
            auto *layout = new QHBoxLayout(widget);
            auto *text = new QPlainTextEdit(widget);
            text->setObjectName(page.toLower() + QStringLiteral("Text"));
            layout->addWidget(text);
            // On each page the list has its own label, while the text box has none and has to fall
            // back on the page's title.
            auto *column = new QVBoxLayout;
            column->addWidget(new QLabel(QStringLiteral("Actionee"), widget));
            auto *recipients = new QTableView(widget);
            recipients->setObjectName(page.toLower() + QStringLiteral("List"));
            column->addWidget(recipients);
            layout->addLayout(column);
            pages->addTab(widget, page);
        }
        body()->addWidget(pages);

        auto *named = edit(QStringLiteral("named"));
        // A name the screen sets itself must win over the label placed just above the field.
        named->setAccessibleName(QStringLiteral("Set By The Screen"));
        body()->addWidget(new QLabel(QStringLiteral("Beside"), this));
        body()->addWidget(named);
    }

    // Giving the box the screen as its parent means it is owned even before it is put into a
    // layout.
    QLineEdit *edit(const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    }

    QLabel *buddy = nullptr;
    QLabel *listLabel = nullptr;
};
} // namespace

// What assistive technology reads of each screen: every field by the caption beside it, every
// picture by a description, every table column by its heading; and every field reached by Tab.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the function of the same name without _data and runs that once for
    // each row. The column names and types have to match its QFETCH lines.
    void fieldsTakeTheCaptionBesideThem_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("form row, & kept") << "formField"
                                          << "Cost & Value";
        QTest::newRow("form row of a box") << "refField"
                                           << "Company Ref.";
        QTest::newRow("drop-down, not its text") << "typeBox"
                                                 << "Type";
        QTest::newRow("grid row") << "issued"
                                  << "Issued";
        QTest::newRow("grid row, second pair") << "dueBack"
                                               << "Due Back";
        QTest::newRow("grid cell of a box") << "path"
                                            << "Data Path";
        QTest::newRow("buddy, access key not read") << "prefix"
                                                    << "Prefix & Number";
        QTest::newRow("after a field, none") << "afterPrefix"
                                             << "";
        QTest::newRow("grid row without a label") << "unlabelled"
                                                  << "";
        QTest::newRow("list behind a focus proxy") << "list"
                                                   << "Action By";
        QTest::newRow("named by the screen") << "named"
                                             << "Set By The Screen";
        QTest::newRow("first on a tab page") << "detailsText"
                                             << "Details";
        QTest::newRow("list on a tab page") << "furtherList"
                                            << "Actionee";
    }
    void fieldsTakeTheCaptionBesideThem() {
        QFETCH(QString, field);
        QFETCH(QString, name);
        // The workplace is declared before the screen, so the screen is destroyed first and its
        // context is still there while it goes.
        UiWorkplace w;
        FormScreen screen(*w.context);
        QVERIFY(activate(screen));
        QWidget *widget = screen.findChild<QWidget *>(field);
        QVERIFY(widget);
        QCOMPARE(accessibleText(widget, QAccessible::Name), name);
    }

    void dropDownsKeepTheirValue() {
        UiWorkplace w;
        FormScreen screen(*w.context);
        QVERIFY(activate(screen));
        auto *type = screen.findChild<QComboBox *>(QStringLiteral("typeBox"));
        // Index 1 is the second item, "TQ". The name stays "Type" while the value follows the
        // choice.
        type->setCurrentIndex(1);
        QCOMPARE(accessibleText(type, QAccessible::Value), QStringLiteral("TQ"));
        // Giving a drop-down its caption as a name must leave the rest of its interface as Qt has
        // it: the role, and the list as first child.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(type);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->child(0)->object(), type->view());
        // Without a caption a drop-down is read by what it shows, as Qt reads it.
        QComboBox bare;
        bare.addItem(QStringLiteral("Only"));
        QCOMPARE(accessibleText(&bare, QAccessible::Name), QStringLiteral("Only"));
    }

    // Both lists are named "Actionee", so the name alone does not tell them apart; the page title
    // is given as the description.
    void sharedCaptionsAreToldApartByTheirPages() {
        UiWorkplace w;
        FormScreen screen(*w.context);
        QVERIFY(activate(screen));
        for (const char *list : {"detailsList", "furtherList"}) {
            QWidget *widget = screen.findChild<QWidget *>(QString::fromLatin1(list));
            QCOMPARE(accessibleText(widget, QAccessible::Name), QStringLiteral("Actionee"));
        }
        QCOMPARE(accessibleText(screen.findChild<QWidget *>(QStringLiteral("detailsList")),
                                QAccessible::Description),
                 QStringLiteral("Details"));
        QCOMPARE(accessibleText(screen.findChild<QWidget *>(QStringLiteral("furtherList")),
                                QAccessible::Description),
                 QStringLiteral("Further"));
        // The text box already has the page title as its name, so a description would only say it
        // twice.
        QVERIFY(accessibleText(screen.findChild<QWidget *>(QStringLiteral("detailsText")),
                               QAccessible::Description)
                    .isEmpty());
    }

    void namesFollowTheirLabelsAndFolderButtonsSayWhatTheyChoose() {
        UiWorkplace w;
        FormScreen screen(*w.context);
        QVERIFY(activate(screen));
        auto *folder = screen.findChild<QPushButton *>(QStringLiteral("folder"));
        // The visible text stays the button's name; the useful wording, made from the caption of
        // its row, is in the description.
        QCOMPARE(accessibleText(folder, QAccessible::Name), QStringLiteral("..."));
        QCOMPARE(accessibleText(folder, QAccessible::Description),
                 QStringLiteral("Choose Data Path"));
        // The labels change while the screen is hidden (as a query type's labels do): shown
        // again, the fields read the new captions.
        screen.hide();
        screen.listLabel->setText(QStringLiteral("Further Action By"));
        auto *list = screen.findChild<QWidget *>(QStringLiteral("list"));
        // Showing the screen again is what renews the names, so this has to come after the label
        // has changed and before the name is read.
        QVERIFY(activate(screen));
        QCOMPARE(accessibleText(list, QAccessible::Name), QStringLiteral("Further Action By"));
        // A second showing must not replace the name set by the screen with the caption beside it.
        QCOMPARE(
            accessibleText(screen.findChild<QWidget *>(QStringLiteral("named")), QAccessible::Name),
            QStringLiteral("Set By The Screen"));
    }

    void titlesCarryNoPadding() {
        UiWorkplace w;
        // The screen is not activated here, so the trailing blanks have to be gone as soon as it
        // is constructed.
        FormScreen screen(*w.context, QStringLiteral("Add Action By                     "));
        QCOMPARE(screen.windowTitle(), QStringLiteral("Add Action By"));
        QCOMPARE(accessibleText(&screen, QAccessible::Name), QStringLiteral("Add Action By"));
    }

    void everyFieldHasAName_data() { AllScreensFixture::addScreenRows(); }
    void everyFieldHasAName() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        // The dialog is declared after the fixture and so is destroyed before it.
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        const QStringList faults = unnamed(*d);
        QVERIFY2(faults.isEmpty(), qPrintable(screen + QStringLiteral(" has no name for: ") +
                                              faults.join(QStringLiteral("; "))));
        // The window title is what is read for the screen itself, so padding at either end counts
        // as a fault too.
        QVERIFY2(d->windowTitle() == d->windowTitle().trimmed(), qPrintable(d->windowTitle()));
    }

    void everyNameIsItsCaption_data() { AllScreensFixture::addScreenRows(); }
    void everyNameIsItsCaption() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        // Covers wrong names as well as missing ones, for fields that do have a caption.
        const QStringList faults = misnamed(*d);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(screen + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    }

    void everyFieldIsReachedByTab_data() { AllScreensFixture::addScreenRows(); }
    void everyFieldIsReachedByTab() {
        QFETCH(QString, screen);
        AllScreensFixture f;
        const std::unique_ptr<QDialog> d = f.open(screen);
        QVERIFY(d);
        const QList<QWidget *> widgets = focusable(*d);
        // A screen without any stop passes. Returning here also keeps first() below from being
        // called on an empty list.
        if (widgets.isEmpty())
            return;
        // The round starts where the screen put the focus. If the focus is nowhere or in another
        // window, the first widget found serves as well, since the Tab order is a ring.
        QWidget *first = QApplication::focusWidget();
        if (!first || first->window() != d.get())
            first = widgets.first();
        // Allows two rounds and a little more: 5 widgets give 12 steps. The margin is there
        // because the focus may also stop at widgets that are not in the list.
        const int most = 2 * int(widgets.size()) + 2;
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited = tabbedTo(*d, Qt::Key_Tab, most);
        // Going backwards from the same start reaches what lies behind a widget that keeps Tab.
        // With the order A, T, B and T keeping the key, Tab from A visits A and T, and Shift+Tab
        // from A visits A, B and T.
        first->setFocus(Qt::BacktabFocusReason);
        visited += tabbedTo(*d, Qt::Key_Backtab, most);
        QStringList missed;
        for (QWidget *w : widgets) {
            if (!reached(w, visited))
                missed << where(w);
        }
        // The message gives the route taken as well as the widgets missed, forward steps first and
        // then backward ones, so a widget can appear twice.
        QStringList order;
        for (QWidget *w : visited)
            order << where(w);
        QVERIFY2(missed.isEmpty(),
                 qPrintable(screen + QStringLiteral(": Tab and Shift+Tab never reach ") +
                            missed.join(QStringLiteral(", ")) + QStringLiteral("; they go ") +
                            order.join(QStringLiteral(" > "))));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
