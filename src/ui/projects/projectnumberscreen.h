#pragma once

#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

class QLineEdit;
class QPushButton;

// CHANPROJ: gives the project a new number, renames the data folder to match when it is named
// after the old number, and repoints this workstation's list at it. A confirmed change ends the
// program, which must then be started again.
class ProjectNumberScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit ProjectNumberScreen(AppContext &context);

    FieldEdit *numberBox() const { return m_number; }
    QLineEdit *dataFolderBox() const { return m_dataFolder; }
    QPushButton *changeButton() const { return m_change; }

private:
    void change();

    FieldEdit *m_number;
    QLineEdit *m_dataFolder;
    QPushButton *m_change;
};
