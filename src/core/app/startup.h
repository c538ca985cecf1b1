#pragma once

#include <QStringList>

class FileLock;
class Ui;
struct SharedValues;

// The steps of start-up that need no screen.
namespace Startup {
// Reads the command line, gives the shared values their start-up values, seeds the per-user
// program folder of an installed program, moves an old settings file into the program folder and
// reads the settings file. False when start-up must not go on (a -I option that leaves no
// working day; the refusal has been shown).
bool prepare(SharedValues &values, Ui &ui, const QStringList &arguments,
             const QStringList &installedPrinters);
// Takes the single-instance file for the whole run. When another copy of the program holds it,
// shows "Unable to Access ..." and returns false.
bool takeSingleInstance(const SharedValues &values, Ui &ui, FileLock &instance);
} // namespace Startup
