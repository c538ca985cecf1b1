#pragma once

#include "base/filelocks.h"
#include "base/sharedvalues.h"
#include "cli/cliui.h"
#include "core/app/appcontext.h"

#include <QString>

class Database;

// One run of a verb as the program runs: the shared values from the settings file, the Ui of the
// command line and the application context, and the project folder the verb works on, opened the
// way the main loop opens it.
class CliSession {
public:
    CliSession();

    SharedValues sv;
    CliUi ui;
    AppContext context;

    // The start-up steps that need no window: the start-up values, the per-user program folder,
    // the settings file. The single-instance file is not taken: the command line works beside a
    // running copy of the program, each step as much alone as it needs to be.
    void start();

    // `datalocation` becomes the folder as typed (relative to the current folder), in the
    // program's form ending with a separator.
    void setProjectFolder(const QString &typed);
    QString projectFolder() const { return sv.datalocation; }
    // `doclocation` becomes the folder as typed, as the program's -P option makes it.
    void setWorkstationFolder(const QString &typed);

    // The steps of the main loop before it opens a project, in its order: the folder must exist,
    // a LOCKED.DCT that another copy holds refuses it, an interrupted restore or backup is put
    // right. Refuses (Cli::Failure) with the program's message.
    void prepareFolder();
    // Refuses when the folder holds no usable project database.
    void requireUsableDatabase();
    // Opens the project database with a shared presence lock (refused while another copy has the
    // project to itself) and loads the folder's first project into the shared values (refused
    // when there is none, unless `projectNeeded` is false). The structure is not upgraded: every
    // verb reads and writes only the columns it finds.
    Database &openProject(bool projectNeeded = true);

private:
    FileLock m_presence;
};
