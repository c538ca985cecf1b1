#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The words of one verb: its options, its --help, and the usage errors of a wrong command line.
class VerbCommand {
public:
    // `help` is the text --help prints, from the synopsis on.
    VerbCommand(const QString &verb, const QString &help);

    QCommandLineParser parser;

    // Reads the words after the verb. False when --help was asked for (its text is printed and
    // the verb does nothing more); a wrong command line throws a usage error (Cli::Failure).
    bool parse(const QStringList &words);
    // The value of an option that must be given.
    QString required(const QString &option) const;
    QString verb() const { return m_verb; }

private:
    QString m_verb;
    QString m_help;
};
