#pragma once

class AppContext;

// The loop over project databases: the workstation's project list, the lock test, the offer to
// create a database, the structure check, the folders the program needs, the main menu, and back
// to the list. It ends only by ending the program (Ui::endProgram throws ProgramEnd).
class MainLoop {
public:
    explicit MainLoop(AppContext &context);

    [[noreturn]] void run();
    // One pass of the loop, from the project list to the main menu closing.
    void pass();

private:
    bool getDataLocation();
    bool refuseLockedFolder();
    void offerNewDatabase();
    void openDatabase();
    void prepareFolders();

    AppContext &m_context;
};
