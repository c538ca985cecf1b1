/*
 * Runs the command that writes the selected query sheets to one workbook or CSV file. The target
 * and the --figures value are checked first, so a mistake in them ends the run before the project
 * is opened. A CliSession is then taken step by step to an open database, the selection is read
 * against it, and both go with the target into RegisterExport::write. Its outcome decides between
 * a refusal with the problem text and one line giving the path and the number of sheets.
 */
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/progressline.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "reports/export/registerexport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Ends on the heading of the selection options because exportRegister appends
// SelectionOptions::help() to it.
const QString help = QStringLiteral(
    "Usage: tollivant-cli export --project DIR [selection] [--figures F] --xlsx FILE\n"
    "       tollivant-cli export --project DIR [selection] [--figures F] --csv FILE\n"
    "\n"
    "Writes the sheets of the register that the selection takes, one row each, to an Excel\n"
    "workbook or a CSV file (UTF-8, ',' between cells, ISO dates). The columns are those of\n"
    "the full register report for the type, the status and days late as at the --as-at date,\n"
    "the texts in full and the amounts. The file is written beside FILE and renamed, so that\n"
    "an export that fails leaves no half-written file.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --xlsx FILE         the workbook to write (a second sheet names the selection)\n"
    "  --csv FILE          the CSV file to write\n"
    "  --figures F         the amounts: all (default), cost, value or none\n"
    "\n"
    "The selection of the Print Query Sheets screen:\n");

// Trims and lower-cases the word before comparing, so " Cost " gives CostOnly; an absent or blank
// option means all amounts. No return follows the last statement: the function relies on
// Cli::refuse not coming back.
RegisterExport::Figures figures(const QString &given) {
    const QString name = given.trimmed().toLower();
    if (name.isEmpty() || name == u"all")
        return RegisterExport::Figures::CostAndValue;
    if (name == u"cost")
        return RegisterExport::Figures::CostOnly;
    if (name == u"value")
        return RegisterExport::Figures::ValueOnly;
    if (name == u"none")
        return RegisterExport::Figures::None;
    Cli::refuse(QStringLiteral("--figures: '%1' is none of all, cost, value and none").arg(given));
}

} // namespace

namespace Verbs {

int exportRegister(const QStringList &words) {
    VerbCommand command(QStringLiteral("export"), help + SelectionOptions::help());
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("xlsx"), QString(), QStringLiteral("FILE")},
                               {QStringLiteral("csv"), QString(), QStringLiteral("FILE")},
                               {QStringLiteral("figures"), QString(), QStringLiteral("F")}});
    SelectionOptions::add(command.parser);
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const bool xlsx = command.parser.isSet(QStringLiteral("xlsx"));
    const bool csv = command.parser.isSet(QStringLiteral("csv"));
    // Equal flags mean that both options or neither were given. Past this check exactly one is
    // set, so xlsx alone can choose the option to read and the format to write.
    if (xlsx == csv)
        Cli::usageError(QStringLiteral("give one of --xlsx FILE and --csv FILE"));
    const QString target =
        command.parser.value(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    if (target.trimmed().isEmpty())
        Cli::usageError(QStringLiteral("--%1 needs a file name").arg(xlsx ? "xlsx" : "csv"));
    RegisterExport::Request request;
    request.figures = figures(command.parser.value(QStringLiteral("figures")));

    // The order matters: the folder is set before it is prepared, and the database is checked
    // before it is opened.
    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();
    const SelectionOptions::Selection selection =
        SelectionOptions::read(command.parser, db, session.sv);
    request.criteria = selection.criteria;
    request.criterion = selection.criterion;

    ProgressLine progress;
    qint64 walked = 0;
    progress.set(QStringLiteral("Compiling Data..."));
    const RegisterExport::Outcome done = RegisterExport::write(
        db, session.sv, request, target,
        xlsx ? RegisterExport::Format::Xlsx : RegisterExport::Format::Csv,
        [&](const QString &madeby, const QString &queryno) {
            // Counts from 1, so the line changes at sheets 1, 513, 1025 and so on instead of being
            // redrawn for each sheet.
            if (++walked % 512 == 1)
                progress.set(QStringLiteral("Writing sheets: %1 %2").arg(madeby, queryno));
            return true;
        });
    progress.finish();
    if (!done.written)
        Cli::refuse(done.problem);
    QString line = QStringLiteral("%1: %2 sheets")
                       .arg(QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()))
                       .arg(done.sheets);
    // Cut cells do not make the export fail, so the success line has to tell of them.
    if (done.cutCells > 0)
        line += QStringLiteral(" (%1 cells longer than a spreadsheet cell holds were cut)")
                    .arg(done.cutCells);
    CliOut::out(line + QLatin1Char('\n'));
    return Cli::Success;
}

} // namespace Verbs
