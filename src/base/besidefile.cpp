/*
 * Writes by way of a temporary neighbour of the target. The constructor checks the target and
 * creates that neighbour, the caller writes to workingPath, and commit renames it over the target.
 * Without a successful commit the destructor lets the temporary file be removed.
 */
#include "base/besidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The passing file is made for its owner alone; the file put in place gets the permissions
// that any new file of the user gets.
void giveUsualPermissions(const QString &path) {
#ifdef Q_OS_UNIX
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // permissions 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
#else
    Q_UNUSED(path);
#endif
}
} // namespace

BesideFile::BesideFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(m_target);
    if (info.isDir()) {
        m_problem = QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(m_target));
        return;
    }
    if (!info.dir().exists()) {
        m_problem = QStringLiteral("The folder %1 does not exist")
                        .arg(QDir::toNativeSeparators(info.absolutePath()));
        return;
    }
    // Being in the target's own folder keeps the rename within one file system, where it can
    // replace the target in one step.
    m_working.setFileTemplate(
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!m_working.open()) {
        m_problem = cannotWrite(m_working.errorString());
        return;
    }
    // Closing keeps the file and its name, so the caller can open the path itself.
    m_working.close();
    m_ready = true;
}

BesideFile::~BesideFile() {
    // QTemporaryFile removes the passing file unless it was put in place.
    if (m_committed)
        m_working.setAutoRemove(false);
}

QString BesideFile::cannotWrite(const QString &reason) const {
    return QStringLiteral("The file %1 cannot be written: %2")
        .arg(QDir::toNativeSeparators(m_target), reason);
}

bool BesideFile::commit() {
    if (!m_ready)
        return false;
    // Done before the rename, so the target never appears with the owner-only permissions.
    giveUsualPermissions(m_working.fileName());
    std::error_code error;
    // The overload with an error code reports failure without throwing.
    std::filesystem::rename(std::filesystem::path(m_working.fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), error);
    if (error) {
        m_problem = cannotWrite(QString::fromLocal8Bit(error.message().c_str()));
        return false;
    }
    m_committed = true;
    m_working.setAutoRemove(false);
    return true;
}
