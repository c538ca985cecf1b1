#pragma once

#include "reports/registerselection.h"
#include "reports/sheetrows.h"
#include "ui/framework/screenbase.h"
#include "ui/widgets/fieldedit.h"

#include <QList>
#include <array>
#include <functional>
#include <memory>

class DateField;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReferenceComboBox;

// PRNTQSHT, "Print Query Sheets": the criteria of the register report over the sheets of one
// type as at a date, and its preview or printing. The arguments are the originator and the
// type of the sheet current in the register, which the screen starts from.
//
// The two criteria pages: six predefined status criteria, each of which sets the options of
// the five dates, and the five dates themselves (Any, Yes, No, O/due for the two returns, and a
// From/To range each). Choosing a date option by hand clears the predefined choice and the
// second line. The remembered second line of each type and predefined criterion is stored in
// POPTQTIT when a report is made.
//
// While the sheets are walked the message line shows how far the walk is, and Escape stops
// it without a report; any other key or click waits until the walk is over.
class RegisterReportScreen : public ScreenBase {
    Q_OBJECT
public:
    RegisterReportScreen(AppContext &context, const QVariantList &args = {});
    ~RegisterReportScreen() override;

    ReferenceComboBox *typeBox() const { return m_type; }
    ReferenceComboBox *originatorBox() const { return m_originator; }
    DateField *asAtField() const { return m_asAt; }
    QPushButton *asAtCalendarButton() const { return m_asAtCalendar; }
    QTabWidget *pages() const { return m_pages; }
    QRadioButton *criterionButton(RegisterSelection::Criterion criterion) const;
    RegisterSelection::Criterion criterion() const;
    QLabel *dateCaption(int date) const { return m_rows[date].caption; }
    // The option button of a date row; nullptr for O/due on a date without it.
    QRadioButton *dateOptionButton(int date, RegisterSelection::DateOption option) const;
    RegisterSelection::DateOption dateOption(int date) const;
    QPushButton *rangeButton(int date) const { return m_rows[date].range; }
    FieldEdit *actioneeField() const { return m_actionee; }
    FieldEdit *orActioneeField() const { return m_orActionee; }
    FieldEdit *detailsField() const { return m_details; }
    FieldEdit *furtherField() const { return m_further; }
    QCheckBox *excludeBox() const { return m_exclude; }
    QLabel *excludeLabel() const { return m_excludeLabel; }
    QRadioButton *columnsButton(RegisterSelection::ReportColumns columns) const;
    RegisterSelection::ReportColumns reportColumns() const;
    FieldEdit *topLineField() const { return m_topLine; }
    FieldEdit *secondLineField() const { return m_secondLine; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }

    // The actions of the controls.
    void applyType();
    void chooseCriterion(RegisterSelection::Criterion criterion);
    void chooseDateOption(int date, RegisterSelection::DateOption option);
    void editRange(int date);
    void updateExcludeBox();
    // Produces the report: to the preview window, or to the printer without showing it.
    void produce(bool toPrinter);
    // Writes the selected sheets to a workbook or CSV file that the user chooses (the file
    // type goes by its name); Escape stops it while the sheets are walked.
    void exportRegister();

    // The criteria as the screen holds them (references and texts as typed).
    RegisterSelection::Criteria criteria() const;
    // The work table of the last run: the printed fields of the sheets that passed (none when
    // the walk was stopped).
    const SheetRows &workTable() const;

    // How often the walk looks for a waiting key (milliseconds; 0: at every sheet).
    void setKeyInterval(int milliseconds) { m_keyInterval = milliseconds; }
    // Called with the number of sheets of the type walked so far, as each is reached.
    void setWalkObserver(std::function<void(int)> observer) {
        m_walkObserver = std::move(observer);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DateRow {
        QLabel *caption = nullptr;
        QButtonGroup *options = nullptr;
        QList<QRadioButton *> buttons;
        QPushButton *range = nullptr;
        QWidget *heading = nullptr;
    };

    QWidget *buildCriterionPage();
    QWidget *buildManualPage();
    QDate &rangeFrom(int date) const;
    QDate &rangeTo(int date) const;
    void showRangeCaption(int date);
    void setSecondLineFor(RegisterSelection::Criterion criterion, bool typeApplied);
    // Runs a walk over the sheets with the message line and Escape as described above; false
    // when it was stopped.
    bool walkSheets(const std::function<bool(const RegisterSelection::Progress &)> &walk);
    bool selectSheets(const RegisterSelection::Criteria &criteria,
                      RegisterSelection::ReportColumns columns);
    QString proposedExportName() const;

    ReferenceComboBox *m_type;
    ReferenceComboBox *m_originator;
    DateField *m_asAt;
    QPushButton *m_asAtCalendar;
    QTabWidget *m_pages;
    QButtonGroup *m_criteria;
    std::array<DateRow, RegisterSelection::dateCount> m_rows;
    FieldEdit *m_actionee;
    FieldEdit *m_orActionee;
    FieldEdit *m_details;
    FieldEdit *m_further;
    QCheckBox *m_exclude;
    QLabel *m_excludeLabel;
    QButtonGroup *m_columns;
    FieldEdit *m_topLine;
    FieldEdit *m_secondLine;
    QPushButton *m_preview;
    QPushButton *m_print;
    QPushButton *m_export;
    QString m_exportFolder; // where the last export of this screen went

    std::shared_ptr<SheetRows> m_workTable; // null before a run and after a stopped one
    bool m_walking = false;
    bool m_stopRequested = false;
    int m_keyInterval = 50;
    std::function<void(int)> m_walkObserver;
};
