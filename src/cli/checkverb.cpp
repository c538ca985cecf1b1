/*
 * Checks the database of a project and prints the result: "ok" with status 0, or what is wrong
 * with status 1. The folder is prepared first and the database inspected, and only a usable one is
 * opened for the integrity check. A structure version other than the program's is mentioned on
 * standard error and does not change the result.
 */
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "storage/database.h"
#include "storage/structurecheck.h"

#include <QDir>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli check --project DIR\n"
    "\n"
    "Opens the project in DIR as the program does (an interrupted restore or backup is put\n"
    "right first), runs a full integrity check of its database and prints \"ok\", or what is\n"
    "wrong (exit status 1).\n"
    "\n"
    "  --project DIR       the project's data folder\n");

// What is wrong, on standard output for whoever reads the result and as the one line of the
// refusal on standard error.
[[noreturn]] void fail(const QString &problem) {
    // Comes before refuse(), which throws and does not return.
    CliOut::out(CliOut::oneLine(problem) + QLatin1Char('\n'));
    Cli::refuse(problem);
}

} // namespace

namespace Verbs {

int check(const QStringList &words) {
    VerbCommand command(QStringLiteral("check"), help);
    command.parser.addOption({QStringLiteral("project"), QString(), QStringLiteral("DIR")});
    if (!command.parse(words))
        return Cli::Success;
    CliSession session;
    session.start();
    session.setProjectFolder(command.required(QStringLiteral("project")));
    session.prepareFolder();

    const QString folder = CliOut::shownPath(session.projectFolder());
    // Inspects here instead of calling requireUsableDatabase(), whose refusal would leave standard
    // output without the problem.
    const StructureCheck::Inspection found = StructureCheck::inspect(session.projectFolder());
    if (found.problem == StructureCheck::Inspection::Problem::Missing)
        fail(QStringLiteral("There is no %1 database in %2").arg(session.sv.systemname, folder));
    if (!found.usable())
        fail(StructureCheck::refusalText(session.sv.systemname, session.projectFolder(), found));

    // With false, a database that holds no project is opened and checked as well.
    Database &db = session.openProject(false);
    ProgressLine progress;
    progress.set(QStringLiteral("Checking the database"));
    const QString problem = db.integrityCheck();
    // Ends the progress line before a result or a message is printed.
    progress.finish();
    if (!problem.isEmpty())
        fail(QStringLiteral("The database in %1 is damaged: %2").arg(folder, problem));

    const QString program = session.sv.version.trimmed();
    const QString stored = StructureCheck::databaseVersion(db);
    if (stored != program) {
        // Versions are compared as numbers, so "10.0" is newer than "9.5", which a comparison of
        // texts would turn round. A database without a version is never newer and is shown as
        // "(none)".
        const bool newer = !stored.isEmpty() && stored.toDouble() > program.toDouble();
        CliOut::error(
            newer ? QStringLiteral("The database structure %1 is newer than this "
                                   "program's %2: the program opens it view only")
                        .arg(stored, program)
                  : QStringLiteral("The database structure %1 is updated to %2 when "
                                   "the program opens the project")
                        .arg(stored.isEmpty() ? QStringLiteral("(none)") : stored, program));
    }
    CliOut::out(QStringLiteral("ok\n"));
    return Cli::Success;
}

} // namespace Verbs
