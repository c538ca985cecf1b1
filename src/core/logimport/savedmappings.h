#pragma once

#include "core/logimport/logmapping.h"

#include <QString>
#include <QStringList>
#include <optional>

// The mappings used for earlier imports, kept with the project in a file of its data folder so
// that the next log of the same shape (the same column headings) is read the same way on every
// workstation.
namespace SavedMappings {

// The file in the data folder.
QString fileName();
// The shape of a log: its headings in their normal form.
QString shapeOf(const QStringList &headings);

// The mapping saved for logs of this shape; none when there is none (or the file is unreadable).
std::optional<LogMapping> find(const QString &dataFolder, const QStringList &headings);
// Saves (or replaces) the mapping of this shape; the file is written beside and renamed. False,
// with the reason, when it cannot be written.
bool save(const QString &dataFolder, const QStringList &headings, const LogMapping &mapping,
          QString *problem);

} // namespace SavedMappings
