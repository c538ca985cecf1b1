#pragma once

#include "ui/framework/screenbase.h"

#include <functional>

class QPushButton;
class QTabWidget;

// OTHUTILS, "Other Utilities": the occasional tasks of a project on two pages. With view-only
// rights the first page and the buttons that change data are disabled and the second page is
// shown.
class UtilitiesScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit UtilitiesScreen(AppContext &context);

    QTabWidget *pages() const { return m_pages; }
    QPushButton *button(const QString &name) const;

protected:
    void activated() override;

private:
    void addButton(QWidget *page, const char *name, const QString &text,
                   const std::function<void()> &action);
    void selectPrinter();
    void changeProjectDetails();
    // The archiver check before BACKUP and RESTORE: true when the archiver file exists.
    bool archiverReady();
    void openBackup(const QString &screen);
    void locateArchiver();
    void locateMailProgram();
    void saveDefaults();

    QTabWidget *m_pages;
    QWidget *m_firstPage;
};
