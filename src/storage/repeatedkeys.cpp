/*
 * Frees a table's unique keys of repeats without losing a row. For each unique index, mend gathers
 * the rows that share a key, leaves the first by rowid alone, and gives the later ones a new key
 * or, where there is none to give, moves them to a table file in a folder made on first need. What
 * was done to each key is added to m_mended, from which lines and writeReport draw their text, so
 * the report comes after the mending. The folder and the numbers already taken are kept in the
 * object and shared by its mend calls.
 */
#include "storage/repeatedkeys.h"

#include "base/errors.h"
#include "base/text.h"
#include "storage/database.h"
#include "storage/freetable.h"
#include "storage/memotext.h"
#include "storage/tablebuilder.h"
#include "storage/tables.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Positions in Schema::projectTables and in TableBuilder::statusLabels; both lists must keep this
// order.
constexpr int companiesTable = 0;
constexpr int typesTable = 4;
constexpr int sheetsTable = 5;
constexpr int recipientsTable = 7;

constexpr int numberDigits = 5;
constexpr qint64 highestNumber = 99999;

// Rows are addressed by rowid because their key fits more than one of them.
const QString byRowid = QStringLiteral("WHERE rowid = ?");

const TableDef &tableAt(int index) {
    return Schema::projectTables().at(size_t(index));
}

// The fields where a company reference or a type code is in use: a new key taken from none of
// them cannot attach the moved row to another row's sheets or recipients.
QList<std::pair<QString, QString>> usesOf(int table) {
    if (table == companiesTable)
        return {{QStringLiteral("POPNM"), QStringLiteral("NAMEREF")},
                {QStringLiteral("POPTQ"), QStringLiteral("MADEBY")},
                {QStringLiteral("POPTQACT"), QStringLiteral("MADEBY")},
                {QStringLiteral("POPTQACT"), QStringLiteral("NAMEREF")}};
    // Any table other than the companies gets the type code's uses, so only those two tables may
    // be asked for.
    return {{QStringLiteral("POPTQTYP"), QStringLiteral("CODE")},
            {QStringLiteral("POPTQ"), QStringLiteral("TYPE")},
            {QStringLiteral("POPTQACT"), QStringLiteral("TYPE")},
            {QStringLiteral("POPTQTIT"), QStringLiteral("CODE")}};
}

// A table or field that is not there counts as not in use, so a database with some tables absent
// can still be mended.
bool hasColumn(Database &db, const QString &table, const QString &column) {
    return db.tableExists(table) && db.columns(table).contains(column, Qt::CaseInsensitive);
}

// The value of a query number: leading blanks skipped, then the digits up to the first other
// character; 0 without digits.
qint64 numberValue(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    qint64 value = 0;
    // Digits past the limit are passed over without being added, so a long run cannot overflow:
    // 123456789 stops at 123456. The test against 128 keeps out digits of other scripts, which
    // isDigit accepts.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i)
        if (value <= highestNumber)
            value = value * 10 + (text.at(i).unicode() - u'0');
    return value;
}

// The separator keeps the parts apart: without it "AB" with "C" and "A" with "BC" would give the
// same key.
QString sheetKey(const QString &madeby, const QString &type, const QString &queryno) {
    return madeby + QChar(0x1f) + type + QChar(0x1f) + queryno;
}

QString plural(qsizetype count, const QString &one, const QString &many) {
    return count == 1 ? one : many;
}
} // namespace

RepeatedKeys::RepeatedKeys(QString folder)
    : m_folder(std::move(folder)) {}

void RepeatedKeys::mend(Database &db, int table) {
    const TableDef &def = tableAt(table);
    // Groups are read anew for each index, so rows that were changed or moved for one index are
    // seen as they now stand by the next.
    for (const IndexDef &index : def.indexes) {
        if (!index.unique)
            continue;
        const QList<Group> groups = repeatedGroups(db, def, index);
        if (groups.isEmpty())
            continue;
        // The menders take the key's parts by position: the index must begin with NAMEREF or CODE
        // for the first two, and list originator, type and number in that order for the sheets.
        if (table == companiesTable)
            mendByName(db, table, QStringLiteral("NAMEREF"), groups);
        else if (table == typesTable)
            mendByName(db, table, QStringLiteral("CODE"), groups);
        else if (table == sheetsTable)
            mendSheets(db, groups);
        else
            setAsideLaterRows(db, table, groups);
    }
}

// With the rows 3, 8 and 12 under one key, 3 stays and 8 and 12 are set aside, recorded as 3 rows
// of which 2 moved.
void RepeatedKeys::setAsideLaterRows(Database &db, int table, const QList<Group> &groups) {
    QList<Group> later;
    for (const Group &group : groups) {
        const int rows = int(group.rows.size());
        m_mended << Mended{table, keyText(group.values), rows, {}, rows - 1, 0};
        later << Group{group.values, group.rows.mid(1)};
    }
    setAside(db, table, later);
}

// The inner query finds the keys held by more than one row and the join brings back their rows.
// Sorting by key and then rowid puts a key's rows side by side with the one that stays in front. A
// null in a key field never equals another in the join, so such rows form no group.
QList<RepeatedKeys::Group> RepeatedKeys::repeatedGroups(Database &db, const TableDef &table,
                                                        const IndexDef &index) {
    QStringList columns;
    QStringList rowColumns;
    QStringList same;
    for (const QString &field : index.fields) {
        const QString column = Schema::quoted(field);
        columns << column;
        rowColumns << QStringLiteral("t.") + column;
        same << QStringLiteral("t.%1 = d.%1").arg(column);
    }
    const QString name = Schema::quoted(table.name);
    Statement st = db.prepare(
        QStringLiteral("SELECT t.rowid, %1 FROM %2 t JOIN (SELECT %3 FROM %2 GROUP BY %3 "
                       "HAVING count(*) > 1) d ON %4 ORDER BY %1, t.rowid")
            .arg(rowColumns.join(u", "), name, columns.join(u", "), same.join(u" AND ")));
    QList<Group> groups;
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < index.fields.size(); ++i)
            values << st.text(i + 1);
        // The rows are sorted by key, so a change of values starts a new group. Column 0 is the
        // rowid; the key begins at column 1.
        if (groups.isEmpty() || groups.last().values != values)
            groups.append({values, {}});
        groups.last().rows << st.integer(0);
    }
    return groups;
}

// Rows elsewhere that use the old key are not touched and so go on meaning the first row. A later
// row gets a key found in none of the fields listed by usesOf, or is set aside when no such key
// fits the width.
void RepeatedKeys::mendByName(Database &db, int table, const QString &field,
                              const QList<Group> &groups) {
    const TableDef &def = tableAt(table);
    const int width = def.requireField(field).width;
    // Values are padded to the key's width before they go in, since freeName compares padded
    // names.
    QSet<QString> used;
    for (const auto &[usingTable, usingField] : usesOf(table)) {
        if (!hasColumn(db, usingTable, usingField))
            continue;
        const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2")
                                .arg(Schema::quoted(usingField), Schema::quoted(usingTable));
        Statement st = db.prepare(sql);
        while (st.step())
            used.insert(padded(st.text(0), width));
    }

    QList<Group> aside;
    for (const Group &group : groups) {
        Mended mended{table, keyText(group.values), int(group.rows.size()), {}, 0, 0};
        Group left{group.values, {}};
        for (qsizetype i = 1; i < group.rows.size(); ++i) {
            // freeName adds its answer to the set, so three rows keyed ACME become ACME, ACME~1
            // and ACME~2, given a width of six or more.
            const QString name = freeName(group.values.first(), width, used);
            if (name.isEmpty()) {
                left.rows << group.rows.at(i);
                continue;
            }
            Tables::update(db, def, {{field, name}}, byRowid, {group.rows.at(i)});
            mended.newKeys << withoutTrailingBlanks(name);
        }
        mended.setAside = int(left.rows.size());
        if (!left.rows.isEmpty())
            aside << left;
        m_mended << mended;
    }
    // One call for the whole table, so its file is read and written once and not for each key.
    if (!aside.isEmpty())
        setAside(db, table, aside);
}

// Later sheets get a free number under the same originator and type, and their recipient rows
// follow them. Nothing in a recipient row tells which of the repeated sheets it belongs to, so
// rows are dealt out by their order.
void RepeatedKeys::mendSheets(Database &db, const QList<Group> &groups) {
    const TableDef &sheets = tableAt(sheetsTable);
    const TableDef &recipients = tableAt(recipientsTable);

    // The recipient rows of each repeated sheet, one list per level and recipient.
    QHash<QString, QList<QList<qint64>>> recipientRows;
    // This must be read before a sheet is renumbered: the query finds repeated sheets by counting
    // them in POPTQ, and once they have new numbers it would find none.
    if (db.tableExists(recipients.name)) {
        Statement st = db.prepare(QStringLiteral(
            "SELECT a.rowid, a.MADEBY, a.TYPE, a.QUERYNO, a.LEVEL, a.NAMEREF FROM POPTQACT a "
            "JOIN (SELECT MADEBY, TYPE, QUERYNO FROM POPTQ GROUP BY MADEBY, TYPE, QUERYNO "
            "HAVING count(*) > 1) d ON a.MADEBY = d.MADEBY AND a.TYPE = d.TYPE AND "
            "a.QUERYNO = d.QUERYNO ORDER BY a.MADEBY, a.TYPE, a.QUERYNO, a.LEVEL, a.NAMEREF, "
            "a.rowid"));
        QString lastRecipient;
        while (st.step()) {
            const QString key = sheetKey(st.text(1), st.text(2), st.text(3));
            const QString recipient = key + QChar(0x1f) + st.text(4) + QChar(0x1f) + st.text(5);
            QList<QList<qint64>> &lists = recipientRows[key];
            // Rows of one recipient at one level come next to each other, so a change of recipient
            // starts a new list. The empty test covers the first row of a sheet.
            if (lists.isEmpty() || recipient != lastRecipient)
                lists.append(QList<qint64>());
            lists.last() << st.integer(0);
            lastRecipient = recipient;
        }
    }

    QList<Group> aside;
    for (const Group &group : groups) {
        const QString &madeby = group.values.at(0);
        const QString &type = group.values.at(1);
        const QString &queryno = group.values.at(2);
        Mended mended{sheetsTable, keyText(group.values), int(group.rows.size()), {}, 0, 0};
        Group left{group.values, {}};
        QStringList numbers;
        for (qsizetype i = 1; i < group.rows.size(); ++i) {
            const QString number = freeNumber(db, madeby, type);
            // Once the numbers for an originator and type run out they stay out, so the sheets
            // left over are the last of the group and numbers still matches the later rows from
            // the first on.
            if (number.isEmpty()) {
                left.rows << group.rows.at(i);
                continue;
            }
            const std::optional<Record> row =
                Tables::selectOne(db, sheets, byRowid, {group.rows.at(i)});
            // The remark holds both numbers, so the change can be followed from the sheet itself.
            const QString remark =
                QStringLiteral("Pack and Reindex: this sheet had the number %1 of another sheet "
                               "of the same originator and type, and was given the number %2.")
                    .arg(withoutTrailingBlanks(queryno), number);
            const QString further = row ? row->text(QStringLiteral("FURTHER")) : QString();
            Tables::update(db, sheets,
                           {{QStringLiteral("QUERYNO"), number},
                            {QStringLiteral("FURTHER"),
                             encodeText(remark + QStringLiteral("\r\n") + further)}},
                           byRowid, {group.rows.at(i)});
            numbers << number;
        }
        // The n-th later row of each recipient goes with the n-th later sheet.
        for (const QList<qint64> &rows : recipientRows.value(sheetKey(madeby, type, queryno))) {
            // Take three sheets numbered 00012, the later two now 00013 and 00014. A recipient
            // with rows 5 and 9 keeps 5 at 00012 and has 9 moved to 00013; a fourth row of one
            // recipient would have no sheet to go to and stays at 00012.
            for (qsizetype i = 1; i < rows.size() && i <= numbers.size(); ++i) {
                Tables::update(db, recipients, {{QStringLiteral("QUERYNO"), numbers.at(i - 1)}},
                               byRowid, {rows.at(i)});
                ++mended.recipientsMoved;
            }
        }
        mended.newKeys = numbers;
        mended.setAside = int(left.rows.size());
        if (!left.rows.isEmpty())
            aside << left;
        m_mended << mended;
    }
    if (!aside.isEmpty())
        setAside(db, sheetsTable, aside);
}

// Moves rows out of a table into its file in the aside folder. A row that can no longer be read is
// neither written nor removed.
void RepeatedKeys::setAside(Database &db, int table, const QList<Group> &groups) {
    const TableDef &def = tableAt(table);
    const QString file = asideFolder() + FreeTable::fileName(def);
    QList<Record> rows;
    // Rows set aside earlier, say for another unique index of this table, are taken up again so
    // that they are in the file written below.
    if (QFileInfo::exists(file))
        rows = FreeTable::read(file, def);
    QList<qint64> moved;
    for (const Group &group : groups) {
        for (const qint64 rowid : group.rows) {
            if (const std::optional<Record> row = Tables::selectOne(db, def, byRowid, {rowid})) {
                rows << *row;
                moved << rowid;
            }
        }
    }
    // The rows are in their file before they leave the table.
    FreeTable::write(file, def, rows);
    for (const qint64 rowid : std::as_const(moved))
        Tables::remove(db, def, byRowid, {rowid});
}

// The name is cut to make room for the suffix: at width 6, ABCDEF gives ABCD~1 and, after ~9,
// ABC~10. The search ends when the suffix alone is too wide, at width 3 after ~99, and the answer
// is then empty.
QString RepeatedKeys::freeName(const QString &taken, int width, QSet<QString> &used) {
    const QString base = withoutTrailingBlanks(taken);
    for (int n = 1;; ++n) {
        const QString suffix = QLatin1Char('~') + QString::number(n);
        if (suffix.size() > width)
            return {};
        const QString candidate = padded(base.left(width - suffix.size()) + suffix, width);
        if (!used.contains(candidate)) {
            used.insert(candidate);
            return candidate;
        }
    }
}

// Gives a number unused by the originator and type in both sheets and recipients, or empty when 1
// to 99999 are all taken. The tables are read on the first call for a pair; after that the kept
// set is enough, since each number given out is added to it.
QString RepeatedKeys::freeNumber(Database &db, const QString &madeby, const QString &type) {
    const QString key = sheetKey(madeby, type, {});
    auto it = m_numbers.find(key);
    if (it == m_numbers.end()) {
        Numbers numbers;
        for (const QString &table : {QStringLiteral("POPTQ"), QStringLiteral("POPTQACT")}) {
            if (!db.tableExists(table))
                continue;
            Statement st =
                db.prepare(QStringLiteral("SELECT DISTINCT QUERYNO FROM %1 WHERE MADEBY = ? AND "
                                          "TYPE = ?")
                               .arg(table));
            st.bind(1, madeby).bind(2, type);
            while (st.step()) {
                const qint64 value = numberValue(st.text(0));
                // Numbers are compared by value, so 42 with leading blanks and 00042 count as one.
                // A text without digits counts as 0, which is never given out.
                numbers.used.insert(QString::number(value));
                numbers.highest = std::max(numbers.highest, value);
            }
        }
        it = m_numbers.insert(key, numbers);
    }
    // Marks the number as taken before returning it, so the next call cannot give it again, and
    // fills it with zeros to five digits: 8 becomes 00008.
    const auto take = [&](qint64 value) {
        it->used.insert(QString::number(value));
        it->highest = std::max(it->highest, value);
        return QStringLiteral("%1").arg(value, numberDigits, 10, QLatin1Char('0'));
    };
    // Numbers above the highest come first: with 1, 2 and 7 in use the next is 8. Only when
    // nothing is left up there are the gaps filled from 1 on, as when 99999 is already in use.
    for (qint64 value = it->highest + 1; value <= highestNumber; ++value)
        if (!it->used.contains(QString::number(value)))
            return take(value);
    for (qint64 value = 1; value <= highestNumber; ++value)
        if (!it->used.contains(QString::number(value)))
            return take(value);
    return {};
}

// Made at the first call and then kept, so the table files and the report of one run share a
// folder. The path ends in a separator, as callers append file names directly.
const QString &RepeatedKeys::asideFolder() {
    if (!m_asideFolder.isEmpty())
        return m_asideFolder;
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString name = QStringLiteral("Pack and Reindex %1").arg(stamp);
    // m_folder must itself end in a separator, as the name is appended as it is. A second run
    // within the same second gets (2) after the name.
    for (int n = 2; QFileInfo::exists(m_folder + name); ++n)
        name = QStringLiteral("Pack and Reindex %1 (%2)").arg(stamp).arg(n);
    const QString folder = m_folder + name;
    if (!QDir().mkpath(folder))
        throw TollivantError(1, QStringLiteral("Cannot make the folder"),
                             QStringLiteral("mkdir %1").arg(folder));
    // Set only once the folder is there, so after a failure the next call tries again.
    m_asideFolder = QDir::toNativeSeparators(folder + QLatin1Char('/'));
    return m_asideFolder;
}

// Blanks are cut for display, giving ACME / Q / 00012; the text is not meant for finding the row
// again.
QString RepeatedKeys::keyText(const QStringList &values) const {
    QStringList parts;
    for (const QString &value : values)
        parts << withoutTrailingBlanks(value);
    return parts.join(QStringLiteral(" / "));
}

// One line for each mended key. A key whose later rows were partly given new keys and partly set
// aside has both told, joined by a semicolon.
QStringList RepeatedKeys::lines() const {
    QStringList lines;
    for (const Mended &m : m_mended) {
        QStringList what;
        const qsizetype moved = m.newKeys.size();
        if (moved > 0) {
            // New keys are given only to companies, types and sheets, so what is neither of the
            // first two is a sheet.
            QString noun = m.table == companiesTable ? plural(moved, QStringLiteral("company"),
                                                              QStringLiteral("companies"))
                           : m.table == typesTable
                               ? plural(moved, QStringLiteral("type"), QStringLiteral("types"))
                               : plural(moved, QStringLiteral("sheet"), QStringLiteral("sheets"));
            QString keys = m.newKeys.join(QStringLiteral(", "));
            // A sheet's line reads, for example, "the later sheet is now number 00013 (with 1
            // recipient row)".
            if (m.table == sheetsTable)
                keys = plural(moved, QStringLiteral("number "), QStringLiteral("numbers ")) + keys;
            what << QStringLiteral("the later %1 %2 now %3")
                        .arg(noun, plural(moved, QStringLiteral("is"), QStringLiteral("are")),
                             keys);
            if (m.recipientsMoved > 0)
                what.last() += QStringLiteral(" (with %1 recipient %2)")
                                   .arg(m.recipientsMoved)
                                   .arg(plural(m.recipientsMoved, QStringLiteral("row"),
                                               QStringLiteral("rows")));
        }
        // The folder member is read directly because this method is const and cannot make the
        // folder; when rows were set aside, setAside has already made it.
        if (m.setAside > 0)
            what << QStringLiteral("%1 later %2 moved to %3")
                        .arg(m.setAside)
                        .arg(plural(m.setAside, QStringLiteral("row"), QStringLiteral("rows")),
                             m_asideFolder + FreeTable::fileName(tableAt(m.table)));
        lines << QStringLiteral("%1 %2 (%3 rows): %4")
                     .arg(TableBuilder::statusLabels().at(m.table), m.key)
                     .arg(m.rows)
                     .arg(what.join(QStringLiteral("; ")));
    }
    return lines;
}

// Writes the lines to a file in the aside folder, which is made here if no row was set aside. A
// failure is not passed on, since the mending is already done: m_reportFile is left empty instead.
void RepeatedKeys::writeReport(const QString &databasePath) {
    // With nothing mended, neither a folder nor a file is made.
    if (m_mended.isEmpty())
        return;
    QString text = QStringLiteral("Pack and Reindex of %1 on %2\n\n")
                       .arg(QDir::toNativeSeparators(databasePath),
                            QDateTime::currentDateTime().toString(Qt::ISODate));
    text += QStringLiteral(
        "These rows repeated a key that the database keeps unique. The first row of each key\n"
        "(in stored order) kept it; the later rows were moved out of its way and nothing was\n"
        "deleted. Keys are shown as: company reference; type code; sheet originator / type /\n"
        "number; recipient type / originator / number / level / recipient. A table file in\n"
        "this folder holds the rows moved to it as they were.\n\n");
    text += lines().join(u'\n') + u'\n';
    try {
        // QSaveFile puts the report under its name only at commit, so a failed write leaves no
        // half report, and m_reportFile is set only after that.
        QSaveFile file(asideFolder() + reportName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text.toUtf8()) >= 0 &&
            file.commit()) {
            m_reportFile = asideFolder() + reportName;
            return;
        }
    } catch (const TollivantError &) {
    }
    m_reportFile.clear();
}
