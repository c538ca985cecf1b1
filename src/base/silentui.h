#pragma once

#include "base/ui.h"

// A Ui for work that runs with nobody at the screen: every message gets its default answer,
// nothing is chosen, opened or run, and ending the program throws ProgramEnd.
class SilentUi : public Ui {
public:
    Answer message(const Message &m) override { return m.defaultAnswer; }
    int runScreen(QObject *) override { return 0; }
    int openScreen(const QString &, const QVariantList &) override { return 0; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override {
        return {};
    }
    QString choosePicture(const QString &) override { return {}; }
    QString choosePrinter(const QString &) override { return {}; }
    bool openWithDesktop(const QString &) override { return false; }
    int runScript(const QString &) override { return -1; }
    [[noreturn]] void endProgram() override { throw ProgramEnd{}; }
    bool programEnded() const override { return false; }
};
