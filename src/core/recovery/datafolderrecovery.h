#pragma once

#include <QString>
#include <QStringList>

// Putting a data folder right after a run that did not end as it should (a crash, a kill, a lost
// connection): a restore stopped before or after its database files were swapped, and the working
// folders and temporary files that backups, restores and the archiver of runs no longer alive
// left behind. Called at start-up and before any project is opened, by the program and by every
// tool that opens a data folder.
//
// Each backup and restore holds an OS file lock on a file inside its working folder for as long
// as it runs, and the archiver one beside its temporary files; what nobody holds belongs to a run
// that is no longer alive. What a live run holds (another copy's or this process's own) is left
// alone.
namespace DataFolderRecovery {

enum class Action {
    NothingToDo,      // nothing to put right
    LeftoversRemoved, // only working folders or temporary files of dead runs were removed
    RestoreUndone,    // a restore had not completed: the kept database files went back
    RestoreFinished,  // a restore had completed: the database files it had kept were removed
    KeptFilesLeft,    // an earlier version's interrupted restore kept database files, and the
                      // folder holds a database too: both are left as they are (see message)
    Busy,             // a restore of another copy is at work, or waits while another copy has
                      // the project open: nothing was changed; the project must not be opened
    Failed,           // a restore's kept files could not be put back (the folder cannot be
                      // written, a file is held): the project must not be opened
};

struct Result {
    Action action = Action::NothingToDo;
    // One or two sentences for a message or a log, naming the folder; empty for NothingToDo.
    QString message;
    // The working folders and files removed, for logs and tests.
    QStringList removed;
    // False for Busy and Failed: opening the project now would show a database that is missing
    // or half restored.
    bool canOpen() const { return action != Action::Busy && action != Action::Failed; }
};

// Puts the data folder `folder` right (see above). Never throws.
Result putRight(const QString &folder);

} // namespace DataFolderRecovery
