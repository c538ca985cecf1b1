/*
 * Brings the shared values to their start-up state and makes sure that one copy of the program
 * runs. The command line is applied first and the settings file read last, after an old one has
 * been moved to where it is looked for. The instance lock lasts as long as the caller keeps the
 * FileLock.
 */
#include "core/app/startup.h"

#include "base/filelocks.h"
#include "base/platformpaths.h"
#include "base/settingsfile.h"
#include "base/sharedvalues.h"
#include "base/ui.h"
#include "core/app/commandline.h"

namespace Startup {

bool prepare(SharedValues &sv, Ui &ui, const QStringList &arguments,
             const QStringList &installedPrinters) {
    applyArguments(arguments, sv);
    fillStartupValues(sv);
    seedProgramFolder(programPlaces());
    sv.developmentMode = !qEnvironmentVariableIsEmpty("TOLLIVANT_DEV");
    if (!sv.fixdays.isEmpty())
        sv.inhibitdays = sv.fixdays;
    // Stops before the settings file is moved or read. An empty fixdays passes, since it names no
    // day.
    if (leavesNoWorkingDay(sv.fixdays)) {
        ui.error(noWorkingDayMessage(sv));
        return false;
    }
    moveOldSettingsFile(sv);
    readIniFile(sv, ui, installedPrinters);
    return true;
}

bool takeSingleInstance(const SharedValues &sv, Ui &ui, FileLock &instance) {
    // The instance file lies in this folder, so the folder is prepared before the lock is tried.
    prepareTempFolder(sv.tempdir);
    if (instance.tryLock(instanceFilePath(sv.tempdir), FileLock::Mode::Exclusive,
                         FileLock::Option::Truncate))
        return true;
    ui.message({QStringLiteral("Error"),
                QStringLiteral("Unable to Access %1\nIt is Probably Already Loaded\n\nLook on "
                               "Your Taskbar")
                    .arg(sv.systemname),
                Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
    return false;
}

} // namespace Startup
