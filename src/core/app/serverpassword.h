#pragma once

class Ui;

// The password of a database server login that neither the password file nor the service file
// supplies is asked through the program's Ui (typed unseen) and kept for the run only. While
// installed, every connection to a server that asks for a password asks through `ui`.
namespace ServerPassword {
void askThrough(Ui *ui);
// Stops asking through `ui` (when it is the one asked).
void stopAskingThrough(Ui *ui);
} // namespace ServerPassword
