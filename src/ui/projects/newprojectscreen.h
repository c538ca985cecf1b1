#pragma once

#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class WorkstationList;

// NEWPROJ: adds a project to the workstation list in one of three ways: a new project folder
// below `base_path` named after the project number; an entry to be typed on the list by hand;
// or a scan of a folder for the project databases below it. `option` tells the list what was
// done: 0 cancelled, 1 added, 2 to be typed by hand, 3 scanned.
class NewProjectScreen : public ScreenBase {
    Q_OBJECT
public:
    // Works on the list of the screen that opens it.
    NewProjectScreen(AppContext &context, WorkstationList &list);
    // Opens the workstation's list itself.
    explicit NewProjectScreen(AppContext &context);
    ~NewProjectScreen() override;

    int option() const { return m_option; }
    void setOption(int option);
    // The row added by option 1; 0 when none.
    qint64 addedId() const { return m_added; }

    FieldEdit *numberField() const { return m_number; }
    FieldEdit *descriptionField() const { return m_description; }
    FieldEdit *pathField() const { return m_path; }
    QPushButton *mainButton() const { return m_main; }
    QLabel *explanation() const { return m_explanation; }

protected:
    void closeScreen() override;

private:
    void build();
    void numberLeft();
    void proceed();
    void createProject();
    void scan();

    std::unique_ptr<WorkstationList> m_ownList;
    WorkstationList *m_list = nullptr;
    QRadioButton *m_options[3] = {};
    QLabel *m_explanation = nullptr;
    FieldEdit *m_number = nullptr;
    FieldEdit *m_description = nullptr;
    FieldEdit *m_path = nullptr;
    QPushButton *m_folder = nullptr;
    QPushButton *m_main = nullptr;
    int m_option = 1;
    QString m_appliedNumber;
    qint64 m_added = 0;
};
