#include "ui/framework/screenbase.h"

#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "ui/framework/accessibledropdowns.h"
#include "ui/framework/accessiblenames.h"
#include "ui/framework/buttons.h"
#include "ui/framework/editmenu.h"
#include "ui/framework/screenbody.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QString focusStyleSheet() {
    return QStringLiteral(
        "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, "
        "QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus "
        "{ background-color: rgb(255,255,0); }");
}

ScreenBase::ScreenBase(AppContext &context, const QString &screenName, const QString &caption,
                       QWidget *parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(screenName);
    // Captions made from padded fields ("Add " + a label) are shown and read without blanks.
    setWindowTitle(caption.trimmed());
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(focusStyleSheet());
    installAccessibleDropDowns();

    auto *outer = new QVBoxLayout(this);
    if (!sv().developmentMode)
        outer->setMenuBar(makeEditMenuBar(this));
    m_area = new ScreenBody(this);
    m_body = m_area->contents();
    outer->addWidget(m_area, 1);

    auto *bottom = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLine"));
    m_message->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    m_message->setWordWrap(true);
    bottom->addWidget(m_message, 1);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_close->setIconSize(QSize(32, 32));
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setAutoRaise(true);
    bottom->addWidget(m_close);
    outer->addLayout(bottom);
    connect(m_close, &QToolButton::clicked, this, [this] { closeScreen(); });
    m_escape = m_close;
}

SharedValues &ScreenBase::sv() const {
    return m_context.sv;
}

Ui &ScreenBase::ui() const {
    return m_context.ui;
}

QLabel *ScreenBase::addHeading(const QString &text, Qt::Alignment alignment) {
    auto *heading = new QLabel(text, this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    heading->setAlignment(alignment | Qt::AlignVCenter);
    m_body->addWidget(heading);
    return heading;
}

void ScreenBase::setMessage(const QString &text) {
    m_message->setText(text);
}

int ScreenBase::runChild(QDialog &child) {
    const int result = ui().runScreen(&child);
    activated();
    return result;
}

int ScreenBase::openChild(const QString &name, const QVariantList &args) {
    const int result = ui().openScreen(name, args);
    activated();
    return result;
}

namespace {
// Forgets the sizes that a layout and the layouts inside it have worked out.
void invalidateAll(QLayout *layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout())
            invalidateAll(inner);
        else
            item->invalidate();
    }
    layout->invalidate();
}
} // namespace

void ScreenBase::keepRoomFor(const QList<QWidget *> &appearing) {
    invalidateAll(m_body);
    const QSize before = m_body->totalMinimumSize();
    QList<QWidget *> shown;
    for (QWidget *w : appearing) {
        if (w->isHidden()) {
            w->setVisible(true);
            shown << w;
        }
    }
    invalidateAll(m_body);
    const QSize grown = m_body->totalMinimumSize() - before;
    for (QWidget *w : shown)
        w->setVisible(false);
    invalidateAll(m_body);
    // Only the sides that the widgets widen are held; the others follow the layout as before.
    const QSize least = layout()->totalMinimumSize();
    if (grown.width() > 0)
        setMinimumWidth(qMax(least.width() + grown.width(), minimumWidth()));
    if (grown.height() > 0)
        setMinimumHeight(qMax(least.height() + grown.height(), minimumHeight()));
}

void ScreenBase::putCloseButtonLast() {
    // The close button is made before the screen's own widgets; it sits at the bottom right,
    // so Tab reaches it last.
    QList<QWidget *> chain;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w != m_close && w->window() == this && w->focusPolicy() != Qt::NoFocus)
            chain << w;
    }
    if (chain.isEmpty())
        return;
    // Qt's tab chain is a ring: the button already "follows" the last widget through the
    // window, so it is first moved behind the first widget, then behind the last.
    setTabOrder(chain.constFirst(), m_close);
    setTabOrder(chain.constLast(), m_close);
}

void ScreenBase::fitIntoScreen() {
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    QSize frame = frameGeometry().size() - size();
    // Before the window manager has framed the window its frame is not known: room is left for
    // a title bar.
    if (frame.height() <= 0)
        frame.setHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize room = shownOn->availableGeometry().size() - frame;
    const QSize least = layout()->totalMinimumSize();
    if (least.width() > room.width() || least.height() > room.height()) {
        // The body scrolls in what the display leaves it, with room for its scroll bars.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const QSize bars(least.height() > room.height() ? bar : 0,
                         least.width() > room.width() ? bar : 0);
        const QSize cut = (least + bars - room).expandedTo(QSize(0, 0));
        m_area->setMinimumSize(m_area->minimumSizeHint() + bars - cut);
        layout()->activate();
    }
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSize());
    if (fitted != size())
        resize(fitted);
}

void ScreenBase::setVisible(bool visible) {
    // What was put into the body while the screen was hidden counts for the size it opens at.
    if (visible && !isVisible())
        m_area->updateGeometry();
    QDialog::setVisible(visible);
}

void ScreenBase::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        putCloseButtonLast();
        fitIntoScreen();
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        activated();
        AccessibleNames::nameFields(this);
    }
}

namespace {
bool isEnterKey(const QKeyEvent *event) {
    return (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier) ||
           (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == 0);
}

// A button that Enter presses while it has the focus: command buttons and picture buttons. On
// check boxes, option buttons and other push buttons Enter goes on to the default button.
QAbstractButton *commandButton(QWidget *widget) {
    const bool command =
        qobject_cast<QToolButton *>(widget) ||
        (qobject_cast<QPushButton *>(widget) && widget->property(commandButtonProperty).toBool());
    auto *button = command ? qobject_cast<QAbstractButton *>(widget) : nullptr;
    return button && !button->isCheckable() ? button : nullptr;
}
} // namespace

void ScreenBase::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_escape && m_escape->isVisible() && m_escape->isEnabled())
            m_escape->click();
        event->accept();
        return;
    }
    // Buttons are made without auto-default, so that Enter in a field never presses whichever
    // button had the focus last; the focused button takes Enter here instead.
    if (isEnterKey(event)) {
        if (QAbstractButton *button = commandButton(focusWidget())) {
            if (button->isEnabled())
                button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
