/*
 * Parses the words of one verb with Qt's parser and turns each kind of wrong input into a usage
 * error. The verb adds its options to the parser first, then calls parse(), and only then asks for
 * values with required().
 */
#include "cli/verbcommand.h"

#include "cli/clifailure.h"
#include "cli/cliout.h"

VerbCommand::VerbCommand(const QString &verb, const QString &help)
    : m_verb(verb)
    , m_help(help) {
    // A long option may then be typed with one dash: -project is read as --project, not as a row
    // of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Help.")});
}

bool VerbCommand::parse(const QStringList &words) {
    // QCommandLineParser takes the first word as the program's name, so one is put before the
    // verb's own words.
    if (!parser.parse(QStringList{CliOut::programName + QLatin1Char(' ') + m_verb} + words))
        Cli::usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CliOut::out(m_help);
        return false;
    }
    if (!parser.positionalArguments().isEmpty())
        Cli::usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    return true;
}

QString VerbCommand::required(const QString &option) const {
    const QString value = parser.value(option);
    if (value.trimmed().isEmpty())
        Cli::usageError(QStringLiteral("--%1 is required").arg(option));
    return value;
}
