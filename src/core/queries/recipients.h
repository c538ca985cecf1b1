#pragma once

#include "core/queries/querysheets.h"
#include "storage/record.h"
#include "storage/tables.h"

#include <QList>
#include <QString>
#include <optional>

class Database;
class RecipientWorkList;

// The recipients of query sheets, table POPTQACT: the actionees (LEVEL "A") and the recipients of
// further action (LEVEL " ") of each sheet, each identified by TYPE + MADEBY + QUERYNO + LEVEL +
// NAMEREF (the key of POPTQACT1). Every change is written to POPTQACT and to the editor's working
// list of that level at the same moment, so that POPTQACT stays the stored truth.
namespace Recipients {
inline const QString actioneeLevel = QStringLiteral("A");
inline const QString furtherLevel = QStringLiteral(" ");
constexpr int namerefWidth = Schema::companyRefWidth;

const TableDef &table();

// Every recipient of a sheet in POPTQACT1 order: level " " first, then level "A", each in
// NAMEREF order.
QList<Record> forSheet(Database &db, const QuerySheets::SheetKey &sheet);
// The recipients of one level of a sheet, in NAMEREF order.
QList<Record> forSheet(Database &db, const QuerySheets::SheetKey &sheet, const QString &level);

// A new recipient row: the sheet's key, the level, the reference (upper case as typed, padded
// to 8), not dealt with, no comments.
Record newRow(const QuerySheets::SheetKey &sheet, const QString &level, const QString &nameref);

enum class AddResult { Added, Empty, Exists };
// Adds a recipient to a level of a sheet. Empty for a blank reference; Exists when the working
// list holds the key already, or when another workstation added the same recipient a moment
// before (the working list then gets that row).
AddResult add(Database &db, RecipientWorkList &list, const QuerySheets::SheetKey &sheet,
              const QString &level, const QString &nameref);
// Deletes a recipient (the row's key) from POPTQACT and the working list.
void remove(Database &db, RecipientWorkList &list, const Record &row);
// Stores a recipient's dealt-with flag; false when the recipient is no longer stored.
bool setDealtWith(Database &db, RecipientWorkList &list, const Record &row, bool dealtWith);
// The recipient with the key of `row` as it is stored now; none when it is no longer stored.
std::optional<Record> read(Database &db, const Record &row);
// Stores a recipient's comments, given as plain text: escaped, or empty when the text is empty;
// `asRead` is the recipient as it was read when editing began. Nothing is stored when another
// user changed the comments meanwhile (Changed, with their row) or removed the recipient
// (Deleted). The working list gets the row as it is stored afterwards, or loses it.
Tables::GuardedUpdate storeComments(Database &db, RecipientWorkList &list, const Record &asRead,
                                    const QString &plain);

// The comments of a row as plain text.
QString plainComments(const Record &row);
// The first line of stored (escaped) comments as the list shows it: unescaped, laid out in lines
// of 280 characters, the first of them.
QString commentsFirstLine(const QString &stored);
} // namespace Recipients
