#pragma once

#include "ui/framework/screenbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The frame of ZIPLOC and MAILLOC: a heading, the folder and file name of a program (display
// only, filled through "..."), explanations, and "Save".
class ProgramLocationScreen : public ScreenBase {
    Q_OBJECT
public:
    ProgramLocationScreen(AppContext &context, const QString &screenName, const QString &caption);

    QLineEdit *folderField() const { return m_folderField; }
    QLineEdit *fileField() const { return m_fileField; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *saveButton() const { return m_save; }

    // The file types the chooser offers: executables and batch files.
    static QString programFilter();

protected:
    // The area between the program fields and "Save".
    QVBoxLayout *details() const { return m_details; }
    void showProgram(const QString &folder, const QString &file);
    // Lets the user pick the program; a chosen file fills both fields. `title` is the chooser's.
    void chooseProgram(const QString &title);
    virtual void save() = 0;

private:
    QLineEdit *m_folderField;
    QLineEdit *m_fileField;
    QPushButton *m_choose;
    QPushButton *m_save;
    QVBoxLayout *m_details;
};

// A label for an explanation text, wrapped.
QLabel *explanationLabel(QWidget *parent, const QString &name, const QString &text);
