#pragma once

#include "storage/record.h"

#include <QMap>
#include <QString>
#include <optional>

// What a new query type starts with. Codes are compared as blank-padded three-character texts:
// "exactly" means the whole code matches (a two-letter code has a blank third character),
// "begins with" that the first two letters match whatever follows.
namespace QueryTypes {

// The description proposed when the code field is left: "CVI", "RFI" and "SI" exactly, codes
// beginning with "SQ", "TQ" or "AI". No value for any other code (the description stays).
std::optional<QString> defaultDescription(const QString &code);

// The labels a new type gets: the twelve sheet labels of the first matching code group (exactly
// "RFI", "TQ", "SQ", "CVI", beginning with "SI", any other code) and the eight financial labels.
// Every label not named here (IMPACT, ACTIVITY, REVNO) is empty.
QMap<QString, QString> defaultLabels(const QString &code);

// The row of a new type: CODE, DESC, the default labels; narratives empty, every flag false.
Record newType(const QString &code, const QString &description);

// The caption of a sheet label field in the screen design (MADEBY "Originator", QUERYNO
// "Query No", ..., ACTIONBY "Further Action By"): shown beside each label on the type screen and
// wherever a sheet's type gives no label (the sheet editor without a sheet, the reports). The
// empty text for any other field.
QString designCaption(const QString &field);

} // namespace QueryTypes
