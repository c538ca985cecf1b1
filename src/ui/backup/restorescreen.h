#pragma once

#include "ui/backup/backupformscreen.h"

// RESTORE, "Restore Data": restores the project's data folder from its archive in the chosen
// folder, then ends the program.
class RestoreScreen : public BackupFormScreen {
    Q_OBJECT
public:
    explicit RestoreScreen(AppContext &context);

protected:
    void runAction() override;
};
