#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QTableView;
class RecordGridModel;
class RecordGridView;

// A read-only list of records in rows and columns, with per-row background colours, an
// optional tick column (always the last column) whose changes are reported at once, and
// optionally one column that can be edited in place. Rows are plain values held by a model,
// so tens of thousands of rows are cheap.
//
// Keys: Up/Down/PgUp/PgDn move, Home/End go to the first/last row, Enter (or a double click)
// reports the row as activated, Space toggles the tick, F2 or typing edits the editable column.
class RecordGrid : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QStringList cells;
        QVariant key;
        // Background of the coloured columns; an invalid colour leaves the view's own.
        QColor colour;
        bool tick = false;
    };
    // Gives the background of a row; when set it takes the place of Row::colour. It is called
    // as rows are painted, so it must be cheap.
    using ColourFunction = std::function<QColor(const Row &row)>;

    explicit RecordGrid(QWidget *parent = nullptr);
    ~RecordGrid() override;

    // The headings of the text columns; their number is the number of text columns.
    void setColumns(const QStringList &headings);
    QStringList columns() const;
    int columnCount() const;

    // A tick column after the text columns, with an optional heading.
    void setTickColumn(bool shown, const QString &heading = QString());
    // The view column of the ticks, or -1.
    int tickColumn() const;
    // Whether the user may change the ticks (default true).
    void setTickEditable(bool editable);
    bool isTickEditable() const;

    // The one text column that can be edited in place (-1: none), and the most characters it
    // takes (0: no limit).
    void setEditableColumn(int column, int maxLength = 0);
    int editableColumn() const;

    // The view columns that take the row colour (the tick column may be one); by default every
    // text column.
    void setColouredColumns(const QList<int> &columns);
    void setColourFunction(ColourFunction function);
    // The background a cell is painted with; invalid when the view's own is used.
    QColor cellColour(int row, int column) const;

    // Replaces every row. The current row stays on the record with the same key when there
    // still is one; otherwise (rows without keys too) the first row becomes current. Column
    // widths set on view() are kept.
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const;
    int rowCount() const;
    const Row &row(int index) const;
    void setRow(int index, const Row &row);
    void setCell(int row, int column, const QString &text);
    void setTick(int row, bool ticked);
    void setRowColour(int row, const QColor &colour);
    QVariant key(int row) const;
    // The first row with that key, or -1.
    int findRowByKey(const QVariant &key) const;

    // The current row, or -1 when the grid is empty.
    int currentRow() const;
    QVariant currentKey() const;
    // Makes the row current and scrolls it into view; -1 clears the current row.
    void setCurrentRow(int row);

    QTableView *view() const;

signals:
    // The current record changed: another row, or another key in the current row after
    // setRows(). -1 when no row is current.
    void currentRowChanged(int row);
    // Enter or a double click on a row (not on its tick, not on the editable column). While
    // this signal has a receiver, Enter stops here instead of pressing the screen's default
    // button.
    void activated(int row);
    // The user ticked or cleared the row's box.
    void tickToggled(int row, bool ticked);
    // The user left an edited cell with a changed text.
    void cellEdited(int row, int column, const QString &text);

private:
    void reportCurrent();

    RecordGridModel *m_model = nullptr;
    RecordGridView *m_view = nullptr;
    int m_reportedRow = -1;
    QVariant m_reportedKey;
};
