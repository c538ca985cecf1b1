#pragma once

#include "core/projects/projectdetails.h"
#include "ui/framework/screenbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// EDITPROJ: the details of a project: title, report logo, working days of the week, backup
// warning, default response days, use of document templates and date format. Its argument is
// the number of the project.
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
    ProjectDetails::Settings settingsShown() const;

    QString m_projectNo;
    QLineEdit *m_numberBox;
    QLineEdit *m_title;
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
