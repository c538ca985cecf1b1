/*
 * Shows the register as a grid with a pane of details below it and keeps the two in step as the
 * current row moves. refresh() reads the companies into m_entries and builds one grid row from
 * each, in the same order, which is why find() can use an index into m_entries as a row number.
 * The buttons act on currentReference(); those that open another screen first put it into
 * `nameref`. After adding a company or changing a reference, `nameref` is read again to choose the
 * row.
 */
#include "ui/companies/companyscreen.h"

#include "core/app/appcontext.h"
#include "ui/companies/companyformscreen.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/recordgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Takes the place of the project's own reference in the first column only; the row's key keeps the
// real one, which the delete and change checks compare.
const QString projectRowText = QStringLiteral("(this project)");

} // namespace

CompanyScreen::CompanyScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("COMPANY"), tr("Companies")) {
    auto *heading = new QLabel(tr("Companies & Individuals List"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body()->addWidget(heading);

    m_list = new RecordGrid(this);
    m_list->setObjectName(QStringLiteral("companyList"));
    m_list->setColumns({tr("Ref."), tr("Name"), tr("Description")});
    // Column widths follow the font: at an average of 7 pixels a character, the reference gets 112
    // pixels and the name 280.
    const int glyph = m_list->view()->fontMetrics().averageCharWidth();
    m_list->view()->horizontalHeader()->resizeSection(0, glyph * 16);
    m_list->view()->horizontalHeader()->resizeSection(1, glyph * 40);
    body()->addWidget(m_list, 1);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(tr("Find"), this));
    m_find = new FieldEdit(Companies::referenceWidth, FieldEdit::LetterCase::Upper, this);
    m_find->setObjectName(QStringLiteral("findBox"));
    findRow->addWidget(m_find);
    findRow->addStretch(1);
    body()->addLayout(findRow);

    auto *pane = new QGridLayout;
    // Places the caption in the given column and the box in the one after it, so the two halves of
    // the pane use columns 0 and 2 for captions. An empty caption leaves its cell free. The box is
    // entered in m_details by field name, and showDetails() fills it from there.
    const auto addDetail = [&](const QString &field, const QString &label, int row, int column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("detail") + field.toLower());
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        m_details.insert(field, edit);
        if (!label.isEmpty())
            pane->addWidget(new QLabel(label, this), row, column);
        pane->addWidget(edit, row, column + 1);
    };
    addDetail(QStringLiteral("NAMEREF"), tr("Ref."), 0, 0);
    addDetail(QStringLiteral("NAME"), tr("Name"), 0, 2);
    addDetail(QStringLiteral("CONTACT"), tr("Contact"), 1, 0);
    addDetail(QStringLiteral("DESC"), tr("Description"), 1, 2);
    for (int i = 1; i <= 5; ++i) {
        const QString label = i == 1 ? tr("Address") : QString();
        // Line i stands in grid row i + 1: the lines take rows 2 to 6, below the two rows of
        // reference and contact, with the post code beside the first line.
        addDetail(QStringLiteral("ADDRESS%1").arg(i), label, i + 1, 0);
        // The five lines stand under one caption; each is read with its line number.
        QLineEdit *line = m_details.value(QStringLiteral("ADDRESS%1").arg(i));
        line->setAccessibleName(tr("Address"));
        line->setAccessibleDescription(tr("Address line %1").arg(i));
    }
    addDetail(QStringLiteral("POSTCODE"), tr("Post Code"), 2, 2);
    addDetail(QStringLiteral("TFNO"), tr("Telephone"), 3, 2);
    addDetail(QStringLiteral("FAXNO"), tr("Fax No."), 4, 2);
    pane->setColumnStretch(1, 1);
    pane->setColumnStretch(3, 1);
    body()->addLayout(pane);

    m_buttons = new QHBoxLayout;
    m_buttons->setObjectName(QStringLiteral("buttonRow"));
    QPushButton *add = makeButton(this, tr("Add"), QStringLiteral("addButton"));
    QPushButton *edit = makeButton(this, tr("Edit"), QStringLiteral("editButton"));
    QPushButton *remove = makeButton(this, tr("Delete"), QStringLiteral("deleteButton"));
    QPushButton *change =
        makeButton(this, tr("Change Ref. Code"), QStringLiteral("changeRefButton"));
    for (QPushButton *button : {add, edit, remove, change})
        m_buttons->addWidget(button);
    m_buttons->addStretch(1);
    // The print button of the company lists: a preview picture without caption.
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("printButton"));
    print->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    print->setIconSize(QSize(24, 24));
    print->setToolTip(tr("Print"));
    print->setAccessibleName(tr("Print"));
    m_buttons->addWidget(print);
    body()->addLayout(m_buttons);

    connect(m_list, &RecordGrid::currentRowChanged, this, [this] { showDetails(); });
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString &text) { find(text); });
    connect(add, &QPushButton::clicked, this, [this] { addCompany(); });
    connect(edit, &QPushButton::clicked, this, [this] { editCompany(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteCompany(); });
    connect(change, &QPushButton::clicked, this, [this] { changeReference(); });
    connect(print, &QToolButton::clicked, this, [this] {
        sv().nameref = currentReference();
        // The reference is handed over as an argument as well as in `nameref`; the print screen
        // prefers the argument.
        openChild(QStringLiteral("PRNCOMP"), {currentReference()});
        focusList();
    });
    // Wide enough for the names and descriptions of the list.
    resize(840, 620);
}

QString CompanyScreen::currentReference() const {
    return m_list->currentKey().toString();
}

// Grid keys are stored references filled up with blanks, so a short reference is padded to the
// same width before the search. When it is not found, the current row stays where it was.
bool CompanyScreen::positionOn(const QString &ref) {
    const int row = m_list->findRowByKey(padded(ref, Companies::referenceWidth));
    if (row < 0)
        return false;
    m_list->setCurrentRow(row);
    return true;
}

void CompanyScreen::activated() {
    refresh();
    focusList();
}

// Rebuilds the grid from the register. Cells are trimmed for display, while the key keeps the
// stored reference, since lookups and comparisons with projectOwnRef need it unchanged.
void CompanyScreen::refresh() {
    m_entries = Companies::list(context().project());
    QList<RecordGrid::Row> rows;
    rows.reserve(m_entries.size());
    for (const Companies::ListEntry &e : m_entries) {
        RecordGrid::Row row;
        row.cells = {e.ref == projectOwnRef ? projectRowText : withoutTrailingBlanks(e.ref),
                     withoutTrailingBlanks(e.name), withoutTrailingBlanks(e.desc)};
        row.key = e.ref;
        row.colour = Companies::compColour(sv(), e.ref);
        rows.append(std::move(row));
    }
    m_list->setRows(std::move(rows));
    // Called directly so that the pane is brought up to date even if setting the rows reports no
    // change of the current row.
    showDetails();
}

// Without a current row, or when the company is no longer found in the register, the boxes are
// emptied instead of keeping the previous company's details.
void CompanyScreen::showDetails() {
    std::optional<Record> company;
    if (m_list->currentRow() >= 0)
        company = Companies::find(context().project(), currentReference());
    // The padded values are shown from their start, not scrolled to their trailing blanks.
    for (auto it = m_details.begin(); it != m_details.end(); ++it) {
        it.value()->setText(company ? company->text(it.key()) : QString());
        it.value()->setCursorPosition(0);
    }
}

// Runs at each change of the Find text. The result is an index into m_entries and serves as the
// row number, so m_entries and the grid must be replaced together, as refresh() does. Without a
// match the current row stays.
void CompanyScreen::find(const QString &text) {
    const int row = Companies::findByPrefix(m_entries, text);
    if (row < 0)
        return;
    m_list->setCurrentRow(row);
    m_list->view()->viewport()->update();
}

void CompanyScreen::focusList() {
    m_list->view()->setFocus();
}

// The add screen leaves its company's reference in `nameref`. It is followed only when the screen
// was accepted, so cancelling does not move the current row.
void CompanyScreen::addCompany() {
    sv().nameref = currentReference();
    if (openChild(QStringLiteral("ADDCOMP")) == QDialog::Accepted)
        positionOn(sv().nameref);
    focusList();
}

void CompanyScreen::editCompany() {
    // EDITCOMP is opened without an argument and reads `nameref` in its constructor, so this must
    // come before openChild().
    sv().nameref = currentReference();
    openChild(QStringLiteral("EDITCOMP"));
}

// Deletes the current company after a question, but refuses the project's own entry, which is
// recognised by its key. Without a current row it only returns the focus to the list.
void CompanyScreen::deleteCompany() {
    const int row = m_list->currentRow();
    if (row >= 0) {
        const QString ref = currentReference();
        if (ref == projectOwnRef) {
            ui().message({tr("This Item Relates To The Current Project"),
                          tr("Unable to delete Project Address"), Ui::Buttons::Ok,
                          Ui::Icon::Warning, Ui::Answer::Ok});
        } else if (ui().ask(tr("Delete"), tr("Delete Company"))) {
            Companies::remove(context().project(), ref);
            refresh();
            // Keeps the selection near the deleted row, using the row count after the refresh. Of
            // 5 rows, deleting row 2 selects row 2 again, now the next company; deleting row 4
            // gives min(4, 3) = 3. Deleting the only row gives -1.
            m_list->setCurrentRow(std::min(row, m_list->rowCount() - 1));
        }
    }
    focusList();
}

void CompanyScreen::changeReference() {
    if (m_list->currentRow() < 0)
        return;
    // The project's own reference is turned away here, before the change screen opens.
    if (currentReference() == projectOwnRef) {
        ui().error(tr("The Project code can only be changed from the Utilities Menu"));
        focusList();
        return;
    }
    sv().nameref = currentReference();
    openChild(QStringLiteral("MODICOMP"));
    // If the change was not carried out, `nameref` still holds the old reference and the same row
    // is chosen again.
    positionOn(sv().nameref);
    focusList();
}
