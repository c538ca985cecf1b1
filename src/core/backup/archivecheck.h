#pragma once

#include <QString>

// A check of an archive made by the archiver before it takes the place of a backup: the file
// must be a whole zip archive (its end record where it belongs, the central directory complete
// and ending where the end record begins, each entry's local header in place) that lists the
// named file at its top level. A copy cut short loses its end record and fails.
namespace ArchiveCheck {

// True when `archive` passes the check and lists `fileName` (letter case ignored).
bool listsFile(const QString &archive, const QString &fileName);

} // namespace ArchiveCheck
