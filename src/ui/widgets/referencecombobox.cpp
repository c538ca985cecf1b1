/*
 * Keeps one current reference, picked from a two-column list of references and names or typed into
 * the box. A pick and the end of typing both lead to reportIfChanged(), which emits only when the
 * reference differs from the last one noted. Setting a reference or new items from the program
 * notes the value without emitting, so listeners hear of the user's changes alone.
 */
#include "ui/widgets/referencecombobox.h"

#include "base/text.h"
#include "ui/widgets/fieldedit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

ReferenceComboBox::ReferenceComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(0, 2, this))
    , m_tree(new QTreeView(this)) {
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(true);
    setModel(m_model);
    setView(m_tree);
    // The box shows and edits the reference; the name appears only in the list.
    setModelColumn(0);
    setInsertPolicy(QComboBox::NoInsert);
    // The width follows setFieldWidth() and not the longest item.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // Qt emits activated for the user's choice only, unlike currentIndexChanged.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row >= 0)
            reportIfChanged();
    });
}

void ReferenceComboBox::setEditable(bool editable) {
    if (editable == isEditable())
        return;
    // Read before the switch, because currentReference() takes the typed text in an editable box
    // and the chosen item otherwise.
    const QString current = currentReference();
    QComboBox::setEditable(editable);
    // The box types as every field box does.
    if (editable)
        QComboBox::setLineEdit(new FieldEdit(m_fieldWidth, FieldEdit::LetterCase::Upper, this));
    applyEditorSettings();
    setCurrentReference(current);
}

// Does nothing without an editor, so setFieldWidth() may be called before or after setEditable().
void ReferenceComboBox::applyEditorSettings() {
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    setInsertPolicy(QComboBox::NoInsert);
    if (auto *field = qobject_cast<FieldEdit *>(edit))
        field->setFieldWidth(m_fieldWidth);
    // Completion would either turn a short reference into a longer one or pop a list up over
    // the screen while typing; the drop-down list is one key away (F4).
    setCompleter(nullptr);
    // This runs again with each width change; without the unique connection the slot would pile up
    // on the same editor.
    connect(edit, &QLineEdit::editingFinished, this, &ReferenceComboBox::reportIfChanged,
            Qt::UniqueConnection);
}

void ReferenceComboBox::setFieldWidth(int characters) {
    m_fieldWidth = qMax(0, characters);
    setMinimumContentsLength(m_fieldWidth);
    applyEditorSettings();
}

void ReferenceComboBox::setItems(const QList<Item> &items) {
    // An editable box keeps its text even if the new list lacks it; a box that is not editable
    // then shows nothing.
    const QString current = currentReference();
    {
        // The items replace each other in one go; the box would otherwise show the first.
        const QSignalBlocker blocker(this);
        m_model->removeRows(0, m_model->rowCount());
        m_model->setRowCount(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Stored without padding, so that findReference() can compare whole texts.
            m_model->setItem(i, 0, new QStandardItem(withoutTrailingBlanks(items.at(i).first)));
            m_model->setItem(i, 1, new QStandardItem(withoutTrailingBlanks(items.at(i).second)));
        }
    }
    setCurrentReference(current);
}

QList<ReferenceComboBox::Item> ReferenceComboBox::items() const {
    QList<Item> result;
    result.reserve(m_model->rowCount());
    for (int i = 0; i < m_model->rowCount(); ++i)
        result.append({m_model->item(i, 0)->text(), m_model->item(i, 1)->text()});
    return result;
}

QString ReferenceComboBox::currentReference() const {
    if (isEditable())
        return withoutTrailingBlanks(currentText());
    const int row = currentIndex();
    return row >= 0 ? m_model->item(row, 0)->text() : QString();
}

void ReferenceComboBox::setCurrentReference(const QString &reference) {
    const QString wanted = withoutTrailingBlanks(upperCase(reference));
    const int row = findReference(wanted);
    // Changing the index also rewrites the edit text, and -1 empties it, so the wanted text has to
    // be put in afterwards.
    setCurrentIndex(row);
    if (isEditable()) {
        setEditText(wanted);
        lineEdit()->setCursorPosition(0);
    }
    m_reported = currentReference();
}

QString ReferenceComboBox::currentName() const {
    // Searched by text, since typing can leave the current index on another item.
    const int row = findReference(currentReference());
    return row >= 0 ? m_model->item(row, 1)->text() : QString();
}

int ReferenceComboBox::findReference(const QString &reference) const {
    const QString wanted = withoutTrailingBlanks(reference);
    // An empty reference matches nothing, not even an item that is blank.
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->item(i, 0)->text() == wanted)
            return i;
    }
    return -1;
}

void ReferenceComboBox::showPopup() {
    m_tree->resizeColumnToContents(0);
    m_tree->resizeColumnToContents(1);
    // Columns of 60 and 200 with a frame of 1 give 262; the scroll bar is added when not all items
    // fit, or it would cover the names.
    int width = m_tree->columnWidth(0) + m_tree->columnWidth(1) + 2 * m_tree->frameWidth();
    if (m_model->rowCount() > maxVisibleItems())
        width += m_tree->verticalScrollBar()->sizeHint().width();
    m_tree->setMinimumWidth(width);
    QComboBox::showPopup();
}

void ReferenceComboBox::reportIfChanged() {
    const QString reference = currentReference();
    if (reference == m_reported)
        return;
    // Noted before emitting, so if a listener takes the focus away, the end of typing that follows
    // does not report the same reference twice.
    m_reported = reference;
    emit referenceChosen(reference);
}
