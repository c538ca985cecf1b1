#include "ui/framework/accessiblenames.h"

#include "ui/framework/captions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {
// The property that holds the name this code gave a widget, so that it can tell its own names
// from a screen's and bring them up to date.
const char *const givenName = "tollivantGivenAccessibleName";
const char *const givenDescription = "tollivantGivenAccessibleDescription";

struct Place {
    QLayout *layout;
    int index;
};

// The layouts from `layout` down to the one that holds `widget`, each with the index of the
// item on the way; empty when `widget` is not in it.
bool findPlace(QLayout *layout, const QWidget *widget, QList<Place> &path) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            path.append({layout, i});
            return true;
        }
        if (QLayout *inner = item->layout()) {
            path.append({layout, i});
            if (findPlace(inner, widget, path))
                return true;
            path.removeLast();
        }
    }
    return false;
}

QList<Place> placeOf(const QWidget *widget) {
    QList<Place> path;
    if (QWidget *parent = widget->parentWidget(); parent && parent->layout())
        findPlace(parent->layout(), widget, path);
    return path;
}

// The label an item holds, when it has something to read.
QLabel *labelIn(QLayoutItem *item) {
    if (!item || !item->widget() || item->widget()->isHidden())
        return nullptr;
    auto *label = qobject_cast<QLabel *>(item->widget());
    return label && !AccessibleNames::shownText(label).isEmpty() ? label : nullptr;
}

// Whether an item takes no room in the reading of a row: a spacer, a stretch, a hidden widget or
// a label with nothing in it.
bool isGap(QLayoutItem *item) {
    if (!item || item->spacerItem() || item->isEmpty())
        return true;
    auto *label = item->widget() ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label && AccessibleNames::shownText(label).isEmpty();
}

enum class Search { Found, NotHere, Stop };

Search inForm(QFormLayout *form, int index, QLabel *&found) {
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    form->getItemPosition(index, &row, &role);
    if (role != QFormLayout::FieldRole)
        return Search::Stop;
    found = labelIn(form->itemAt(row, QFormLayout::LabelRole));
    return found ? Search::Found : Search::Stop;
}

Search inGrid(QGridLayout *grid, int index, QLabel *&found) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    for (int c = column - 1; c >= 0; --c) {
        QLayoutItem *item = grid->itemAtPosition(row, c);
        if (isGap(item))
            continue;
        found = labelIn(item);
        return found ? Search::Found : Search::Stop;
    }
    return Search::Stop;
}

Search inBox(QBoxLayout *box, int index, QLabel *&found) {
    for (int i = index - 1; i >= 0; --i) {
        QLayoutItem *item = box->itemAt(i);
        if (isGap(item))
            continue;
        found = labelIn(item);
        return found ? Search::Found : Search::Stop;
    }
    // First in its row or column: the caption may stand before the whole row.
    return Search::NotHere;
}

Search layoutCaption(const QWidget *widget, QLabel *&found) {
    const QList<Place> path = placeOf(widget);
    if (path.isEmpty())
        return Search::NotHere;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const Place &place = path.at(i);
        Search search = Search::Stop;
        if (auto *form = qobject_cast<QFormLayout *>(place.layout))
            search = inForm(form, place.index, found);
        else if (auto *grid = qobject_cast<QGridLayout *>(place.layout))
            search = inGrid(grid, place.index, found);
        else if (auto *box = qobject_cast<QBoxLayout *>(place.layout))
            search = inBox(box, place.index, found);
        if (search != Search::NotHere)
            return search;
    }
    return Search::NotHere;
}

// The tab widget of which `page` is a page, with the page's index; null when it is none.
const QTabWidget *tabsOfPage(const QWidget *page, int &index) {
    const QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(const_cast<QWidget *>(page)) : -1;
    return index >= 0 ? tabs : nullptr;
}

// The tab page a widget lies on, with the tab widget; null when none.
const QTabWidget *pageOf(const QWidget *widget, int &index) {
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (const QTabWidget *tabs = tabsOfPage(w, index))
            return tabs;
    }
    return nullptr;
}

QString tabCaption(const QTabWidget *tabs, int index) {
    return Captions::plain(tabs->tabText(index)).simplified();
}

// The caption of the page a field lies on, when a field on another page of the same tabs has
// its name; empty otherwise.
QString pageApart(const QWidget *field, const QList<QWidget *> &named) {
    int index = -1;
    const QTabWidget *tabs = pageOf(field, index);
    for (const QWidget *other : named) {
        int otherIndex = -1;
        if (tabs && other->accessibleName() == field->accessibleName() &&
            pageOf(other, otherIndex) == tabs && otherIndex != index)
            return tabCaption(tabs, index);
    }
    return {};
}

// The caption of the page or group a widget opens, when it stands first in it: a tab's text, a
// group box's title.
QString containerCaption(const QWidget *widget) {
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return {};
    if (auto *group = qobject_cast<const QGroupBox *>(parent))
        return Captions::plain(group->title()).simplified();
    int index = -1;
    const QTabWidget *tabs = tabsOfPage(parent, index);
    return tabs ? tabCaption(tabs, index) : QString();
}

QLabel *buddyCaption(const QWidget *widget) {
    const QWidget *window = widget->window();
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == widget && !AccessibleNames::shownText(label).isEmpty())
            return label;
    }
    return nullptr;
}

// The widget itself, then each widget around it that passes its focus on to it.
QList<const QWidget *> focusOwners(const QWidget *field) {
    QList<const QWidget *> owners{field};
    const QWidget *window = field->window();
    for (const QWidget *w = field->parentWidget(); w && w != window; w = w->parentWidget()) {
        const QWidget *proxy = w->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy != field)
            break;
        owners.append(w);
    }
    return owners;
}

// The field a "..." button stands beside: the widget just before it in its row.
const QWidget *fieldBeside(const QAbstractButton *button) {
    const QList<Place> path = placeOf(button);
    if (path.isEmpty())
        return nullptr;
    auto *box = qobject_cast<QBoxLayout *>(path.last().layout);
    for (int i = path.last().index - 1; box && i >= 0; --i) {
        QLayoutItem *item = box->itemAt(i);
        if (item->spacerItem())
            continue;
        return item->widget();
    }
    return nullptr;
}

QString withoutColon(const QString &caption) {
    return caption.endsWith(u':') ? caption.chopped(1).trimmed() : caption;
}

// Sets a text that this code owns: only where the widget has none, or still has the one given
// before.
void give(QWidget *widget, const char *property, const QString &current, const QString &text,
          void (QWidget::*set)(const QString &)) {
    const QVariant given = widget->property(property);
    if (!current.isEmpty() && (!given.isValid() || given.toString() != current))
        return;
    if (text.isEmpty() && !given.isValid())
        return;
    (widget->*set)(text);
    widget->setProperty(property, text);
}

// A widget that a user reads or works with: one that takes the focus by Tab, or a box, list or
// text that shows a value while it takes no focus (a read-only box), but not the inner part of
// another widget that takes the focus for it.
bool isField(const QWidget *widget, const QWidget *screen) {
    if (widget->window() != screen || widget->focusProxy() ||
        qobject_cast<const QHeaderView *>(widget))
        return false;
    if (widget->focusPolicy() & Qt::TabFocus)
        return true;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}
} // namespace

namespace AccessibleNames {
QString shownText(const QLabel *label) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
    return (label->buddy() ? Captions::plain(text) : text).simplified();
}

QString caption(const QWidget *field) {
    for (const QWidget *owner : focusOwners(field)) {
        if (QLabel *label = buddyCaption(owner))
            return shownText(label);
        QLabel *label = nullptr;
        switch (layoutCaption(owner, label)) {
        case Search::Found:
            return shownText(label);
        case Search::Stop:
            return {};
        case Search::NotHere:
            if (const QString text = containerCaption(owner); !text.isEmpty())
                return text;
            break;
        }
    }
    return {};
}

void nameFields(QWidget *screen) {
    QList<QWidget *> named;
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        if (!isField(widget, screen))
            continue;
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (button && button->text() == u"...") {
            const QWidget *field = fieldBeside(button);
            const QString text = field ? caption(field) : QString();
            give(widget, givenDescription, widget->accessibleDescription(),
                 text.isEmpty() ? QString() : QObject::tr("Choose %1").arg(withoutColon(text)),
                 &QWidget::setAccessibleDescription);
            continue;
        }
        // A button reads its own caption.
        if (button && !button->text().isEmpty())
            continue;
        give(widget, givenName, widget->accessibleName(), caption(widget),
             &QWidget::setAccessibleName);
        if (!widget->accessibleName().isEmpty())
            named.append(widget);
    }
    // Fields of the same caption on different pages (each page's list under "Actionee") are
    // told apart by their page.
    for (QWidget *widget : named)
        give(widget, givenDescription, widget->accessibleDescription(), pageApart(widget, named),
             &QWidget::setAccessibleDescription);
}
} // namespace AccessibleNames
