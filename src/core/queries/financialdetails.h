#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The financial figures of a sheet: four amounts recoverable from the client with a value
// status, four amounts of expenditure with a cost status, and the impact text. Each amount is
// captioned by the label of the same name in the sheet's query type, and hidden where that
// label is empty.
namespace FinancialDetails {

// POPTQ fields, in the order the screen shows them.
inline const QStringList valueFields = {QStringLiteral("VALUEEST"), QStringLiteral("VALUERPT"),
                                        QStringLiteral("VALUECLI"), QStringLiteral("VALUEAGR")};
inline const QStringList costFields = {QStringLiteral("COSTEST"), QStringLiteral("COSTRPT"),
                                       QStringLiteral("COSTSUB"), QStringLiteral("COSTAGR")};
inline const QString valueStatusField = QStringLiteral("VALUESTATU");
inline const QString costStatusField = QStringLiteral("COSTSTATUS");
inline const QString impactField = QStringLiteral("IMPACT");
QStringList amountFields();

struct Status {
    QString code;
    QString text;
};
// Value statuses: "E" Estimated, "C" Client Offer, "A" Agreed, "X" Cancelled. A stored "C"
// therefore reads as "Client Offer", as it always showed; "X" is the code for a cancelled value.
QList<Status> valueStatuses();
inline const QString cancelledValueStatus = QStringLiteral("X");
// Cost statuses: "E" Estimated, "S" Sub-Con. Assessment, "A" Agreed, "C" Cancelled.
QList<Status> costStatuses();
// The text of a status code in a list; empty for a code that is not in it.
QString statusText(const QList<Status> &statuses, const QString &code);

// The labels of a type for the eight amounts and IMPACT, by field name, without trailing
// blanks; all empty when the type does not exist.
QMap<QString, QString> labels(Database &db, const QString &type);

struct SheetKey {
    QString madeby;
    QString type;
    QString queryno;
};

struct Details {
    QMap<QString, qint64> amounts; // by field name, in hundredths
    QString valueStatus;           // one character, blank when none
    QString costStatus;
    QString impact; // plain text, as typed
};

// The figures of a sheet; nothing when the sheet does not exist.
std::optional<Details> load(Database &db, const SheetKey &key);

enum class SaveResult { Saved, Changed, Gone };
struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    // Changed: the figures as the other user stored them.
    std::optional<Details> theirs;
};
// Stores an edit of the named fields (amount fields, VALUESTATU, COSTSTATUS, IMPACT) of a sheet
// in one write: those in which `edited` differs from `original` (the figures as the screen first
// showed them); the others keep what is stored. `asRead` holds the figures as they were read when
// editing began, or the other user's version that the user chose to store the edit over: when
// another user has changed a named field since, nothing is stored and the result is Changed.
// Gone when the sheet does not exist (any more). An amount that does not fit N(12,2) throws
// FieldOverflowError and nothing is stored.
SaveOutcome save(Database &db, const SheetKey &key, const Details &asRead, const Details &original,
                 const Details &edited, const QStringList &fields);

// The eight amounts are N(12,2): in hundredths, up to 999,999,999.99 either way.
inline constexpr int amountDecimals = 2;
inline constexpr qint64 maxAmount = 99999999999; // 999,999,999.99

} // namespace FinancialDetails
