/*
 * Reminds companies of the sheets they owe an answer to, in one of three ways: print the plan,
 * write it as message files, or send it. Options that need no project are checked first, with the
 * mail options laid over the stored settings for this run. The project is then opened, the plan is
 * made from the judging date, the days ahead and today's date, and the same plan feeds whichever
 * way was chosen. The result is printed company by company before a run that stopped early is
 * refused.
 */
#include "base/text.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/clisession.h"
#include "cli/selectionoptions.h"
#include "cli/verbcommand.h"
#include "cli/verbs.h"
#include "core/reminders/mailsettings.h"
#include "core/reminders/passwordstore.h"
#include "core/reminders/reminders.h"

#include <QDir>

namespace {

const QString help = QStringLiteral(
    "Usage: tollivant-cli remind --project DIR [--as-at DATE] [--due-within N] [--dry-run]\n"
    "       [--to-file DIR] [--smtp-host H] [--smtp-port P] [--smtp-security none|starttls|tls]\n"
    "\n"
    "Reminds each actionee company of the project in DIR of the sheets it owes an answer to:\n"
    "those overdue as at the --as-at date and those due back within N working days of it. One\n"
    "message goes to each company, at the address in its e-mail field, through the mail server\n"
    "of the mail settings; each reminder sent is recorded, and a company reminded today is not\n"
    "reminded again. A company without a usable address is listed as not reminded.\n"
    "\n"
    "  --project DIR          the project's data folder\n"
    "  --as-at DATE           the date the sheets are judged at (default: today)\n"
    "  --due-within N         working days ahead that count as soon due (default: 5)\n"
    "  --dry-run              print what would be sent; send and record nothing\n"
    "  --to-file DIR          write one .eml file per company into DIR instead of sending\n"
    "  --smtp-host H          the mail server for this run\n"
    "  --smtp-port P          its port for this run\n"
    "  --smtp-security S      none, starttls or tls for this run\n"
    "\n"
    "When the mail settings name a user, the password is taken from the environment variable\n"
    "TOLLIVANT_SMTP_PASSWORD, or else from the desktop's secret store.\n");

} // namespace

namespace Verbs {

int remind(const QStringList &words) {
    VerbCommand command(QStringLiteral("remind"), help);
    command.parser.addOptions({{QStringLiteral("project"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("as-at"), QString(), QStringLiteral("DATE")},
                               {QStringLiteral("due-within"), QString(), QStringLiteral("N")},
                               {QStringLiteral("dry-run"), QString()},
                               {QStringLiteral("to-file"), QString(), QStringLiteral("DIR")},
                               {QStringLiteral("smtp-host"), QString(), QStringLiteral("H")},
                               {QStringLiteral("smtp-port"), QString(), QStringLiteral("P")},
                               {QStringLiteral("smtp-security"), QString(), QStringLiteral("S")}});
    if (!command.parse(words))
        return Cli::Success;
    const QString projectFolder = command.required(QStringLiteral("project"));
    // Values are read trimmed through this helper, so that a quoted argument with blanks around it
    // still passes the number and name checks below.
    const auto value = [&command](const char *name) {
        return command.parser.value(QString::fromLatin1(name)).trimmed();
    };
    // The default holds when the option is absent; the help text states the same number and must
    // change with it.
    int dueWithin = 5;
    if (command.parser.isSet(QStringLiteral("due-within"))) {
        bool ok = false;
        dueWithin = value("due-within").toInt(&ok);
        // toInt gives 0 for text that is no number, which would pass the range, so ok has to be
        // tested as well: "abc" and "-1" are refused, "0" and "999" are accepted.
        if (!ok || dueWithin < 0 || dueWithin > 999)
            Cli::usageError(QStringLiteral("--due-within: '%1' is not a number of days from 0 "
                                           "to 999")
                                .arg(value("due-within")));
    }
    const bool dryRun = command.parser.isSet(QStringLiteral("dry-run"));
    const bool toFile = command.parser.isSet(QStringLiteral("to-file"));
    // Both options replace the sending, each in its own way, so neither could win over the other
    // without surprise.
    if (dryRun && toFile)
        Cli::usageError(QStringLiteral("--dry-run and --to-file cannot be given together"));

    CliSession session;
    session.start();
    // A copy of the settings for this run: the options below change only this object, and nothing
    // here stores it back.
    MailSettings settings = MailSettings::fromShared(session.sv);
    if (command.parser.isSet(QStringLiteral("smtp-host")))
        settings.host = value("smtp-host");
    if (command.parser.isSet(QStringLiteral("smtp-port"))) {
        bool ok = false;
        const int port = value("smtp-port").toInt(&ok);
        // Port 0 is refused along with text that is no number; 1 and 65535 are the ends of the
        // accepted range.
        if (!ok || port < 1 || port > 65535)
            Cli::usageError(
                QStringLiteral("--smtp-port: '%1' is not a port number").arg(value("smtp-port")));
        settings.port = port;
    }
    if (command.parser.isSet(QStringLiteral("smtp-security"))) {
        const auto security = MailSecurityText::parse(value("smtp-security"));
        // An empty value is refused here whatever parse makes of it, so that an option given
        // without a word cannot pick a security mode silently.
        if (!security || value("smtp-security").isEmpty())
            Cli::usageError(QStringLiteral("--smtp-security: '%1' is none of none, starttls "
                                           "and tls")
                                .arg(value("smtp-security")));
        settings.security = *security;
    }

    session.setProjectFolder(projectFolder);
    session.prepareFolder();
    session.requireUsableDatabase();
    Database &db = session.openProject();
    const QDate today = QDate::currentDate();
    // The date is read only after the project is opened, because the help promises the project's
    // own date format. 03/04/2024 is 4 March in a US project and 3 April in another.
    const QDate asAt = command.parser.isSet(QStringLiteral("as-at"))
                           ? SelectionOptions::parseDate(QStringLiteral("as-at"), value("as-at"),
                                                         session.sv.usDateFormat)
                           : today;
    // The judging date and today's date are passed separately: --as-at moves the first, while the
    // second remains the real day.
    const Reminders::Plan plan =
        Reminders::plan(db, session.context.calendar(), session.sv, {asAt, dueWithin, today});
    // The dry run leaves here, after the plan is made but before any file is written or message
    // sent.
    if (dryRun) {
        CliOut::out(Reminders::describe(plan));
        return Cli::Success;
    }
    Reminders::Result result;
    if (toFile) {
        // A relative folder is taken from the directory the command was started in, and the files
        // get the sender of the settings.
        result = Reminders::writeFiles(plan, settings.sender,
                                       QDir::current().absoluteFilePath(value("to-file")));
    } else {
        Reminders::SendOptions options;
        options.settings = settings;
        // The variable counts as given even when it is empty; only when it is not set at all does
        // options.password keep its initial value.
        if (qEnvironmentVariableIsSet("TOLLIVANT_SMTP_PASSWORD"))
            options.password = qEnvironmentVariable("TOLLIVANT_SMTP_PASSWORD");
        // Nobody is there to type a password.
        options.askPassword = [&settings]() -> std::optional<QString> {
            CliOut::error(QStringLiteral("the mail server's user %1 needs a password: set "
                                         "TOLLIVANT_SMTP_PASSWORD")
                              .arg(settings.user));
            // No value means that no password was given, which differs from an empty password. The
            // line printed just above tells the user how to supply one.
            return std::nullopt;
        };
        result = Reminders::send(db, plan, options);
    }
    // With no company in the plan there are no company lines to print, so the plan's own
    // description is used to say so.
    if (plan.companies.isEmpty())
        CliOut::out(Reminders::describe(plan));
    else
        CliOut::out(result.companyLines() + u'\n');
    // The lines of the companies come out first, so that a run that stopped halfway still shows
    // what became of them before it ends with status 1.
    if (!result.stopped.isEmpty())
        Cli::refuse(result.stopped);
    return Cli::Success;
}

} // namespace Verbs
