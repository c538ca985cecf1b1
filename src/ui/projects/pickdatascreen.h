#pragma once

#include "core/projects/workstationlist.h"
#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <memory>

class QLabel;
class QPushButton;
class RecordGrid;

// PICKDATA: the workstation's list of project databases. The user picks the project to work on
// ("Select Project" puts its folder into `datalocation`), adds one (NEWPROJ), finds one
// (FINDDATA), changes or deletes a row; leaving the list empties `datalocation`, which ends the
// program. The list opens on the project chosen last (`lastproject`).
class PickDataScreen : public ScreenBase {
    Q_OBJECT
public:
    // Opens the workstation list first; when it cannot be had, shows why and ends the program.
    explicit PickDataScreen(AppContext &context);
    ~PickDataScreen() override;

    bool editing() const { return m_editing; }
    WorkstationList &workstationList() const { return *m_list; }
    // The row shown in the detail fields; 0 when the list is empty.
    qint64 currentId() const;
    void setCurrentId(qint64 id);

    RecordGrid *list() const { return m_grid; }
    FieldEdit *descriptionField() const { return m_description; }
    FieldEdit *pathField() const { return m_path; }
    QLabel *versionLabel() const { return m_version; }

protected:
    void activated() override;
    void closeScreen() override;

private:
    void openList();
    void refresh();
    void showCurrent();
    void updateButtons();
    void setEditing(bool editing);
    void finishPath();

    void addProject();
    void edit();
    void save();
    void abandon();
    void chooseFolder();
    void remove();
    void select();
    void find();

    std::unique_ptr<WorkstationList> m_list;
    QList<WorkstationList::Entry> m_entries;
    RecordGrid *m_grid = nullptr;
    FieldEdit *m_description = nullptr;
    FieldEdit *m_path = nullptr;
    QLabel *m_version = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_abandon = nullptr;
    QPushButton *m_folder = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_select = nullptr;
    QPushButton *m_find = nullptr;
    bool m_editing = false;
};

// The entry fields of the project list screens, DTAFILES.DESC and DTAFILES.PATH: typed letters
// become upper case in a description, in a folder only where folder names ignore letter case.
FieldEdit *makeDescriptionField(QWidget *parent, const QString &name);
FieldEdit *makeFolderField(QWidget *parent, const QString &name);
// A folder as typed with a separator appended unless it ends in one or in a drive's colon.
QString finishedFolder(const QString &typed);
