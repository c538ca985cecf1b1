#pragma once

#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <memory>

class QPushButton;
class QRadioButton;
class WorkstationList;

// FINDDATA: finds a project of the workstation list by its description ("Starts", "Ends" or
// "Contains" the text typed, letter case ignored), from the first row or from the one after the
// current row; the found row becomes the list's current row.
class FindDataScreen : public ScreenBase {
    Q_OBJECT
public:
    FindDataScreen(AppContext &context, WorkstationList &list, qint64 currentId);
    // Opens the workstation's list itself; args: the current row's id.
    FindDataScreen(AppContext &context, const QVariantList &args);
    ~FindDataScreen() override;

    // The row found; 0 when none was.
    qint64 foundId() const { return m_found; }

    FieldEdit *descriptionField() const { return m_description; }
    QPushButton *searchFirstButton() const { return m_first; }
    QPushButton *searchCurrentButton() const { return m_current; }

private:
    void build();
    void search(bool fromFirst);
    int matchOption() const;

    std::unique_ptr<WorkstationList> m_ownList;
    WorkstationList *m_list = nullptr;
    qint64 m_currentId = 0;
    qint64 m_found = 0;
    FieldEdit *m_description = nullptr;
    QRadioButton *m_starts = nullptr;
    QRadioButton *m_ends = nullptr;
    QRadioButton *m_contains = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_current = nullptr;
};
