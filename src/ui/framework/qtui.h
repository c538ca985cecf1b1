/*
 * Implements the Ui interface on top of Qt and holds the two things its calls share: the context
 * that screens are created with and the flag that the program has ended. The context must be set
 * before the first openScreen(), which dereferences it.
 */
#pragma once

#include "base/ui.h"

class AppContext;

// The Ui service of the program: Qt message boxes, modal screens, system choosers, the desktop's
// open action and the script window.
class QtUi : public Ui {
public:
    void setContext(AppContext *context) { m_context = context; }

    Answer message(const Message &message) override;
    std::optional<QString> askText(const TextRequest &request) override;
    int runScreen(QObject *screen) override;
    int openScreen(const QString &name, const QVariantList &args) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    QString chooseFile(const QString &title, const QString &startFolder,
                       const QString &filter) override;
    QString chooseSaveFile(const QString &title, const QString &startFile,
                           const QString &filter) override;
    QString choosePicture(const QString &startFolder) override;
    QString choosePrinter(const QString &current) override;
    bool openWithDesktop(const QString &path) override;
    int runScript(const QString &scriptPath) override;
    [[noreturn]] void endProgram() override;
    bool programEnded() const override { return m_ended; }

private:
    // Not owned; it has to outlive the screens opened through it.
    AppContext *m_context = nullptr;
    // Goes from false to true once and is not reset, so later screen runs throw.
    bool m_ended = false;
};
