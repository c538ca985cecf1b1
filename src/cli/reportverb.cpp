/*
 * Writes a register report, a company list or a sheet of labels to a PDF file. The layout name
 * decides the path: a name in the register table gives report columns and leads to registerJob,
 * which walks the selected sheets, and the other names lead to companyJob, which gathers company
 * records. Both return a ReportJob that the verb writes to the working path of an OutputFile and
 * then commits. Option mistakes that need no project are found before the session starts, and the
 * target is checked before the data is read.
 */
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/outputfile.h"
#include "cli/progressline.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/companies/companies.h"
#include "core/querytypes/querytypes.h"
#include "core/querytypes/reporttitles.h"
#include "reports/companylists.h"
#include "reports/registerselection.h"
#include "reports/reportjob.h"
#include "reportwriter/reportpainter.h"

#include <QDir>

#include <optional>

using namespace RegisterSelection;

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli report --project DIR --layout NAME [selection] --pdf FILE\n"
    "       tollivant-cli report --project DIR --layout COMPANY|COMPDETL --pdf FILE\n"
    "       tollivant-cli report --project DIR --layout LABELS --company REF --pdf FILE\n"
    "\n"
    "Writes a report of the project in DIR to the PDF file FILE (written beside it and\n"
    "renamed, so that a report that fails leaves no half-written file).\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --layout NAME       PRNQSHT (register, simple), PRNQSHT-FULL (register, full),\n"
    "                      PRNFININT (internal financial), PRNFINEXT (external, cost only),\n"
    "                      PRNFINVAL (external, value only); COMPANY, COMPDETL (company lists),\n"
    "                      LABELS (a sheet of address labels of one company)\n"
    "  --pdf FILE          the PDF file to write\n"
    "  --company REF       the company of the LABELS\n"
    "\n"
    "The register layouts take the selection of the Print Query Sheets screen:\n");

// Ties a layout name as typed on the command line to the report columns it prints. The lookup and
// the list of names in the refusal both walk the table below, so a new register layout needs one
// entry there and a line in the help.
struct RegisterLayout {
    const char *name;
    ReportColumns columns;
};
const RegisterLayout registerLayouts[] = {
    {"PRNQSHT", ReportColumns::SimpleNonFinancial},
    {"PRNQSHT-FULL", ReportColumns::FullNonFinancial},
    {"PRNFININT", ReportColumns::InternalFinancial},
    {"PRNFINEXT", ReportColumns::ExternalCost},
    {"PRNFINVAL", ReportColumns::ExternalValue},
};
QStringList companyLayouts() {
    return {CompanyLists::summaryLayout, CompanyLists::detailLayout, CompanyLists::labelLayout};
}

// The comparison is exact, so the caller passes the name in upper case. No value means that the
// name is not a register layout, not yet that it is wrong: it may still be a company layout.
std::optional<ReportColumns> registerColumns(const QString &layout) {
    for (const RegisterLayout &l : registerLayouts) {
        if (layout == QLatin1StringView(l.name))
            return l.columns;
    }
    return std::nullopt;
}

QStringList layoutNames() {
    QStringList names;
    for (const RegisterLayout &l : registerLayouts)
        names << QString::fromLatin1(l.name);
    return names + companyLayouts();
}

// The register report as the screen produces it: the selection walked, then the layout of the
// chosen report columns over the sheets that passed, with the type's description as the top
// line and the criterion's remembered title as the second.
ReportJob registerJob(CliSession &session, Database &db, const QCommandLineParser &parser,
                      ReportColumns columns, ProgressLine &progress) {
    const SelectionOptions::Selection selection = SelectionOptions::read(parser, db, session.sv);
    const Criteria &c = selection.criteria;
    // The as-at date of the selection becomes the session's date before the report is put
    // together, so that a report for a past day does not carry today's.
    session.sv.date = c.asAt;

    qint64 walked = 0;
    progress.set(QStringLiteral("Compiling Data..."));
    // The columns are chosen before the walk because they decide which fields are asked for; a
    // column added to a layout needs its field in printedFields too.
    std::shared_ptr<SheetRows> rows = selectRows(
        db, c, printedFields(columns), [&](const QString &madeby, const QString &queryno) {
            // The text is renewed for sheets 1, 513, 1025 and so on: the first shows at once that
            // the walk has begun, and the rest are spared the cost of building a string and taking
            // the lock.
            if (++walked % 512 == 1)
                progress.set(QStringLiteral("Compiling Data: %1 %2").arg(madeby, queryno));
            return true;
        });
    // The count is padded on the left to ten places, so 42 comes out after eight blanks.
    progress.set(QStringLiteral("Extracted:%1 Records").arg(rows->size(), 10));

    ReportParameters parameters;
    parameters.type = c.type;
    parameters.originator = c.originator;
    parameters.topLine = QueryTypes::description(db, c.type);
    parameters.secondLine =
        QueryTypes::reportTitle(db, c.type, criterionLetter(selection.criterion));
    parameters.fullForm = detailFlag(columns);
    parameters.excludeDealtWith = c.excludeDealtWith;
    // The record list is empty because a register report takes its data from the sheets set below.
    ReportContext report = CompanyLists::reportContext(session.context, {});
    // The rows are handed over here; rows must not be used after this line, which is why the count
    // is shown earlier.
    report.sheets = std::move(rows);
    report.parameters = parameters;
    return ReportJob::named(layoutName(columns), std::move(report));
}

// Only the labels need a company reference, and they print that one company; the other company
// layouts take every company of the project.
ReportJob companyJob(CliSession &session, Database &db, const QString &layout,
                     const QCommandLineParser &parser) {
    QList<Record> records;
    if (layout == CompanyLists::labelLayout) {
        const QString ref = upperCase(parser.value(QStringLiteral("company")).trimmed());
        if (ref.isEmpty())
            Cli::usageError(QStringLiteral("--layout LABELS needs --company REF"));
        // The length is tested first, so that a reference longer than the field is refused without
        // being looked up. The message quotes the text as typed, not the upper-case form.
        if (ref.size() > Schema::companyRefWidth || !Companies::exists(db, ref))
            Cli::refuse(QStringLiteral("--company: there is no company '%1' in this project")
                            .arg(parser.value(QStringLiteral("company"))));
        records = CompanyLists::labelRecords(CompanyLists::labelCompany(db, ref), true, {});
    } else {
        records = CompanyLists::allCompanies(db);
    }
    return ReportJob::named(layout, CompanyLists::reportContext(session.context, records));
}

} // namespace

namespace Verbs {

int report(const QStringList &words) {
    VerbCommand command(QStringLiteral("report"), help + SelectionOptions::help());
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("layout"), QString(), QStringLiteral("NAME")},
                               {QStringLiteral("pdf"), QString(), QStringLiteral("FILE")},
                               {QStringLiteral("company"), QString(), QStringLiteral("REF")}});
    SelectionOptions::add(command.parser);
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    // Layout names may be typed in either case: " prnqsht " becomes PRNQSHT before it is looked
    // up.
    const QString layout = command.required(QStringLiteral("layout")).trimmed().toUpper();
    const QString pdf = command.required(QStringLiteral("pdf"));

    const std::optional<ReportColumns> columns = registerColumns(layout);
    // A name is wrong only when both lists lack it; the refusal then names the layouts of both.
    if (!columns && !companyLayouts().contains(layout))
        Cli::refuse(QStringLiteral("--layout: there is no layout '%1'; the layouts are %2")
                        .arg(command.parser.value(QStringLiteral("layout")),
                             layoutNames().join(QStringLiteral(", "))));
    // The company layouts do not read the selection, so a selection option with one of them is
    // refused rather than ignored.
    if (!columns && SelectionOptions::anyGiven(command.parser))
        Cli::usageError(QStringLiteral("the selection options are for the register layouts, "
                                       "not %1")
                            .arg(layout));
    if (columns && command.parser.isSet(QStringLiteral("company")))
        Cli::usageError(QStringLiteral("--company is for the LABELS layout"));

    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();
    // Made before the data is read, so that a target that cannot be written is refused at once and
    // not after a long walk through the register.
    OutputFile output(pdf);

    // When a step below throws, the destructor clears this line and joins its thread during
    // unwinding, before the error is printed.
    ProgressLine progress;
    const ReportJob job = columns ? registerJob(session, db, command.parser, *columns, progress)
                                  : companyJob(session, db, layout, command.parser);
    progress.set(QStringLiteral("Writing the pages"));
    QString problem;
    int pageCount = 0;
    // The problem may name the temporary file, which the user never asked for, so its path is
    // replaced by the target's.
    if (!job.writePdf(output.workingPath(), &problem, &pageCount))
        Cli::refuse(problem.replace(output.workingPath(), output.target()));
    // Until this call the target is untouched; a failure in writing leaves before it, so an
    // earlier report of the same name is kept.
    output.commit();
    progress.finish();
    CliOut::out(QStringLiteral("%1: %2 pages\n")
                    .arg(QDir::toNativeSeparators(output.target()))
                    .arg(pageCount));
    return Cli::Success;
}

} // namespace Verbs
