#pragma once

#include "core/projects/projectdetails.h"
#include "ui/framework/screenbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class FieldEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// EDITPROJ: the details of a project: title, report logo, working days of the week, backup
// warning, default response days, use of document templates and date format. Its argument is
// the number of the project. A user with view-only rights cannot save or change the logo.
class ProjectDetailsScreen : public ScreenBase {
    Q_OBJECT
public:
    ProjectDetailsScreen(AppContext &context, const QVariantList &args);

    // The toggle and the text under it of a day (0 = Sunday ... 6 = Saturday).
    QPushButton *dayButton(int day) const { return m_days[day]; }
    QLabel *dayText(int day) const { return m_dayTexts[day]; }

private:
    QWidget *buildLogoPage();
    QWidget *buildLabelsPage();
    void showDay(int day);
    void showLogo(const QByteArray &bytes);
    void changeLogo();
    void save();
    // Shows settings in the boxes; what they show then is the edit's starting point.
    void showSettings(const ProjectDetails::Settings &settings);
    ProjectDetails::Settings settingsShown() const;

    QString m_projectNo;
    // The settings as they were read when editing began (or as another user stored them since),
    // and as the boxes first showed them.
    ProjectDetails::Settings m_asRead;
    ProjectDetails::Settings m_original;
    QLineEdit *m_numberBox;
    FieldEdit *m_title;
    QTabWidget *m_pages;
    QLabel *m_logo;
    QPushButton *m_changeLogo;
    std::array<QPushButton *, 7> m_days{};
    std::array<QLabel *, 7> m_dayTexts{};
    QLabel *m_count;
    QCheckBox *m_backupWarning;
    QSpinBox *m_turnaround;
    QCheckBox *m_useTemplates;
    QRadioButton *m_european;
    QRadioButton *m_us;
    QPushButton *m_save;
};
