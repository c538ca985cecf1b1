#pragma once

#include <QString>

class Database;

// The short text that opens every reminder of a project, kept in the project database (the
// system parameter row "0" / "RM" of POPPM, in its memo COMMENT), so that it travels with the
// project's settings.
namespace CoveringText {

// The standard text a project starts with.
QString standard();
// The project's text, or the standard text when it has none.
QString read(Database &db);
// Stores the text (trailing blank lines dropped) in one transaction; an empty text brings the
// standard text back.
void write(Database &db, const QString &text);

} // namespace CoveringText
