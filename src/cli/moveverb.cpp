/*
 * Moves a project between its database file and a PostgreSQL server by checking the command line,
 * preparing a session on the project's folder and leaving the copying to ProjectMove. The
 * direction and the connection are checked before the session starts, so that a mistake in them is
 * told before the project folder is touched. ProjectMove reports its steps through a callback to
 * the progress line and its end through a result, which becomes either the verb's output or a
 * refusal.
 */
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/projects/projectmove.h"
#include "storage/serverconnection.h"

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli move --project DIR (--to-server CONNECTION | --to-file)\n"
    "\n"
    "Moves the project of DIR between its database file and a schema on a PostgreSQL server.\n"
    "Every table is copied in one transaction and checked (rows and a checksum of each table)\n"
    "before the data folder is switched; the old copy is kept aside until you remove it. The\n"
    "project must not be open anywhere else.\n"
    "\n"
    "  --project DIR            the project's data folder\n"
    "  --to-server CONNECTION   the server, as \"host=H port=P database=D schema=S\" (also\n"
    "                           sslmode=, user=, service=); never a password\n"
    "  --to-file                back into a database file Tollivant.DBC in DIR\n"
    "\n"
    "A server that asks for a password gets it from the password file (~/.pgpass, or the\n"
    "file PGPASSFILE names), the service file, or the environment variable PGPASSWORD (the\n"
    "PostgreSQL client library's own); the command line never asks for it.\n");

} // namespace

namespace Verbs {

// Returns success without moving anything when parse says there is nothing more to do; a failure
// leaves by exception and is given its status by the caller.
int move(const QStringList &words) {
    VerbCommand command(QStringLiteral("move"), help);
    command.parser.addOption({QStringLiteral("project"), QString(), QStringLiteral("DIR")});
    command.parser.addOption(
        {QStringLiteral("to-server"), QString(), QStringLiteral("CONNECTION")});
    command.parser.addOption({QStringLiteral("to-file"), QString()});
    if (!command.parse(words))
        return Cli::Success;
    const bool toServer = command.parser.isSet(QStringLiteral("to-server"));
    const bool toFile = command.parser.isSet(QStringLiteral("to-file"));
    // Equal flags mean both options or neither, so this one test covers the two wrong cases.
    if (toServer == toFile)
        Cli::usageError(QStringLiteral("move: give either --to-server or --to-file"));
    // Filled only for a move to the server; the move to a file never reads it.
    ServerConnection target;
    if (toServer) {
        QString problem;
        target = ServerConnection::fromWords(command.parser.value(QStringLiteral("to-server")),
                                             &problem);
        if (!problem.isEmpty())
            Cli::refuse(QStringLiteral("The connection \"%1\" is not valid. %2")
                            .arg(command.parser.value(QStringLiteral("to-server")), problem));
    }

    CliSession session;
    session.start();
    session.setProjectFolder(command.required(QStringLiteral("project")));
    session.prepareFolder();
    session.requireUsableDatabase();

    ProgressLine progress;
    // The callback holds a reference to progress, which is declared before it and outlives the
    // call that uses it.
    const auto step = [&](const QString &text) { progress.set(text); };
    const ProjectMove::Result result = toServer
                                           ? ProjectMove::toServer(session.context, target, step)
                                           : ProjectMove::toFile(session.context, step);
    // The progress line is cleared before the outcome is looked at, so that neither the result nor
    // the refusal is written onto it.
    progress.finish();
    if (result.outcome != ProjectMove::Outcome::Moved)
        Cli::refuse(result.message);
    CliOut::out(result.message + QLatin1Char('\n'));
    return Cli::Success;
}

} // namespace Verbs
