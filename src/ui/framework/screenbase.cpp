#include "ui/framework/screenbase.h"

#include "core/app/appcontext.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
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
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(focusStyleSheet());

    auto *outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);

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

void ScreenBase::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        activated();
}

void ScreenBase::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_escape && m_escape->isVisible() && m_escape->isEnabled())
            m_escape->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
