#pragma once

#include <QString>

struct SharedValues;

// Where the outside programs are: the archiver ARKVO (`zippath` + `zipexe`) and the mail
// program (`smtpprog`). The program file names the program folder offers are "arkvo" and
// "mailsend" ("ARKVO.EXE" and "MAILSEND.EXE" on Windows); a recorded name is matched without
// regard to letter case.
namespace ToolLocations {

// "arkvo" ("ARKVO.EXE" on Windows): the archiver that comes with the program.
QString archiverFileName();
// "mailsend" ("MAILSEND.EXE" on Windows).
QString mailProgramFileName();

// The real path of an existing file named `path` (its file name matched without regard to
// letter case); empty when there is none or it is a folder.
QString existingFile(const QString &path);

// Everything up to and including the last separator or drive colon, and the rest.
QString folderPart(const QString &path);
QString filePart(const QString &path);

// The archiver file `zippath` + `zipexe` as it exists; empty when there is none.
QString archiverPath(const SharedValues &sv);

// The file `name` as it exists in the program folder or else in one of the folders of the
// programs shipped with Tollivant (shippedProgramFolders(): the folder of an installed program
// file, and <prefix>/lib/tollivant/); empty when there is none.
QString shippedProgram(const SharedValues &sv, const QString &name);

// When `zippath` + `zipexe` does not exist but shippedProgram() finds the archiver, `zippath`
// becomes its folder and `zipexe` its name. True when the archiver file exists afterwards. The
// settings file is not rewritten here.
bool presetArchiver(SharedValues &sv);

// When `smtpprog` is not an existing file but shippedProgram() finds the mail program,
// `smtpprog` becomes that file.
void presetMailProgram(SharedValues &sv);

} // namespace ToolLocations
