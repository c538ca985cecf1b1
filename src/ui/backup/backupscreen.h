#pragma once

#include "ui/backup/backupformscreen.h"

// BACKUP, "Back-Up Data": backs the project's data folder up into the chosen folder.
class BackupScreen : public BackupFormScreen {
    Q_OBJECT
public:
    explicit BackupScreen(AppContext &context);

protected:
    void runAction() override;
};
