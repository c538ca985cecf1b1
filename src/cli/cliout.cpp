/*
 * Writes the command line's texts as UTF-8, results to standard output and messages to standard
 * error. Messages are flushed at once, while results wait in the buffer until flushOut(), error()
 * or the end of the program.
 */
#include "cli/cliout.h"

#include "base/pathprocs.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace CliOut {

QString oneLine(const QString &text) {
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    // Empty parts are skipped, so blank lines leave no trace and a text of blanks gives an empty
    // line.
    const QStringList parts = text.trimmed().split(breaks, Qt::SkipEmptyParts);
    QString line;
    for (const QString &part : parts) {
        if (!line.isEmpty()) {
            const QChar last = line.back();
            // "Saved.\nGo on" becomes "Saved. Go on", without a second mark after the stop.
            if (last != u'.' && last != u':' && last != u'!' && last != u'?' && last != u'-')
                line += QLatin1Char(':');
            line += QLatin1Char(' ');
        }
        line += part;
    }
    return line;
}

QString shownPath(const QString &path) {
    return QDir::toNativeSeparators(QDir::cleanPath(fileSystemPath(path)));
}

void error(const QString &text) {
    // Results printed earlier go out first, which keeps the order when both streams share a
    // terminal.
    flushOut();
    // A progress line that is being shown is cleared first.
    const QString clear = errorIsTerminal() ? QStringLiteral("\r\x1b[K") : QString();
    // The line break is added after oneLine(), which would take it away.
    const QByteArray line =
        (clear + programName + QStringLiteral(": ") + oneLine(text)).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void out(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void flushOut() {
    std::fflush(stdout);
}

bool errorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool outputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

void errorRaw(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace CliOut
