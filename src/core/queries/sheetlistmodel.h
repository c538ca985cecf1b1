#pragma once

#include "core/queries/querysheets.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QHash>
#include <functional>
#include <vector>

class Database;

// The list of every query sheet in key order, for the register screen: originator, type, the
// query reference (prefix + number) and the sheet's own dealt-with tick, which is stored at once
// when it is changed.
//
// Only the keys are loaded (from the key index, no table row is read), and they are kept compact:
// the sheets of one originator and type follow each other in key order and share one group, and
// the query numbers are bytes one after another, so a register of a million sheets opens in
// about the time it takes to read its keys and costs some 13 megabytes. The dealt-with flags are
// read in small blocks for the rows that are shown. A change that another workstation committed
// is picked up by refresh().
class SheetListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using SheetKey = QuerySheets::SheetKey;
    using DatabaseProvider = std::function<Database &()>;
    enum Column { OriginatorColumn, TypeColumn, ReferenceColumn, TickColumn, ColumnCount };

    explicit SheetListModel(DatabaseProvider database, QObject *parent = nullptr);

    // Background of the text cells of a sheet that is dealt with.
    void setShadeColour(const QColor &colour) { m_shade = colour; }
    // Whether the user may change the ticks (default true).
    void setTickEditable(bool editable) { m_tickEditable = editable; }
    bool isTickEditable() const { return m_tickEditable; }

    // Loads the keys of every sheet and the companies' prefixes anew.
    void reload();
    // Loads anew when another connection changed the database since the last load; true when
    // it did.
    bool refresh();

    int sheetCount() const { return int(m_numberEnds.size()); }
    SheetKey keyAt(int row) const;
    // The row of a key, or -1.
    int rowOf(const SheetKey &key) const;
    bool dealtWith(int row) const;
    // Prefix + number, as listed.
    QString reference(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Ticks or clears the box of a row as the user does; false when it could not be stored.
    bool toggleTick(int row);

signals:
    // A tick was changed and stored.
    void tickStored(const SheetKey &key, bool dealtWith);
    // A tick could not be stored because another workstation deleted the sheet; the list has
    // been loaded anew.
    void sheetGone(const SheetKey &key);

private:
    // The sheets of one originator and type, rows firstRow up to the next group's first row.
    struct Group {
        QString madeby;
        QString type;
        int firstRow = 0;
    };
    struct Keys {
        std::vector<Group> groups;
        QByteArray numbers;              // the query numbers' UTF-8 bytes, one after another
        std::vector<quint32> numberEnds; // where each row's number ends in `numbers`
    };
    static Keys readKeys(Database &db);
    static Keys readKeysRowByRow(Database &db);
    int groupOf(int row) const;
    QByteArrayView numberAt(int row) const;
    // Row against key, column by column as the key index compares.
    int compare(int row, const SheetKey &key) const;
    void readDealt(int row) const;

    DatabaseProvider m_database;
    std::vector<Group> m_groups;
    QByteArray m_numbers;
    std::vector<quint32> m_numberEnds;
    mutable std::vector<qint8> m_dealt; // per row; -1: not read yet
    QHash<QString, QString> m_prefixes;
    qint64 m_dataVersion = -1;
    QColor m_shade = QColor(192, 192, 192);
    bool m_tickEditable = true;
};
