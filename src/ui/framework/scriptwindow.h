#pragma once

#include <QDialog>

class QPlainTextEdit;
class QProcess;
class QPushButton;

// Runs a shell script and shows its output. The script's pauses read a line from standard
// input; "Continue" answers one. The window closes itself when the script has ended and the
// user presses "Close".
class ScriptWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScriptWindow(const QString &scriptPath, QWidget *parent = nullptr);
    int exitStatus() const { return m_exitStatus; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QString m_script;
    QProcess *m_process;
    QPlainTextEdit *m_output;
    QPushButton *m_continue;
    QPushButton *m_close;
    int m_exitStatus = -1;
    bool m_started = false;
};
