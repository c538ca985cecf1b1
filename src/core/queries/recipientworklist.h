#pragma once

#include "storage/record.h"

#include <QList>
#include <QString>

// One working list of recipients of the sheet being edited, with the fields of POPTQACT, kept in
// TYPE + MADEBY + QUERYNO + LEVEL + NAMEREF order (compared over the fields' full widths). The
// query sheet editor holds two: the actionees (TMPTQAC1) and the recipients of further action
// (TMPTQAC2). They live in memory for one workstation; POPTQACT stays the stored truth.
class RecipientWorkList {
public:
    void clear() { m_rows.clear(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype size() const { return m_rows.size(); }
    const QList<Record> &rows() const { return m_rows; }

    // Adds a row in key order; a row with the same key is replaced.
    void put(const Record &row);
    // Removes the row with the key of `row`; false when there is none.
    bool remove(const Record &row);
    // Position of the row with the key of `row`, or -1.
    qsizetype indexOf(const Record &row) const;

    // The row's key in its stored form.
    static QString key(const Record &row);

private:
    QList<Record> m_rows;
};

// The two working lists of the query sheet editor. The main menu makes both empty each time it
// opens the editor.
struct RecipientWorkLists {
    RecipientWorkList actionees; // TMPTQAC1: LEVEL "A"
    RecipientWorkList further;   // TMPTQAC2: LEVEL " "

    void reset() {
        actionees.clear();
        further.clear();
    }
    // Empties both and fills them with the recipients of a sheet, each by its level.
    void fill(const QList<Record> &recipients);
};
