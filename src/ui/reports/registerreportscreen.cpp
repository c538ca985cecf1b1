/*
 * Gathers selection criteria and layout choices for a register of query sheets, then previews,
 * prints or exports the sheets they select. Type, status criterion, date options and second line
 * depend on each other, and applyType, chooseCriterion and chooseDateOption keep them in step.
 * criteria reads the fields into one value, which produce and exportRegister hand to a walk over
 * the sheets. Both walks run inside walkSheets, which keeps the window alive, swallows keys and
 * clicks, and stops on Escape. The date ranges live in the shared values, not in widgets, and are
 * reached through rangeFrom and rangeTo.
 */
#include "ui/reports/registerreportscreen.h"

#include "base/pathprocs.h"
#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/queries/querysheets.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/reporttitles.h"
#include "reports/export/registerexport.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"
#include "ui/printing/reportoutput.h"
#include "ui/reports/daterangescreen.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/referenceboxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace RegisterSelection;

namespace {

// The position in this list and in optionNames is the button's id, which is cast to DateOption, so
// the order of both lists must follow that type. The headings are what the user sees; the names go
// into the object names.
const QStringList optionHeadings{QStringLiteral("Any"), QStringLiteral("Yes"), QStringLiteral("No"),
                                 QStringLiteral("O/due")};
const QStringList optionNames{QStringLiteral("Any"), QStringLiteral("Yes"), QStringLiteral("No"),
                              QStringLiteral("Overdue")};
// One name for each date row, in the order used by rangeFrom, rangeTo and the other lists indexed
// by date.
const QStringList rowNames{QStringLiteral("daterecd"), QStringLiteral("issudate"),
                           QStringLiteral("retndate"), QStringLiteral("retedate"),
                           QStringLiteral("returndate")};

FieldEdit *upperCaseField(QWidget *parent, const QString &name, int width) {
    auto *field = new FieldEdit(width, FieldEdit::LetterCase::Upper, parent);
    field->setObjectName(name);
    return field;
}

// Sets an exclusive group to no choice at all.
void clearChoice(QButtonGroup *group) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // the loop and set again after it. The group's checkedId is -1 from then on.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

RegisterReportScreen::RegisterReportScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("PRNTQSHT"), tr("Print Query Sheets")) {
    Database &db = context.project();
    SharedValues &values = sv();
    // The ranges are shared values and would otherwise carry over from earlier use, so each
    // opening of the screen starts with none.
    for (int i = 0; i < dateCount; ++i) {
        rangeFrom(i) = QDate();
        rangeTo(i) = QDate();
    }

    // Type, originator and As-at date.
    auto *top = new QGridLayout;
    m_type = makeTypeBox(this, db);
    m_originator = makeOriginatorBox(this, db);
    m_asAt = new DateField(this);
    m_asAt->setObjectName(QStringLiteral("asAtField"));
    m_asAt->setUsFormat(values.usDateFormat);
    // The date starts from the shared one, and produce and exportRegister write the date they use
    // back there.
    m_asAt->setDate(values.date);
    m_asAtCalendar = makeButton(this, tr("Calendar"), QStringLiteral("asAtCalendarButton"));
    CalendarPicker::attach(*this, m_asAt, false);
    top->addWidget(new QLabel(tr("Type"), this), 0, 0);
    top->addWidget(m_type, 0, 1);
    top->addWidget(new QLabel(tr("Originator"), this), 1, 0);
    top->addWidget(m_originator, 1, 1);
    top->addWidget(new QLabel(tr("As at Date"), this), 2, 0);
    auto *asAtRow = new QHBoxLayout;
    asAtRow->addWidget(m_asAt);
    asAtRow->addWidget(m_asAtCalendar);
    asAtRow->addStretch(1);
    top->addLayout(asAtRow, 2, 1);
    top->setColumnStretch(2, 1);
    body()->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("criteriaPages"));
    m_pages->addTab(buildCriterionPage(), tr("Pre-Defined Status Criteria"));
    m_pages->addTab(buildManualPage(), tr("Manual Criteria"));

    // Selection criteria.
    auto *selection = new QGroupBox(tr("Selection Criteria"), this);
    auto *selectionGrid = new QGridLayout(selection);
    m_actionee = upperCaseField(this, QStringLiteral("actioneeField"), Schema::companyRefWidth);
    m_orActionee = upperCaseField(this, QStringLiteral("orActioneeField"), Schema::companyRefWidth);
    m_details = upperCaseField(this, QStringLiteral("detailsField"), 30);
    m_further = upperCaseField(this, QStringLiteral("furtherField"), 30);
    m_exclude = new QCheckBox(this);
    m_exclude->setObjectName(QStringLiteral("excludeBox"));
    m_excludeLabel = new QLabel(tr("Exclude Records Where Actionee is marked as 'Dealt-With' for "
                                   "Outstanding and / or Overdue reports"),
                                this);
    m_excludeLabel->setObjectName(QStringLiteral("excludeLabel"));
    m_excludeLabel->setWordWrap(true);
    m_excludeLabel->setBuddy(m_exclude);
    selectionGrid->addWidget(new QLabel(tr("Actionee Contains"), this), 0, 0);
    auto *actioneeRow = new QHBoxLayout;
    actioneeRow->addWidget(m_actionee);
    actioneeRow->addWidget(new QLabel(tr("or"), this));
    actioneeRow->addWidget(m_orActionee);
    // Read as "or" beside the first box: the description tells what it holds.
    m_orActionee->setAccessibleDescription(tr("Actionee Contains, a second company"));
    selectionGrid->addLayout(actioneeRow, 0, 1);
    selectionGrid->addWidget(new QLabel(tr("Details of Query Contain"), this), 1, 0);
    selectionGrid->addWidget(m_details, 1, 1);
    selectionGrid->addWidget(new QLabel(tr("Further Actions Contain"), this), 2, 0);
    selectionGrid->addWidget(m_further, 2, 1);
    auto *excludeRow = new QHBoxLayout;
    excludeRow->addWidget(m_exclude, 0, Qt::AlignTop);
    excludeRow->addWidget(m_excludeLabel, 1);
    selectionGrid->addLayout(excludeRow, 3, 0, 1, 2);
    // Both actionee fields start empty, so there is nothing yet for the exclusion to apply to.
    // updateExcludeBox enables the box and its label later.
    m_exclude->setEnabled(false);
    m_excludeLabel->setEnabled(false);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_pages, 3);
    middle->addWidget(selection, 2);
    body()->addLayout(middle);

    // Layout options and output.
    auto *layout = new QGroupBox(tr("Layout Options"), this);
    auto *layoutGrid = new QGridLayout(layout);
    auto *columnsBox = new QGroupBox(tr("Report Columns"), this);
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    m_columns = new QButtonGroup(this);
    // The id of each button is its index, which reportColumns casts straight to ReportColumns, so
    // the captions must be in the order of that type.
    for (int i = 0; i < reportColumnsCount; ++i) {
        auto *b = new QRadioButton(Captions::literal(reportColumnsCaptions().at(i)), this);
        b->setObjectName(QStringLiteral("columns%1").arg(i + 1));
        m_columns->addButton(b, i);
        columnsLayout->addWidget(b);
    }
    m_columns->button(0)->setChecked(true);
    // The top line starts as the type's description and takes as many characters.
    m_topLine = new FieldEdit(fieldWidthOf(QStringLiteral("POPTQTYP"), QStringLiteral("DESC")),
                              FieldEdit::LetterCase::AsTyped, this);
    m_topLine->setObjectName(QStringLiteral("topLineField"));
    m_secondLine =
        new FieldEdit(QueryTypes::reportTitleWidth, FieldEdit::LetterCase::AsTyped, this);
    m_secondLine->setObjectName(QStringLiteral("secondLineField"));
    layoutGrid->addWidget(columnsBox, 0, 0, 1, 2);
    layoutGrid->addWidget(new QLabel(tr("Report Top Line"), this), 1, 0);
    layoutGrid->addWidget(m_topLine, 1, 1);
    layoutGrid->addWidget(new QLabel(tr("Report Second Line"), this), 2, 0);
    layoutGrid->addWidget(m_secondLine, 2, 1);

    auto *output = new QGroupBox(tr("Print / Preview Report"), this);
    auto *outputLayout = new QVBoxLayout(output);
    m_preview = makeButton(this, tr("Preview"), QStringLiteral("previewButton"));
    m_print = makeButton(this, tr("Print"), QStringLiteral("printButton"));
    m_export = makeButton(this, tr("Export to Excel..."), QStringLiteral("exportButton"));
    outputLayout->addWidget(m_preview);
    outputLayout->addWidget(m_print);
    outputLayout->addWidget(m_export);
    outputLayout->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(layout, 3);
    bottom->addWidget(output, 1);
    body()->addLayout(bottom);

    connect(m_type, &ReferenceComboBox::referenceChosen, this, [this] { applyType(); });
    connect(m_asAtCalendar, &QPushButton::clicked, this,
            [this] { CalendarPicker::pickDate(*this, m_asAt, false); });
    // idClicked comes from a user's click and not from setChecked. That is why chooseCriterion can
    // set the date options without chooseDateOption running and clearing the criterion just
    // chosen.
    connect(m_criteria, &QButtonGroup::idClicked, this,
            [this](int id) { chooseCriterion(Criterion(id)); });
    for (int i = 0; i < dateCount; ++i) {
        connect(m_rows[i].options, &QButtonGroup::idClicked, this,
                [this, i](int id) { chooseDateOption(i, DateOption(id)); });
        connect(m_rows[i].range, &QPushButton::clicked, this, [this, i] { editRange(i); });
    }
    // Leaving either actionee field, whatever was done in it, sets the exclude box.
    m_actionee->installEventFilter(this);
    m_orActionee->installEventFilter(this);
    // Preview and Print share one path and differ only in the flag.
    connect(m_preview, &QPushButton::clicked, this, [this] { produce(false); });
    connect(m_print, &QPushButton::clicked, this, [this] { produce(true); });
    connect(m_export, &QPushButton::clicked, this, [this] { exportRegister(); });

    // The first argument is the originator and the second the type; a missing one gives an empty
    // reference. applyType is then called directly, so that captions and titles match the starting
    // type.
    m_originator->setCurrentReference(args.value(0).toString());
    m_type->setCurrentReference(args.value(1).toString());
    applyType();
    m_type->setFocus();
}

// If the screen goes away during a walk, its filter on the whole application must go with it.
RegisterReportScreen::~RegisterReportScreen() {
    if (m_walking)
        QCoreApplication::instance()->removeEventFilter(this);
}

QWidget *RegisterReportScreen::buildCriterionPage() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("criterionPage"));
    auto *layout = new QVBoxLayout(page);
    m_criteria = new QButtonGroup(this);
    for (int i = 0; i < criterionCount; ++i) {
        auto *b = new QRadioButton(Captions::literal(criterionCaptions().at(i)), page);
        // The object names run by letter: index 0 gives "criterionA" and index 2 "criterionC".
        b->setObjectName(QStringLiteral("criterion%1").arg(QChar(u'A' + i)));
        m_criteria->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    // The first criterion is checked without chooseCriterion, so the date options keep the "Any"
    // they get in buildManualPage. The second line is filled when the constructor calls applyType.
    m_criteria->button(0)->setChecked(true);
    return page;
}

// Lays out a grid with the headings in row 0 and one row for each date below. Column 0 holds the
// caption, columns 1 to 4 the options and column 5 the range button.
QWidget *RegisterReportScreen::buildManualPage() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("manualPage"));
    auto *grid = new QGridLayout(page);
    for (int o = 0; o < optionHeadings.size(); ++o) {
        auto *heading = new QLabel(optionHeadings.at(o), page);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, 1 + o);
    }
    for (int i = 0; i < dateCount; ++i) {
        DateRow &row = m_rows[i];
        row.caption = new QLabel(defaultDateCaptions().at(i), page);
        row.caption->setObjectName(rowNames.at(i) + QStringLiteral("Caption"));
        grid->addWidget(row.caption, 1 + i, 0);
        row.options = new QButtonGroup(this);
        // A row that does not offer "Overdue" gets three buttons and leaves column 4 empty, so the
        // range buttons still line up in column 5.
        const int options = offersOverdue(i) ? 4 : 3;
        for (int o = 0; o < options; ++o) {
            auto *b = new QRadioButton(page);
            b->setObjectName(rowNames.at(i) + optionNames.at(o));
            // The buttons carry no text of their own, so the column heading is given as tooltip
            // and as the name for screen readers.
            b->setToolTip(optionHeadings.at(o));
            b->setAccessibleName(optionHeadings.at(o));
            row.options->addButton(b, o);
            row.buttons.append(b);
            grid->addWidget(b, 1 + i, 1 + o, Qt::AlignCenter);
        }
        row.buttons.first()->setChecked(true);
        row.range = makeButton(page, tr("From / To..."), rowNames.at(i) + QStringLiteral("Range"));
        grid->addWidget(row.range, 1 + i, 5);
    }
    // The headings and the dates fill rows 0 to dateCount; the row after them takes the spare
    // height and keeps the others together at the top.
    grid->setRowStretch(dateCount + 1, 1);
    grid->setColumnStretch(0, 1);
    return page;
}

QRadioButton *RegisterReportScreen::criterionButton(Criterion criterion) const {
    return qobject_cast<QRadioButton *>(m_criteria->button(int(criterion)));
}

// With no button checked the group gives -1, which is cast as it stands. Callers compare the
// result with Criterion::None, so that value has to match.
Criterion RegisterReportScreen::criterion() const {
    return Criterion(m_criteria->checkedId());
}

QRadioButton *RegisterReportScreen::dateOptionButton(int date, DateOption option) const {
    return qobject_cast<QRadioButton *>(m_rows[date].options->button(int(option)));
}

// A row with nothing checked counts as "Any", that is, as no condition on its date.
DateOption RegisterReportScreen::dateOption(int date) const {
    const int id = m_rows[date].options->checkedId();
    return id < 0 ? DateOption::Any : DateOption(id);
}

QRadioButton *RegisterReportScreen::columnsButton(ReportColumns columns) const {
    return qobject_cast<QRadioButton *>(m_columns->button(int(columns)));
}

ReportColumns RegisterReportScreen::reportColumns() const {
    const int id = m_columns->checkedId();
    return id < 0 ? ReportColumns::SimpleNonFinancial : ReportColumns(id);
}

// Gives a reference into the shared values, so callers both read and set the date through it, even
// from a const method. The index is not checked and must be from 0 to dateCount - 1.
QDate &RegisterReportScreen::rangeFrom(int date) const {
    SharedValues &v = sv();
    QDate *const from[] = {&v.daterecdfm, &v.issudatefm, &v.retndatefm, &v.retedatefm,
                           &v.returndatefm};
    return *from[date];
}

QDate &RegisterReportScreen::rangeTo(int date) const {
    SharedValues &v = sv();
    // The order must match the list in rangeFrom, or a row would pair the start of one date with
    // the end of another.
    QDate *const to[] = {&v.daterecdto, &v.issudateto, &v.retndateto, &v.retedateto,
                         &v.returndateto};
    return *to[date];
}

// Without a criterion the second line is left alone. The flag tells the title lookup whether a
// type was applied or a criterion chosen, as the two are separate requests.
void RegisterReportScreen::setSecondLineFor(Criterion criterion, bool typeApplied) {
    if (criterion == Criterion::None)
        return;
    // The title as given: a fallback title may end in a blank of its own.
    m_secondLine->setText(QueryTypes::reportTitle(
        context().project(), m_type->currentReference(), criterionLetter(criterion),
        typeApplied ? QueryTypes::TitleRequest::TypeApplied
                    : QueryTypes::TitleRequest::CriterionChosen));
    // Puts the cursor at the start, so a title longer than the field shows its beginning.
    m_secondLine->setCursorPosition(0);
}

// Brings the screen in line with the chosen type: top line, date captions, visible rows and second
// line. Text typed into the top line before is replaced by the type's description.
void RegisterReportScreen::applyType() {
    Database &db = context().project();
    const QString code = m_type->currentReference();
    const Record type = QueryTypes::lookup(db, code);
    m_topLine->setValue(type.text(QStringLiteral("DESC")));
    for (int i = 0; i < dateCount; ++i) {
        const QString label = type.trimmed(dateFields().at(i));
        // The type's record supplies the caption of each date. A blank caption means the type does
        // not use that date, and its buttons are hidden.
        const bool shown = !label.trimmed().isEmpty();
        m_rows[i].caption->setText(label);
        for (QRadioButton *b : m_rows[i].buttons)
            b->setVisible(shown);
        m_rows[i].range->setVisible(shown);
    }
    setSecondLineFor(criterion(), true);
}

// Choosing a criterion also sets the second line and all the date options, so the manual page
// shows what the criterion stands for. Criterion::None only unchecks the group and leaves the rest
// as it is.
void RegisterReportScreen::chooseCriterion(Criterion chosen) {
    if (chosen == Criterion::None) {
        clearChoice(m_criteria);
        return;
    }
    m_criteria->button(int(chosen))->setChecked(true);
    setSecondLineFor(chosen, false);
    // The options come in the order of the date rows. Each must be one its row has a button for,
    // so "Overdue" may appear only where offersOverdue holds, as the button is used without a null
    // check.
    const std::array<DateOption, dateCount> options = criterionOptions(chosen);
    for (int i = 0; i < dateCount; ++i)
        m_rows[i].options->button(int(options[i]))->setChecked(true);
}

// An option set by hand means the selection may no longer be that of a pre-defined criterion, so
// the criterion is unchecked and its title removed from the second line.
void RegisterReportScreen::chooseDateOption(int date, DateOption option) {
    // A row without "Overdue" has no button for it; its checked option then stays as it was.
    if (QAbstractButton *b = m_rows[date].options->button(int(option)))
        b->setChecked(true);
    clearChoice(m_criteria);
    m_secondLine->clear();
}

void RegisterReportScreen::showRangeCaption(int date) {
    QPushButton *b = m_rows[date].range;
    QFont font = b->font();
    // Bold marks a row with a range, and one end is enough: a from-date without a to-date counts.
    font.setBold(rangeFrom(date).isValid() || rangeTo(date).isValid());
    b->setFont(font);
}

void RegisterReportScreen::editRange(int date) {
    DateRangeScreen range(context(), {QVariant(rangeFrom(date)), QVariant(rangeTo(date))});
    // The range is replaced only when the user accepts. An accepted empty field stores a null
    // date, which is how an end of the range is removed.
    if (runChild(range) == QDialog::Accepted) {
        rangeFrom(date) = range.fromDate();
        rangeTo(date) = range.toDate();
    }
    showRangeCaption(date);
}

void RegisterReportScreen::updateExcludeBox() {
    const bool any = !m_actionee->text().isEmpty() || !m_orActionee->text().isEmpty();
    // A disabled box has no say: its tick goes with it, so that the report does not leave out
    // dealt-with actionees for a choice the user can no longer see or change.
    if (!any)
        m_exclude->setChecked(false);
    m_exclude->setEnabled(any);
    m_excludeLabel->setEnabled(any);
}

Criteria RegisterReportScreen::criteria() const {
    Criteria c;
    c.type = m_type->currentReference();
    c.originator = m_originator->currentReference();
    c.asAt = m_asAt->date();
    // Each row passes on its option together with both ends of its range.
    for (int i = 0; i < dateCount; ++i)
        c.dates[i] = {dateOption(i), rangeFrom(i), rangeTo(i)};
    c.actionee = m_actionee->text();
    c.orActionee = m_orActionee->text();
    // Blanks at the end are dropped from these two texts, so "PUMP " is looked for as "PUMP". The
    // actionee texts above go in as they stand.
    c.details = withoutTrailingBlanks(m_details->text());
    c.further = withoutTrailingBlanks(m_further->text());
    // Only with an actionee to test, also when the field has not been left since it was emptied.
    c.excludeDealtWith = m_exclude->isChecked() &&
                         (!m_actionee->text().isEmpty() || !m_orActionee->text().isEmpty());
    return c;
}

// Serves two purposes: on the two actionee fields it watches for loss of focus, and during a walk
// it sits on the whole application and blocks input. The first test does not consume the event, so
// the field still handles its own loss of focus.
bool RegisterReportScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && (watched == m_actionee || watched == m_orActionee))
        updateExcludeBox();
    if (m_walking) {
        switch (event->type()) {
        // Every key press is consumed, Escape included, so Escape asks the walk to stop and does
        // not reach the screen as well.
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_stopRequested = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        // Painting, timers and other events pass, which keeps the window drawn during the walk.
        default:
            break;
        }
    }
    return ScreenBase::eventFilter(watched, event);
}

// Runs a walk with a progress function it is to call for each sheet, and returns what the walk
// returns. The function answers false once Escape has been pressed, which asks the walk to end.
bool RegisterReportScreen::walkSheets(const std::function<bool(const Progress &)> &walk) {
    QElapsedTimer sinceKeys;
    sinceKeys.start();
    int walked = 0;
    const auto progress = [&](const QString &madeby, const QString &queryno) {
        ++walked;
        if (m_walkObserver)
            m_walkObserver(walked);
        // The first sheet is reported at once, later ones only when m_keyInterval milliseconds
        // have passed since the last report. Painting for every sheet would slow a long walk.
        if (walked == 1 || sinceKeys.elapsed() >= m_keyInterval) {
            setMessage(QStringLiteral("Compiling Data: %1 %2").arg(madeby, queryno));
            // This is where an Escape pressed in the meantime reaches the filter and sets
            // m_stopRequested, so the answer below already takes it into account.
            QCoreApplication::processEvents();
            sinceKeys.restart();
        }
        return !m_stopRequested;
    };
    // Keys typed before the walk (closing the calendar, say) have been handled by now; from
    // here on the filter takes every key and click.
    m_stopRequested = false;
    // The flag switches on the blocking part of eventFilter and makes produce and exportRegister
    // return at once, so no second walk can start from the events handled during this one.
    m_walking = true;
    QCoreApplication::instance()->installEventFilter(this);
    bool finished = false;
    // An exception must not leave the filter in place, as the application would then ignore keys
    // and clicks. The state is put back first and the exception passed on.
    try {
        finished = walk(progress);
    } catch (...) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_walking = false;
        throw;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    m_walking = false;
    return finished;
}

const SheetRows &RegisterReportScreen::workTable() const {
    // Before the first run, and after a stopped one, there is no table; callers then get a
    // reference to one shared empty table that lasts as long as the program.
    static const SheetRows none;
    return m_workTable ? *m_workTable : none;
}

bool RegisterReportScreen::selectSheets(const Criteria &criteria, ReportColumns columns) {
    // The rows of the last run go before the walk, not after it.
    m_workTable.reset();
    // The pointer tells a stopped walk from an empty result: null means there is no table, while a
    // table without rows still counts as success. The rows are shared, so anyone still holding
    // those of an earlier run keeps them.
    std::shared_ptr<SheetRows> rows;
    walkSheets([&](const Progress &progress) {
        rows = RegisterSelection::selectRows(context().project(), criteria, printedFields(columns),
                                             progress);
        return rows != nullptr;
    });
    m_workTable = std::move(rows);
    return m_workTable != nullptr;
}

void RegisterReportScreen::produce(bool toPrinter) {
    // The walk handles events while it runs, so this could be reached again from inside it.
    if (m_walking)
        return;
    if (!m_asAt->isValid()) {
        ui().error(QStringLiteral("'%1' is not a date").arg(m_asAt->text().trimmed()));
        m_asAt->setFocus();
        return;
    }
    // Criteria and columns are read once, before the walk, and the same values serve the selection
    // and the report.
    const Criteria c = criteria();
    const ReportColumns columns = reportColumns();
    // The date is shared before the type is tested, so it is kept even when no type is chosen and
    // the run ends there.
    sv().date = c.asAt;
    if (c.type.trimmed().isEmpty())
        return;

    setMessage(QStringLiteral("Compiling Data..."));
    Database &db = context().project();
    const Criterion chosen = criterion();
    // The second line is stored as the title for this type and criterion before the walk, so a
    // changed wording is kept even if the user stops the run. Without a criterion there is nothing
    // to store it under.
    if (chosen != Criterion::None)
        QueryTypes::storeReportTitle(db, c.type, criterionLetter(chosen), m_secondLine->text());
    if (!selectSheets(c, columns)) {
        setMessage(QString());
        return;
    }
    // The count is set right-aligned in ten characters, so 42 is preceded by eight blanks.
    setMessage(QStringLiteral("Extracted:%1 Records").arg(m_workTable->size(), 10));

    ReportParameters parameters;
    parameters.type = QueryTypes::key(c.type);
    parameters.originator = c.originator;
    parameters.topLine = m_topLine->text();
    // Both lines are taken from the fields, so wording the user has typed over the proposed titles
    // goes into the report.
    parameters.secondLine = m_secondLine->text();
    parameters.fullForm = detailFlag(columns);
    parameters.excludeDealtWith = c.excludeDealtWith;
    if (toPrinter)
        ReportOutput::print(*this, layoutName(columns), m_workTable, parameters);
    else
        ReportOutput::preview(*this, layoutName(columns), m_workTable, parameters);
    setMessage(QString());
}

// Builds the file name from the project, if there is one, and the type's key. A project that
// dosFile turns into "PLANT" and the key "TQ" give "PLANT TQ Register.xlsx"; without a project it
// is "TQ Register.xlsx".
QString RegisterReportScreen::proposedExportName() const {
    const QString project = sv().project.trimmed();
    QString name =
        QueryTypes::key(m_type->currentReference()).trimmed() + QStringLiteral(" Register.xlsx");
    if (!project.isEmpty())
        name.prepend(dosFile(project) + u' ');
    // The folder of the last export is proposed again; until there is one, the user's documents
    // folder is.
    const QString folder = m_exportFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : m_exportFolder;
    return QDir(folder).filePath(name);
}

void RegisterReportScreen::exportRegister() {
    if (m_walking)
        return;
    if (!m_asAt->isValid()) {
        ui().error(QStringLiteral("'%1' is not a date").arg(m_asAt->text().trimmed()));
        m_asAt->setFocus();
        return;
    }
    // The request is filled before the file dialog opens, so it holds the choices as they were
    // when the button was pressed.
    RegisterExport::Request request;
    request.criteria = criteria();
    request.criterion = criterion();
    request.figures = RegisterExport::figuresOf(reportColumns());
    sv().date = request.criteria.asAt;
    if (request.criteria.type.trimmed().isEmpty())
        return;

    QString path = ui().chooseSaveFile(tr("Export to Excel"), proposedExportName(),
                                       tr("Excel workbooks (*.xlsx);;CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // The file type goes by the name: a name without .xlsx or .csv is given .xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"xlsx" && suffix != u"csv")
        path += QStringLiteral(".xlsx");
    // Remembered before the walk, so the folder is proposed next time even if this export is
    // stopped or fails.
    m_exportFolder = QFileInfo(path).absolutePath();

    setMessage(QStringLiteral("Compiling Data..."));
    RegisterExport::Outcome done;
    // The outcome is kept outside the walk because it tells more than finished or not: stopped,
    // written, the problem, and the counts for the closing message.
    walkSheets([&](const Progress &progress) {
        done = RegisterExport::write(context().project(), sv(), request, path,
                                     RegisterExport::formatOf(path), progress);
        return !done.stopped;
    });
    setMessage(QString());
    // A stop was the user's own wish and ends without a message; a file that could not be written
    // is reported with its problem.
    if (done.stopped)
        return;
    if (!done.written) {
        ui().error(done.problem);
        return;
    }
    QString text = QStringLiteral("%1 sheets exported to %2")
                       .arg(done.sheets)
                       .arg(QDir::toNativeSeparators(path));
    // The user is told of shortened cells only when there are some, as the file then holds less
    // text than the sheets do.
    if (done.cutCells > 0)
        text += QStringLiteral("\n%1 cells were longer than a spreadsheet cell holds and were "
                               "cut to 32,767 characters")
                    .arg(done.cutCells);
    ui().inform(tr("Export to Excel"), text, Ui::Icon::Information);
}
