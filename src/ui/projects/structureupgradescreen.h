#pragma once

#include "ui/framework/screenbase.h"

class QPlainTextEdit;
class QPushButton;

// STRUCTUR: compares the structure version of the open database with the program's. An older
// database is upgraded on "Update Structure Now"; a newer one sets view-only rights; equal
// versions close the screen at once. "Exit System" ends the program from every state.
class StructureUpgradeScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit StructureUpgradeScreen(AppContext &context);

    enum class State { Checking, ViewOnly, Waiting, Upgrading, Done };
    State state() const { return m_state; }

    QPlainTextEdit *textBox() const { return m_text; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *exitButton() const { return m_exit; }

protected:
    void activated() override;
    void closeScreen() override {}

private:
    void check();
    void upgrade();
    void setText(const QString &text);
    void addLine(const QString &line);

    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_exit = nullptr;
    QString m_content;
    State m_state = State::Checking;
    bool m_checked = false;
};
