#include "core/app/toollocations.h"

#include "base/pathprocs.h"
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

bool presetArchiver(SharedValues &sv) {
    if (!archiverPath(sv).isEmpty())
        return true;
    const QString beside = existingFile(withSeparator(sv.whereami) + archiverFileName());
    if (beside.isEmpty())
        return false;
    sv.zippath = withSeparator(sv.whereami);
    sv.zipexe = filePart(beside);
    return true;
}

void presetMailProgram(SharedValues &sv) {
    if (!existingFile(sv.smtpprog).isEmpty())
        return;
    const QString beside = existingFile(withSeparator(sv.whereami) + mailProgramFileName());
    if (!beside.isEmpty())
        sv.smtpprog = withSeparator(sv.whereami) + filePart(beside);
}

} // namespace ToolLocations
