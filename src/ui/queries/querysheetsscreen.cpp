/*
 * Shows the query sheets of a project as a list, together with the fields and the two recipient
 * lists of the current sheet. Everything follows m_current: the list, the navigation buttons and
 * the dialogs set it, and showCurrent() then reads that sheet from the database into the boxes.
 * While m_editing is set, the sheet's own fields are open and list, recipient and navigation
 * actions are refused. enterEditMode() notes the stored record and the box contents, which
 * saveEdits() compares with; saving or abandoning reads the sheet afresh. Recipient ticks and
 * deletions go to the database at once, outside that cycle.
 */
#include "ui/queries/querysheetsscreen.h"

#include "core/app/appcontext.h"
#include "core/calendar/workingcalendar.h"
#include "core/editing/editconflict.h"
#include "core/queries/querynumbering.h"
#include "core/queries/recipients.h"
#include "core/queries/sheetlistmodel.h"
#include "core/queries/sheetsave.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "core/reminders/reminderlog.h"
#include "ui/framework/accessiblenames.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"
#include "ui/framework/connectionguard.h"
#include "ui/framework/screenregistry.h"
#include "ui/printing/sheetprintflow.h"
#include "ui/queries/addrecipientscreen.h"
#include "ui/queries/commentsscreen.h"
#include "ui/queries/findsheetscreen.h"
#include "ui/queries/raisequeryscreen.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/recordgrid.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A label stored as nothing but blanks comes out empty, which applyLabels() takes as the sign to
// hide the field.
QString trimmedLabel(const Record &type, const QString &field) {
    return withoutTrailingBlanks(type.text(field));
}

// The recipient lists of both pages carry the ACTION caption in the screen design.
QString recipientsCaption() {
    return QueryTypes::designCaption(QStringLiteral("ACTION"));
}
} // namespace

QuerySheetsScreen::QuerySheetsScreen(AppContext &context)
    : QuerySheetsScreen(context, nullptr) {}

QuerySheetsScreen::QuerySheetsScreen(AppContext &context, RecipientWorkLists &lists)
    : QuerySheetsScreen(context, &lists) {}

// Without lists from the caller the screen works on its own m_ownLists. Lists that are handed in
// are kept by address, so they must outlive the screen, and the caller sees each change made to
// them here.
QuerySheetsScreen::QuerySheetsScreen(AppContext &context, RecipientWorkLists *lists)
    : ScreenBase(context, QStringLiteral("TQSHEETS"), QStringLiteral("Query & Response Sheets"))
    , m_lists(lists ? lists : &m_ownLists) {
    // The model is given a function and not a database reference, so the project is looked up when
    // the model asks for it.
    m_model =
        new SheetListModel([this]() -> Database & { return this->context().project(); }, this);
    m_model->setShadeColour(QColor::fromRgb(sv().scolor));
    m_model->setTickEditable(fullRights());

    body()->addWidget(buildList(), 3);
    body()->addWidget(buildDetail());
    body()->addWidget(buildPages(), 2);
    buildCommands();
    resize(980, 820);
    // Both calls write through widget pointers that the build functions fill, so they have to come
    // after all of them.
    clearDetail();
    updateControls();
}

QuerySheetsScreen::~QuerySheetsScreen() {
    // The widgets go after this screen's own members: a field that loses the focus as it goes
    // must not reach them.
    m_editing = false;
    // findChildren() walks the whole tree, so fields nested in pages and the model are cut off as
    // well. Only connections that end in this screen are dropped.
    for (QObject *object : findChildren<QObject *>())
        disconnect(object, nullptr, this, nullptr);
}

// The rights are read again at each call, but the tick columns of the list and the recipient grids
// take them once, while the screen is built.
bool QuerySheetsScreen::fullRights() const {
    return !sv().viewOnly();
}

QWidget *QuerySheetsScreen::buildList() {
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_list = new QTableView(box);
    m_list->setObjectName(QStringLiteral("sheetList"));
    m_list->setAccessibleName(QStringLiteral("Query & Response Sheets"));
    m_list->setModel(m_model);
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control and does not step through the cells.
    m_list->setTabKeyNavigation(false);
    m_list->setWordWrap(false);
    m_list->setSortingEnabled(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    QHeaderView *header = m_list->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // In a fixed-width font one M is as wide as any other Latin character, so a section of 6 units
    // has room for about six characters less the cell margins. The font has to be set before it is
    // measured.
    const int unit = m_list->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    header->resizeSection(SheetListModel::OriginatorColumn, unit * 12);
    header->resizeSection(SheetListModel::TypeColumn, unit * 6);
    header->resizeSection(SheetListModel::ReferenceColumn, unit * 14);
    header->resizeSection(SheetListModel::TickColumn, unit * 3);
    // setModel() gives the view its selection model, so this connection must come after it;
    // another setModel() would leave it on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { listRowChanged(current.row()); });
    // The missing sheet may be the current one. showCurrent() then finds that it cannot be read
    // and moves to a neighbour.
    connect(m_model, &SheetListModel::sheetGone, this, [this] {
        selectCurrentRow();
        showCurrent();
    });
    // Space ticks or clears the current sheet, wherever the cursor stands in its row.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    auto *navigation = new QHBoxLayout;
    m_first = makeButton(box, QStringLiteral("Go to First"), QStringLiteral("goFirstButton"));
    m_last = makeButton(box, QStringLiteral("Go to Last"), QStringLiteral("goLastButton"));
    m_find = makeButton(box, QStringLiteral("&Find"), QStringLiteral("findButton"));
    // The two jump buttons start without a text because it names the current type and originator;
    // clearDetail() and showCurrent() set it.
    m_jumpType = makeButton(box, QString(), QStringLiteral("jumpTypeButton"));
    m_jumpOriginator = makeButton(box, QString(), QStringLiteral("jumpOriginatorButton"));
    for (QPushButton *b : {m_first, m_last, m_find, m_jumpType, m_jumpOriginator})
        navigation->addWidget(b);
    navigation->addStretch(1);
    layout->addLayout(navigation);
    connect(m_first, &QPushButton::clicked, this, &QuerySheetsScreen::goFirst);
    connect(m_last, &QPushButton::clicked, this, &QuerySheetsScreen::goLast);
    connect(m_find, &QPushButton::clicked, this, &QuerySheetsScreen::findSheet);
    connect(m_jumpType, &QPushButton::clicked, this, &QuerySheetsScreen::jumpToLastOfType);
    connect(m_jumpOriginator, &QPushButton::clicked, this,
            &QuerySheetsScreen::jumpToLastOfOriginator);
    return box;
}

// Lays the fields out in one grid: the key and MCINO in columns 0 and 1, the five dates in columns
// 3 and 4, the response time in column 5. Columns 2 and 6 take the spare width.
QWidget *QuerySheetsScreen::buildDetail() {
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    // NoFocus keeps these boxes out of the tab order. The width allows one M more than the
    // characters asked for, so the type box with 20 gets 21.
    auto readOnlyBox = [box](const QString &name, int characters) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) *
                              (characters + 1));
        return edit;
    };
    m_originatorLabel = new QLabel(QueryTypes::designCaption(QStringLiteral("MADEBY")), box);
    m_originatorLabel->setObjectName(QStringLiteral("originatorLabel"));
    m_originator = readOnlyBox(QStringLiteral("originatorBox"), QuerySheets::madebyWidth);
    auto *typeLabel = new QLabel(QStringLiteral("Type"), box);
    typeLabel->setObjectName(QStringLiteral("typeLabel"));
    m_typeDesc = readOnlyBox(QStringLiteral("typeBox"), 20);
    m_numberLabel = new QLabel(QueryTypes::designCaption(QStringLiteral("QUERYNO")), box);
    m_numberLabel->setObjectName(QStringLiteral("numberLabel"));
    m_number = readOnlyBox(QStringLiteral("numberBox"), QuerySheets::querynoWidth);

    grid->addWidget(m_originatorLabel, 0, 0);
    grid->addWidget(m_originator, 0, 1);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_typeDesc, 1, 1);
    grid->addWidget(m_numberLabel, 2, 0);
    grid->addWidget(m_number, 2, 1);

    // The order is a contract: showEditedFields(), typedEdits(), dueBackDefault() and
    // applyLabels() pick the dates by index. Index 0 is DATERECD and index 2 is RETNDATE, the two
    // ends of the response time. A date put in between would shift the others into the wrong
    // fields.
    const struct {
        const char *field;
        const char *name;
    } dates[] = {{"DATERECD", "dateRecd"},
                 {"ISSUDATE", "issuDate"},
                 {"RETNDATE", "retnDate"},
                 {"RETEDATE", "reteDate"},
                 {"RETURNDATE", "returnDate"}};
    int row = 0;
    for (const auto &d : dates) {
        DateBox entry;
        entry.field = QString::fromLatin1(d.field);
        entry.label = new QLabel(QueryTypes::designCaption(entry.field), box);
        entry.label->setObjectName(QString::fromLatin1(d.name) + QStringLiteral("Label"));
        entry.box = new DateField(box);
        entry.box->setObjectName(QString::fromLatin1(d.name) + QStringLiteral("Field"));
        entry.box->setUsFormat(sv().usDateFormat);
        grid->addWidget(entry.label, row, 3);
        grid->addWidget(entry.box, row, 4);
        m_dates.push_back(entry);
        ++row;
    }
    // The arrow and the response time stand beside the first three dates.
    m_daysArrow = new QLabel(QStringLiteral("\u2193"), box);
    m_daysArrow->setObjectName(QStringLiteral("daysArrow"));
    QFont arrowFont = m_daysArrow->font();
    arrowFont.setPointSizeF(arrowFont.pointSizeF() * 2);
    m_daysArrow->setFont(arrowFont);
    m_daysArrow->setAlignment(Qt::AlignCenter);
    m_daysFigure = new QLabel(box);
    m_daysFigure->setObjectName(QStringLiteral("daysFigure"));
    m_daysFigure->setAlignment(Qt::AlignCenter);
    auto *days = new QVBoxLayout;
    days->addWidget(m_daysArrow);
    days->addWidget(m_daysFigure);
    grid->addLayout(days, 0, 5, 3, 1);

    m_mcinoLabel = new QLabel(QueryTypes::designCaption(QStringLiteral("MCINO")), box);
    m_mcinoLabel->setObjectName(QStringLiteral("mcinoLabel"));
    m_mcino = new FieldEdit(fieldWidthOf(QStringLiteral("POPTQ"), QStringLiteral("MCINO")),
                            FieldEdit::LetterCase::AsTyped, box);
    m_mcino->setObjectName(QStringLiteral("mcinoField"));
    grid->addWidget(m_mcinoLabel, 3, 0);
    grid->addWidget(m_mcino, 3, 1);
    m_reminderLine = new QLabel(box);
    m_reminderLine->setObjectName(QStringLiteral("reminderLine"));
    grid->addWidget(m_reminderLine, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(6, 1);

    // Leaving the first date can fill the third one. m_dates[0] exists only once the loop above
    // has run.
    connect(m_dates[0].box, &DateField::editingFinished, this, &QuerySheetsScreen::dueBackDefault);
    return box;
}

// Builds both pages in one loop, so the recipient handlers take a page number. Page 0 is DETAILS
// with the actionees, page 1 is FURTHER with the further recipients; listOf() and addRecipient()
// count on the same numbering.
QWidget *QuerySheetsScreen::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    const struct {
        const char *textField;
        const char *labelField;
        const char *name;
    } pages[] = {{"DETAILS", "ACTION", "actionee"}, {"FURTHER", "ACTIONBY", "further"}};
    for (int i = 0; i < 2; ++i) {
        Page &p = m_page[i];
        const QString name = QString::fromLatin1(pages[i].name);
        p.textField = QString::fromLatin1(pages[i].textField);
        p.labelField = QString::fromLatin1(pages[i].labelField);
        p.level = i == 0 ? Recipients::actioneeLevel : Recipients::furtherLevel;

        auto *page = new QWidget(m_pages);
        page->setObjectName(name + QStringLiteral("Page"));
        auto *layout = new QHBoxLayout(page);
        p.text = new QPlainTextEdit(page);
        p.text->setObjectName(i == 0 ? QStringLiteral("detailsEdit")
                                     : QStringLiteral("furtherEdit"));
        // Tab leaves the text for the next control, so a tab character cannot be typed with the
        // key.
        p.text->setTabChangesFocus(true);
        layout->addWidget(p.text, 3);

        auto *recipients = new QVBoxLayout;
        p.label = new QLabel(recipientsCaption(), page);
        p.label->setObjectName(name + QStringLiteral("Label"));
        recipients->addWidget(p.label);
        p.grid = new RecordGrid(page);
        p.grid->setObjectName(name + QStringLiteral("Grid"));
        p.grid->setColumns({QStringLiteral("Recipient"), QStringLiteral("Comments")});
        p.grid->setTickColumn(true, QStringLiteral("Dealt With"));
        // Column 0 is the recipient, 1 the comments and 2 the tick column. The row colour that
        // showRecipients() sets is meant for the first and the last of them.
        p.grid->setColouredColumns({0, 2});
        p.grid->setTickEditable(fullRights());
        // The comments take the width the tick column does not need.
        QHeaderView *columns = p.grid->view()->horizontalHeader();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(1, QHeaderView::Stretch);
        columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        recipients->addWidget(p.grid, 1);
        auto *buttons = new QHBoxLayout;
        p.add = makeButton(page, QStringLiteral("Add"), name + QStringLiteral("AddButton"));
        p.remove =
            makeButton(page, QStringLiteral("Delete"), name + QStringLiteral("DeleteButton"));
        p.comments = makeButton(page, QStringLiteral("Recipients Comments"),
                                name + QStringLiteral("CommentsButton"));
        for (QPushButton *b : {p.add, p.remove, p.comments})
            buttons->addWidget(b);
        recipients->addLayout(buttons);
        layout->addLayout(recipients, 2);
        m_pages->addTab(page, Captions::literal(QueryTypes::designCaption(p.textField)));

        // The page number is captured by value, because the handlers run long after the loop
        // variable is gone.
        connect(p.add, &QPushButton::clicked, this, [this, i] { addRecipient(i); });
        connect(p.remove, &QPushButton::clicked, this, [this, i] { deleteRecipient(i); });
        connect(p.comments, &QPushButton::clicked, this, [this, i] { editRecipientComments(i); });
        connect(p.grid, &RecordGrid::tickToggled, this,
                [this, i](int row, bool ticked) { recipientTicked(i, row, ticked); });
    }
    return m_pages;
}

void QuerySheetsScreen::buildCommands() {
    auto *row = new QHBoxLayout;
    m_addSheet =
        makeButton(this, QStringLiteral("&Add New Sheet"), QStringLiteral("addSheetButton"));
    // Alt+E opens the Edit menu, as on every screen.
    m_edit = makeButton(this, QStringLiteral("Ed&it"), QStringLiteral("editButton"));
    m_delete = makeButton(this, QStringLiteral("&Delete"), QStringLiteral("deleteButton"));
    m_save = makeButton(this, QStringLiteral("&Save"), QStringLiteral("saveButton"));
    m_abandon = makeButton(this, QStringLiteral("&Abandon"), QStringLiteral("abandonButton"));
    m_financial =
        makeButton(this, QStringLiteral("Financial Details"), QStringLiteral("financialButton"));
    for (QPushButton *b : {m_addSheet, m_edit, m_delete, m_save, m_abandon, m_financial})
        row->addWidget(b);
    // The report and print buttons take their places here.
    m_printSlot = new QHBoxLayout;
    m_printSlot->setObjectName(QStringLiteral("printSlot"));
    row->addLayout(m_printSlot);
    QPushButton *reports =
        makeButton(this, QStringLiteral("Reports"), QStringLiteral("reportsButton"));
    QPushButton *printSheet =
        makeButton(this, QStringLiteral("Print Sheet"), QStringLiteral("printSheetButton"));
    // updateControls() goes through whatever widgets this layout holds, so a button added here is
    // disabled during an edit without further code.
    m_printSlot->addWidget(reports);
    m_printSlot->addWidget(printSheet);
    connect(reports, &QPushButton::clicked, this, [this] {
        openChild(QStringLiteral("PRNTQSHT"), {m_current.madeby, m_current.type});
    });
    connect(printSheet, &QPushButton::clicked, this,
            [this] { SheetPrintFlow::printSheet(*this, m_current); });
    row->addStretch(1);
    body()->addLayout(row);

    connect(m_addSheet, &QPushButton::clicked, this, &QuerySheetsScreen::addNewSheet);
    connect(m_edit, &QPushButton::clicked, this, &QuerySheetsScreen::edit);
    connect(m_delete, &QPushButton::clicked, this, &QuerySheetsScreen::deleteSheet);
    connect(m_save, &QPushButton::clicked, this, &QuerySheetsScreen::save);
    connect(m_abandon, &QPushButton::clicked, this, &QuerySheetsScreen::abandon);
    connect(m_financial, &QPushButton::clicked, this, &QuerySheetsScreen::openFinancialDetails);
}

// Catches a plain Space on the list while no edit is open. Returning true uses the key up, so the
// view does not act on it as well; Space with a modifier goes on to the view.
bool QuerySheetsScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && !m_editing) {
            m_model->toggleTick(m_list->currentIndex().row());
            return true;
        }
    }
    return ScreenBase::eventFilter(watched, event);
}

// The first call checks that types exist, loads the list and shows the first sheet. Later calls
// bring the list up to date and read the current sheet again, except during an edit, when
// showCurrent() would overwrite what has been typed.
void QuerySheetsScreen::activated() {
    if (!m_checkedTypes) {
        // Set before the message is shown, so a call that comes in meanwhile does not start the
        // check again.
        m_checkedTypes = true;
        if (QueryTypes::list(context().project()).isEmpty()) {
            ui().error(QStringLiteral("You Must Define some TQ Types before you can continue"));
            // Closed once the screen runs: closing while it is being shown would leave the
            // modal loop waiting for a screen that is gone.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
        m_model->reload();
        makeCurrent(QuerySheets::first(context().project()));
        return;
    }
    refreshList();
    if (!m_editing)
        showCurrent();
}

// Brings the list alone up to date and puts its selection back when refresh() reports a change.
// The boxes keep their contents until showCurrent() runs.
void QuerySheetsScreen::refreshList() {
    if (m_model->refresh())
        selectCurrentRow();
}

// Moves the list's selection to m_current without changing m_current or the boxes. A key that the
// model does not hold gets one reload, as it may have been stored since the list was loaded; if it
// is still missing, or there is no sheet, the selection is cleared.
void QuerySheetsScreen::selectCurrentRow() {
    int row = hasSheet() ? m_model->rowOf(m_current) : -1;
    if (hasSheet() && row < 0) {
        m_model->reload();
        row = m_model->rowOf(m_current);
    }
    // Setting the current index emits currentRowChanged at once. The flag tells listRowChanged()
    // that this is not a choice of the user, which would read the sheet a second time.
    m_settingRow = true;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, SheetListModel::OriginatorColumn);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        m_list->scrollTo(index);
    } else {
        m_list->selectionModel()->clear();
    }
    m_settingRow = false;
}

// Takes over the row the user moved to. The row is -1 when the list has no current index, and a
// row that already shows m_current needs no new read.
void QuerySheetsScreen::listRowChanged(int row) {
    if (m_settingRow || m_editing || row < 0)
        return;
    const QuerySheets::SheetKey key = m_model->keyAt(row);
    if (key == m_current)
        return;
    m_current = key;
    showCurrent();
}

// An absent key becomes an empty one, which stands for "no sheet": the selection is cleared and
// showCurrent() empties the detail.
void QuerySheetsScreen::makeCurrent(const std::optional<QuerySheets::SheetKey> &key) {
    m_current = key.value_or(QuerySheets::SheetKey{});
    selectCurrentRow();
    showCurrent();
}

void QuerySheetsScreen::showSheetOf(const QuerySheets::SheetKey &key) {
    if (m_editing)
        return;
    // The sheet may have been stored after the list was loaded, so the list is refreshed before
    // the key is looked for.
    refreshList();
    makeCurrent(key);
}

void QuerySheetsScreen::clearDetail() {
    m_type = Record();
    m_originator->clear();
    m_typeDesc->clear();
    m_number->clear();
    for (DateBox &d : m_dates)
        d.box->setDate(QDate());
    m_mcino->clear();
    for (Page &p : m_page) {
        p.text->clear();
        p.grid->setRows({});
    }
    // When the caller handed the lists in, this resets the caller's lists.
    m_lists->reset();
    m_daysFigure->clear();
    m_reminderLine->clear();
    // Blanks of the full code width stand where showCurrent() puts the type and the originator.
    m_jumpType->setText(
        QStringLiteral("Jump to Last [%1] for [%2]")
            .arg(QString(QuerySheets::typeWidth, u' '), QString(QuerySheets::madebyWidth, u' ')));
    m_jumpOriginator->setText(
        Captions::literal(QStringLiteral("Jump to Last %1 for [%2]")
                              .arg(sv().tq_code, QString(QuerySheets::madebyWidth, u' '))));
    applyLabels();
}

// Fills the detail for m_current from the database, or clears it without a sheet. The order
// matters: the type is looked up before applyLabels(), which takes captions and visibility from
// it, and the recipient lists are filled before the grids are drawn from them.
void QuerySheetsScreen::showCurrent() {
    if (!hasSheet()) {
        clearDetail();
        updateControls();
        return;
    }
    Database &db = context().project();
    const std::optional<Record> sheet = QuerySheets::read(db, m_current);
    if (!sheet) {
        // Another workstation deleted it: the sheet before it takes its place.
        const std::optional<QuerySheets::SheetKey> before = QuerySheets::before(db, m_current);
        m_model->reload();
        // With sheets A, B and C, a deleted B gives way to A. A deleted A has nothing before it,
        // so first() supplies B. When no sheet is left the key becomes empty.
        m_current = before ? *before : QuerySheets::first(db).value_or(QuerySheets::SheetKey{});
        selectCurrentRow();
        // The second pass either clears the boxes, when no sheet is left, or shows the
        // replacement. Asking for the replacement first keeps the function from calling itself for
        // a key that is already gone.
        if (!hasSheet() || QuerySheets::exists(db, m_current))
            showCurrent();
        return;
    }
    m_originator->setText(m_current.madeby);
    m_number->setText(m_current.queryno);
    showEditedFields(*sheet);

    // Qt reads an ampersand in a button or tab text as a mnemonic mark, so texts that contain
    // codes or captions from the data go through Captions::literal().
    m_jumpType->setText(Captions::literal(
        QStringLiteral("Jump to Last [%1] for [%2]").arg(m_current.type, m_current.madeby)));
    m_jumpOriginator->setText(Captions::literal(
        QStringLiteral("Jump to Last %1 for [%2]").arg(sv().tq_code, m_current.madeby)));

    m_lists->fill(Recipients::forSheet(db, m_current));
    showRecipients();
    m_reminderLine->setText(ReminderLog::sheetLine(db, m_current, sv().usDateFormat));

    m_type = QueryTypes::lookup(db, m_current.type);
    m_typeDesc->setText(m_type.text(QStringLiteral("DESC")));
    applyLabels();
    updateControls();
}

void QuerySheetsScreen::showEditedFields(const Record &sheet) {
    // enterEditMode() takes this record as the base a save is checked against, so it must be the
    // one the boxes are filled from.
    m_shownSheet = sheet;
    const SheetSave::Edits shown = SheetSave::editsOf(sheet);
    // Same order as the field table in buildDetail(), since the loop pairs the two by index.
    const QDate dates[] = {shown.daterecd, shown.issudate, shown.retndate, shown.retedate,
                           shown.returndate};
    for (size_t i = 0; i < m_dates.size(); ++i)
        m_dates[i].box->setDate(dates[i]);
    m_mcino->setValue(shown.mcino);
    m_page[0].text->setPlainText(shown.details);
    m_page[1].text->setPlainText(shown.further);
    // The figure comes from the stored first and third dates. It does not follow dates typed
    // during an edit until the sheet is shown again.
    const int days = SheetSave::responseDays(context().calendar(), shown.daterecd, shown.retndate);
    m_daysFigure->setText(QString::number(days) + QLatin1Char('\n') + QStringLiteral("Days"));
}

// Fits the screen to the sheet's type. A label supplies the caption and also decides whether its
// field is there: an empty one hides a date or MCINO, disables a text page, or hides the recipient
// part of a page.
void QuerySheetsScreen::applyLabels() {
    // Without a sheet the screen shows its own captions.
    const bool own = !hasSheet();
    auto caption = [&](const QString &field) {
        return own ? QueryTypes::designCaption(field) : trimmedLabel(m_type, field);
    };
    m_originatorLabel->setText(caption(QStringLiteral("MADEBY")));
    m_numberLabel->setText(caption(QStringLiteral("QUERYNO")));
    for (DateBox &d : m_dates) {
        const QString text = caption(d.field);
        d.label->setText(text);
        d.label->setVisible(!text.isEmpty());
        d.box->setVisible(!text.isEmpty());
    }
    const QString mcino = caption(QStringLiteral("MCINO"));
    m_mcinoLabel->setText(mcino);
    m_mcinoLabel->setVisible(!mcino.isEmpty());
    m_mcino->setVisible(!mcino.isEmpty());

    // The response time needs both of its ends, so a type that labels DATERECD but not RETNDATE
    // shows neither arrow nor figure. isHidden() is asked and not isVisible(), which would be
    // false for every field while the screen itself is not yet shown, as in the constructor.
    const bool daysShown = !m_dates[0].label->isHidden() && !m_dates[2].label->isHidden();
    m_daysArrow->setVisible(daysShown);
    m_daysFigure->setVisible(daysShown);

    for (int i = 0; i < 2; ++i) {
        Page &p = m_page[i];
        const QString text = caption(p.textField);
        // The tab returns the text in the form it was given, so the comparison uses the literal
        // form too. An unchanged tab is left alone.
        if (m_pages->tabText(i) != Captions::literal(text))
            m_pages->setTabText(i, Captions::literal(text));
        m_pages->setTabEnabled(i, !text.isEmpty());
        const QString label = own ? recipientsCaption() : trimmedLabel(m_type, p.labelField);
        p.label->setText(label);
        // These widgets depend on the recipient label and not on the page's caption, so a type can
        // show the text of a page without its recipients.
        for (QWidget *w : {static_cast<QWidget *>(p.label), static_cast<QWidget *>(p.grid),
                           static_cast<QWidget *>(p.add), static_cast<QWidget *>(p.remove),
                           static_cast<QWidget *>(p.comments)})
            w->setVisible(!label.isEmpty());
    }
    // Moves off a page that the type does not use. If neither page is enabled, the loop finds none
    // and the current page stays.
    if (!m_pages->isTabEnabled(m_pages->currentIndex())) {
        for (int i = 0; i < m_pages->count(); ++i) {
            if (m_pages->isTabEnabled(i)) {
                m_pages->setCurrentIndex(i);
                break;
            }
        }
    }
    // The fields are read under the labels of the sheet's type.
    AccessibleNames::nameFields(this);
}

// Sets the controls from the mode and the rights, so it has to run after each change of m_editing.
// For the fields it changes only enabled or read-only, while applyLabels() decides their
// visibility, so neither undoes the other. A view-only user keeps the comments button, but not the
// buttons that add or delete recipients.
void QuerySheetsScreen::updateControls() {
    const bool view = !m_editing;
    const bool full = fullRights();
    for (DateBox &d : m_dates)
        d.box->setEnabled(m_editing);
    m_mcino->setEnabled(m_editing);
    // In view mode the texts can be read, scrolled and copied, not changed.
    for (Page &p : m_page)
        p.text->setReadOnly(view);
    m_save->setVisible(m_editing);
    m_abandon->setVisible(m_editing);
    for (QPushButton *b : {m_edit, m_addSheet, m_delete})
        b->setVisible(view && full);
    for (QPushButton *b : {m_financial, m_jumpType, m_jumpOriginator})
        b->setVisible(view);
    for (QPushButton *b : {m_find, m_first, m_last})
        b->setEnabled(view);
    // A layout item that is a spacer or a nested layout has no widget, hence the test.
    for (int i = 0; i < m_printSlot->count(); ++i)
        if (QWidget *w = m_printSlot->itemAt(i)->widget())
            w->setEnabled(view);
    // With the list disabled the current sheet cannot change underneath an open edit.
    m_list->setEnabled(view);
    for (Page &p : m_page) {
        p.grid->setEnabled(view);
        p.add->setEnabled(view && full);
        p.remove->setEnabled(view && full);
        p.comments->setEnabled(view);
    }
}

void QuerySheetsScreen::showRecipients() {
    showRecipients(0);
    showRecipients(1);
}

RecipientWorkList &QuerySheetsScreen::listOf(int page) {
    return page == 0 ? m_lists->actionees : m_lists->further;
}

// Draws a page's grid from its working list, without reading the database. Grid rows and list rows
// keep the same order, which lets selectedRecipient() and recipientTicked() use the grid's row
// number as an index into the list.
void QuerySheetsScreen::showRecipients(int page) {
    const QColor shade = QColor::fromRgb(sv().scolor);
    QList<RecordGrid::Row> rows;
    for (const Record &r : listOf(page).rows()) {
        RecordGrid::Row row;
        row.cells = QStringList{r.text(QStringLiteral("NAMEREF")),
                                Recipients::commentsFirstLine(r.text(QStringLiteral("COMMENTS")))};
        row.key = r.text(QStringLiteral("NAMEREF"));
        row.tick = r.flag(QStringLiteral("DEALTWITH"));
        row.colour = row.tick ? shade : QColor(Qt::white);
        rows.append(row);
    }
    m_page[page].grid->setRows(rows);
}

QString QuerySheetsScreen::pageLabel(int page) const {
    return padded(m_type.text(m_page[page].labelField), QueryTypes::labelWidth);
}

// Returns null when no row is current. The pointer leads into the working list, so it holds only
// while that list is unchanged; the callers copy the record before they alter the list.
const Record *QuerySheetsScreen::selectedRecipient(int page) const {
    const int row = m_page[page].grid->currentRow();
    const RecipientWorkList &list = page == 0 ? m_lists->actionees : m_lists->further;
    if (row < 0 || row >= list.size())
        return nullptr;
    return &list.rows().at(row);
}

void QuerySheetsScreen::recipientTicked(int page, int row, bool ticked) {
    RecipientWorkList &list = listOf(page);
    if (!fullRights() || m_editing || row < 0 || row >= list.size())
        return;
    // Copied, because setDealtWith() is handed the list as well and the record would otherwise be
    // a reference into it.
    const Record recipient = list.rows().at(row);
    Recipients::setDealtWith(context().project(), list, recipient, ticked);
    // The whole page is drawn again so that the row's colour follows its tick.
    showRecipients(page);
}

void QuerySheetsScreen::addRecipient(int page) {
    if (m_editing || !hasSheet() || !fullRights())
        return;
    // The screen name and the level both depend on the page. The child gets the address of the
    // page's own list, so the grid can be drawn from that list afterwards without a new read.
    AddRecipientScreen screen(context(),
                              page == 0 ? QStringLiteral("ADDTQACT") : QStringLiteral("ADDTQACB"),
                              m_page[page].level, m_current, pageLabel(page), &listOf(page));
    runChild(screen);
    showRecipients(page);
}

void QuerySheetsScreen::deleteRecipient(int page) {
    if (m_editing || !hasSheet() || !fullRights())
        return;
    const Record *selected = selectedRecipient(page);
    if (!selected)
        return;
    const Record recipient = *selected;
    // Noted before the deletion, because the grid gets new rows afterwards.
    const int row = m_page[page].grid->currentRow();
    if (!ui().ask(QStringLiteral("Delete ") + trimmedLabel(m_type, m_page[page].labelField),
                  QStringLiteral("Delete ") + recipient.text(QStringLiteral("NAMEREF"))))
        return;
    Recipients::remove(context().project(), listOf(page), recipient);
    showRecipients(page);
    RecordGrid *grid = m_page[page].grid;
    // The row above the deleted one becomes current: after row 3 it is row 2, and after row 0 it
    // is the new row 0. An emptied grid has no row to choose.
    if (grid->rowCount() > 0)
        grid->setCurrentRow(std::max(0, row - 1));
}

// Also open to a view-only user, whose missing rights are passed on to the comments screen.
void QuerySheetsScreen::editRecipientComments(int page) {
    if (m_editing || !hasSheet())
        return;
    const Record *selected = selectedRecipient(page);
    if (!selected)
        return;
    const int row = m_page[page].grid->currentRow();
    // The comments are edited as they are stored now.
    const Record shown = *selected;
    const std::optional<Record> recipient = Recipients::read(context().project(), shown);
    // Deleted elsewhere since the list was filled: the row leaves the working list and the grid
    // before the message appears, so the user does not go on seeing it.
    if (!recipient) {
        listOf(page).remove(shown);
        showRecipients(page);
        ui().error(QStringLiteral("This recipient has been deleted by another user"));
        return;
    }
    // The list takes over the stored version first, so the list and the comments screen start from
    // the same text.
    listOf(page).put(*recipient);
    CommentsScreen screen(context(), *recipient, listOf(page), !fullRights());
    runChild(screen);
    showRecipients(page);
    RecordGrid *grid = m_page[page].grid;
    // The list may have become shorter while the child was open, and the old row number may then
    // be past its end.
    if (row < grid->rowCount())
        grid->setCurrentRow(row);
}

void QuerySheetsScreen::goFirst() {
    if (m_editing)
        return;
    refreshList();
    makeCurrent(QuerySheets::first(context().project()));
}

void QuerySheetsScreen::goLast() {
    if (m_editing)
        return;
    refreshList();
    makeCurrent(QuerySheets::last(context().project()));
}

void QuerySheetsScreen::findSheet() {
    if (m_editing || !hasSheet())
        return;
    FindSheetScreen screen(context(), m_current);
    runChild(screen);
    if (screen.found())
        showSheetOf(screen.sheet());
}

void QuerySheetsScreen::jumpToLastOfType() {
    // The parts are joined as they stand in the key, trailing blanks included, because the result
    // is matched as the beginning of a key. addNewSheet() strips those blanks where it needs the
    // bare codes.
    jumpToLastWithPrefix(m_current.madeby + m_current.type);
}

void QuerySheetsScreen::jumpToLastOfOriginator() {
    jumpToLastWithPrefix(m_current.madeby);
}

void QuerySheetsScreen::jumpToLastWithPrefix(const QString &keyPrefix) {
    if (m_editing || !hasSheet())
        return;
    const auto key = QuerySheets::lastWithPrefix(context().project(), keyPrefix);
    // The current sheet itself begins with this prefix, so finding none means that the matching
    // sheets have been deleted since it was shown.
    if (!key) {
        ui().error(QStringLiteral("Cannot Locate Any Documents "));
        return;
    }
    showSheetOf(*key);
}

// Exchanges its values with the dialog through the shared values: type and originator are proposed
// from the current sheet and the number starts as blanks. Any of the three still blank afterwards
// counts as a cancelled entry, and nothing is created.
void QuerySheetsScreen::addNewSheet() {
    if (m_editing || !fullRights())
        return;
    SharedValues &values = sv();
    values.tqtype = withoutTrailingBlanks(m_current.type);
    values.madeby = withoutTrailingBlanks(m_current.madeby);
    values.queryno = QString(QueryNumbering::numberDigits, u' ');
    RaiseQueryScreen screen(context());
    runChild(screen);
    if (values.tqtype.isEmpty() || values.madeby.isEmpty() || values.queryno.trimmed().isEmpty())
        return;
    const QuerySheets::SheetKey key = QuerySheets::SheetKey::of(
        values.madeby, values.tqtype, QueryNumbering::storedNumber(values.queryno));
    Database &db = context().project();
    // create() reports an existing sheet too, which covers another user storing the same key
    // between the two calls.
    if (QuerySheets::exists(db, key) ||
        QuerySheets::create(db, key, QDate::currentDate()) == QuerySheets::CreateResult::Exists) {
        ui().error(QStringLiteral("Sorry - [%1] Already Exists").arg(values.queryno));
        return;
    }
    // The sheet is already stored here, so abandoning the edit that follows leaves it in the list.
    m_model->reload();
    makeCurrent(key);
    enterEditMode();
}

// The rights are tested here because enterEditMode() does not test them; addNewSheet() makes the
// same test before it gets there.
void QuerySheetsScreen::edit() {
    if (m_editing || !fullRights())
        return;
    enterEditMode();
}

void QuerySheetsScreen::enterEditMode() {
    if (!hasSheet())
        return;
    // What is edited is the sheet as it is stored now, not as it was when it was first shown.
    const QuerySheets::SheetKey key = m_current;
    refreshList();
    showCurrent();
    // showCurrent() moves m_current to a neighbour when the sheet is gone, so a changed key shows
    // the deletion. The neighbour stays on show, and no edit begins on it.
    if (m_current != key) {
        ui().error(QStringLiteral("This sheet has been deleted by another user"));
        return;
    }
    m_editStart = m_shownSheet;
    // Taken from the boxes and not from the record, so that the values before and after the edit
    // have passed through the same fields.
    m_original = typedEdits();
    m_editing = true;
    // Has to come before the focus is set, because a disabled field does not accept it.
    updateControls();
    // The first date when the type shows it, else the first field the type shows.
    for (DateBox &d : m_dates) {
        if (!d.box->isHidden()) {
            d.box->setFocus();
            return;
        }
    }
    if (!m_mcino->isHidden()) {
        m_mcino->setFocus();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (m_pages->isTabEnabled(i)) {
            m_pages->setCurrentIndex(i);
            m_page[i].text->setFocus();
            return;
        }
    }
}

// Proposes the third date from the first one. An entry in the third box is left alone, whether it
// is a date or text that is not one, and so is the box when the first date is empty or unreadable.
// Outside an edit nothing happens, so showing a sheet cannot fill in a date.
void QuerySheetsScreen::dueBackDefault() {
    if (!m_editing || !hasSheet())
        return;
    DateField *first = m_dates[0].box;
    DateField *due = m_dates[2].box;
    if (!due->isValid() || !due->date().isNull())
        return;
    if (!first->isValid() || first->date().isNull())
        return;
    due->setDate(QuerySheets::defaultDueBack(context().project(), context().calendar(),
                                             m_current.madeby, first->date(), sv().tqndays));
}

// The counterpart of showEditedFields(): it reads the boxes in the order that function fills them.
// It does not check them; saveEdits() tests each date box for text that is not a date.
SheetSave::Edits QuerySheetsScreen::typedEdits() const {
    SheetSave::Edits edits;
    edits.daterecd = m_dates[0].box->date();
    edits.issudate = m_dates[1].box->date();
    edits.retndate = m_dates[2].box->date();
    edits.retedate = m_dates[3].box->date();
    edits.returndate = m_dates[4].box->date();
    edits.mcino = m_mcino->value();
    edits.details = m_page[0].text->toPlainText();
    edits.further = m_page[1].text->toPlainText();
    return edits;
}

void QuerySheetsScreen::save() {
    // m_editing is cleared near the end of saveEdits(), so a connection that fails during the save
    // itself leaves it set.
    if (m_editing)
        guardConnection(ui(), [this] { saveEdits(); });
}

// Checks the entries, settles the question about the days, stores the sheet and then leaves edit
// mode. Each refusal on the way returns with the edit still open and the typed values in place.
void QuerySheetsScreen::saveEdits() {
    Database &db = context().project();
    const SheetSave::Edits edits = typedEdits();
    if (const std::optional<QString> problem = SheetSave::validate(db, m_current, edits)) {
        ui().error(*problem);
        return;
    }
    for (DateBox &d : m_dates) {
        if (!d.box->isValid()) {
            ui().error(QStringLiteral("'%1' is not a date").arg(d.box->text().trimmed()));
            d.box->setFocus();
            return;
        }
    }
    // Holds a value only when there is a number of days to offer for the originator. Answering no
    // empties it, and the sheet is saved all the same without it.
    std::optional<int> companyDays =
        SheetSave::daysToOffer(db, context().calendar(), m_current, edits);
    if (companyDays &&
        !ui().ask(QStringLiteral("Save"),
                  QStringLiteral("Save No. of days back to %1").arg(m_current.madeby)))
        companyDays.reset();
    // Goes round again only when another user has changed the sheet and this user keeps their own
    // version. Each pass is checked against the version met last, so a further change by somebody
    // else brings the question up again. The typed values are the same in every pass.
    for (;;) {
        const SheetSave::Outcome outcome =
            SheetSave::save(db, m_current, m_editStart, m_original, edits, companyDays);
        if (outcome.result == SheetSave::Outcome::Result::Changed) {
            // Either way their version is what the next save is checked against.
            m_editStart = *outcome.theirs;
            if (EditConflict::ask(ui(), EditConflict::Subject::Sheet) ==
                EditConflict::Choice::KeepMine)
                continue;
            // Their version replaces what was typed and becomes the new starting point. Nothing
            // has been stored, and the edit stays open on it.
            showEditedFields(m_editStart);
            m_original = typedEdits();
            return;
        }
        if (!outcome.saved()) {
            ui().error(outcome.problem);
            return;
        }
        break;
    }

    // Cleared before the sheet is shown, because updateControls() goes by it and the list must be
    // enabled again before it can take the focus.
    m_editing = false;
    refreshList();
    selectCurrentRow();
    showCurrent();
    m_list->setFocus();
    m_page[0].add->setFocus();
}

// An edit writes nothing until it is saved, so there is nothing to undo in the database: reading
// the sheet again puts the stored values over the typed ones.
void QuerySheetsScreen::abandon() {
    if (!m_editing)
        return;
    m_editing = false;
    refreshList();
    selectCurrentRow();
    showCurrent();
    m_list->setFocus();
}

void QuerySheetsScreen::deleteSheet() {
    if (m_editing || !hasSheet() || !fullRights())
        return;
    if (!ui().ask(QStringLiteral("Delete Item"), QStringLiteral("Delete ") + sv().tq_code))
        return;
    Database &db = context().project();
    // The neighbour is looked up while the sheet still exists. Deleting the second of three sheets
    // makes the first one current.
    const std::optional<QuerySheets::SheetKey> before = QuerySheets::before(db, m_current);
    QuerySheets::remove(db, m_current);
    m_model->reload();
    // The first sheet has nothing before it, so its successor, now the first, is shown; if none is
    // left, the detail is cleared.
    makeCurrent(before ? before : QuerySheets::first(db));
}

void QuerySheetsScreen::openFinancialDetails() {
    if (m_editing || !hasSheet())
        return;
    // The financial screen is opened by name; until it is part of the program the button does
    // nothing.
    if (!ScreenRegistry::instance().has(QStringLiteral("TQFINDETL")))
        return;
    // The child takes its arguments by position: originator, type and number, in the stored form
    // that m_current holds.
    openChild(QStringLiteral("TQFINDETL"), {m_current.madeby, m_current.type, m_current.queryno});
}
