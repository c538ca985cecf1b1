/*
 * Carries out the backup and restore verbs of the command line. Each takes its options, opens the
 * project in a CliSession, checks the typed folder and the archiver, and only then hands over to
 * Backup::run or Restore::run while a progress line is shown. The session's Ui stands in for the
 * user: it holds the script output from which backup explains a failure, and the answer that
 * restore needs. Success prints one line, and a step that cannot go on ends in Cli::refuse.
 */
#include "base/pathprocs.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/app/toollocations.h"
#include "core/backup/backup.h"
#include "core/backup/restore.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString backupHelp = QStringLiteral(
    "Usage: tollivant-cli backup --project DIR --to FOLDER\n"
    "\n"
    "Backs the project in DIR up into FOLDER as the Back-Up Data screen does, without its\n"
    "pauses: one archive {project}(Tollivant).ZIP made by the archiver from a consistent copy\n"
    "of the data folder (other copies of the program may go on working). An earlier backup in\n"
    "FOLDER is replaced only by a whole new one. Prints the archive's path.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --to FOLDER         the backup folder (it must exist)\n");

const QString restoreHelp = QStringLiteral(
    "Usage: tollivant-cli restore --project DIR --from FOLDER\n"
    "\n"
    "Restores the project in DIR from its archive {project}(Tollivant).ZIP in FOLDER as the\n"
    "Restore Data screen does, without its pauses and without asking: the project must not be\n"
    "open in any copy of the program. The database files are kept aside until the restored\n"
    "database opens, and put back when it does not.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --from FOLDER       the folder that holds the backup\n");

// The backup folder as typed, made absolute, in the form the backup steps use.
QString backupFolder(const QString &typed) {
    // A relative folder counts from the current directory: "copies" typed in /work becomes
    // /work/copies before Backup::backupFolder gives it its final form.
    const QString folder = Backup::backupFolder(
        QDir::toNativeSeparators(QDir::current().absoluteFilePath(typed.trimmed())));
    if (!QFileInfo(fileSystemPath(folder)).isDir())
        Cli::refuse(QStringLiteral("The folder %1 does not exist").arg(CliOut::shownPath(folder)));
    return folder;
}

// As the utilities screen checks before it opens either screen.
void requireArchiver(CliSession &session) {
    // The path is asked for only once presetArchiver has succeeded; either one failing refuses the
    // verb before any archive work starts.
    if (!ToolLocations::presetArchiver(session.sv) ||
        ToolLocations::archiverPath(session.sv).isEmpty())
        Cli::refuse(QStringLiteral("Can't back-up Without ARKVO: %1 Needs to know the location "
                                   "of the ARKVO program")
                        .arg(session.sv.systemname));
}

void openProject(CliSession &session, const QString &projectFolder) {
    // Both verbs share this order: the session starts, gets its folder and prepares it, and the
    // database is checked before the project is opened.
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    session.openProject();
}

// The last line the script printed, for the refusal of a step that did not work.
QString lastScriptLine(const CliUi &ui) {
    const QStringList lines =
        QString::fromLocal8Bit(ui.scriptOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Searches from the end, passing over blank lines, the pause prompt and lines that start with
    // stars. After "Disk full", "*** End" and "Press Continue" the result is "Disk full".
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("Press Continue")) &&
            !line.startsWith(QStringLiteral("***")) && !line.startsWith(QStringLiteral("**")))
            return line;
    }
    // With no usable line the result is empty, and backup then refuses without a reason after its
    // message.
    return {};
}

} // namespace

namespace Verbs {

int backup(const QStringList &words) {
    VerbCommand command(QStringLiteral("backup"), backupHelp);
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("to"), QString(), QStringLiteral("FOLDER")}});
    // When parse returns false there is nothing left to do, and the verb ends as a success without
    // opening a project.
    if (!command.parse(words))
        return Cli::Success;
    // Both options are taken before the session exists, so no project has been opened when one is
    // missing.
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString typedTarget = command.required(QStringLiteral("to"));

    CliSession session;
    openProject(session, projectFolder);
    const QString target = backupFolder(typedTarget);
    requireArchiver(session);

    ProgressLine progress;
    progress.set(QStringLiteral("Backing up"));
    const Backup::Outcome outcome = Backup::run(session.context, target);
    // Ends the progress line before the refusal or the path is printed.
    progress.finish();
    switch (outcome) {
    case Backup::Outcome::Completed:
        break;
    case Backup::Outcome::Unsuccessful: {
        const QString why = lastScriptLine(session.ui);
        Cli::refuse(why.isEmpty() ? QStringLiteral("Back-Up Unsuccessful")
                                  : QStringLiteral("Back-Up Unsuccessful: ") + why);
    }
    default:
        // The refusal has been shown.
        Cli::refuse({});
    }
    // The name is joined on without a separator, so target has to end with one: /save/ and project
    // Bridge give /save/Bridge(Tollivant).ZIP.
    CliOut::out(CliOut::shownPath(target + Backup::archiveName(session.sv.project)) +
                QLatin1Char('\n'));
    return Cli::Success;
}

int restore(const QStringList &words) {
    VerbCommand command(QStringLiteral("restore"), restoreHelp);
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("from"), QString(), QStringLiteral("FOLDER")}});
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString typedSource = command.required(QStringLiteral("from"));

    CliSession session;
    openProject(session, projectFolder);
    const QString source = backupFolder(typedSource);
    requireArchiver(session);

    // The command line asked for the restore; the program's end after it means nothing here.
    session.ui.agreeTo(QStringLiteral("Restore Data from Back-up"));
    session.ui.mute(QStringLiteral("You Now Have To Exit and ReLoad"));
    QString result;
    ProgressLine progress;
    progress.set(QStringLiteral("Restoring"));
    // Restore::run may leave through ProgramEnd instead of returning. By then its callback may
    // have stored the outcome, so the exception is dropped and result alone decides; other
    // exceptions pass through.
    try {
        Restore::run(session.context, source, [&](const QString &text) { result = text; });
    } catch (const ProgramEnd &) {
    }
    progress.finish();
    // The comparison needs the exact text that Restore::run reports, so a change of wording there
    // must be made here too. If the callback was never called, result is still empty and counts as
    // a failure.
    if (result != u"Restore Completed")
        Cli::refuse({}); // refused, or unsuccessful: the Ui has said why
    CliOut::out(result + QLatin1Char('\n'));
    return Cli::Success;
}

} // namespace Verbs
