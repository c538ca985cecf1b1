/*
 * Runs the back-up into the folder chosen on the shared form and reports the outcome as the
 * screen's message.
 */
#include "ui/backup/backupscreen.h"

#include "core/backup/backup.h"

BackupScreen::BackupScreen(AppContext &context)
    : BackupFormScreen(context, QStringLiteral("BACKUP"), QStringLiteral("Back-Up Data"),
                       tr("Where to Back-Up to:"), tr("Back-Up Data"),
                       QStringLiteral("backupButton")) {}

void BackupScreen::runAction() {
    switch (Backup::run(context(), folder())) {
    case Backup::Outcome::Completed:
        setMessage(QStringLiteral("Back-Up Completed"));
        break;
    case Backup::Outcome::Unsuccessful:
        setMessage(QStringLiteral("Back-Up Unsuccessful"));
        break;
    // Any other outcome leaves the message as it was.
    default:
        break;
    }
}
