/*
 * Runs the stats verb: it turns the words of the command line into one Overview::Request, opens
 * the project and prints the computed figures as JSON. The words are parsed and the project and
 * format options checked before any session exists, so a wrong command line never touches the
 * project's folder. The date and the type are read only after the project is open, because the
 * date format and the list of query types belong to it. Success is the only status returned here;
 * refusals leave through Cli::refuse or a usage error.
 */
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/overview/overviewfigures.h"
#include "core/overview/overviewjson.h"
#include "core/querytypes/querytypes.h"
#include "storage/schema.h"

#include <QJsonDocument>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli stats --project DIR [--as-at DATE] [--type T] [--format json]\n"
    "\n"
    "Prints the overview of the register of the project in DIR as a JSON object on standard\n"
    "output, with the figures of the Register Overview screen: the open sheets of each\n"
    "actionee and originator by how their answers are due (not yet due, due within 5 working\n"
    "days, overdue, no return date), the overdue answers by working days late (1-5, 6-10,\n"
    "11-20, over 20), and for every month the sheets raised and closed and the median and\n"
    "90th percentile of the working days from the issue to the actionee to each return.\n"
    "Working days are the project's week and holidays.\n"
    "\n"
    "  --project DIR       the project's data folder\n"
    "  --as-at DATE        the date the figures are as at (default: today), in the project's\n"
    "                      date format or as YYYY-MM-DD\n"
    "  --type T            one query type (default: every type)\n"
    "  --format F          json (the only format)\n");

} // namespace

namespace Verbs {

int stats(const QStringList &words) {
    VerbCommand command(QStringLiteral("stats"), help);
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("as-at"), QString(), QStringLiteral("DATE")},
                               {QStringLiteral("type"), QString(), QStringLiteral("T")},
                               {QStringLiteral("format"), QString(), QStringLiteral("F")}});
    // False means that --help was given and its text is already printed, so the verb ends with
    // success although --project is absent.
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    const QString format = command.parser.value(QStringLiteral("format")).trimmed().toLower();
    // An absent or empty value passes as the default, and case and outer blanks do not matter: "
    // JSON " is accepted. The refusal quotes the text as it was typed.
    if (!format.isEmpty() && format != u"json")
        Cli::refuse(QStringLiteral("--format: '%1' is not json")
                        .arg(command.parser.value(QStringLiteral("format"))));

    CliSession session;
    session.start();
    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();

    Overview::Request request;
    // Today stands unless --as-at replaces it below.
    request.asAt = QDate::currentDate();
    if (command.parser.isSet(QStringLiteral("as-at")))
        request.asAt = SelectionOptions::parseDate(QStringLiteral("as-at"),
                                                   command.parser.value(QStringLiteral("as-at")),
                                                   session.sv.usDateFormat);
    if (command.parser.isSet(QStringLiteral("type"))) {
        const QString typed = command.parser.value(QStringLiteral("type"));
        // The code is compared in upper case without outer blanks, so " tq " looks up TQ.
        const QString code = upperCase(withoutTrailingBlanks(typed.trimmed()));
        // The length is tested before the database is asked, so a text wider than a type code is
        // refused without a lookup.
        if (code.isEmpty() || code.size() > Schema::typeCodeWidth || !QueryTypes::exists(db, code))
            Cli::refuse(
                QStringLiteral("--type: there is no query type '%1' in this project").arg(typed));
        // Without --type the request keeps its default type, which stands for every type.
        request.type = code;
    }

    const Overview::Figures figures = Overview::compute(db, session.context.calendar(), request);
    CliOut::out(QString::fromUtf8(QJsonDocument(Overview::toJson(figures)).toJson()));
    return Cli::Success;
}

} // namespace Verbs
