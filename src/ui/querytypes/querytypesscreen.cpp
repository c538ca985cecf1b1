/*
 * Shows the query types in a grid beside a panel with the labels and flags of the current one, and
 * stores each field by itself as it is edited. A change of row first stores pending labels to the
 * type the panel was filled for, then refills the panel and announces the new current type. Label,
 * flag and description edits all go through storeTypeField, which resolves conflicts with other
 * users and reloads the list when the edit is dropped. While it runs, m_storing holds back further
 * label and flag stores. The remaining buttons open child screens, delete a type or make its
 * document templates.
 */
#include "ui/querytypes/querytypesscreen.h"

#include "core/app/appcontext.h"
#include "core/documents/querydocumentflow.h"
#include "core/editing/editconflict.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/typedefaults.h"
#include "ui/framework/buttons.h"
#include "ui/framework/captions.h"
#include "ui/querytypes/addquerytypescreen.h"
#include "ui/querytypes/financiallabelsscreen.h"
#include "ui/querytypes/narrativesscreen.h"
#include "ui/widgets/fieldedit.h"
#include "ui/widgets/recordgrid.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

QueryTypesScreen::QueryTypesScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("TQTYPES"),
                 QStringLiteral("Query & Response Type Codes")) {
    addHeading(windowTitle());

    auto *row = new QHBoxLayout;
    body()->addLayout(row, 1);

    m_list = new RecordGrid(this);
    m_list->setObjectName(QStringLiteral("typeList"));
    m_list->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    m_list->setEditableColumn(1, QueryTypes::descriptionWidth);
    m_list->view()->horizontalHeader()->setStretchLastSection(true);
    // The codes are short; the descriptions take the rest of a list wide enough for them.
    const int glyph = m_list->view()->fontMetrics().averageCharWidth();
    m_list->view()->horizontalHeader()->resizeSection(0, glyph * 7);
    m_list->setMinimumWidth(glyph * (QueryTypes::descriptionWidth + 12));
    row->addWidget(m_list, 1);
    connect(m_list, &RecordGrid::currentRowChanged, this, [this] { fillPanel(); });
    connect(m_list, &RecordGrid::cellEdited, this,
            [this](int r, int, const QString &text) { storeDescription(r, text); });

    auto *panel = new QGridLayout;
    auto *flagsHeading = new QLabel(QStringLiteral("Include in Simplified Layout"), this);
    flagsHeading->setWordWrap(true);
    panel->addWidget(flagsHeading, 0, 2);
    // Row 0 of the panel holds the heading over the check boxes, so the fields start at row 1.
    int line = 1;
    for (const QString &field : QueryTypes::sheetLabelFields()) {
        auto *edit = new FieldEdit(QueryTypes::labelWidth, FieldEdit::LetterCase::AsTyped, this);
        edit->setObjectName(field);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() *
                              (QueryTypes::labelWidth + 2));
        auto *label = new QLabel(Captions::literal(QueryTypes::designCaption(field)), this);
        label->setBuddy(edit);
        panel->addWidget(label, line, 0);
        panel->addWidget(edit, line, 1);
        m_labels.insert(field, edit);
        // The field name is captured by value, since the loop variable is gone by the time the
        // signal arrives.
        connect(edit, &QLineEdit::editingFinished, this, [this, field] { storeLabel(field); });
        // A field without a flag in the simplified layout gets no check box, and its third column
        // stays empty.
        if (const QString flag = QueryTypes::simplifiedFlagField(field); !flag.isEmpty()) {
            auto *box = new QCheckBox(this);
            box->setObjectName(flag);
            box->setAccessibleName(QueryTypes::designCaption(field));
            panel->addWidget(box, line, 2, Qt::AlignCenter);
            m_flags.insert(flag, box);
            connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { storeFlag(flag, on); });
        }
        ++line;
    }
    // After the loop, line is one past the last field, so this empty row takes up the spare height
    // and keeps the fields together at the top.
    panel->setRowStretch(line, 1);
    panel->setColumnStretch(1, 1);
    row->addLayout(panel, 1);

    auto *side = new QVBoxLayout;
    m_add = makeButton(this, QStringLiteral("Add Code"), QStringLiteral("addCode"));
    m_delete = makeButton(this, QStringLiteral("Delete"), QStringLiteral("deleteType"));
    side->addWidget(m_add);
    side->addWidget(m_delete);
    auto *advance = new QGroupBox(QStringLiteral("Advance Features"), this);
    auto *advanceButtons = new QVBoxLayout(advance);
    m_narratives = makeButton(advance, QStringLiteral("Narratives"), QStringLiteral("narratives"));
    m_financial = makeButton(advance, QStringLiteral("Financial Details"),
                             QStringLiteral("financialDetails"));
    advanceButtons->addWidget(m_narratives);
    advanceButtons->addWidget(m_financial);
    side->addWidget(advance);
    m_wordTemplates = new QVBoxLayout;
    m_wordTemplates->setObjectName(QStringLiteral("wordTemplates"));
    side->addLayout(m_wordTemplates);
    // Without this setting the two template buttons are not created and their pointers stay null,
    // which updateTemplateButtons has to allow for.
    if (sv().usetqtemplates) {
        auto *templates = new QGroupBox(QStringLiteral("Word Templates"), this);
        templates->setObjectName(QStringLiteral("wordTemplatesBox"));
        auto *templateButtons = new QVBoxLayout(templates);
        m_queryTemplate = makeButton(templates, QStringLiteral("Query Template"),
                                     QStringLiteral("queryTemplate"));
        m_instructionTemplate = makeButton(templates, QStringLiteral("Instruction Template"),
                                           QStringLiteral("instructionTemplate"));
        templateButtons->addWidget(m_queryTemplate);
        templateButtons->addWidget(m_instructionTemplate);
        m_wordTemplates->addWidget(templates);
        connect(m_queryTemplate, &QPushButton::clicked, this, [this] { makeTemplate(true); });
        connect(m_instructionTemplate, &QPushButton::clicked, this,
                [this] { makeTemplate(false); });
    }
    side->addStretch(1);
    row->addLayout(side);

    connect(m_add, &QPushButton::clicked, this, &QueryTypesScreen::addCode);
    connect(m_delete, &QPushButton::clicked, this, &QueryTypesScreen::deleteType);
    connect(m_narratives, &QPushButton::clicked, this, [this] {
        NarrativesScreen editor(this->context(), currentCode());
        openEditor(editor);
    });
    connect(m_financial, &QPushButton::clicked, this, [this] {
        FinancialLabelsScreen editor(this->context(), currentCode());
        openEditor(editor);
    });
}

QString QueryTypesScreen::currentCode() const {
    return m_list->currentRow() < 0 ? QString() : m_list->currentKey().toString();
}

void QueryTypesScreen::activated() {
    refreshList();
}

// Closing need not take the focus from a label first, so a text still being typed is stored here
// before the base class closes the screen.
void QueryTypesScreen::closeScreen() {
    storePendingLabels();
    ScreenBase::closeScreen();
}

// Reloads the rows and the remembered descriptions together, since storeDescription compares
// against the latter. Codes are shown without trailing blanks, but the row key keeps the stored
// form: "AB " is listed as "AB" and still looked up as "AB ".
void QueryTypesScreen::refreshList() {
    QList<RecordGrid::Row> rows;
    m_listedDescriptions.clear();
    for (const QueryTypes::ListEntry &entry : QueryTypes::list(context().project())) {
        rows.append({{withoutTrailingBlanks(entry.code), entry.desc}, entry.code});
        m_listedDescriptions.insert(entry.code, entry.desc);
    }
    m_list->setRows(rows);
    // When the reload comes from storeTypeField, m_storing is still set, so nothing pending is
    // stored and the panel simply goes back to the stored values.
    fillPanel();
}

void QueryTypesScreen::fillPanel() {
    // Whatever order the events of a click on another row come in, a label being edited goes to
    // the type it was typed for.
    storePendingLabels();
    showPanel();
}

// Fills the panel from the stored type, or empties and disables it when no row is current. It does
// not store pending labels, so a caller that wants them kept goes through fillPanel.
void QueryTypesScreen::showPanel() {
    const QString code = currentCode();
    const bool any = m_list->currentRow() >= 0;
    const Record type = QueryTypes::lookup(context().project(), code);
    m_shownLabels.clear();
    for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
        const QString text = any ? type.trimmed(it.key()) : QString();
        it.value()->setValue(text);
        it.value()->setEnabled(any);
        m_shownLabels.insert(it.key(), text);
    }
    for (auto it = m_flags.begin(); it != m_flags.end(); ++it) {
        // setChecked would otherwise emit toggled and make storeFlag write a value the user never
        // chose.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(any && type.flag(it.key()));
        it.value()->setEnabled(any);
    }
    for (QPushButton *b : {m_delete, m_narratives, m_financial})
        b->setEnabled(any);
    // From here on label and flag edits belong to this code, even if the current row of the list
    // moves before they are stored.
    m_panelCode = code;
    m_panelFilled = any;
    updateTemplateButtons();
    // Refilling the panel for the same type does not signal again. The separate m_signalled lets
    // the first signal out even for an empty list, whose empty code equals the initial
    // m_signalledCode.
    if (!m_signalled || code != m_signalledCode) {
        m_signalled = true;
        m_signalledCode = code;
        emit currentTypeChanged(code);
    }
}

// Can be called repeatedly at no cost: a text equal to the remembered one is not stored, and a
// successful store updates the remembered one. Leaving a field and then changing rows therefore
// writes the label once.
void QueryTypesScreen::storeLabel(const QString &field) {
    if (!m_panelFilled || m_storing)
        return;
    const QString text = m_labels.value(field)->text();
    const QString shown = m_shownLabels.value(field);
    if (text != shown && storeTypeField(m_panelCode, field, shown, text, Refresh::Now))
        m_shownLabels.insert(field, text);
}

void QueryTypesScreen::storePendingLabels() {
    for (const QString &field : QueryTypes::sheetLabelFields())
        storeLabel(field);
}

// The box has just been toggled, so the value shown before was the opposite of the new one; that
// is what the stored flag is checked against.
void QueryTypesScreen::storeFlag(const QString &field, bool on) {
    if (m_panelFilled && !m_storing)
        storeTypeField(m_panelCode, field, !on, on, Refresh::Now);
}

// Takes the code from the edited row and not from currentCode(), because the current row may
// already be another one when the edit arrives.
void QueryTypesScreen::storeDescription(int row, const QString &text) {
    const QString code = m_list->key(row).toString();
    // The list is refreshed once the grid has finished with the edited cell.
    if (storeTypeField(code, QStringLiteral("DESC"), m_listedDescriptions.value(code), text,
                       Refresh::Later))
        m_listedDescriptions.insert(code, text);
}

bool QueryTypesScreen::storeTypeField(const QString &code, const QString &field,
                                      const QVariant &shown, const QVariant &value,
                                      Refresh refresh) {
    // A message takes the focus: the field that loses it must not store again meanwhile.
    const QScopedValueRollback<bool> storing(m_storing, true);
    // Runs after the edit was dropped, to bring the stored values back into the list and panel.
    // The queued form waits for the event loop, by which time the grid's edit signal has returned
    // and m_storing is restored.
    const auto showStored = [this, refresh] {
        if (refresh == Refresh::Now)
            refreshList();
        else
            QMetaObject::invokeMethod(this, &QueryTypesScreen::refreshList, Qt::QueuedConnection);
    };
    // Serves both as the value read and as the starting point of the edit. If "A" was shown, "B"
    // typed and "C" stored by someone else, the first pass reports a change and sets this to "C".
    // Keeping one's own then writes "B" over "C", unless the field changed yet again, in which
    // case the user is asked once more.
    QMap<QString, QVariant> asRead{{field, shown}};
    for (;;) {
        const Tables::GuardedUpdate written =
            QueryTypes::storeEdit(context().project(), code, asRead, asRead, {{field, value}});
        switch (written.result) {
        case Tables::GuardResult::Saved:
            return true;
        case Tables::GuardResult::Deleted:
            ui().error(QueryTypes::deletedText());
            showStored();
            return false;
        case Tables::GuardResult::Changed:
            asRead = Tables::fieldsOf(*written.current, {field});
            if (EditConflict::ask(ui(), EditConflict::Subject::QueryType) ==
                EditConflict::Choice::KeepMine)
                continue;
            showStored();
            return false;
        }
    }
}

// Offers the current type's code and description as a start, or empty texts when no row is
// current.
void QueryTypesScreen::addCode() {
    const int current = m_list->currentRow();
    AddQueryTypeScreen add(context(), currentCode(),
                           current < 0 ? QString() : m_list->row(current).cells.value(1));
    runChild(add);
    // The new type is looked up by its stored code, so the list has to be reloaded by the time
    // runChild returns for the row to be found.
    if (!add.addedCode().isEmpty())
        m_list->setCurrentRow(m_list->findRowByKey(add.addedCode()));
    focusList();
}

void QueryTypesScreen::deleteType() {
    const int current = m_list->currentRow();
    if (current < 0)
        return;
    QueryTypes::remove(context().project(), currentCode());
    refreshList();
    // Moves to the row above the deleted one: after deleting row 3 it is row 2, and after deleting
    // row 0 it is the new row 0. An emptied list has no row to select.
    if (m_list->rowCount() > 0)
        m_list->setCurrentRow(qMax(current - 1, 0));
}

// Runs the editor as a child screen; the callers create it on the stack, so it must be finished
// when runChild returns.
void QueryTypesScreen::openEditor(QDialog &editor) {
    runChild(editor);
    focusList();
}

void QueryTypesScreen::focusList() {
    m_list->view()->setFocus();
}

void QueryTypesScreen::updateTemplateButtons() {
    using QueryDocumentFlow::Layout;
    const bool any = m_list->currentRow() >= 0;
    const QString code = currentCode();
    for (auto [b, layout, text] :
         {std::tuple(m_queryTemplate, Layout::Query, QStringLiteral("Query Template")),
          std::tuple(m_instructionTemplate, Layout::Instruction,
                     QStringLiteral("Instruction Template"))}) {
        // The buttons exist only when templates are switched on in the settings.
        if (!b)
            continue;
        // Without a current type the file check is skipped, and the caption loses its mark.
        const bool exists = any && QueryDocumentFlow::typeTemplateExists(sv(), code, layout);
        b->setText(exists ? text + QStringLiteral(" *") : text);
        QFont font = b->font();
        font.setBold(exists);
        b->setFont(font);
        b->setEnabled(any);
    }
}

void QueryTypesScreen::makeTemplate(bool query) {
    if (m_list->currentRow() < 0)
        return;
    // Comes before the code is read, because a conflict while storing can reload the list.
    storePendingLabels();
    const QString code = currentCode();
    QueryDocumentFlow::makeTqTemplate(context(),
                                      query ? QueryDocumentFlow::Layout::Query
                                            : QueryDocumentFlow::Layout::Instruction,
                                      QString(), code, true);
    // Refilling the panel also updates the template buttons, so a newly made file shows in the
    // caption at once.
    refreshList();
    focusList();
}
