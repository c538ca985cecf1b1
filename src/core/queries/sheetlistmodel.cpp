/*
 * Shows the register as a table backed by compact arrays: groups of originator and type, number
 * bytes laid end to end, and a cache of dealt-with flags. reload() reads keys and prefixes from
 * the database and swaps them in under a model reset; a row is then resolved by bisecting the
 * groups and slicing the number bytes. Flags are fetched a block at a time when a cell first asks
 * for one, and setData() writes a tick to the database before the cache. Row numbers hold only
 * until the next reload, so a sheet is identified across reloads by its key.
 */
#include "core/queries/sheetlistmodel.h"

#include "core/queries/querynumbering.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QBrush>

#include <algorithm>
#include <cstring>

namespace {
// Rows whose flags are fetched together; blocks start at multiples of this.
constexpr int dealtBlock = 64;

// Byte order of UTF-8 texts: the order of the key index, and of QuerySheets::compareStored.
int compareBytes(QByteArrayView a, QByteArrayView b) {
    // The common length decides first; when it is equal the shorter text sorts first, so "12"
    // comes before "123".
    const qsizetype n = std::min(a.size(), b.size());
    if (n > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), size_t(n)))
            return c < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace

SheetListModel::SheetListModel(DatabaseProvider database, QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(std::move(database)) {}

// Two walks along the key index, in plain SQL that every engine speaks: the originators and
// types with their numbers of sheets, then the numbers alone, one column a sheet; no text is made
// per sheet. Should another workstation change the register between the two (an engine whose
// read transaction is no snapshot), the keys are read again row by row with their groups.
SheetListModel::Keys SheetListModel::readKeys(Database &db) {
    Keys keys;
    qint64 total = 0;
    {
        Statement st = db.prepare(QStringLiteral("SELECT MADEBY, TYPE, count(*) FROM POPTQ "
                                                 "GROUP BY MADEBY, TYPE ORDER BY MADEBY, TYPE"));
        while (st.step()) {
            // The sheets counted so far are the group's first row: counts of 3, 2 and 4 give first
            // rows 0, 3 and 5.
            keys.groups.push_back({st.text(0), st.text(1), int(total)});
            total += st.integer(2);
        }
    }
    keys.numberEnds.reserve(size_t(total));
    keys.numbers.reserve(qsizetype(total) * Schema::queryNoWidth);
    Statement st =
        db.prepare(QStringLiteral("SELECT QUERYNO FROM POPTQ ORDER BY MADEBY, TYPE, QUERYNO"));
    while (st.step()) {
        keys.numbers.append(st.blob(0));
        // Each end is also the start of the next number: "00001" and "00002" give ends 5 and 10.
        keys.numberEnds.push_back(quint32(keys.numbers.size()));
    }
    // With a different count the groups' first rows would not fit the numbers, and rows would
    // appear under the wrong originator or type.
    if (qint64(keys.numberEnds.size()) != total)
        return readKeysRowByRow(db);
    return keys;
}

// Takes group and number from the same result row, so the two cannot disagree. A group starts
// wherever originator or type differs from the row before, which relies on the ORDER BY keeping
// equal pairs together.
SheetListModel::Keys SheetListModel::readKeysRowByRow(Database &db) {
    Keys keys;
    Statement st = db.prepare(
        QStringLiteral("SELECT MADEBY, TYPE, QUERYNO FROM POPTQ ORDER BY MADEBY, TYPE, QUERYNO"));
    while (st.step()) {
        const QString madeby = st.text(0);
        const QString type = st.text(1);
        if (keys.groups.empty() || keys.groups.back().madeby != madeby ||
            keys.groups.back().type != type)
            keys.groups.push_back({madeby, type, int(keys.numberEnds.size())});
        keys.numbers.append(st.blob(2));
        keys.numberEnds.push_back(quint32(keys.numbers.size()));
    }
    return keys;
}

void SheetListModel::reload() {
    Database &db = m_database();
    QHash<QString, QString> prefixes;
    Keys keys;
    qint64 version = 0;
    {
        // The prefixes and the keys as one state of the database.
        const ReadTransaction snapshot(&db);
        Statement st = db.prepare(QStringLiteral("SELECT NAMEREF, TQPREFIX FROM POPNM"));
        while (st.step())
            prefixes.insert(st.text(0), padded(st.text(1), QueryNumbering::prefixWidth));
        keys = readKeys(db);
        // Read within the same read transaction as the keys, so that it describes the state they
        // came from; refresh() compares against it later.
        version = db.dataVersion();
    }
    keys.numbers.squeeze();
    // All reading is finished before the reset begins, so views never meet half-replaced arrays.
    // Groups, numbers and ends must change together, as each indexes into the others.
    beginResetModel();
    m_groups = std::move(keys.groups);
    m_numbers = std::move(keys.numbers);
    m_numberEnds = std::move(keys.numberEnds);
    // One flag for each row, all unread, since rows may have moved and old flags would belong to
    // other sheets.
    m_dealt.assign(m_numberEnds.size(), qint8(-1));
    m_prefixes = std::move(prefixes);
    m_dataVersion = version;
    endResetModel();
}

bool SheetListModel::refresh() {
    // The initial version of -1 means nothing has been loaded yet, so the first call loads without
    // comparing.
    if (m_dataVersion >= 0 && m_database().dataVersion() == m_dataVersion)
        return false;
    reload();
    return true;
}

// Finds the first group starting after the row and steps back one: with first rows 0, 3 and 5, row
// 4 stops at the third group and gives index 1. The row must be within the list.
int SheetListModel::groupOf(int row) const {
    const auto after =
        std::upper_bound(m_groups.begin(), m_groups.end(), row,
                         [](int r, const Group &group) { return r < group.firstRow; });
    return int(after - m_groups.begin()) - 1;
}

// The view points into m_numbers and is valid only until the next reload. With ends 5 and 10, row
// 1 covers bytes 5 to 9.
QByteArrayView SheetListModel::numberAt(int row) const {
    const quint32 from = row > 0 ? m_numberEnds[size_t(row) - 1] : 0;
    return QByteArrayView(m_numbers.constData() + from, m_numberEnds[size_t(row)] - from);
}

QuerySheets::SheetKey SheetListModel::keyAt(int row) const {
    if (row < 0 || row >= sheetCount())
        return {};
    const Group &group = m_groups[size_t(groupOf(row))];
    return {group.madeby, group.type, QString::fromUtf8(numberAt(row))};
}

// Negative when the row sorts before the key, zero when they match, positive when it sorts after.
int SheetListModel::compare(int row, const SheetKey &key) const {
    const Group &group = m_groups[size_t(groupOf(row))];
    if (int c = QuerySheets::compareStored(group.madeby, key.madeby))
        return c;
    if (int c = QuerySheets::compareStored(group.type, key.type))
        return c;
    return compareBytes(numberAt(row), key.queryno.toUtf8());
}

int SheetListModel::rowOf(const SheetKey &key) const {
    // The group of the originator and type, then the number among its rows.
    const auto group = std::lower_bound(
        m_groups.begin(), m_groups.end(), key, [](const Group &g, const SheetKey &k) {
            if (int c = QuerySheets::compareStored(g.madeby, k.madeby))
                return c < 0;
            return QuerySheets::compareStored(g.type, k.type) < 0;
        });
    if (group == m_groups.end() || QuerySheets::compareStored(group->madeby, key.madeby) != 0 ||
        QuerySheets::compareStored(group->type, key.type) != 0)
        return -1;
    const int first = group->firstRow;
    // The last group has no successor to bound it, so it runs to the end of the list.
    const int end = group + 1 == m_groups.end() ? sheetCount() : (group + 1)->firstRow;
    const QByteArray number = key.queryno.toUtf8();
    int low = first;
    int high = end;
    // Rows of the group below low have smaller numbers, rows from high on do not. The loop ends at
    // the first number not smaller, or at end when there is none, hence the range check before the
    // final comparison.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (compareBytes(numberAt(middle), number) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low < end && compareBytes(numberAt(low), number) == 0 ? low : -1;
}

// Fills the flags of the whole block around a row, leaving none at -1. The list and the stored
// rows are both in key order, so one pass merges them; the cache is mutable because this runs from
// const readers such as data().
void SheetListModel::readDealt(int row) const {
    // Row 130 gives 130 - 2 = 128, so rows 128 to 191 are read, or fewer at the end of the list.
    const int start = row - row % dealtBlock;
    const int end = std::min(start + dealtBlock, sheetCount());
    const SheetKey from = keyAt(start);
    Statement st = m_database().prepare(QStringLiteral(
        "SELECT MADEBY, TYPE, QUERYNO, DEALTWITH FROM POPTQ WHERE (MADEBY, TYPE, QUERYNO) >= "
        "(?, ?, ?) ORDER BY MADEBY, TYPE, QUERYNO LIMIT ?"));
    st.bindAll({from.madeby, from.type, from.queryno, end - start});
    int i = start;
    while (i < end && st.step()) {
        // A stored sheet that the list does not hold sorts before row i, matches neither test
        // below and is passed over without moving i.
        const SheetKey found{st.text(0), st.text(1), st.text(2)};
        // Rows another workstation deleted since the list was loaded read as not dealt with.
        while (i < end && compare(i, found) < 0)
            m_dealt[size_t(i++)] = 0;
        if (i < end && compare(i, found) == 0)
            m_dealt[size_t(i++)] = st.integer(3) != 0 ? 1 : 0;
    }
    for (; i < end; ++i)
        if (m_dealt[size_t(i)] < 0)
            m_dealt[size_t(i)] = 0;
}

bool SheetListModel::dealtWith(int row) const {
    if (row < 0 || row >= sheetCount())
        return false;
    if (m_dealt[size_t(row)] < 0)
        readDealt(row);
    return m_dealt[size_t(row)] > 0;
}

QString SheetListModel::reference(int row) const {
    if (row < 0 || row >= sheetCount())
        return {};
    const Group &group = m_groups[size_t(groupOf(row))];
    // An originator without a prefix entry gets blanks of the same width, so the number keeps its
    // position in the reference.
    return QueryNumbering::queryReference(
        m_prefixes.value(group.madeby, QString(QueryNumbering::prefixWidth, u' ')),
        QString::fromUtf8(numberAt(row)));
}

int SheetListModel::rowCount(const QModelIndex &parent) const {
    // A table's cells have no children; only the invisible root has rows.
    return parent.isValid() ? 0 : sheetCount();
}

int SheetListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= sheetCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case OriginatorColumn:
            return m_groups[size_t(groupOf(row))].madeby;
        case TypeColumn:
            return m_groups[size_t(groupOf(row))].type;
        case ReferenceColumn:
            return reference(row);
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (index.column() == TickColumn)
            return dealtWith(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // The tick column gets no colours from the model and is left to the view; the text cells
        // are shaded by the sheet's flag.
        if (index.column() == TickColumn)
            return {};
        return QBrush(dealtWith(row) ? m_shade : QColor(Qt::white));
    case Qt::ForegroundRole:
        if (index.column() == TickColumn)
            return {};
        return QBrush(QColor(Qt::black));
    default:
        return {};
    }
}

QVariant SheetListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The tick column shows no heading; assistive technology reads what it holds.
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section == TickColumn)
        return QStringLiteral("Dealt With");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case OriginatorColumn:
        return QStringLiteral("Originator");
    case TypeColumn:
        return QStringLiteral("Type");
    case ReferenceColumn:
        return QStringLiteral("Query No");
    default:
        return QString();
    }
}

Qt::ItemFlags SheetListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == TickColumn && m_tickEditable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool SheetListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != TickColumn ||
        !m_tickEditable || index.row() >= sheetCount())
        return false;
    const int row = index.row();
    // Only a full check counts as ticked; a partially checked value clears the flag.
    const bool ticked = value.toInt() == Qt::Checked;
    // Copied before storing, because after reload() the same row number may stand for another
    // sheet or none, and sheetGone must name the one that was lost.
    const SheetKey key = keyAt(row);
    if (!QuerySheets::setDealtWith(m_database(), key, ticked)) {
        reload();
        emit sheetGone(key);
        return false;
    }
    // The cache follows only after the store succeeded, so the list never shows a tick that was
    // refused.
    m_dealt[size_t(row)] = ticked ? 1 : 0;
    // The whole row is announced, not just the tick, because the background of the text cells
    // depends on the flag.
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit tickStored(key, ticked);
    return true;
}

bool SheetListModel::toggleTick(int row) {
    if (row < 0 || row >= sheetCount())
        return false;
    // Goes through setData(), so a list whose ticks are not editable refuses here too and the same
    // signals are sent.
    return setData(index(row, TickColumn), dealtWith(row) ? Qt::Unchecked : Qt::Checked,
                   Qt::CheckStateRole);
}
