#include "cli/outputfile.h"

#include "cli/clifailure.h"
#include "cli/cliout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// A passing file is made for its owner alone; the file put in place gets the permissions any
// new file of the user gets.
void giveUsualPermissions(const QString &path) {
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
#else
    Q_UNUSED(path);
#endif
}
} // namespace

OutputFile::OutputFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(m_target);
    if (info.isDir())
        Cli::refuse(QStringLiteral("%1 is a folder").arg(CliOut::shownPath(m_target)));
    if (!info.dir().exists())
        Cli::refuse(QStringLiteral("The folder %1 does not exist")
                        .arg(CliOut::shownPath(info.absolutePath())));
    m_working.setFileTemplate(
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!m_working.open())
        Cli::refuse(QStringLiteral("The file %1 cannot be written: %2")
                        .arg(CliOut::shownPath(m_target), m_working.errorString()));
    m_working.close();
}

void OutputFile::commit() {
    giveUsualPermissions(m_working.fileName());
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_working.fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), error);
    if (error)
        Cli::refuse(
            QStringLiteral("The file %1 cannot be written: %2")
                .arg(CliOut::shownPath(m_target), QString::fromLocal8Bit(error.message().c_str())));
    m_working.setAutoRemove(false);
}
