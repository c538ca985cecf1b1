#pragma once

#include "core/reminders/reminders.h"
#include "ui/framework/screenbase.h"

class DateField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// TQREMIND, "Reminders": the actionee companies that owe answers as at a date, each with its
// overdue and soon-due sheets and whether it can be reminded; the project's covering text; the
// messages previewed, sent through the mail server or saved as .eml files.
class RemindersScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit RemindersScreen(AppContext &context);

    DateField *asAtField() const { return m_asAt; }
    QSpinBox *dueWithinField() const { return m_dueWithin; }
    QTreeWidget *companyTree() const { return m_tree; }
    QPlainTextEdit *coveringTextBox() const { return m_covering; }
    QLabel *summaryLine() const { return m_summary; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *saveFilesButton() const { return m_saveFiles; }
    QPushButton *mailSettingsButton() const { return m_mailSettings; }
    const Reminders::Plan &plan() const { return m_plan; }

protected:
    void activated() override;

private:
    void refresh();
    void keepCoveringText();
    void preview();
    void send();
    void saveFiles();
    void showResult(const Reminders::Result &result, const QString &title);

    DateField *m_asAt;
    QSpinBox *m_dueWithin;
    QTreeWidget *m_tree;
    QLabel *m_summary;
    QPlainTextEdit *m_covering;
    QPushButton *m_preview;
    QPushButton *m_send;
    QPushButton *m_saveFiles;
    QPushButton *m_mailSettings;
    Reminders::Plan m_plan;
};
