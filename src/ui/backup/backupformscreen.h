#pragma once

#include "ui/framework/screenbase.h"

class QLineEdit;
class QPushButton;

// The form that BACKUP and RESTORE share: the backup folder with its "..." chooser, the project
// number and the data folder (all display only), and the screen's one action button.
class BackupFormScreen : public ScreenBase {
    Q_OBJECT
public:
    BackupFormScreen(AppContext &context, const QString &screenName, const QString &caption,
                     const QString &folderLabel, const QString &actionText,
                     const QString &actionName);

    // The folder the action works with (empty after a cancelled chooser).
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    QLineEdit *folderField() const { return m_folderField; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *actionButton() const { return m_action; }

protected:
    virtual void runAction() = 0;

private:
    void chooseFolder();

    QString m_folder;
    QLineEdit *m_folderField;
    QPushButton *m_choose;
    QPushButton *m_action;
};
