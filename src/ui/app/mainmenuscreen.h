#pragma once

#include "core/queries/recipientworklist.h"
#include "ui/framework/screenbase.h"

class QLabel;
class QMainWindow;
class QPushButton;
class QToolButton;

// MENUMAIN: the hub of an open project database. On opening it makes the user choose the
// project (MENUPROJ) and ends the program when none is chosen. Each time it becomes active it
// closes the project's tables, sets the main window's caption and the working dates, makes the
// data folder's list folders and rereads the non-working weekdays. It returns to the main loop
// only through "Switch to an Alternative Project"; quitting ends the program.
class MainMenuScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit MainMenuScreen(AppContext &context);

    // The query sheet editor's recipient working lists, emptied each time the editor opens.
    RecipientWorkLists &workLists() { return m_workLists; }

    // The program's main window, when there is one.
    static QMainWindow *mainWindow();

protected:
    void activated() override;
    void closeScreen() override;

private:
    QPushButton *addBand(const QString &text, const QString &caption, const QString &name);
    void setMainCaption(const QString &caption);
    void openQuerySheets();
    void switchProject();

    QLabel *m_product;
    QLabel *m_version;
    QLabel *m_project;
    QPushButton *m_switch;
    QPushButton *m_querySheets;
    QPushButton *m_companies;
    QPushButton *m_utilities;
    QToolButton *m_quit;
    RecipientWorkLists m_workLists;
};
