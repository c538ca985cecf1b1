/*
 * Adds the mail server, sender, port, security and user fields to the program-location frame.
 * activated() loads the fields from the shared settings; save() writes them back and updates the
 * settings file. The program's path is a single setting, split into folder and file name for
 * display and joined again on saving.
 */
#include "ui/exchange/mailsettingsscreen.h"

#include "base/settingsfile.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "core/reminders/mailsettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

MailSettingsScreen::MailSettingsScreen(AppContext &context)
    : ProgramLocationScreen(context, QStringLiteral("MAILLOC"),
                            QStringLiteral("Location of Mail Program")) {
    details()->addWidget(explanationLabel(
        this, QStringLiteral("explanation"),
        sv().systemname + QStringLiteral(" Needs to know where the Mail program is located "
                                         "before documents CAN BE ISSUED ELECTRONICALLY.")));
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("serverField"));
    m_sender = new QLineEdit(this);
    m_sender->setObjectName(QStringLiteral("senderField"));
    auto *form = new QFormLayout;
    form->addRow(tr("Name or IP address of SMTP Server (e.g. 192.168.1.25 or mail.example.com)"),
                 m_server);
    form->addRow(tr("Name of Sender (e.g. queries@example.com)"), m_sender);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setRange(0, 65535);
    // A spin box shows this text in place of its minimum, so 0 has to stay the lowest value of the
    // range.
    m_port->setSpecialValueText(tr("standard"));
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("securityField"));
    // Each entry carries its MailSecurity value as data. Loading and saving go by that value, so
    // the entries can be reordered or translated freely.
    m_security->addItem(tr("STARTTLS"), int(MailSecurity::StartTls));
    m_security->addItem(tr("TLS"), int(MailSecurity::Tls));
    m_security->addItem(tr("None (unencrypted)"), int(MailSecurity::None));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("userField"));
    form->addRow(tr("Port of SMTP Server (standard: 587, 465 for TLS, 25 unencrypted)"), m_port);
    form->addRow(tr("Security of the connection"), m_security);
    form->addRow(tr("User name for the SMTP Server (empty: no login)"), m_user);
    details()->addLayout(form);
    // The fields stand above "Save", which the frame made before them.
    setTabOrder(m_sender, m_port);
    setTabOrder(m_port, m_security);
    setTabOrder(m_security, m_user);
    setTabOrder(m_user, saveButton());
    connect(chooseButton(), &QPushButton::clicked, this,
            [this] { chooseProgram(QStringLiteral("Directory")); });
}

// Reloads each field from the shared settings, which overwrites edits that weren't saved.
void MailSettingsScreen::activated() {
    setMessage(QString());
    showProgram(ToolLocations::folderPart(sv().smtpprog), ToolLocations::filePart(sv().smtpprog));
    m_server->setText(sv().smtpserver);
    m_sender->setText(sv().smtpname);
    const MailSettings mail = MailSettings::fromShared(sv());
    m_port->setValue(mail.port);
    // findData() gives -1 for a value without an entry, which leaves nothing selected; a new
    // MailSecurity value therefore needs an entry in the constructor.
    m_security->setCurrentIndex(m_security->findData(int(mail.security)));
    m_user->setText(sv().smtpuser);
}

void MailSettingsScreen::save() {
    // Joined without adding a separator, so the folder text must end in one: "C:\Mail\" and
    // "send.exe" give "C:\Mail\send.exe".
    sv().smtpprog = folderField()->text() + fileField()->text();
    sv().smtpserver = withoutTrailingBlanks(m_server->text());
    sv().smtpname = withoutTrailingBlanks(m_sender->text());
    // 0, shown as "standard", is stored as an empty text; a chosen port such as 2525 is stored as
    // "2525".
    sv().smtpport = m_port->value() > 0 ? QString::number(m_port->value()) : QString();
    sv().smtpsecurity =
        MailSecurityText::of(static_cast<MailSecurity>(m_security->currentData().toInt()));
    sv().smtpuser = m_user->text().trimmed();
    updateIniFile(sv());
    accept();
}
