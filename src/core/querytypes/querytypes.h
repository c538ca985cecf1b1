#pragma once

#include "storage/record.h"
#include "storage/tables.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;

// Query types: table POPTQTYP, one row per type, in CODE order (byte order). A type code is up to
// three characters, upper case, stored padded with blanks; every lookup compares all three. Each
// type gives the labels under which a sheet of that type shows its fields; an empty label hides
// the field it labels. Lookups are plain queries: they keep no cursor of their own.
namespace QueryTypes {
constexpr int codeWidth = Schema::typeCodeWidth;
constexpr int descriptionWidth = 30;
constexpr int labelWidth = 30;

const TableDef &table();

// Typed text as a stored code: upper case, padded with blanks (or cut) to three characters.
QString code(const QString &typed);
// A code as the lookups compare it: padded with blanks (or cut) to three characters, its letter
// case kept. Every function here that takes a code takes it this way.
QString key(const QString &code);

struct ListEntry {
    QString code; // as stored, padded
    QString desc; // without trailing blanks
};
// Every type in CODE order.
QList<ListEntry> list(Database &db);

std::optional<Record> find(Database &db, const QString &code);
bool exists(Database &db, const QString &code);
// The type's row; for a code without a row, a row of empty values (every label empty, every
// flag false, both narratives empty), so that such a code hides every labelled field.
Record lookup(Database &db, const QString &code);
// One label or the description of a type, without trailing blanks; empty when the type does not
// exist.
QString label(Database &db, const QString &code, const QString &field);
QString description(Database &db, const QString &code);

// The twelve labels of a sheet, in the order the type screen shows them: MADEBY, QUERYNO,
// DATERECD, ISSUDATE, RETNDATE, RETEDATE, RETURNDATE, MCINO, DETAILS, ACTION, FURTHER, ACTIONBY.
const QStringList &sheetLabelFields();
// The "Include in Simplified Layout" flag that goes with a sheet label (SDATERECD for DATERECD,
// SRETURNDT for RETURNDATE, SACTIONEE for ACTION, ...); empty for a label without one.
QString simplifiedFlagField(const QString &labelField);
// The eight flags in the order of their labels.
const QStringList &simplifiedFlagFields();
// The nine financial labels: VALUEEST, VALUERPT, VALUECLI, VALUEAGR, COSTEST, COSTRPT, COSTSUB,
// COSTAGR, IMPACT.
const QStringList &financialLabelFields();
// The two narratives: ACTPRENAR (first stage), FURPRENAR (second stage).
const QStringList &narrativeFields();

enum class AddResult { Added, Exists };
// Adds a type (see newType() for the row of a new type). Exists, with nothing written, when the
// code is taken, also when another workstation added it a moment before.
AddResult add(Database &db, const Record &type);
// Removes a type at once. Sheets of the type keep its code; its report titles stay.
void remove(Database &db, const QString &code);
// Writes fields of one type: labels and the description padded to their width, flags as true or
// false, narratives exactly as given. Fields that an older structure lacks are left out.
void store(Database &db, const QString &code, const QMap<QString, QVariant> &fields);
void storeField(Database &db, const QString &code, const QString &field, const QVariant &value);
// Stores an edit of a type's fields, as store() does, without overwriting what another user
// stored meanwhile: `asRead` holds the fields the screen showed as they were read when editing
// began (or as the other user stored them since), `original` the values the screen first showed
// and `edited` the values it holds now. Only the fields that differ from `original` are written,
// and only while the type's fields of `asRead` still hold those values (Changed otherwise, with
// their version; Deleted when the type is gone).
Tables::GuardedUpdate storeEdit(Database &db, const QString &code,
                                const QMap<QString, QVariant> &asRead,
                                const QMap<QString, QVariant> &original,
                                const QMap<QString, QVariant> &edited);
// The deletion message of an edit of a type that another user deleted.
QString deletedText();

// Narratives are plain text stored exactly as typed, line breaks as carriage return and line feed.
// The text an editor shows for a stored narrative: every line break (CR LF, lone CR or lone LF)
// as a line feed.
QString narrativeForEditor(const QString &stored);
// The text to store for an editor's text (line breaks as line feeds). An unchanged text keeps the
// stored text exactly as it is; a changed one gets CR LF line breaks.
QString narrativeFromEditor(const QString &edited, const QString &stored);
} // namespace QueryTypes
