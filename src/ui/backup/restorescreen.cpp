/*
 * Restores from the form's folder and shows each text the restore reports as the screen's message.
 */
#include "ui/backup/restorescreen.h"

#include "core/backup/restore.h"

#include <QCoreApplication>

RestoreScreen::RestoreScreen(AppContext &context)
    : BackupFormScreen(context, QStringLiteral("RESTORE"), QStringLiteral("Restore Data"),
                       tr("Where to Restore From:"), tr("Restore Data"),
                       QStringLiteral("restoreButton")) {}

void RestoreScreen::runAction() {
    Restore::run(context(), folder(), [this](const QString &text) {
        setMessage(text);
        // Lets the text be painted at once; clicks and keys stay queued meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
