#include "core/backup/backupscript.h"

#include "base/pathprocs.h"

#include <QDir>
#include <QFile>

namespace BackupScript {

namespace {

// `word` is the command word of the command form ("ECHO" or "Echo").
QString echo(const QString &word, const QString &text, Dialect dialect) {
    // The shell would expand the stars of the texts as file names: the text is quoted.
    return dialect == Dialect::Shell ? QStringLiteral("echo ") + quotePath(text, dialect)
                                     : word + QLatin1Char(' ') + text;
}

QString echoOff(Dialect dialect) {
    return dialect == Dialect::Shell ? QStringLiteral("set +x") : QStringLiteral("@ECHO OFF");
}

// The command form's "Pause" waits for a key; the script window's "Continue" answers a line.
QString pause(Dialect dialect) {
    return dialect == Dialect::Shell
               ? QStringLiteral("printf '%s\\n' 'Press Continue to go on . . .'; read -r answer")
               : QStringLiteral("Pause");
}

QString copy(const QString &source, const QString &target, Dialect dialect) {
    return (dialect == Dialect::Shell ? QStringLiteral("cp ") : QStringLiteral("COPY ")) +
           quotePath(source, dialect) + QLatin1Char(' ') + quotePath(target, dialect);
}

} // namespace

Dialect nativeDialect() {
#ifdef Q_OS_WIN
    return Dialect::Command;
#else
    return Dialect::Shell;
#endif
}

QString backupFileName(Dialect dialect) {
    return dialect == Dialect::Shell ? QStringLiteral("BACKIT.sh") : QStringLiteral("BACKIT.BAT");
}

QString restoreFileName(Dialect dialect) {
    return dialect == Dialect::Shell ? QStringLiteral("RESTIT.sh") : QStringLiteral("RESTIT.BAT");
}

QString quotePath(const QString &path, Dialect dialect) {
    if (dialect == Dialect::Shell) {
        // Inside single quotes the shell takes every character as it is, except the single
        // quote itself, which ends the quoted part: it is written as '\''.
        QString quoted = path;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    // cmd expands %NAME% even inside double quotes; a double quote cannot be part of a name.
    QString quoted = path;
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.remove(QLatin1Char('"'));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList backupLines(const QString &archiver, const QString &archive, const QString &folder,
                        const QString &copyTarget, Dialect dialect) {
    return {echoOff(dialect),
            echo(QStringLiteral("ECHO"), QStringLiteral("** Zipping Up Data **"), dialect),
            quotePath(archiver, dialect) + QStringLiteral(" -a ") + quotePath(archive, dialect) +
                QLatin1Char(' ') + quotePath(folder, dialect),
            echo(QStringLiteral("Echo"),
                 QStringLiteral("*** Insert Removable Disc In Selected Drive ***"), dialect),
            pause(dialect),
            copy(archive, copyTarget, dialect),
            echo(QStringLiteral("Echo"), QStringLiteral("*** Done ***"), dialect),
            pause(dialect)};
}

QStringList restoreLines(const QString &source, const QString &archive, const QString &archiver,
                         const QString &folder, Dialect dialect) {
    return {echoOff(dialect),
            echo(QStringLiteral("ECHO"), QStringLiteral("** Copying Data **"), dialect),
            copy(source, archive, dialect),
            quotePath(archiver, dialect) + QStringLiteral(" -e -p ") + quotePath(archive, dialect) +
                QLatin1Char(' ') + quotePath(folder, dialect),
            echo(QStringLiteral("Echo"), QStringLiteral("*** Done ***"), dialect),
            pause(dialect)};
}

QByteArray content(const QStringList &lines, Dialect dialect) {
    if (dialect == Dialect::Shell)
        return lines.join(QLatin1Char('\n')).toUtf8();
    return lines.join(QStringLiteral("\r\n")).toLocal8Bit();
}

bool write(const QString &path, const QStringList &lines, Dialect dialect) {
    QDir().mkpath(myFullPath(fileSystemPath(path)));
    return writeFileAtomically(path, content(lines, dialect));
}

} // namespace BackupScript
