/*
 * Runs the poppler command line tools and returns what they print. The text and page readers go
 * through runPoppler(), which turns a missing tool, a timeout, a crash or a non-zero exit code
 * into an empty string, so callers see one kind of failure.
 */
#include "pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {
QString runPoppler(const QString &name, const QStringList &args) {
    const QString tool = popplerTool(name);
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

QString popplerTool(const QString &name) {
    return QStandardPaths::findExecutable(name);
}

QString pdfText(const QString &path) {
    return runPoppler(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QString pdfTextOnOneLine(const QString &path) {
    // Without the Unicode option \s matches ASCII blanks only, so U+2006 is listed as well. The
    // form feeds between pages match \s too and become a blank.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{2006}]+"));
    return pdfText(path).replace(blanks, QStringLiteral(" "));
}

int pdfInfoPages(const QString &path) {
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    // Empty output from a failed run has no match and so ends as -1.
    const QRegularExpressionMatch m = pages.match(runPoppler(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
