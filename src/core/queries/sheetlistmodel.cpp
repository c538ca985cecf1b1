#include "core/queries/sheetlistmodel.h"

#include "core/queries/querynumbering.h"
#include "storage/database.h"

#include <QBrush>

namespace {
constexpr int dealtBlock = 64;
}

SheetListModel::SheetListModel(DatabaseProvider database, QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(std::move(database)) {}

void SheetListModel::reload() {
    Database &db = m_database();
    std::vector<Entry> entries;
    QHash<QString, QString> prefixes;
    {
        Statement st = db.prepare(QStringLiteral("SELECT NAMEREF, TQPREFIX FROM POPNM"));
        while (st.step())
            prefixes.insert(st.text(0), padded(st.text(1), QueryNumbering::prefixWidth));
    }
    {
        const qint64 count = db.scalar(QStringLiteral("SELECT count(*) FROM POPTQ")).toLongLong();
        entries.reserve(size_t(count));
        Statement st = db.prepare(QStringLiteral(
            "SELECT MADEBY, TYPE, QUERYNO FROM POPTQ ORDER BY MADEBY, TYPE, QUERYNO"));
        while (st.step()) {
            Entry e;
            // Sheets of one originator and type follow each other: they share one text.
            e.madeby = st.text(0);
            e.type = st.text(1);
            if (!entries.empty()) {
                const Entry &previous = entries.back();
                if (previous.madeby == e.madeby)
                    e.madeby = previous.madeby;
                if (previous.type == e.type)
                    e.type = previous.type;
            }
            e.queryno = st.text(2);
            entries.push_back(std::move(e));
        }
    }
    const qint64 version = db.dataVersion();
    beginResetModel();
    m_entries = std::move(entries);
    m_prefixes = std::move(prefixes);
    m_dataVersion = version;
    endResetModel();
}

bool SheetListModel::refresh() {
    if (m_dataVersion >= 0 && m_database().dataVersion() == m_dataVersion)
        return false;
    reload();
    return true;
}

QuerySheets::SheetKey SheetListModel::keyAt(int row) const {
    if (row < 0 || row >= sheetCount())
        return {};
    const Entry &e = m_entries[size_t(row)];
    return {e.madeby, e.type, e.queryno};
}

int SheetListModel::compare(const Entry &entry, const SheetKey &key) {
    // Column by column, as the key index compares.
    if (int c = QuerySheets::compareStored(entry.madeby, key.madeby))
        return c;
    if (int c = QuerySheets::compareStored(entry.type, key.type))
        return c;
    return QuerySheets::compareStored(entry.queryno, key.queryno);
}

int SheetListModel::rowOf(const SheetKey &key) const {
    const auto at =
        std::lower_bound(m_entries.begin(), m_entries.end(), key,
                         [](const Entry &e, const SheetKey &k) { return compare(e, k) < 0; });
    if (at == m_entries.end() || compare(*at, key) != 0)
        return -1;
    return int(at - m_entries.begin());
}

void SheetListModel::readDealt(int row) const {
    const int start = row - row % dealtBlock;
    const int end = std::min(start + dealtBlock, sheetCount());
    const Entry &from = m_entries[size_t(start)];
    Statement st = m_database().prepare(QStringLiteral(
        "SELECT MADEBY, TYPE, QUERYNO, DEALTWITH FROM POPTQ WHERE (MADEBY, TYPE, QUERYNO) >= "
        "(?, ?, ?) ORDER BY MADEBY, TYPE, QUERYNO LIMIT ?"));
    st.bindAll({from.madeby, from.type, from.queryno, end - start});
    int i = start;
    while (i < end && st.step()) {
        const SheetKey found{st.text(0), st.text(1), st.text(2)};
        // Rows another workstation deleted since the list was loaded read as not dealt with.
        while (i < end && compare(m_entries[size_t(i)], found) < 0)
            m_entries[size_t(i++)].dealt = 0;
        if (i < end && compare(m_entries[size_t(i)], found) == 0)
            m_entries[size_t(i++)].dealt = st.integer(3) != 0 ? 1 : 0;
    }
    for (; i < end; ++i)
        if (m_entries[size_t(i)].dealt < 0)
            m_entries[size_t(i)].dealt = 0;
}

bool SheetListModel::dealtWith(int row) const {
    if (row < 0 || row >= sheetCount())
        return false;
    if (m_entries[size_t(row)].dealt < 0)
        readDealt(row);
    return m_entries[size_t(row)].dealt > 0;
}

QString SheetListModel::reference(int row) const {
    if (row < 0 || row >= sheetCount())
        return {};
    const Entry &e = m_entries[size_t(row)];
    return QueryNumbering::queryReference(
        m_prefixes.value(e.madeby, QString(QueryNumbering::prefixWidth, u' ')), e.queryno);
}

int SheetListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : sheetCount();
}

int SheetListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SheetListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= sheetCount())
        return {};
    const int row = index.row();
    const Entry &e = m_entries[size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case OriginatorColumn:
            return e.madeby;
        case TypeColumn:
            return e.type;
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
    const bool ticked = value.toInt() == Qt::Checked;
    const SheetKey key = keyAt(row);
    if (!QuerySheets::setDealtWith(m_database(), key, ticked)) {
        reload();
        emit sheetGone(key);
        return false;
    }
    m_entries[size_t(row)].dealt = ticked ? 1 : 0;
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit tickStored(key, ticked);
    return true;
}

bool SheetListModel::toggleTick(int row) {
    if (row < 0 || row >= sheetCount())
        return false;
    return setData(index(row, TickColumn), dealtWith(row) ? Qt::Unchecked : Qt::Checked,
                   Qt::CheckStateRole);
}
