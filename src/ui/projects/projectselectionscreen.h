#pragma once

#include "storage/record.h"
#include "ui/framework/screenbase.h"

#include <optional>

class FieldEdit;
class QPushButton;

// MENUPROJ: on a database without a project it takes the number and title and creates the
// project; on one with a project it lets the user select the project or edit its details.
class ProjectSelectionScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit ProjectSelectionScreen(AppContext &context);

protected:
    void activated() override;
    void closeScreen() override;

private:
    void showEntry();
    void showSelection();
    void cleanNumberBox();
    void saveProject();
    void editProject();
    void selectProject();
    QString currentNumber() const;

    FieldEdit *m_number;
    FieldEdit *m_title;
    QPushButton *m_save;
    QPushButton *m_edit;
    QPushButton *m_select;
    std::optional<Record> m_current;
    bool m_modified = false;
};
