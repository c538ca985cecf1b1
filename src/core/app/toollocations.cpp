/*
 * Finds the archiver and the mail program on disk and fills in the shared settings when the
 * recorded path leads nowhere. A path is split into folder and name, the name is looked up without
 * regard to letter case, and a hit counts when it is a file. The two preset functions keep a
 * recorded program that exists and otherwise take the first shipped one found.
 */
#include "core/app/toollocations.h"

#include "base/pathprocs.h"
#include "base/platformpaths.h"
#include "base/sharedvalues.h"

#include <QFileInfo>

namespace ToolLocations {

QString archiverFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("ARKVO.EXE");
#else
    return QStringLiteral("arkvo");
#endif
}

QString mailProgramFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("MAILSEND.EXE");
#else
    return QStringLiteral("mailsend");
#endif
}

QString existingFile(const QString &path) {
    const QString name = filePart(path);
    // A path that ends in a separator has no file name to look up.
    if (name.isEmpty())
        return {};
    const QString found = findEntryNoCase(folderPart(path), name);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

QString folderPart(const QString &path) {
    return myFullPath(path);
}

QString filePart(const QString &path) {
    return path.mid(myFullPath(path).size());
}

QString archiverPath(const SharedValues &sv) {
    return existingFile(sv.zippath + sv.zipexe);
}

QString shippedProgram(const SharedValues &sv, const QString &name) {
    // The program's own folder comes first, so a file there wins over one in the shipped folders.
    QStringList folders{withSeparator(sv.whereami)};
    folders << shippedProgramFolders();
    for (const QString &folder : folders) {
        const QString found = existingFile(folder + name);
        if (!found.isEmpty())
            return folder + filePart(found);
    }
    return {};
}

bool presetArchiver(SharedValues &sv) {
    if (!archiverPath(sv).isEmpty())
        return true;
    const QString shipped = shippedProgram(sv, archiverFileName());
    if (shipped.isEmpty())
        return false;
    sv.zippath = folderPart(shipped);
    sv.zipexe = filePart(shipped);
    return true;
}

void presetMailProgram(SharedValues &sv) {
    if (!existingFile(sv.smtpprog).isEmpty())
        return;
    const QString shipped = shippedProgram(sv, mailProgramFileName());
    if (!shipped.isEmpty())
        sv.smtpprog = shipped;
}

} // namespace ToolLocations
