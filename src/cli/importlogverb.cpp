/*
 * Runs the command that imports a query log into a project's register. It opens the project,
 * previews the log to get its headings, and builds a mapping from columns to fields, which options
 * on the command line then override piece by piece. The same mapping goes either to a dry run or
 * to the real import, which report refused rows through a callback while they work. Cut texts,
 * companies and the totals are printed afterwards, and the mapping is saved only once sheets have
 * really been added.
 */
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/logimport/logimport.h"
#include "core/logimport/logtable.h"
#include "core/logimport/savedmappings.h"
#include "core/querytypes/querytypes.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli import-log --project DIR --file F [--sheet NAME] [--type T]\n"
    "           [--originator R] [--date-format dd/mm/yyyy|mm/dd/yyyy|iso] [--mapping M]\n"
    "           [--add-companies] [--dry-run]\n"
    "\n"
    "Imports an existing query log (a .csv or .xlsx file) into the register of the project in\n"
    "DIR: every row below the column headings becomes a query sheet, in one transaction. Each\n"
    "row that is refused is printed as one line, \"row N: reason\"; the last line tells how many\n"
    "sheets were added. With --dry-run nothing is stored.\n"
    "\n"
    "  --project DIR        the project's data folder\n"
    "  --file F             the log: .csv (separator , ; or tab; UTF-8 or Windows-1252) or .xlsx\n"
    "  --sheet NAME         the sheet of a workbook (default: the first)\n"
    "  --type T             the query type of rows that name none\n"
    "  --originator R       the originator (a company reference) of rows that name none\n"
    "  --date-format F      how the log writes its dates (default: guessed from the log, else\n"
    "                       the project's date format)\n"
    "  --mapping M          which column fills which field, \"column=field; ...\" (a column by "
    "its\n"
    "                       heading, number or letter), or a file that holds that text. Without\n"
    "                       it the mapping saved with the project for logs of the same headings\n"
    "                       is used, else the one guessed from the headings.\n"
    "  --add-companies      add the companies the log names that the register does not hold\n"
    "                       (without it their sheets carry the reference alone)\n"
    "  --dry-run            tell what the import would do, and store nothing\n"
    "\n"
    "The fields: number, originator, type, raised, issued, due, answered, closed, otherref,\n"
    "details, further, actionees, furtherby, response, remarks, dealtwith, valueest, valuerpt,\n"
    "valuecli, valueagr, valuestatus, costest, costrpt, costsub, costagr, coststatus, impact,\n"
    "ignore.\n");

} // namespace

namespace Verbs {

int importLog(const QStringList &words) {
    VerbCommand command(QStringLiteral("import-log"), help);
    // The last two entries have no value name, which makes them plain switches; the others take a
    // value.
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("file"), QString(), QStringLiteral("F")},
                               {QStringLiteral("sheet"), QString(), QStringLiteral("NAME")},
                               {QStringLiteral("type"), QString(), QStringLiteral("T")},
                               {QStringLiteral("originator"), QString(), QStringLiteral("R")},
                               {QStringLiteral("date-format"), QString(), QStringLiteral("F")},
                               {QStringLiteral("mapping"), QString(), QStringLiteral("M")},
                               {QStringLiteral("add-companies"), QString()},
                               {QStringLiteral("dry-run"), QString()}});
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString file = command.required(QStringLiteral("file"));
    const QCommandLineParser &p = command.parser;
    // Stays empty when the option is absent, which is how the code further down knows to keep the
    // date format of the starting mapping.
    std::optional<LogDates::Format> dateFormat;
    if (p.isSet(QStringLiteral("date-format"))) {
        dateFormat = LogDates::fromName(p.value(QStringLiteral("date-format")));
        if (!dateFormat)
            Cli::usageError(QStringLiteral("--date-format is dd/mm/yyyy, mm/dd/yyyy or iso"));
    }
    const bool dryRun = p.isSet(QStringLiteral("dry-run"));

    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();
    // A dry run is let through on a view-only project, since it stores nothing; only a real import
    // is refused.
    if (!dryRun && session.sv.viewOnly())
        Cli::refuse(QStringLiteral("The project's database is newer than this program: it can "
                                   "only be read"));

    // Upper-cased before the lookup, so "tq" and " TQ " are both looked for as "TQ". An empty type
    // skips the check and leaves the default type to the starting mapping.
    const QString type = upperCase(p.value(QStringLiteral("type")).trimmed());
    if (!type.isEmpty() && !QueryTypes::exists(db, type))
        Cli::refuse(
            QStringLiteral("--type: there is no query type '%1' in this project").arg(type));
    const QString originator = p.value(QStringLiteral("originator")).trimmed();

    // The labels for the chosen type serve as further names for fields when the preview looks for
    // the heading row, so the type has to be settled before the log is read.
    const QHash<QString, LogField> aliases = LogMappings::typeLabels(db, type);
    const LogTable::Preview preview = LogTable::preview(file, p.value(QStringLiteral("sheet")),
                                                        LogTable::headingSearchRows, aliases);
    if (!preview.ok())
        Cli::refuse(QStringLiteral("%1: %2").arg(CliOut::shownPath(file), preview.problem));

    bool saved = false;
    // The starting point for every run, even with --mapping: it also supplies the default type,
    // default originator and date format, which that option does not touch.
    LogMapping mapping =
        LogImport::startingMapping(db, session.sv.datalocation, preview.headings, preview.rows,
                                   type, session.sv.usDateFormat, &saved);
    // Replaces the columns alone. The option's value is first tried as a file name; if it is not a
    // file that can be opened, the value itself is parsed as the mapping text.
    if (p.isSet(QStringLiteral("mapping"))) {
        QString text = p.value(QStringLiteral("mapping"));
        QFile mappingFile(text);
        if (QFileInfo(text).isFile() && mappingFile.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(mappingFile.readAll());
        QString problem;
        // Parsed against the headings of the preview, because a mapping may name a column by its
        // heading. The dereference below relies on Cli::usageError not returning.
        const std::optional<QList<LogField>> columns =
            LogMappings::parse(text, preview.headings, &problem);
        if (!columns)
            Cli::usageError(QStringLiteral("--mapping: ") + problem);
        mapping.columns = *columns;
    }
    // Given options win over the starting mapping, and absent ones leave its values alone. Since
    // the whole mapping is saved at the end, the values set here are saved with it.
    if (!type.isEmpty())
        mapping.defaultType = type;
    if (!originator.isEmpty())
        mapping.defaultOriginator = originator;
    if (dateFormat)
        mapping.dateFormat = *dateFormat;

    // Printed before the import begins, so the mapping is seen even when the import then fails.
    // Both texts go in with one arg call, so a percent sign in a heading is not taken for a place
    // marker.
    CliOut::errorRaw(QStringLiteral("%1: %2\n")
                         .arg(saved ? QStringLiteral("mapping (saved)") : QStringLiteral("mapping"),
                              LogMappings::text(mapping.columns, preview.headings)));

    ProgressLine progress;
    LogImport::Options options;
    options.addCompanies = p.isSet(QStringLiteral("add-companies"));
    // Refused rows are printed as they are reported, so some may already be out when the import as
    // a whole fails.
    options.onRefused = [](const LogImport::RowNote &note) {
        CliOut::out(LogImport::lineOf(note) + u'\n');
    };
    // Holds a reference to progress, which must therefore outlive the import call below.
    options.progress = [&progress](qint64 row) {
        progress.set(QStringLiteral("Reading row %1").arg(row));
    };
    // Names the same file and sheet as the preview, because the mapping was worked out from the
    // headings found there.
    const LogImport::Source source{file, p.value(QStringLiteral("sheet"))};
    const LogImport::Result result = dryRun ? LogImport::dryRun(db, source, mapping, options)
                                            : LogImport::run(db, source, mapping, options);
    progress.finish();
    if (!result.ok())
        Cli::refuse(QStringLiteral("%1: %2").arg(CliOut::shownPath(file), result.problem));
    // These rows were imported with a text shortened, so they are listed apart from the refused
    // ones. The text is filled in last, so a marker such as %1 within it stays as it is.
    for (const LogImport::RowNote &cut : result.cuts)
        CliOut::out(QStringLiteral("row %1: (imported) %2\n").arg(cut.row).arg(cut.text));
    // One list serves both messages: with --add-companies it tells what was or would be added,
    // without it which companies the register lacks.
    QStringList companies;
    for (const LogCompany &c : result.newCompanies)
        companies << QStringLiteral("%1 (%2)").arg(c.ref, c.name);
    if (!companies.isEmpty() && options.addCompanies)
        CliOut::out(QStringLiteral("%1 %2 companies: %3\n")
                        .arg(dryRun ? QStringLiteral("would add") : QStringLiteral("added"))
                        .arg(companies.size())
                        .arg(companies.join(QStringLiteral(", "))));
    else if (!companies.isEmpty())
        CliOut::out(QStringLiteral("%1 companies are not in the register (--add-companies adds "
                                   "them): %2\n")
                        .arg(companies.size())
                        .arg(companies.join(QStringLiteral(", "))));
    CliOut::out(QStringLiteral("%1 %2 sheets, %3 rows refused\n")
                    .arg(dryRun ? QStringLiteral("would add") : QStringLiteral("added"))
                    .arg(result.added)
                    .arg(result.refusedCount));
    // A dry run, or a log whose rows were all refused, leaves the saved mapping as it was. Failing
    // to save is only reported: the sheets are already in the register, so the command still ends
    // with success.
    if (!dryRun && result.added > 0) {
        QString problem;
        if (!SavedMappings::save(session.sv.datalocation, preview.headings, mapping, &problem))
            CliOut::error(problem);
    }
    return Cli::Success;
}

} // namespace Verbs
