#include "ui/exchange/mailsettingsscreen.h"

#include "base/settingsfile.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    details()->addLayout(form);
    // The fields stand above "Save", which the frame made before them.
    setTabOrder(m_sender, saveButton());
    connect(chooseButton(), &QPushButton::clicked, this,
            [this] { chooseProgram(QStringLiteral("Directory")); });
}

void MailSettingsScreen::activated() {
    setMessage(QString());
    showProgram(ToolLocations::folderPart(sv().smtpprog), ToolLocations::filePart(sv().smtpprog));
    m_server->setText(sv().smtpserver);
    m_sender->setText(sv().smtpname);
}

void MailSettingsScreen::save() {
    sv().smtpprog = folderField()->text() + fileField()->text();
    sv().smtpserver = withoutTrailingBlanks(m_server->text());
    sv().smtpname = withoutTrailingBlanks(m_sender->text());
    updateIniFile(sv());
    accept();
}
