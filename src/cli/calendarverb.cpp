/*
 * Runs the two calendar actions of the command line: taking days off from an iCalendar file into
 * the project's holidays, and writing the due-back dates to such a file. The entry point checks
 * the words and paths first, so a bad command line ends before a session is started. It then takes
 * the session through start, folder choice, folder preparation and database check, in that order,
 * and hands it to the helper for the action. The helpers open the project themselves; a refusal
 * leaves them as a thrown Cli::Failure, so they return nothing but Success.
 */
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/calendar/holidayimport.h"
#include "core/calendarexport/duedatesexport.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli calendar import --project DIR --ics FILE [--dry-run]\n"
    "       tollivant-cli calendar export --project DIR --ics FILE\n"
    "\n"
    "import  makes the days off of an iCalendar file holidays of the project's calendar, as the\n"
    "        calendar screen's \"Import Holidays...\" does: every day of each all-day or\n"
    "        multi-day event (timed events on their local date), yearly repeats over the years\n"
    "        the calendar covers. Prints each date with its name (\"+\" new, \"=\" already a\n"
    "        holiday) and the events left out, then adds the new dates in one transaction.\n"
    "        --dry-run prints the same and adds nothing.\n"
    "export  writes the due-back dates of the open sheets to FILE as an iCalendar file, one\n"
    "        all-day event per sheet, whose UIDs stay the same from one export to the next.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --ics FILE          the iCalendar (.ics) file to read or write\n"
    "  --dry-run           (import) show what would be added, add nothing\n");

// A relative path is taken from the current folder: in /work, "days.ics" gives /work/days.ics,
// while an absolute path stays as it is. Blanks around the typed text are dropped.
QString typedPath(const QString &typed) {
    return QDir::current().absoluteFilePath(typed.trimmed());
}

// Works in two halves: prepare() gives a plan, which is printed, and apply() carries out that same
// plan. The list is already on standard output when apply() is refused.
int importHolidays(CliSession &session, const QString &file, bool dryRun) {
    Database &db = session.openProject();
    const HolidayImport::Prepared prepared = HolidayImport::prepare(db, file);
    if (!prepared.ok())
        Cli::refuse(prepared.problem);
    // Refers into `prepared`, which has to live until apply() has used the plan.
    const HolidayImport::Plan &plan = prepared.plan;
    QString text;
    // The four texts go into one arg() call, so a "%1" inside an event's name is printed as it
    // stands. A new date reads "+ 2025-12-25  Christmas Day".
    for (const HolidayImport::Entry &entry : plan.entries)
        text += QStringLiteral("%1 %2  %3%4\n")
                    .arg(entry.alreadyHoliday ? QStringLiteral("=") : QStringLiteral("+"),
                         entry.date.toString(Qt::ISODate), entry.name,
                         entry.alreadyHoliday ? QStringLiteral(" (already a holiday)") : QString());
    for (const QString &note : plan.notes)
        text += QStringLiteral("- %1\n").arg(note);
    // The dates that were holidays before are what is left of the entries: 12 entries with 9 new
    // ones give 3.
    text += QStringLiteral("New holidays: %1, holidays already: %2, events read: %3 (yearly "
                           "repeats taken for %4 to %5).\n")
                .arg(plan.newCount())
                .arg(plan.entries.size() - plan.newCount())
                .arg(plan.eventCount)
                .arg(plan.firstYear)
                .arg(plan.lastYear);
    CliOut::out(text);
    // Has to return before apply(), the step that adds the dates.
    if (dryRun) {
        CliOut::out(QStringLiteral("Dry run: nothing was added.\n"));
        return Cli::Success;
    }
    const HolidayImport::Applied applied = HolidayImport::apply(db, session.sv, plan);
    if (!applied.ok())
        Cli::refuse(applied.problem);
    CliOut::out(QStringLiteral("Holidays added: %1.\n").arg(applied.added));
    return Cli::Success;
}

// openProject() comes first because it loads the project into the shared values that write() is
// given.
int exportDueDates(CliSession &session, const QString &file) {
    Database &db = session.openProject();
    const DueDatesExport::Written written = DueDatesExport::write(db, session.sv, file);
    if (!written.ok())
        Cli::refuse(written.problem);
    CliOut::out(QStringLiteral("Due-back dates written to %1: %2.\n")
                    .arg(CliOut::shownPath(file), QString::number(written.events)));
    return Cli::Success;
}

} // namespace

namespace Verbs {

int calendar(const QStringList &words) {
    // value(0) gives an empty string when there are no words, so a missing action reaches the
    // usage error below with its own wording.
    const QString action = words.value(0);
    if (action == u"--help" || action == u"-h") {
        CliOut::out(help);
        return Cli::Success;
    }
    // usageError() throws, so past this point an action that is not import is export.
    if (action != u"import" && action != u"export")
        Cli::usageError(action.isEmpty()
                            ? QStringLiteral("import or export is required")
                            : QStringLiteral("'%1' is neither import nor export").arg(action));
    VerbCommand command(QStringLiteral("calendar ") + action, help);
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("ics"), QString(), QStringLiteral("FILE")},
                               {QStringLiteral("dry-run"), QString()}});
    if (!command.parse(words.mid(1)))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString file = typedPath(command.required(QStringLiteral("ics")));
    const bool dryRun = command.parser.isSet(QStringLiteral("dry-run"));
    // The parser takes the same options for both actions, so the one that has no meaning for
    // export is refused by hand.
    if (dryRun && action == u"export")
        Cli::usageError(QStringLiteral("--dry-run is for import only"));
    // An export may name a file that does not exist yet; an import needs one to read. isFile() is
    // false for a folder too.
    if (action == u"import" && !QFileInfo(file).isFile())
        Cli::refuse(QStringLiteral("The file %1 does not exist").arg(CliOut::shownPath(file)));

    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    return action == u"import" ? importHolidays(session, file, dryRun)
                               : exportDueDates(session, file);
}

} // namespace Verbs
