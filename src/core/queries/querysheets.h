#pragma once

#include "storage/record.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>

class Database;
class WorkingCalendar;

// The register of query sheets, table POPTQ in the order of its key MADEBY + TYPE + QUERYNO
// (compared byte by byte), and the query types that label the sheets. Every routine reads or
// writes through its own statements, so it can be called in the middle of any other work.
namespace QuerySheets {

constexpr int madebyWidth = Schema::companyRefWidth;
constexpr int typeWidth = Schema::typeCodeWidth;
constexpr int querynoWidth = Schema::queryNoWidth;
constexpr int keyWidth = madebyWidth + typeWidth + querynoWidth;

// A sheet's key in its stored form: originator (8 characters), type code (3) and number (8),
// each padded with blanks.
struct SheetKey {
    QString madeby;
    QString type;
    QString queryno;

    // Pads (or cuts) each part to its width.
    static SheetKey of(const QString &madeby, const QString &type, const QString &queryno);
    static SheetKey fromRecord(const Record &record);
    bool isNull() const { return madeby.isEmpty() && type.isEmpty() && queryno.isEmpty(); }
    // The 19-character key as the index compares it.
    QString text() const { return madeby + type + queryno; }
    // MADEBY, TYPE, QUERYNO for a statement's placeholders.
    QVariantList binds() const { return {madeby, type, queryno}; }
    friend bool operator==(const SheetKey &, const SheetKey &) = default;
};

// Compares two texts in the order of the stored keys (the byte order of their UTF-8 form).
int compareStored(const QString &a, const QString &b);

const TableDef &table();

// The whole stored record of a sheet, memo texts as stored (escaped).
std::optional<Record> read(Database &db, const SheetKey &key);
bool exists(Database &db, const SheetKey &key);

std::optional<SheetKey> first(Database &db);
std::optional<SheetKey> last(Database &db);
// The sheet just before a key in key order (the key itself need not exist).
std::optional<SheetKey> before(Database &db, const SheetKey &key);
// The last sheet whose key begins with a prefix of the key (originator, originator + type, ...):
// the search positions just past every such key (JUST_PAST) and steps back one sheet.
std::optional<SheetKey> lastWithPrefix(Database &db, const QString &keyPrefix);
// The first sheet whose key begins with a prefix of the key.
std::optional<SheetKey> firstWithPrefix(Database &db, const QString &keyPrefix);
// Every number stored for an originator and a type, in key order.
QList<QString> numbersOf(Database &db, const QString &madeby, const QString &type);

enum class CreateResult { Created, Exists };
// Adds a new sheet with the key, DATERECD and ISSUDATE set to `today` and every other field
// empty. Exists when the key is taken, also when another workstation took it a moment before.
CreateResult create(Database &db, const SheetKey &key, const QDate &today);

// The sheet's WHERE clause on its key, for the statements of other routines of the register.
const QString &whereKey();

// Stores the sheet's own dealt-with flag; false when the sheet is no longer there.
bool setDealtWith(Database &db, const SheetKey &key, bool dealtWith);
// Deletes the sheet and every recipient of it, at both levels, in one transaction.
void remove(Database &db, const SheetKey &key);

// A count of working days that may stand as a company's response time (POPNM.TQRETND).
constexpr bool isResponseDays(int days) {
    return days >= 1 && days <= 99;
}
// POPNM.TQRETND of a company; no value when there is no such company.
std::optional<int> companyResponseDays(Database &db, const QString &madeby);
// The response days that a new due-back date counts: the company's TQRETND when it is a
// response time (isResponseDays), else the project's `tqndays`.
int responseDaysFor(Database &db, const QString &madeby, int tqndays);
// The default due-back date: GETDATE of the first date and the response days; empty for an
// empty first date.
QDate defaultDueBack(Database &db, const WorkingCalendar &calendar, const QString &madeby,
                     const QDate &firstDate, int tqndays);

// A plain text as an edit box holds it: every line break (CR LF, lone CR) as a line feed.
QString textForEditor(const QString &plain);

// (CODE, DESC) of every query type in code order, trailing blanks removed.
QList<QPair<QString, QString>> typeChoices(Database &db);
// (NAMEREF, NAME) of every company in reference order, trailing blanks removed.
QList<QPair<QString, QString>> companyChoices(Database &db);

} // namespace QuerySheets
