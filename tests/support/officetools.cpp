/*
 * Looks up LibreOffice on the search path, runs it without a window to convert one file, and
 * checks that pieces of text follow each other in a result.
 */
#include "officetools.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QString officeProgram() {
    for (const char *name : {"libreoffice", "soffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString convertWithOffice(const QString &program, const QString &profile, const QString &file,
                          const QString &format, const QString &outDir) {
    QProcess process;
    // LibreOffice takes its profile folder as a URL, hence fromLocalFile().
    process.start(program, {QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(profile).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), outDir, file});
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The part before the first colon is the extension: "rtf:Rich Text Format" gives "rtf", so
    // sheet.v2.doc is looked for as sheet.v2.rtf in outDir.
    const QString extension = format.section(u':', 0, 0);
    const QString out = outDir + u'/' + QFileInfo(file).completeBaseName() + u'.' + extension;
    // Success is judged by the output file being there, not by the exit code.
    return QFileInfo::exists(out) ? out : QString();
}

bool inOrder(const QString &text, const QStringList &pieces, QString *missing) {
    qsizetype from = 0;
    for (const QString &piece : pieces) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0) {
            *missing = piece;
            return false;
        }
        // The search goes on behind the piece just found, so pieces cannot overlap: "ab" then "b"
        // fails on the text "ab", because the second search starts at 2.
        from = at + piece.size();
    }
    return true;
}
