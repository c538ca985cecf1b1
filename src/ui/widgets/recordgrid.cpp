/*
 * Shows records held in memory as a table, with an optional tick column and an optional column
 * edited in place. The model holds the rows and all settings about columns; the view turns Enter,
 * Space and double clicks into calls, and the constructor of the widget wires both to its signals.
 * What the user changes goes through the model's setData() and is reported, while the widget's own
 * setters write the rows directly and only repaint. Replacing rows or columns resets the model,
 * which drops the current row without a signal, so reportCurrent() is called afterwards and emits
 * only when the row or its key differs from the last report.
 */
#include "ui/widgets/recordgrid.h"

#include "ui/widgets/fieldedit.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

// The fields are public and RecordGrid writes them directly, so whoever changes one must also
// announce it: by reset() when the number of rows or columns changes, by dataChanged or a repaint
// otherwise.
class RecordGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : textColumns + (tickShown ? 1 : 0);
    }

    // The ticks come right after the text: with three text columns (0 to 2) this is 3. The -1 for
    // a hidden column equals no valid index's column, so callers can compare without asking first
    // whether ticks are shown.
    int tickColumn() const { return tickShown ? textColumns : -1; }

    QColor colour(int row, int column) const {
        if (row < 0 || row >= rows.size())
            return QColor();
        // With three text columns and an empty list, columns 0 to 2 take the colour and the ticks
        // in column 3 do not; a list of 0 and 3 colours just those two.
        const bool coloured =
            colouredColumns.isEmpty() ? column < textColumns : colouredColumns.contains(column);
        if (!coloured)
            return QColor();
        const RecordGrid::Row &r = rows.at(row);
        // A colour function replaces the row's own colour even when it returns an invalid one; the
        // cell then has the view's background.
        return colourFunction ? colourFunction(r) : r.colour;
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return QVariant();
        const RecordGrid::Row &r = rows.at(index.row());
        const int column = index.column();
        const bool tick = column == tickColumn();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // value() gives an empty string past the end of the list, so a row may hold fewer
            // cells than there are columns.
            return tick ? QVariant() : QVariant(r.cells.value(column));
        case Qt::CheckStateRole:
            return tick ? QVariant(r.tick ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::BackgroundRole: {
            const QColor c = colour(index.row(), column);
            return c.isValid() ? QVariant(QBrush(c)) : QVariant();
        }
        case Qt::ForegroundRole: {
            // Keeps the text readable on a light row whatever the desktop's own text colour.
            const QColor c = colour(index.row(), column);
            if (!c.isValid())
                return QVariant();
            // A background of (200, 200, 200) has lightness 200 and gets black text; (0, 0, 128)
            // has 64 and gets white.
            return QBrush(c.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white));
        }
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        if (section == tickColumn())
            return tickHeading;
        return headings.value(section);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == tickColumn() && tickEditable)
            f |= Qt::ItemIsUserCheckable;
        // The second test keeps the tick column from opening a text editor when the editable
        // column's number happens to fall on it.
        if (index.column() == editableColumn && editableColumn < textColumns)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // The way in for the user's changes: a click on the box, Space, and the cell editor when it
    // closes. An unchanged value is accepted too, but neither repaints nor calls back.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        if (!index.isValid())
            return false;
        const int row = index.row();
        if (role == Qt::CheckStateRole && index.column() == tickColumn() && tickEditable) {
            const bool ticked = value.toInt() == Qt::Checked;
            if (ticked != rows.at(row).tick) {
                rows[row].tick = ticked;
                // The row is updated and announced before the callback, so a listener that reads
                // the grid already finds the new tick.
                emitRowChanged(row);
                if (onTick)
                    onTick(row, ticked);
            }
            return true;
        }
        if (role == Qt::EditRole && index.column() == editableColumn) {
            const QString text = value.toString();
            if (text != rows.at(row).cells.value(index.column())) {
                setCellText(row, index.column(), text);
                if (onEdit)
                    onEdit(row, index.column(), text);
            }
            return true;
        }
        return false;
    }

    void setCellText(int row, int column, const QString &text) {
        QStringList &cells = rows[row].cells;
        // A short row is filled up to the column: with one cell and column 3, three empty cells
        // are added and the last of them takes the text.
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
        emitRowChanged(row);
    }

    // The colour function may read any field, so a change repaints the whole row.
    void emitRowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    // The change must run between the two calls, so that the view never reads rows that don't
    // match the column count. The selection model forgets its current index here without emitting
    // anything.
    void reset(const std::function<void()> &change) {
        beginResetModel();
        change();
        endResetModel();
    }

    QList<RecordGrid::Row> rows;
    QStringList headings;
    QString tickHeading;
    // The number of headings or, when there are none, the cell count of the longest row given to
    // setRows().
    int textColumns = 0;
    bool tickShown = false;
    bool tickEditable = true;
    int editableColumn = -1;
    int maxLength = 0;
    // View columns; empty stands for every text column.
    QList<int> colouredColumns;
    RecordGrid::ColourFunction colourFunction;
    // Called from setData() alone, as is onEdit, so changes made by the program don't come back as
    // the user's.
    std::function<void(int, bool)> onTick;
    std::function<void(int, int, const QString &)> onEdit;
};

namespace {

// Reads the length limit from the model each time an editor opens, so a new limit holds from the
// next edit on. The text goes back through the base class, which takes the editor's text and not
// its padded value().
class LimitedDelegate : public QStyledItemDelegate {
public:
    LimitedDelegate(const RecordGridModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model) {}

    // A text cell is edited in a field box of the column's width.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        if (index.data(Qt::EditRole).metaType().id() != QMetaType::QString)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *edit = new FieldEdit(m_model->maxLength, FieldEdit::LetterCase::AsTyped, parent);
        // The style decides whether an editor inside a cell has a frame.
        edit->setFrame(
            parent->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, parent));
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *edit = qobject_cast<FieldEdit *>(editor))
            edit->setValue(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    const RecordGridModel *m_model;
};

} // namespace

// Both callbacks are called without a test, so they must be set before the view receives events.
class RecordGridView : public QTableView {
public:
    RecordGridView(RecordGridModel *model, QWidget *parent)
        : QTableView(parent)
        , m_model(model) {}

    std::function<void(int)> onActivated;
    std::function<bool()> activationWanted;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // A list of records: Home and End go to the first and last record.
        if ((action == MoveHome || action == MoveEnd) && m_model->rowCount() > 0) {
            // The column is kept, so that Home and End stay within the editable column; without a
            // current cell the first column is used.
            const int column = currentIndex().isValid() ? currentIndex().column() : 0;
            return m_model->index(action == MoveHome ? 0 : m_model->rowCount() - 1, column);
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent *event) override {
        const QModelIndex current = currentIndex();
        // While a cell is being edited, a key that reaches the view goes to the base class, so
        // Enter does not activate the row as well.
        if (state() != EditingState && current.isValid()) {
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                onActivated(current.row());
                // Left to the screen's default button when nobody listens.
                event->setAccepted(activationWanted());
                return;
            case Qt::Key_Space:
                // In the editable column Space is a typed character that starts an edit, so it is
                // left to the base class there, as it is with any modifier held.
                if (event->modifiers() == Qt::NoModifier && m_model->tickColumn() >= 0 &&
                    m_model->tickEditable && current.column() != m_model->editableColumn) {
                    const QModelIndex tick = m_model->index(current.row(), m_model->tickColumn());
                    const bool ticked = m_model->rows.at(current.row()).tick;
                    // Goes through setData() and not through RecordGrid::setTick(), because only
                    // the former reports the change.
                    m_model->setData(tick, ticked ? Qt::Unchecked : Qt::Checked,
                                     Qt::CheckStateRole);
                    event->accept();
                    return;
                }
                break;
            default:
                break;
            }
        }
        QTableView::keyPressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override {
        // The cell is looked up before the base class acts and the state is tested after it: if
        // the double click has opened an editor, the row is not activated.
        const QModelIndex index = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        // A double click on a tick is two clicks on the box; one on the editable column edits.
        if (event->button() == Qt::LeftButton && index.isValid() && state() != EditingState &&
            index.column() != m_model->tickColumn())
            onActivated(index.row());
    }

private:
    RecordGridModel *m_model;
};

RecordGrid::RecordGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new RecordGridModel(this))
    , m_view(new RecordGridView(m_model, this)) {
    // The model and the view are no part of the public interface; these callbacks carry their
    // events to the signals of this widget.
    m_model->onTick = [this](int row, bool ticked) { emit tickToggled(row, ticked); };
    m_model->onEdit = [this](int row, int column, const QString &text) {
        emit cellEdited(row, column, text);
    };
    m_view->onActivated = [this](int row) { emit activated(row); };
    m_view->activationWanted = [this] {
        // isSignalConnected() is protected in QObject, so the view has to ask through this
        // function.
        return isSignalConnected(QMetaMethod::fromSignal(&RecordGrid::activated));
    };

    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate; being its child is what gets this one
    // deleted.
    m_view->setItemDelegate(new LimitedDelegate(m_model, m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stays so until setEditableColumn() names a column.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the grid for the next widget instead of walking through the cells.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    setFocusProxy(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordGrid::reportCurrent);
}

RecordGrid::~RecordGrid() = default;

// Call this before setRows(): the reset drops the current row, and it is setRows() or
// setCurrentRow() that makes one current again.
void RecordGrid::setColumns(const QStringList &headings) {
    m_model->reset([&] {
        m_model->headings = headings;
        m_model->textColumns = int(headings.size());
    });
    reportCurrent();
}

QStringList RecordGrid::columns() const {
    return m_model->headings;
}

int RecordGrid::columnCount() const {
    return m_model->textColumns;
}

void RecordGrid::setTickColumn(bool shown, const QString &heading) {
    m_model->reset([&] {
        m_model->tickShown = shown;
        m_model->tickHeading = heading;
    });
    reportCurrent();
}

int RecordGrid::tickColumn() const {
    return m_model->tickColumn();
}

void RecordGrid::setTickEditable(bool editable) {
    m_model->tickEditable = editable;
    // Flags have no change signal of their own, so dataChanged over the tick column tells the
    // view. An empty grid has no first and last cell to name.
    if (m_model->tickColumn() >= 0 && rowCount() > 0) {
        emit m_model->dataChanged(m_model->index(0, m_model->tickColumn()),
                                  m_model->index(rowCount() - 1, m_model->tickColumn()));
    }
}

bool RecordGrid::isTickEditable() const {
    return m_model->tickEditable;
}

void RecordGrid::setEditableColumn(int column, int maxLength) {
    m_model->editableColumn = column;
    m_model->maxLength = maxLength;
    // The triggers hold for the whole view; the model's flags limit editing to the one column.
    m_view->setEditTriggers(
        column >= 0 ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                    : QAbstractItemView::NoEditTriggers);
}

int RecordGrid::editableColumn() const {
    return m_model->editableColumn;
}

void RecordGrid::setColouredColumns(const QList<int> &columns) {
    m_model->colouredColumns = columns;
    // Colours are worked out while painting and no stored row has changed, so a repaint is enough.
    m_view->viewport()->update();
}

void RecordGrid::setColourFunction(ColourFunction function) {
    m_model->colourFunction = std::move(function);
    m_view->viewport()->update();
}

QColor RecordGrid::cellColour(int row, int column) const {
    return m_model->colour(row, column);
}

void RecordGrid::setRows(QList<Row> rows) {
    // Key and column are read before the reset, which clears the current index.
    const QVariant previousKey = currentKey();
    const int column = qMax(0, m_view->currentIndex().column());
    m_model->reset([&] {
        m_model->rows = std::move(rows);
        if (m_model->headings.isEmpty()) {
            int widest = 0;
            // Rows of 2, 4 and 3 cells give four text columns.
            for (const Row &r : std::as_const(m_model->rows))
                widest = qMax(widest, int(r.cells.size()));
            m_model->textColumns = widest;
        }
    });
    // If key 7 was current and the new rows have keys 5, 7 and 9, row 1 becomes current; if 7 is
    // gone, row 0 does.
    int current = previousKey.isValid() ? findRowByKey(previousKey) : -1;
    if (current < 0 && rowCount() > 0)
        current = 0;
    if (current >= 0) {
        // The old column may no longer exist: column 4 becomes 2 when three columns are left.
        const QModelIndex index = m_model->index(current, qMin(column, m_model->columnCount() - 1));
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    }
    // Needed when the new list is empty, as nothing is made current then and -1 has to be
    // reported. Otherwise the selection model has already led to a report and this one finds no
    // difference.
    reportCurrent();
}

const QList<RecordGrid::Row> &RecordGrid::rows() const {
    return m_model->rows;
}

int RecordGrid::rowCount() const {
    return int(m_model->rows.size());
}

const RecordGrid::Row &RecordGrid::row(int index) const {
    // The index must lie between 0 and rowCount() - 1, and the reference holds only until the rows
    // change.
    return m_model->rows.at(index);
}

void RecordGrid::setRow(int index, const Row &row) {
    if (index < 0 || index >= rowCount())
        return;
    m_model->rows[index] = row;
    m_model->emitRowChanged(index);
    // The new row may carry another key, which counts as another current record.
    if (index == currentRow())
        reportCurrent();
}

void RecordGrid::setCell(int row, int column, const QString &text) {
    if (row < 0 || row >= rowCount() || column < 0)
        return;
    m_model->setCellText(row, column, text);
}

// Emits no tickToggled, so a listener of that signal can set the tick back without being called
// again.
void RecordGrid::setTick(int row, bool ticked) {
    if (row < 0 || row >= rowCount())
        return;
    m_model->rows[row].tick = ticked;
    m_model->emitRowChanged(row);
}

void RecordGrid::setRowColour(int row, const QColor &colour) {
    if (row < 0 || row >= rowCount())
        return;
    m_model->rows[row].colour = colour;
    m_model->emitRowChanged(row);
}

QVariant RecordGrid::key(int row) const {
    // A row of -1 gives an invalid key, so currentKey() needs no test of its own.
    return row >= 0 && row < rowCount() ? m_model->rows.at(row).key : QVariant();
}

// A linear search from the top, so the first of several equal keys wins. Invalid keys compare
// equal, so one would find the first row without a key; setRows() rules that out before calling.
int RecordGrid::findRowByKey(const QVariant &key) const {
    const QList<Row> &rows = m_model->rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key == key)
            return int(i);
    }
    return -1;
}

int RecordGrid::currentRow() const {
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? index.row() : -1;
}

QVariant RecordGrid::currentKey() const {
    return key(currentRow());
}

void RecordGrid::setCurrentRow(int row) {
    // Any row out of range clears the current row, not only -1.
    if (row < 0 || row >= rowCount()) {
        m_view->selectionModel()->clear();
        reportCurrent();
        return;
    }
    const int column = qMax(0, m_view->currentIndex().column());
    const QModelIndex index = m_model->index(row, qMin(column, m_model->columnCount() - 1));
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    reportCurrent();
}

QTableView *RecordGrid::view() const {
    return m_view;
}

void RecordGrid::reportCurrent() {
    const int row = currentRow();
    const QVariant rowKey = key(row);
    // The same key in the same row stays silent after a refill; another key in row 2, or the same
    // key moved from row 2 to row 4, is reported.
    if (row == m_reportedRow && rowKey == m_reportedKey)
        return;
    // Stored before the signal, so a listener that moves the current row or refills the grid is
    // compared with this record and not with the one before.
    m_reportedRow = row;
    m_reportedKey = rowKey;
    emit currentRowChanged(row);
}
