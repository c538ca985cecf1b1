/*
 * Takes a query log from file to register on one screen. openLog() stores the path and calls
 * loadPreview(), which reads the first rows, gets a starting mapping and fills the table and the
 * field boxes. From then on the boxes hold the user's choices; readChoices() copies them into
 * m_mapping, and dryRun() and import() call it again before they work. m_loading is set while code
 * refills the fixed boxes, so that their change signals are ignored. import() plans with a dry
 * run, asks the user, then writes, and saves the mapping only after success.
 */
#include "ui/logimport/logimportscreen.h"

#include "base/sharedvalues.h"
#include "base/text.h"
#include "base/ui.h"
#include "core/app/appcontext.h"
#include "core/logimport/savedmappings.h"
#include "core/queries/querysheets.h"
#include "ui/framework/accessiblenames.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

namespace {
constexpr int previewRows = 20;
const QString title = QStringLiteral("Import a Query Log");
} // namespace

LogImportScreen::LogImportScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("IMPLOG"), title) {
    addHeading(title);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(tr("Log File:"), this);
    m_fileBox = new QLineEdit(this);
    m_fileBox->setObjectName(QStringLiteral("fileBox"));
    m_fileBox->setReadOnly(true);
    // The path is only shown here, so Tab passes it by; it changes through openLog().
    m_fileBox->setFocusPolicy(Qt::NoFocus);
    fileLabel->setBuddy(m_fileBox);
    m_chooseButton =
        makeButton(this, tr("Choose File..."), QStringLiteral("chooseFileButton"), AutoDefault::On);
    auto *sheetLabel = new QLabel(tr("S&heet:"), this);
    m_sheetBox = new QComboBox(this);
    m_sheetBox->setObjectName(QStringLiteral("sheetBox"));
    m_sheetBox->setMinimumContentsLength(16);
    sheetLabel->setBuddy(m_sheetBox);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_fileBox, 1);
    fileRow->addWidget(m_chooseButton);
    fileRow->addWidget(sheetLabel);
    fileRow->addWidget(m_sheetBox);
    body()->addLayout(fileRow);

    auto *previewLabel = new QLabel(tr("&First rows of the log:"), this);
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The preview, the mapping group and the result list share the spare height equally (stretch 1
    // each), and their low minimum heights let the screen shrink.
    m_preview->setMinimumHeight(72);
    m_preview->horizontalHeader()->setDefaultSectionSize(110);
    previewLabel->setBuddy(m_preview);
    body()->addWidget(previewLabel);
    body()->addWidget(m_preview, 1);

    auto *columns = new QGroupBox(tr("Register Field of Each Column"), this);
    columns->setObjectName(QStringLiteral("mappingGroup"));
    auto *columnsLayout = new QVBoxLayout(columns);
    auto *scroll = new QScrollArea(columns);
    scroll->setObjectName(QStringLiteral("mappingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(56);
    m_mappingArea = new QWidget(scroll);
    m_mappingArea->setObjectName(QStringLiteral("mappingArea"));
    m_mappingGrid = new QGridLayout(m_mappingArea);
    scroll->setWidget(m_mappingArea);
    columnsLayout->addWidget(scroll);
    body()->addWidget(columns, 1);

    auto *options = new QFormLayout;
    m_dateFormatBox = new QComboBox(this);
    m_dateFormatBox->setObjectName(QStringLiteral("dateFormatBox"));
    // Each item carries its enum value as data: loadPreview() finds the item by it and
    // readChoices() casts it back, so the order of the items does not matter.
    for (LogDates::Format f :
         {LogDates::Format::DayMonthYear, LogDates::Format::MonthDayYear, LogDates::Format::Iso})
        m_dateFormatBox->addItem(LogDates::caption(f), int(f));
    m_typeBox = new QComboBox(this);
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    m_originatorBox = new QComboBox(this);
    m_originatorBox->setObjectName(QStringLiteral("originatorBox"));
    options->addRow(tr("&Date Format:"), m_dateFormatBox);
    options->addRow(tr("Default &Type:"), m_typeBox);
    options->addRow(tr("Default &Originator:"), m_originatorBox);
    // The options and the two commands in one row, so that the screen fits a small display.
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addLayout(options, 1);
    body()->addLayout(optionsRow);

    auto *buttons = new QVBoxLayout;
    m_dryRunButton =
        makeButton(this, tr("Dry &Run"), QStringLiteral("dryRunButton"), AutoDefault::On);
    m_importButton =
        makeButton(this, tr("&Import"), QStringLiteral("importButton"), AutoDefault::On);
    buttons->addWidget(m_dryRunButton);
    buttons->addWidget(m_importButton);
    buttons->addStretch();
    optionsRow->addLayout(buttons);

    auto *resultLabel = new QLabel(tr("Dry Run &Result:"), this);
    m_resultList = new QListWidget(this);
    m_resultList->setObjectName(QStringLiteral("resultList"));
    m_resultList->setMinimumHeight(56);
    resultLabel->setBuddy(m_resultList);
    body()->addWidget(resultLabel);
    body()->addWidget(m_resultList, 1);

    Database &db = context.project();
    // The empty string as data means no default; readChoices() passes it on to the mapping as it
    // is.
    m_typeBox->addItem(tr("(none)"), QString());
    for (const auto &[code, desc] : QuerySheets::typeChoices(db))
        m_typeBox->addItem(code + QStringLiteral(" - ") + desc, code);
    m_originatorBox->addItem(tr("(none)"), QString());
    for (const auto &[ref, name] : QuerySheets::companyChoices(db)) {
        // The project's own company is not offered as a default originator. Its reference is
        // compared without trailing blanks, because padding would make equal references differ.
        if (ref != withoutTrailingBlanks(projectOwnRef))
            m_originatorBox->addItem(ref + QStringLiteral(" - ") + name, ref);
    }
    // A count of 2 is "(none)" plus a single type, which is then preselected. With three types the
    // count is 4 and "(none)" stays selected.
    if (m_typeBox->count() == 2)
        m_typeBox->setCurrentIndex(1);

    // The signals are connected after the boxes are filled, so no handler runs during
    // construction.
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(m_sheetBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            loadPreview();
    });
    for (QComboBox *box : {m_dateFormatBox, m_typeBox, m_originatorBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                readChoices();
        });
    connect(m_dryRunButton, &QPushButton::clicked, this, [this] { dryRun(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { import(); });
    // Both commands stay off until loadPreview() has read a log.
    m_dryRunButton->setEnabled(false);
    m_importButton->setEnabled(false);
    resize(820, 640);
}

// Runs at each show and after each child screen, so the Import button follows the view-only state
// as it is now. It also needs a chosen file whose last preview succeeded.
void LogImportScreen::activated() {
    m_importButton->setEnabled(!m_file.isEmpty() && m_table.ok() && !sv().viewOnly());
}

// Uses the sheet that the preview reports, not the text of the sheet box, so the import reads the
// same sheet that the user sees.
LogImport::Source LogImportScreen::source() const {
    return {m_file, m_table.sheet};
}

void LogImportScreen::chooseFile() {
    // The first choice starts in the shared import path, later ones in the folder of the log
    // already open.
    const QString start = m_file.isEmpty() ? sv().import_path : QFileInfo(m_file).path();
    const QString path = ui().chooseFile(tr("Query Log to Import"), start,
                                         tr("Query logs (*.xlsx *.csv *.txt);;All files (*)"));
    // An empty path means that nothing was chosen; the log already open then stays as it is.
    if (!path.isEmpty())
        openLog(path);
}

void LogImportScreen::openLog(const QString &path) {
    m_file = path;
    m_fileBox->setText(QDir::toNativeSeparators(path));
    // Clearing the box changes its index, which would start loadPreview() with the old sheets
    // gone. The flag holds that back, and the one call below does the work.
    m_loading = true;
    m_sheetBox->clear();
    m_loading = false;
    loadPreview();
}

// Runs for a new log and again when the user picks another sheet. For a new log the sheet box is
// empty, so an empty sheet name is passed and the preview's own choice comes back in
// m_table.sheet.
void LogImportScreen::loadPreview() {
    const QString sheet = m_sheetBox->currentText();
    const QString type = m_typeBox->currentData().toString();
    Database &db = context().project();
    m_table = LogTable::preview(m_file, sheet, previewRows, LogMappings::typeLabels(db, type));
    m_resultList->clear();
    m_loading = true;
    // The list is filled only once per log: after a change of sheet it already holds the names and
    // the user's selection must stay.
    if (m_sheetBox->count() == 0 && !m_table.sheets.isEmpty()) {
        m_sheetBox->addItems(m_table.sheets);
        m_sheetBox->setCurrentText(m_table.sheet);
    }
    // With no sheet or a single one there is nothing to choose.
    m_sheetBox->setEnabled(m_sheetBox->count() > 1);
    m_loading = false;
    // Without a readable log there is nothing to map, so the old rows and field boxes go and both
    // commands are switched off before the error is shown. A later sheet or file that reads well
    // switches them on again.
    if (!m_table.ok()) {
        m_preview->clear();
        m_preview->setRowCount(0);
        m_preview->setColumnCount(0);
        qDeleteAll(m_fieldBoxes);
        m_fieldBoxes.clear();
        setMessage(m_table.problem);
        m_dryRunButton->setEnabled(false);
        m_importButton->setEnabled(false);
        ui().error(m_table.problem);
        return;
    }
    bool saved = false;
    // The type selected in the box goes in as a starting value; saved reports whether a stored
    // mapping was found, which decides the message.
    m_mapping = LogImport::startingMapping(db, sv().datalocation, m_table.headings, m_table.rows,
                                           type, sv().usDateFormat, &saved);
    setMessage(saved ? tr("The mapping saved for logs with these headings is used")
                     : tr("The fields are guessed from the column headings"));
    m_loading = true;
    m_dateFormatBox->setCurrentIndex(m_dateFormatBox->findData(int(m_mapping.dateFormat)));
    // An empty default in the mapping leaves the user's present selection alone. A code that the
    // box does not hold gives -1 from findData(), which max() turns into 0, "(none)".
    if (!m_mapping.defaultType.isEmpty())
        m_typeBox->setCurrentIndex(std::max(0, m_typeBox->findData(m_mapping.defaultType)));
    if (!m_mapping.defaultOriginator.isEmpty())
        m_originatorBox->setCurrentIndex(
            std::max(0, m_originatorBox->findData(m_mapping.defaultOriginator)));
    m_loading = false;
    showPreview();
    // The field boxes must exist before readChoices(), which rebuilds the mapping's columns from
    // them and takes in any default kept from the boxes above.
    buildMappingRows();
    readChoices();
    m_dryRunButton->setEnabled(true);
    m_importButton->setEnabled(!sv().viewOnly());
}

void LogImportScreen::showPreview() {
    // Rows can be wider than the heading line, so the widest of all counts. With 3 headings and a
    // row of 5 cells the table gets 5 columns, the last two headed by their column letters.
    const int columns = int(std::max<qsizetype>(m_table.headings.size(), [this] {
        qsizetype widest = 0;
        for (const LogRow &r : m_table.rows)
            widest = std::max(widest, r.cells.size());
        return widest;
    }()));
    m_preview->clear();
    m_preview->setColumnCount(columns);
    m_preview->setRowCount(int(m_table.rows.size()));
    QStringList headings;
    for (int c = 0; c < columns; ++c) {
        // value() gives an empty string past the last heading, where at() would be out of range.
        const QString h = m_table.headings.value(c);
        headings << (h.isEmpty() ? LogMappings::columnLetter(c) : h);
    }
    m_preview->setHorizontalHeaderLabels(headings);
    QStringList rowNumbers;
    for (int r = 0; r < m_table.rows.size(); ++r) {
        const LogRow &row = m_table.rows.at(r);
        // The row headers show the number each LogRow carries rather than its place in the table.
        rowNumbers << QString::number(row.number);
        for (int c = 0; c < columns; ++c) {
            // Line breaks become slashes and long texts are cut at 200 characters for display
            // only; m_table keeps the full cells.
            QString text = row.cell(c).text;
            text.replace(u'\n', QStringLiteral(" / "));
            m_preview->setItem(r, c, new QTableWidgetItem(text.left(200)));
        }
    }
    m_preview->setVerticalHeaderLabels(rowNumbers);
}

void LogImportScreen::buildMappingRows() {
    // Removes the labels and boxes of the previous log. The grid layout is no widget, so it
    // survives and is filled again. The list is cleared at once, since its pointers are now
    // dangling.
    qDeleteAll(m_mappingArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_fieldBoxes.clear();
    for (int c = 0; c < m_table.headings.size(); ++c) {
        const QString heading = m_table.headings.at(c);
        auto *label = new QLabel(
            Captions::literal(QStringLiteral("%1: %2").arg(
                LogMappings::columnLetter(c), heading.isEmpty() ? tr("(no heading)") : heading)),
            m_mappingArea);
        auto *box = new QComboBox(m_mappingArea);
        box->setObjectName(QStringLiteral("fieldBox%1").arg(c));
        for (LogField f : LogFields::all())
            box->addItem(LogFields::caption(f), int(f));
        // The index is set before the signal is connected, so filling the boxes does not call
        // readChoices() while m_fieldBoxes is still incomplete.
        box->setCurrentIndex(box->findData(int(m_mapping.fieldOf(c))));
        label->setBuddy(box);
        // Two label and box pairs share a grid row. Column 3 gives row 3 / 2 = 1, with its label
        // in grid column 2 and its box in grid column 3.
        m_mappingGrid->addWidget(label, c / 2, (c % 2) * 2);
        m_mappingGrid->addWidget(box, c / 2, (c % 2) * 2 + 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                readChoices();
        });
        m_fieldBoxes << box;
    }
    // Tab goes through the fields in column order, then on to the options.
    QWidget *last = m_preview;
    for (QComboBox *box : std::as_const(m_fieldBoxes)) {
        setTabOrder(last, box);
        last = box;
    }
    setTabOrder(last, m_dateFormatBox);
    AccessibleNames::nameFields(this);
}

// Copies all choices from the boxes into m_mapping. The columns are rebuilt in box order, so that
// entry c belongs to column c of the log.
void LogImportScreen::readChoices() {
    m_mapping.columns.clear();
    for (QComboBox *box : std::as_const(m_fieldBoxes))
        m_mapping.columns << LogField(box->currentData().toInt());
    m_mapping.dateFormat = LogDates::Format(m_dateFormatBox->currentData().toInt());
    m_mapping.defaultType = m_typeBox->currentData().toString();
    m_mapping.defaultOriginator = m_originatorBox->currentData().toString();
    // A listed result was worked out with the earlier choices, so it goes as soon as one changes.
    m_resultList->clear();
}

// Shows a planned (done is false) or a finished import; only the wording of the summary differs.
// On a problem the list holds that text alone.
void LogImportScreen::showResult(const LogImport::Result &result, bool done) {
    m_resultList->clear();
    if (!result.ok()) {
        m_resultList->addItem(result.problem);
        setMessage(result.problem);
        return;
    }
    const QString summary =
        done ? tr("%1 sheets added, %2 rows refused").arg(result.added).arg(result.refusedCount)
             : tr("%1 sheets would be added, %2 rows refused")
                   .arg(result.added)
                   .arg(result.refusedCount);
    m_resultList->addItem(summary);
    setMessage(summary);
    for (const LogImport::RowNote &note : result.refused)
        m_resultList->addItem(tr("Row %1 refused: %2").arg(note.row).arg(note.text));
    // The count can exceed the notes that were kept. With 120 rows refused and 100 notes, the last
    // line names 20 more.
    if (result.refusedCount > result.refused.size())
        m_resultList->addItem(
            tr("... and %1 more rows refused").arg(result.refusedCount - result.refused.size()));
    for (const LogImport::RowNote &cut : result.cuts)
        m_resultList->addItem(tr("Row %1: %2").arg(cut.row).arg(cut.text));
    for (const LogCompany &c : result.newCompanies)
        m_resultList->addItem(tr("Company not in the register: %1 (%2), first named in row %3")
                                  .arg(c.ref, c.name)
                                  .arg(c.firstRow));
}

// The callback captures this screen, so the options must not outlive it; here they are used only
// within dryRun() and import().
LogImport::Options LogImportScreen::withProgress() {
    LogImport::Options options;
    options.progress = [this](qint64 row) {
        setMessage(tr("Reading row %1...").arg(row));
        // Lets the message line repaint during a long read. User input is held back, or a click
        // could start a second run or change the mapping in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return options;
}

// Needs no view-only check, unlike import(): its button stays usable in that state.
void LogImportScreen::dryRun() {
    readChoices();
    const LogImport::Result result =
        LogImport::dryRun(context().project(), source(), m_mapping, withProgress());
    showResult(result, false);
}

void LogImportScreen::import() {
    if (sv().viewOnly())
        return;
    readChoices();
    Database &db = context().project();
    // The plan is made afresh, even right after Dry Run, so that the questions below rest on the
    // present choices and register.
    const LogImport::Result planned = LogImport::dryRun(db, source(), m_mapping, withProgress());
    showResult(planned, false);
    if (!planned.ok()) {
        ui().error(planned.problem);
        return;
    }
    // Stops before any question is asked; the reasons are already in the result list.
    if (planned.added == 0) {
        ui().error(tr("No row of the log can be imported: see the Dry Run Result"));
        return;
    }
    LogImport::Options options = withProgress();
    // One question is enough: if companies are new, their question also serves as the
    // confirmation, otherwise the plain one with the number of sheets is asked.
    if (!planned.newCompanies.isEmpty()) {
        QStringList lines;
        // At most 12 companies are named, to keep the message short. With 15 new ones, 12 lines
        // are followed by "... and 3 more".
        for (const LogCompany &c : planned.newCompanies.mid(0, 12))
            lines << QStringLiteral("%1  %2").arg(c.ref, c.name);
        if (planned.newCompanies.size() > 12)
            lines << tr("... and %1 more").arg(planned.newCompanies.size() - 12);
        const Ui::Answer answer =
            ui().message({tr("Companies Not in the Register"),
                          tr("The log names %1 companies that are not in the register:\n%2\n"
                             "Add them to the register?")
                              .arg(planned.newCompanies.size())
                              .arg(lines.join(u'\n')),
                          Ui::Buttons::YesNoCancel, Ui::Icon::Question, Ui::Answer::Yes});
        // Only Cancel stops the import. No goes on with addCompanies false, Yes with it true.
        if (answer == Ui::Answer::Cancel)
            return;
        options.addCompanies = answer == Ui::Answer::Yes;
    } else if (!ui().ask(tr("Import"), tr("Add %1 sheets to the register?").arg(planned.added))) {
        return;
    }
    // Reads the source again with the mapping just planned. The totals shown from here on come
    // from this run, not from the plan.
    const LogImport::Result result = LogImport::run(db, source(), m_mapping, options);
    showResult(result, true);
    if (!result.ok()) {
        ui().error(result.problem);
        return;
    }
    QString problem;
    // The mapping is stored under the log's headings, for startingMapping() to find with the next
    // such log. A failure to save is reported, but the import stands and its totals are still
    // shown.
    if (!SavedMappings::save(sv().datalocation, m_table.headings, m_mapping, &problem))
        ui().error(problem);
    ui().inform(tr("Import"),
                tr("%1 sheets added, %2 rows refused").arg(result.added).arg(result.refusedCount),
                Ui::Icon::Information);
}
