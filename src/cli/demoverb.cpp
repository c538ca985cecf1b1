/*
 * Makes a new project with an invented register and adds it to the workstation's list. Options,
 * folder, list and description are checked before anything is made; then the project folder is
 * locked and the database built in a staging folder inside it. There the tables are made, the
 * structure is upgraded and the register is filled in, in that order. The finished database is
 * renamed into the project folder, and the project is listed after that. A refusal throws, and the
 * destructors of Staging and FolderHold clear away what was begun.
 */
#include "base/pathprocs.h"
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/projects/demoregister.h"
#include "core/projects/projectdetails.h"
#include "core/projects/workstationlist.h"
#include "storage/buildlock.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/structureupgrade.h"
#include "storage/tablebuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <limits>
#include <memory>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli demo --project DIR [--sheets N] [--companies N] [--seed S]\n"
    "                          [--types N] [--until DATE] [--description TEXT]\n"
    "                          [--workstation FOLDER]\n"
    "\n"
    "Makes a new project in DIR with a made-up register that looks like a real one: companies\n"
    "with addresses and response days, the standard query types, the bank holidays, and sheets\n"
    "over the two years up to DATE with actionees, recipients, ticks, comments, statuses and\n"
    "amounts. The same options and seed always give the same register. The project is added\n"
    "to this workstation's list of projects, so that the program shows it in Pick Database.\n"
    "\n"
    "  --project DIR       the new project's data folder (made when missing; it must hold no\n"
    "                      database)\n"
    "  --sheets N          the number of sheets (default 2000)\n"
    "  --companies N       the number of companies (default 40, at least 2)\n"
    "  --seed S            the seed of the made-up register (default 1)\n"
    "  --types N           the first N of the standard query types TQ, RFI, SQ, CVI, SI, AI\n"
    "                      (default 6)\n"
    "  --until DATE        the register's last day (default today)\n"
    "  --description TEXT  the project's description in the list (default: the folder's name)\n"
    "  --workstation FOLDER  the workstation folder whose list gets the project, as the\n"
    "                      program's -P option names it (default: the program's own)\n");

const QString projectTitle = QStringLiteral("Demonstration Project");

// Gives the option's value, or the fallback when the option was not typed; the fallback is not
// held against the range. Both ends of the range are allowed: with 1 to 6, "6" passes and "7" is
// refused.
qint64 number(const VerbCommand &command, const QString &option, qint64 fallback, qint64 low,
              qint64 high) {
    if (!command.parser.isSet(option))
        return fallback;
    bool ok = false;
    // Blanks around the number are accepted. Text such as "12x", or a number too big for 64 bits,
    // leaves `ok` false and is refused like one out of range.
    const qint64 value = command.parser.value(option).trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        Cli::refuse(QStringLiteral("--%1: '%2' is not a number from %3 to %4")
                        .arg(option, command.parser.value(option))
                        .arg(low)
                        .arg(high));
    return value;
}

// Builds the database through the table builder and the structure upgrade, as the program
// makes a new project's database.
class Builder : public TableBuilder::Observer {
public:
    explicit Builder(ProgressLine &progress)
        : m_progress(progress) {}
    void message(const QString &text) override { m_progress.set(text); }
    void status(int, const QString &) override {}
    // The made-up register brings its own companies.
    bool importDefaultNames() override { return false; }

private:
    // Not owned: the progress line has to outlive the builder, so demo() declares it outside the
    // block that builds.
    ProgressLine &m_progress;
};

// Returns for Built alone and throws for the other outcomes. Since refuse() does not return, no
// case runs on into the next. `problem` is used for Damaged only.
void refuseBuild(CliSession &session, TableBuilder::Outcome outcome, const QString &problem) {
    switch (outcome) {
    case TableBuilder::Outcome::Built:
        return;
    case TableBuilder::Outcome::LockExists:
    case TableBuilder::Outcome::LockFailed:
        Cli::refuse(QStringLiteral("Unable to Lock System"));
    case TableBuilder::Outcome::InUse:
        Cli::refuse(QStringLiteral("Cannot Create the Database - the Project is in use by "
                                   "another User"));
    case TableBuilder::Outcome::Damaged:
        Cli::refuse(QStringLiteral("The new database in %1 could not be made: %2")
                        .arg(CliOut::shownPath(session.projectFolder()), problem));
    // Outcomes without a case of their own are reported as a folder that cannot be written.
    default:
        Cli::refuse(QStringLiteral("The database cannot be made in %1: the folder cannot be "
                                   "written")
                        .arg(CliOut::shownPath(session.projectFolder())));
    }
}

// Opens the database just built, brings it to the current structure and closes it again. It takes
// and releases its own lock on the folder, so the caller must not hold one there at the time.
void upgradeStructure(const QString &folder) {
    BuildLock lock;
    if (lock.take(folder) != BuildLock::Result::Taken)
        Cli::refuse(QStringLiteral("Unable to Lock System"));
    auto db = ProjectDatabase::open(folder);
    // The upgrade's own messages are dropped; the caller has set a progress text for the whole
    // step.
    StructureUpgrade::run(*db, StructureCheck::databaseVersion(*db), [](const QString &) {});
    // The database is closed while the lock is still held, so the folder is not free before the
    // work on it has ended.
    db.reset();
    lock.release();
}

// The working folder of the build inside the project folder, removed with everything in it
// unless the build was put in place.
class Staging {
public:
    // `projectFolder` has to end with a separator, or the name would land beside the folder
    // instead of in it. The random 64-bit number, written in hexadecimal, keeps two runs apart.
    // Being inside the project folder lets the finished database be moved by a plain rename.
    explicit Staging(const QString &projectFolder)
        : m_path(withSeparator(projectFolder + QStringLiteral(".Tollivant-demo-") +
                               QString::number(QRandomGenerator::global()->generate64(), 16))) {
        if (!QDir().mkpath(fileSystemPath(m_path)))
            Cli::refuse(QStringLiteral("The folder %1 cannot be written")
                            .arg(CliOut::shownPath(projectFolder)));
    }
    // Runs after a success too: the database has been renamed out by then, and what is left of the
    // build goes.
    ~Staging() { QDir(fileSystemPath(m_path)).removeRecursively(); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

// The project folder held with LOCKED.DCT while the project is made; when the demo does not get
// to the end the lock goes and a folder it made goes too (it is empty again by then).
class FolderHold {
public:
    // Takes no lock yet. demo() creates the hold first, so that a refusal over an old lock file
    // already removes a folder it made.
    FolderHold(const QString &folder, bool made)
        : m_folder(folder)
        , m_made(made) {}
    ~FolderHold() {
        // The lock goes first because rmdir() removes empty folders only, and LOCKED.DCT would
        // keep the folder from being empty. For the same reason a folder in which something else
        // has appeared stays.
        m_lock.release();
        if (m_made && !m_kept)
            QDir().rmdir(fileSystemPath(m_folder));
    }
    BuildLock::Result take() { return m_lock.take(m_folder); }
    // Spares the folder alone; the lock is released in either case.
    void keep() { m_kept = true; }

private:
    QString m_folder;
    bool m_made;
    bool m_kept = false;
    BuildLock m_lock;
};

} // namespace

namespace Verbs {

int demo(const QStringList &words) {
    VerbCommand command(QStringLiteral("demo"), help);
    command.parser.addOptions(
        {{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
         {QStringLiteral("sheets"), QString(), QStringLiteral("N")},
         {QStringLiteral("companies"), QString(), QStringLiteral("N")},
         {QStringLiteral("seed"), QString(), QStringLiteral("S")},
         {QStringLiteral("types"), QString(), QStringLiteral("N")},
         {QStringLiteral("until"), QString(), QStringLiteral("DATE")},
         {QStringLiteral("description"), QString(), QStringLiteral("TEXT")},
         {QStringLiteral("workstation"), QString(), QStringLiteral("FOLDER")}});
    if (!command.parse(words))
        return Cli::Success;
    const QString typedFolder = command.required(QStringLiteral("project"));

    // The register's own starting values serve as the fallbacks for options that were not typed.
    DemoRegister made;
    // The upper limits for companies and types fit an int, so the casts lose nothing.
    made.companies = int(number(command, QStringLiteral("companies"), made.companies, 2, 99998));
    made.types = int(number(command, QStringLiteral("types"), made.types, 1, 6));
    made.sheets = number(command, QStringLiteral("sheets"), made.sheets, 0, 100000000);
    // The seed is read as a signed number from 0 up, so the conversions both ways keep its value.
    made.seed = quint64(number(command, QStringLiteral("seed"), qint64(made.seed), 0,
                               std::numeric_limits<qint64>::max()));
    // Asked once companies and types are final, as the capacity depends on both.
    if (made.sheets > made.capacity())
        Cli::refuse(QStringLiteral("--sheets: %1 companies and %2 types can number at most %3 "
                                   "sheets")
                        .arg(made.companies)
                        .arg(made.types)
                        .arg(made.capacity()));
    // Without --until the register keeps the last day it began with.
    if (command.parser.isSet(QStringLiteral("until")))
        made.until = SelectionOptions::parseDate(
            QStringLiteral("until"), command.parser.value(QStringLiteral("until")), false);

    CliSession session;
    session.start();
    // Has to come after start(), which sets the start-up values, and before the list is opened
    // from `doclocation`.
    if (command.parser.isSet(QStringLiteral("workstation")))
        session.setWorkstationFolder(command.parser.value(QStringLiteral("workstation")));
    // prepareFolder() is not called afterwards, since it refuses a missing folder and a missing
    // one is normal here.
    session.setProjectFolder(typedFolder);
    const QString folder = session.projectFolder();
    const QString shown = CliOut::shownPath(folder);
    const QFileInfo info(fileSystemPath(folder));
    if (info.exists() && !info.isDir())
        Cli::refuse(QStringLiteral("%1 is a file, not a folder").arg(shown));
    // An early answer before anything is made; the same test is repeated once the folder is
    // locked.
    if (ProjectDatabase::exists(folder))
        Cli::refuse(
            QStringLiteral("A %1 database exists already in %2").arg(session.sv.systemname, shown));

    // The workstation's list, with the refusals of Pick Database and New Project.
    std::unique_ptr<WorkstationList> list;
    // Opened before the build, so a list that cannot be used refuses at once instead of after a
    // long run. It stays open until the new entry is added.
    switch (WorkstationList::open(session.sv.doclocation, session.sv.dtafile, list)) {
    case WorkstationList::Opening::Opened:
        break;
    case WorkstationList::Opening::FolderMissing:
        Cli::refuse(QStringLiteral("Folder : %1 Does not exist: Unable to use it for the list of "
                                   "Query Registers")
                        .arg(session.sv.doclocation));
    case WorkstationList::Opening::NotAvailable:
        Cli::refuse(QStringLiteral("File: %1%2.dbc is Not Available: Unable to Access the list "
                                   "of Query Registers. It seems to be locked!")
                        .arg(session.sv.doclocation, session.sv.dtafile));
    }
    // A typed description loses its trailing blanks, so "Site A " is listed as "SITE A"; otherwise
    // the proposal comes from the folder.
    const QString description =
        command.parser.isSet(QStringLiteral("description"))
            ? upperCase(withoutTrailingBlanks(command.parser.value(QStringLiteral("description"))))
            : upperCase(ProjectDetails::proposedNumber(folder));
    // The proposal is tested as well: one of 61 characters is refused until a shorter
    // --description is typed.
    if (description.trimmed().isEmpty() || description.size() > 60)
        Cli::refuse(QStringLiteral("--description: a description has 1 to 60 characters"));
    // The list is searched for the description and for the folder now, as the entry itself is
    // added only at the very end.
    if (list->findDescription(description))
        Cli::refuse(QStringLiteral("A Project with this Description Already Exists"));
    if (list->pathListedBelow(folder))
        Cli::refuse(QStringLiteral("An Entry For This Project Already Exists"));

    // Read before mkpath() makes the folder. It decides whether a failed run removes the folder
    // again or leaves one that was there before.
    const bool madeFolder = !info.exists();
    if (madeFolder && !QDir().mkpath(fileSystemPath(folder)))
        Cli::refuse(QStringLiteral("The folder %1 cannot be made").arg(shown));
    // Nobody opens the folder while the project is made: the program refuses a locked one.
    FolderHold hold(folder, madeFolder);
    const QString lockFile = QDir(fileSystemPath(folder)).filePath(ProjectDatabase::lockFileName);
    // A lock file left behind is cleared so that take() can make its own; one that cannot be
    // removed refuses the run.
    if (!findEntryNoCase(folder, ProjectDatabase::lockFileName).isEmpty() &&
        !removeStaleLock(lockFile))
        Cli::refuse(CliOut::shownPath(lockFile) +
                    QStringLiteral(" exists: System Is Locked - Try Later"));
    switch (hold.take()) {
    case BuildLock::Result::Taken:
        break;
    case BuildLock::Result::InUse:
        Cli::refuse(QStringLiteral("Cannot Create the Database - the Project is in use by "
                                   "another User"));
    default:
        Cli::refuse(QStringLiteral("Unable to Lock System"));
    }
    // Another copy may have made one before the folder was locked.
    if (ProjectDatabase::exists(folder))
        Cli::refuse(
            QStringLiteral("A %1 database exists already in %2").arg(session.sv.systemname, shown));

    // Both outlive the block below: the builder and the fill callback use the progress line, and
    // the count of sheets is printed at the end.
    ProgressLine progress;
    qint64 written = 0;
    {
        // Declared first in the block and so destroyed last, after the database and the staging
        // lock. The block ends before `hold` does, so the staging folder is removed while the
        // project folder is still locked.
        Staging staging(folder);
        Builder builder(progress);
        TableBuilder tables(staging.path(), session.sv.whereami);
        refuseBuild(session, tables.build(builder), tables.problem());
        progress.set(QStringLiteral("Updating the structure"));
        upgradeStructure(staging.path());

        // Taken only now, because upgradeStructure() needs the lock for itself. If a later step
        // throws, `db` is destroyed before this lock, being declared after it.
        BuildLock stagingLock;
        if (stagingLock.take(staging.path()) != BuildLock::Result::Taken)
            Cli::refuse(QStringLiteral("Unable to Lock System"));
        auto db = ProjectDatabase::open(staging.path());
        // The project's number comes from the final folder, not from the staging folder with its
        // random name.
        const ProjectDetails::CreateOutcome created = ProjectDetails::createProject(
            *db, session.sv, ProjectDetails::cleanNumber(ProjectDetails::proposedNumber(folder)),
            projectTitle);
        if (created != ProjectDetails::CreateOutcome::Created)
            Cli::refuse(ProjectDetails::refusalText(created));
        // The callback tells the steps apart by name and treats an unknown one as the companies.
        // `written` holds the last count reported for "Sheets" and stays 0 when there is no such
        // report.
        made.fill(*db, [&](const QString &step, qint64 done, qint64 total) {
            if (step == u"Sheets") {
                written = done;
                progress.set(QStringLiteral("Writing sheets: %1 of %2").arg(done).arg(total));
            } else if (step == u"Indexes") {
                progress.set(QStringLiteral("Building the indexes"));
            } else {
                progress.set(QStringLiteral("Writing the companies"));
            }
        });
        // The database has to be closed before the rename, as Windows does not move a file that is
        // open.
        db.reset();
        stagingLock.release();

        // The whole database takes its place in one step.
        const QString built = ProjectDatabase::find(staging.path());
        // rename() fails when the target exists, so a database that is already there is not
        // overwritten. On a failure the staging folder is removed together with the new database.
        if (built.isEmpty() ||
            !QDir().rename(fileSystemPath(built), fileSystemPath(ProjectDatabase::newPath(folder))))
            Cli::refuse(QStringLiteral("The database could not be put in %1").arg(shown));
    }
    // From here on a folder made by this run stays, even if adding the entry fails.
    hold.keep();
    // Follows the rename, so a build that failed leaves no entry for a project that is not there.
    list->add(description, folder);
    // Ends the progress line before the result is printed.
    progress.finish();

    CliOut::out(QStringLiteral("%1: project %2 \"%3\" with %4 sheets and %5 companies, listed as "
                               "%6\n")
                    .arg(shown, session.sv.project, projectTitle)
                    .arg(written)
                    .arg(made.companies)
                    .arg(description));
    return Cli::Success;
}

} // namespace Verbs
