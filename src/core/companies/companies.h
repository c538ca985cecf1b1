#pragma once

#include "storage/record.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
struct SharedValues;

// The company register: the address book of a project, table POPNM in NAMEREF order. A company
// reference is 8 characters, upper case, stored padded with blanks; every lookup compares all 8.
namespace Companies {
constexpr int referenceWidth = Schema::companyRefWidth;

// Typed text as a stored reference: upper case (one for one), padded with blanks (or cut) to 8
// characters.
QString reference(const QString &typed);

// One row of the company list.
struct ListEntry {
    QString ref; // as stored, padded
    QString name;
    QString desc;
};
// Every company in NAMEREF order (byte order).
QList<ListEntry> list(Database &db);
// The list row of the first company whose reference begins with the typed text (trailing blanks
// removed), or -1 when none does.
int findByPrefix(const QList<ListEntry> &entries, const QString &typed);

std::optional<Record> find(Database &db, const QString &ref);
bool exists(Database &db, const QString &ref);
bool hasProjectRecord(Database &db);

// The fields the company screens enter, NAMEREF not included.
const QStringList &enteredFields();
// The fields a new company copies from the company selected in the list.
const QStringList &copiedFields();

enum class SaveResult { Saved, RefBlank, RefExists, RefMissing, Changed };
// Adds a company with NAMEREF and the entered fields of `entry`, every other field empty.
// RefExists also when another workstation added the same reference a moment before.
SaveResult add(Database &db, const Record &entry);

struct UpdateOutcome {
    SaveResult result = SaveResult::Saved;
    // Changed: the company as the other user stored it.
    std::optional<Record> theirs;
};
// Stores the changes of an edit of the company with the entry's NAMEREF: the entered fields in
// which `edited` differs from `original` (the entry as the screen first showed it). `asRead` is
// the company as it was read when editing began, or the other user's version that the user chose
// to store the edit over: when another user has changed an entered field since, nothing is stored
// and the result is Changed. Fields the edit did not change keep what is stored. RefMissing when
// the company is no longer there.
UpdateOutcome update(Database &db, const Record &asRead, const Record &original,
                     const Record &edited);

enum class DeleteResult { Deleted, ProjectRecord };
// Deletes a company. Query sheets that carry the reference keep it.
DeleteResult remove(Database &db, const QString &ref);

// COMP_COLOUR: the background of a company's row in the list: `acolor` for the project's own
// record, `bcolor` for COPYSHOP, white for any other.
QColor compColour(const SharedValues &sv, const QString &nameref);
} // namespace Companies
