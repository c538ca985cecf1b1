#include "base/platformpaths.h"

#include "base/pathprocs.h"
#include "base/sharedvalues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    if (name.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
        else
            name = QString::number(getuid());
    }
#endif
    if (name.isEmpty())
        name = QStringLiteral("user");
    // The name becomes part of a folder name: no separators in it.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace

QString programFolder() {
    const QString home = qEnvironmentVariable("TOLLIVANT_HOME");
    if (!home.isEmpty())
        return nativeFolder(QDir(home).absolutePath());
    return nativeFolder(QCoreApplication::applicationDirPath());
}

QString defaultWorkstationFolder() {
    return nativeFolder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                        QStringLiteral("/WorkStation"));
}

QString tempFolder() {
    return nativeFolder(QDir::tempPath() + QStringLiteral("/Tollivant-") + userName());
}

bool prepareTempFolder(const QString &folder) {
    const QString path = fileSystemPath(folder);
#ifdef Q_OS_UNIX
    const QString clean = QDir::cleanPath(path);
    QDir().mkpath(QFileInfo(clean).path());
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0)
        ::chmod(native.constData(), 0700);
    return true;
#else
    return QDir().mkpath(path);
#endif
}

QString windowsFolder() {
    const QString windir = qEnvironmentVariable("WINDIR");
    return windir.isEmpty() ? QString() : nativeFolder(windir);
}

QString instanceFilePath(const QString &tempdir) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime.isEmpty() ? tempdir : nativeFolder(runtime);
    return folder + QStringLiteral("Tollivant.HDL");
}

QString homeFolder() {
    return nativeFolder(QDir::homePath());
}

qint64 tenthsSinceMidnight() {
    return QTime(0, 0).msecsTo(QTime::currentTime()) / 100;
}

void fillStartupValues(SharedValues &values) {
    values.whereami = programFolder();
    values.windir = windowsFolder();
    values.inifile = values.whereami + values.systemname + QStringLiteral(".INI");
    if (values.docdefault)
        values.doclocation = defaultWorkstationFolder();
    values.tempdir = tempFolder();
    values.datalocation = values.whereami + QStringLiteral("QryData") + QDir::separator();
    values.base_path = values.datalocation;
    values.export_path = homeFolder();
    values.import_path = homeFolder();
    values.graph_path = homeFolder();
    values.lastclickt = tenthsSinceMidnight();
}

bool moveOldSettingsFile(const SharedValues &values) {
    if (values.windir.isEmpty() || values.inifile.isEmpty())
        return false;
    const QString old = findEntryNoCase(values.windir, values.systemname + QStringLiteral(".INI"));
    const QFileInfo oldInfo(old);
    if (old.isEmpty() || !oldInfo.isFile())
        return false;
    const QFileInfo newInfo(fileSystemPath(values.inifile));
    if (newInfo.exists() && newInfo.canonicalFilePath() == oldInfo.canonicalFilePath())
        return false;
    QFile in(old);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    in.close();
    if (!writeFileAtomically(values.inifile, content))
        return false;
    QFile::remove(old);
    return true;
}
