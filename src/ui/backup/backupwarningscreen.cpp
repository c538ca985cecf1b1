/*
 * Shows the back-up reminder as read-only red text built from the date recorded in the project.
 * The constructor takes away the close button and the Escape button, which leaves "Ok" and so
 * confirm(). There the tick box is read and, if it is ticked, the reminder is switched off before
 * the dialog is accepted.
 */
#include "ui/backup/backupwarningscreen.h"

#include "core/app/appcontext.h"
#include "core/backup/backupwarning.h"
#include "ui/framework/buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

BackupWarningScreen::BackupWarningScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("WARNBACK"), QStringLiteral("Back Up Not Done")) {
    // Leaving by either of these would bypass confirm(), and a ticked box would have no effect.
    closeButton()->hide();
    setEscapeButton(nullptr);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("warningText"));
    m_text->setReadOnly(true);
    // The warning has no caption of its own: it is read under the screen's.
    m_text->setAccessibleName(windowTitle());
    m_text->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    m_text->setPlainText(
        BackupWarning::warningText(BackupWarning::recordedDate(context.project())));
    body()->addWidget(m_text);

    m_dontShow = new QCheckBox(tr("Don't show me this again"), this);
    m_dontShow->setObjectName(QStringLiteral("dontShowAgain"));
    body()->addWidget(m_dontShow);

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_ok = makeButton(this, tr("Ok"), QStringLiteral("okButton"), AutoDefault::On);
    m_ok->setDefault(true);
    row->addWidget(m_ok);
    body()->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &BackupWarningScreen::confirm);
    m_ok->setFocus();
}

void BackupWarningScreen::confirm() {
    if (m_dontShow->isChecked())
        BackupWarning::switchOff(context().project(), sv());
    accept();
}
