#pragma once

class AppContext;

// The loop over project databases: the workstation's project list, the lock test, the put-right
// of a folder left by a killed restore or backup, the offer to create a database, the structure
// check, the folders the program needs, the main menu, and back to the list. It ends only by ending
// the program (Ui::endProgram throws ProgramEnd).
class MainLoop {
public:
    explicit MainLoop(AppContext &context);

    [[noreturn]] void run();
    // One pass of the loop, from the project list to the main menu closing.
    void pass();

private:
    bool getDataLocation();
    bool refuseLockedFolder();
    // Puts the folder right after a killed restore or backup; false when the project must not
    // be opened now (the user has been told why).
    bool putFolderRight();
    void offerNewDatabase();
    void openDatabase();
    void prepareFolders();

    AppContext &m_context;
};
