/*
 * Asks for a mail server password in a masked field and hands it to the caller through password().
 * The button accepts the screen without checking the text, so an empty password is possible. The
 * caller has to read the password while the screen still exists.
 */
#include "ui/reminders/passwordscreen.h"

#include "ui/framework/buttons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PasswordScreen::PasswordScreen(AppContext &context, const QString &user, const QString &server)
    : ScreenBase(context, QStringLiteral("SMTPPASS"), QStringLiteral("Mail Server Password")) {
    // Both names are filled in by one arg call, so a "%2" inside the server name is not taken for
    // a place marker.
    auto *explanation = new QLabel(
        QStringLiteral("The mail server %1 needs the password of %2. It is used for this run "
                       "only.")
            .arg(server.toHtmlEscaped(), user.toHtmlEscaped()),
        this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    body()->addWidget(explanation);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    auto *form = new QFormLayout;
    form->addRow(tr("&Password"), m_password);
    body()->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_ok = makeButton(this, tr("Send"), QStringLiteral("okButton"), AutoDefault::On);
    // Lets Enter in the password field press the button.
    m_ok->setDefault(true);
    row->addWidget(m_ok);
    body()->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Empties the field before the widgets are destroyed.
PasswordScreen::~PasswordScreen() {
    m_password->clear();
}

QString PasswordScreen::password() const {
    return m_password->text();
}
