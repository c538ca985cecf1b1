/*
 * Gives combo boxes an accessible interface that prefers the accessible name set on the widget.
 * installAccessibleDropDowns() registers dropDownFactory() with Qt, which calls it when an object
 * needs an interface; it wraps a QComboBox in AccessibleDropDown and returns null for other
 * objects, leaving those to Qt's usual handling. The interface holds no state of its own and reads
 * the live combo box on each call.
 */
#include "ui/framework/accessibledropdowns.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {
// A drop-down as Qt presents one (its list as the first child, the box it is typed in as the
// second when it takes typing, the actions that open and close the list), read under its
// accessible name when it has one.
class AccessibleDropDown : public QAccessibleWidget {
public:
    explicit AccessibleDropDown(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override {
        // A box named "Type" that shows "RFI" has the name "Type" and the value "RFI"; without an
        // accessible name both are "RFI".
        if (t == QAccessible::Name && !box()->accessibleName().isEmpty())
            return box()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                            : box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // Must agree with child() and indexOfChild(): 0 is the list, 1 the line edit, which only an
    // editable box has.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable() && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    // No child is reported by position, so a hit test stays with the drop-down itself.
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The same test as in doAction(), so the reported state matches what the next action will
        // do.
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override {
        // The base class's actions stay listed after these two, and doAction() passes them on.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override {
        if (actionName != showMenuAction() && actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Both actions toggle: the first call opens the list, a second one closes it.
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *dropDownFactory(const QString &, QObject *object) {
    // Goes by the object's type and not by the class name passed in, so subclasses of QComboBox
    // are covered too. Qt's accessibility cache takes ownership of the new interface.
    if (auto *box = qobject_cast<QComboBox *>(object))
        return new AccessibleDropDown(box);
    return nullptr;
}
} // namespace

void installAccessibleDropDowns() {
    // The initialiser of a local static runs on the first call only, which keeps the factory from
    // being registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
