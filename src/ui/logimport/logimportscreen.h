#pragma once

#include "core/logimport/logimport.h"
#include "core/logimport/logtable.h"
#include "ui/framework/screenbase.h"

#include <QList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// IMPLOG, "Import a Query Log": an existing query log (.csv or .xlsx) brought into the register.
// The screen shows the log's first rows, a register field for each of its columns (guessed from
// the headings, or the mapping saved for logs of the same headings), the date format and the type
// and originator of rows that name none; "Dry Run" lists what the import would do, row by row,
// and "Import" adds the sheets in one transaction, offering first to add the companies the log
// names that the register does not hold.
class LogImportScreen : public ScreenBase {
    Q_OBJECT
public:
    explicit LogImportScreen(AppContext &context);

    QString file() const { return m_file; }
    // Opens a log as "Choose File..." does with the file chosen.
    void openLog(const QString &path);
    const LogMapping &mapping() const { return m_mapping; }

protected:
    void activated() override;

private:
    void chooseFile();
    void loadPreview();
    void showPreview();
    void buildMappingRows();
    void readChoices();
    void dryRun();
    void import();
    void showResult(const LogImport::Result &result, bool done);
    LogImport::Source source() const;
    // Options that show the row being read on the message line while a long log is read.
    LogImport::Options withProgress();

    QLineEdit *m_fileBox;
    QPushButton *m_chooseButton;
    QComboBox *m_sheetBox;
    QTableWidget *m_preview;
    QWidget *m_mappingArea;
    QGridLayout *m_mappingGrid;
    QList<QComboBox *> m_fieldBoxes;
    QComboBox *m_dateFormatBox;
    QComboBox *m_typeBox;
    QComboBox *m_originatorBox;
    QPushButton *m_dryRunButton;
    QPushButton *m_importButton;
    QListWidget *m_resultList;

    QString m_file;
    LogTable::Preview m_table;
    LogMapping m_mapping;
    bool m_loading = false;
};
