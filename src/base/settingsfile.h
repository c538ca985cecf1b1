#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
struct SharedValues;
class Ui;

// The installation's settings file {inifile} (Tollivant.INI in the program folder): sixteen
// lines of plain text, UTF-8 without byte-order mark, separated by CR LF, no break after the last.
// Reading accepts CR LF, a lone LF and a lone CR as line breaks, takes each line up to its break
// and at most 255 characters, and decodes a line that is not valid UTF-8 as Latin-1 (files written
// in an older single-byte code page).
//
// Line  value          Line  value
//    1  datalocation      8  zippath
//    2  export_path       9  zipexe
//    3  import_path      10  lastproject
//    4  printername      11  smtpprog
//    5  graph_path       12  smtpserver
//    6  lastlocation     13  smtpname
//    7  base_path        14  smtpport
//                        15  smtpsecurity
//                        16  smtpuser
//
// Lines 14 to 16 came with the sending of reminders: a file of thirteen lines reads as before,
// with those mail settings empty, and a program that knows only thirteen lines reads the first
// thirteen of a longer file.

// The lines of the settings file as read from a device (at most sixteen; a line that is not
// there is missing from the list).
QStringList readSettingsLines(QIODevice &device);

// READ_INIFILE: datalocation becomes "MULTIPLE"; then, when the file exists, its lines are read
// into the shared values. `installedPrinters` are the names of the system's printers: a recorded
// printer that is not among them becomes "DEFAULT", and with no printers at all printername
// becomes empty. An empty base_path becomes projectsFolderFor(whereami) ({whereami}QryData/ but
// for an installed program), the archiver "PKZIP25.EXE" becomes "ARKVO.EXE". A file that cannot
// be opened gives the message "Unable to create or read CONFIG file" (title "Error"). True when
// the file was read.
bool readIniFile(SharedValues &values, Ui &ui, const QStringList &installedPrinters);

// The sixteen lines as UPDATE_INIFILE writes them. A line break inside a value becomes a blank,
// so that no value can shift the lines after it.
QStringList settingsLines(const SharedValues &values);

// UPDATE_INIFILE: writes the settings file anew. The new content is written beside the file and
// then put in its place, so a failed write (full disk, read-only folder) leaves the old file as
// it was; the result is false then.
bool updateIniFile(const SharedValues &values);

// SETPRINTER: lets the user choose a printer; on a choice printername takes its name and the
// settings file is rewritten; a cancelled choice changes nothing. Returns true.
bool setPrinter(SharedValues &values, Ui &ui);
