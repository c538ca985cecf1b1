/*
 * Starts a Qt application and hands its arguments to run, which looks the first word up in the
 * table of verbs and calls the function found with the words after it. A verb either returns its
 * exit status or throws. The handlers in run turn what is thrown into a status and, in most cases,
 * one line on standard error. The message handler is installed before the application object
 * exists, so that Qt's notes from startup are filtered too, and main flushes standard output
 * before it returns the status.
 */
#include "base/errors.h"
#include "base/ui.h"
#include "cli/clifailure.h"
#include "cli/cliout.h"
#include "cli/verbs.h"

#include <QGuiApplication>

#include <functional>
#include <map>

namespace {

const QString usage = QStringLiteral(
    "Usage: tollivant-cli VERB [OPTIONS]\n"
    "\n"
    "The register's work from the command line, with the rules, locks and messages of the\n"
    "program's screens.\n"
    "\n"
    "  demo        make a new project with a made-up register to try the program on\n"
    "  check       open a project and check its database\n"
    "  report      write a register report or a company list to a PDF file\n"
    "  list        print the selected sheets as tab-separated values or JSON\n"
    "  export      write the selected sheets to an Excel workbook or a CSV file\n"
    "  import-log  import an existing query log from a .csv or .xlsx file\n"
    "  stats       print the overview figures of the register as JSON\n"
    "  remind      e-mail each actionee company the sheets it owes an answer to\n"
    "  calendar    import holidays from an .ics file, or export due-back dates to one\n"
    "  backup      back a project up into a folder\n"
    "  restore     restore a project from its backup\n"
    "  move        move a project between its database file and a PostgreSQL server\n"
    "\n"
    "tollivant-cli VERB --help tells a verb's options. Exit status: 0 done, 1 refused or bad\n"
    "input (one line on standard error says why), 2 a wrong command line.\n");

using Verb = std::function<int(const QStringList &)>;

// The table is built on the first call and shared afterwards. It is returned by reference, so that
// the find and the end that run compares belong to the same map. A new verb needs an entry here
// and a line in the usage text, which is not made from the table.
const std::map<QString, Verb> &verbs() {
    static const std::map<QString, Verb> table{
        // clang-format off
        {QStringLiteral("demo"), Verbs::demo},
        {QStringLiteral("check"), Verbs::check},
        {QStringLiteral("report"), Verbs::report},
        {QStringLiteral("list"), Verbs::list},
        {QStringLiteral("export"), Verbs::exportRegister},
        {QStringLiteral("import-log"), Verbs::importLog},
        {QStringLiteral("stats"), Verbs::stats},
        {QStringLiteral("remind"), Verbs::remind},
        {QStringLiteral("calendar"), Verbs::calendar},
        {QStringLiteral("backup"), Verbs::backup},
        {QStringLiteral("restore"), Verbs::restore},
        {QStringLiteral("move"), Verbs::move},
        // clang-format on
    };
    return table;
}

int run(const QStringList &arguments) {
    // value gives an empty string when there is no such argument, so a bare command falls through
    // the lookup to "no verb given" and status 2 without a length check.
    const QString name = arguments.value(1);
    if (name == u"--help" || name == u"-h" || name == u"help") {
        CliOut::out(usage);
        return Cli::Success;
    }
    const auto verb = verbs().find(name);
    if (verb == verbs().end()) {
        CliOut::error(name.isEmpty() ? QStringLiteral("no verb given (see tollivant-cli --help)")
                                     : QStringLiteral("unknown verb '%1' (see tollivant-cli "
                                                      "--help)")
                                           .arg(name));
        return Cli::UsageError;
    }
    try {
        // The program's name and the verb are dropped: for "tollivant-cli move --to-file" the verb
        // gets only "--to-file".
        return verb->second(arguments.mid(2));
    } catch (const Cli::Failure &failure) {
        // A wrong command line is always told, with the verb in front and a pointer to its help.
        // Any other failure prints its message as it stands, or nothing when the message is empty,
        // and the status still goes out.
        if (failure.status == Cli::UsageError)
            CliOut::error(
                QStringLiteral("%1: %2 (see tollivant-cli %1 --help)").arg(name, failure.message));
        else if (!failure.message.isEmpty())
            CliOut::error(failure.message);
        return failure.status;
    } catch (const ProgramEnd &) {
        // This exception ends the verb without a line of its own; only the status tells the
        // caller.
        return Cli::Refused;
    } catch (const TollivantError &e) {
        // The general error handler's facts, on one line.
        QString text = QStringLiteral("Error %1: %2").arg(e.number()).arg(e.message());
        // The statement and the routine are added only when the error carries them, so that no
        // empty brackets are printed.
        if (!e.statement().isEmpty())
            text += QStringLiteral(" [%1]").arg(e.statement());
        if (!e.routine().isEmpty())
            text += QStringLiteral(" (%1, line %2)").arg(e.routine()).arg(e.line());
        CliOut::error(text);
        return Cli::Refused;
    } catch (const std::exception &e) {
        CliOut::error(QString::fromLocal8Bit(e.what()));
        return Cli::Refused;
    }
}

// Qt's own notes (a missing runtime folder under cron, the offscreen platform's remarks) are
// not the command line's messages: standard error holds only what the verb says. Critical and
// fatal ones still go out, and every one in development mode.
void qtMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    // The variable is read once, at the first message; a later change of the environment has no
    // effect. Set but empty counts as not set.
    static const bool everything = !qEnvironmentVariableIsEmpty("TOLLIVANT_DEV");
    if (!everything && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg))
        return;
    CliOut::errorRaw(qFormatLogMessage(type, context, text) + QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler(qtMessages);
    // Reports are painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform must be chosen before this line, because the constructor loads the platform
    // plugin. A QT_QPA_PLATFORM that the caller has set to something is kept.
    QGuiApplication application(argc, argv);
    // The program's name, so that the per-user folders (the workstation's list) are the ones
    // the program uses.
    QGuiApplication::setApplicationName(QStringLiteral("Tollivant"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tollivant"));
    const int status = run(QGuiApplication::arguments());
    CliOut::flushOut();
    return status;
}
