/*
 * Decides where the program keeps its files and prepares those places. programPlacesFor makes the
 * central choice between an installed program with per-user folders and one that works in its own
 * folder or in TOLLIVANT_HOME; the other folder functions and fillStartupValues follow that
 * choice. For an installed program, seedProgramFolder copies the shipped subfolders into the
 * per-user folder. Folder values pass through nativeFolder and so end with a separator, which lets
 * callers append a file name directly. moveOldSettingsFile needs the values that fillStartupValues
 * sets.
 */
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

// Tries USER, then USERNAME, then on Unix the account database, and ends with a fixed word, so the
// result is not empty.
QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    if (name.isEmpty()) {
        // getpwuid gives null for a user id without an account entry; the number then serves as
        // the name.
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

// Where the install rules put the archiver and the shared files, from the program file's folder.
#ifndef TOLLIVANT_HELPERS_FROM_BIN
#define TOLLIVANT_HELPERS_FROM_BIN "../lib/tollivant"
#endif
#ifndef TOLLIVANT_SHARED_FROM_BIN
#define TOLLIVANT_SHARED_FROM_BIN "../share/tollivant"
#endif

// The name of the per-user folders; not the application's name, which tests change.
const QString perUserName = QStringLiteral("Tollivant");

QString executableFolder() {
    return nativeFolder(QCoreApplication::applicationDirPath());
}

// Resolves `relative` against the program's folder: `/usr/bin/` with `../lib/tollivant` gives
// `/usr/lib/tollivant/`. cleanPath removes the `..` as text, so the folder need not exist.
QString fromProgramFile(const QString &executableFolder, const char *relative) {
    const QString path =
        QDir(fileSystemPath(executableFolder)).filePath(QString::fromUtf8(relative));
    return nativeFolder(QDir::cleanPath(path));
}

bool isFolder(const QString &folder) {
    return QFileInfo(fileSystemPath(folder)).isDir();
}

QString perUserFolder(QStandardPaths::StandardLocation location, const QString &below = {}) {
    QString folder = QStandardPaths::writableLocation(location) + QLatin1Char('/') + perUserName;
    if (!below.isEmpty())
        folder += QLatin1Char('/') + below;
    return nativeFolder(folder);
}

// Copies the files and folders of `source` into `target`, which is made.
bool copyTree(const QString &source, const QString &target) {
    // Stops at the first failure and leaves what was copied so far; the caller removes it.
    if (!QDir().mkpath(target))
        return false;
    const QDir from(source);
    const QFileInfoList entries =
        from.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString to = QDir(target).filePath(entry.fileName());
        if (!(entry.isDir() ? copyTree(entry.filePath(), to) : copyFile(entry.filePath(), to)))
            return false;
    }
    return true;
}

// An entry of that name, in any letter case, is left alone, so the user's changes survive later
// starts. A missing source also counts as success, since there is nothing to copy.
bool seedSubfolder(const ProgramPlaces &places, const QString &name) {
    const QString programFolder = fileSystemPath(places.programFolder);
    if (!findEntryNoCase(programFolder, name).isEmpty())
        return true;
    const QString source = findEntryNoCase(fileSystemPath(places.seedFolder), name);
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return true;
    const QString target = QDir(programFolder).filePath(name);
    // The copy is built under a temporary name beside the target and renamed when complete. Copied
    // straight to the target, an interrupted run would leave a partial folder that the next start
    // takes for a finished one.
    const QString partial =
        QDir(programFolder).filePath(QLatin1Char('.') + name + QStringLiteral(".seeding"));
    // Clears what an earlier interrupted run may have left.
    QDir(partial).removeRecursively();
    if (copyTree(source, partial) && QDir().rename(partial, target))
        return true;
    QDir(partial).removeRecursively();
    return false;
}

} // namespace

ProgramPlaces programPlacesFor(const QString &executableFolder) {
    ProgramPlaces places;
    const QString home = qEnvironmentVariable("TOLLIVANT_HOME");
    const QString program = nativeFolder(executableFolder);
    const QString shared = fromProgramFile(program, TOLLIVANT_SHARED_FROM_BIN);
    const bool installedLayout =
        isFolder(fromProgramFile(program, TOLLIVANT_HELPERS_FROM_BIN)) || isFolder(shared);
    // TOLLIVANT_HOME overrides everything. Without it, either the installed folder layout or a
    // program folder the user cannot write to selects the per-user folders.
    if (home.isEmpty() && (installedLayout || !QFileInfo(fileSystemPath(program)).isWritable())) {
        places.installed = true;
        places.programFolder = perUserFolder(QStandardPaths::GenericConfigLocation);
        places.projectsFolder =
            perUserFolder(QStandardPaths::GenericDataLocation, QStringLiteral("QryData"));
        // Without a shared folder the defaults are looked for beside the program file.
        places.seedFolder = isFolder(shared) ? shared : program;
        return places;
    }
    // absolutePath keeps a relative TOLLIVANT_HOME from changing its meaning when the current
    // folder changes.
    places.programFolder = home.isEmpty() ? program : nativeFolder(QDir(home).absolutePath());
    places.projectsFolder = places.programFolder + QStringLiteral("QryData") + QDir::separator();
    return places;
}

ProgramPlaces programPlaces() {
    return programPlacesFor(executableFolder());
}

QString programFolder() {
    return programPlaces().programFolder;
}

QString projectsFolderFor(const QString &whereami) {
    const ProgramPlaces places = programPlaces();
    // programFolder already has the native form, so `whereami` is converted before the two are
    // compared.
    if (places.installed && nativeFolder(whereami) == places.programFolder)
        return places.projectsFolder;
    // The name is appended directly, so `whereami` must end with a separator: `/data/` gives
    // `/data/QryData/`.
    return nativeFolder(whereami + QStringLiteral("QryData"));
}

QStringList shippedProgramFoldersFor(const QString &executableFolder) {
    const QString program = nativeFolder(executableFolder);
    QStringList folders;
    // Unless installed, the program file's folder is the program folder, or TOLLIVANT_HOME
    // replaces it on purpose.
    if (programPlacesFor(program).installed)
        folders << program;
    folders << fromProgramFile(program, TOLLIVANT_HELPERS_FROM_BIN);
    return folders;
}

QStringList shippedProgramFolders() {
    return shippedProgramFoldersFor(executableFolder());
}

bool seedProgramFolder(const ProgramPlaces &places) {
    if (!places.installed)
        return true;
    if (!QDir().mkpath(fileSystemPath(places.programFolder)))
        return false;
    // Both results are taken before they are combined, so a failure with the first folder does not
    // skip the second.
    const bool defaults = seedSubfolder(places, QStringLiteral("DEFAULTS"));
    const bool templates = seedSubfolder(places, QStringLiteral("Templates"));
    return defaults && templates;
}

QString defaultWorkstationFolder() {
    return nativeFolder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                        QStringLiteral("/WorkStation"));
}

// The user name in the path gives people who share one temporary folder separate places.
QString tempFolder() {
    return nativeFolder(QDir::tempPath() + QStringLiteral("/Tollivant-") + userName());
}

bool prepareTempFolder(const QString &folder) {
    const QString path = fileSystemPath(folder);
#ifdef Q_OS_UNIX
    // Removes the trailing separator. With it, path() below would return the folder itself instead
    // of its parent, and lstat() would follow a link.
    const QString clean = QDir::cleanPath(path);
    QDir().mkpath(QFileInfo(clean).path());
    const QByteArray native = QFile::encodeName(clean);
    // Made with mkdir rather than mkpath so that the folder is private from the start. One that
    // already exists is accepted here and examined next.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a link in the folder's place fails the directory test below.
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 covers the rights of group and others: a folder with 0755 gives 055 and is set to 0700.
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
    // When the system offers no runtime folder, `tempdir` is used as it stands and must end with a
    // separator.
    return folder + QStringLiteral("Tollivant.HDL");
}

QString homeFolder() {
    return nativeFolder(QDir::homePath());
}

qint64 tenthsSinceMidnight() {
    // Whole tenths, rounded down: 00:01:00.250 is 60250 ms and gives 602. The count starts again
    // at midnight.
    return QTime(0, 0).msecsTo(QTime::currentTime()) / 100;
}

// systemname and docdefault must be set beforehand, as they are read here. whereami comes before
// inifile, and datalocation before base_path, because the later value is built from the earlier
// one.
void fillStartupValues(SharedValues &values) {
    const ProgramPlaces places = programPlaces();
    values.whereami = places.programFolder;
    values.windir = windowsFolder();
    values.inifile = values.whereami + values.systemname + QStringLiteral(".INI");
    if (values.docdefault)
        values.doclocation = defaultWorkstationFolder();
    values.tempdir = tempFolder();
    values.datalocation = places.projectsFolder;
    values.base_path = values.datalocation;
    values.export_path = homeFolder();
    values.import_path = homeFolder();
    values.graph_path = homeFolder();
    values.lastclickt = tenthsSinceMidnight();
}

bool moveOldSettingsFile(const SharedValues &values) {
    // An empty windir has to stop here: findEntryNoCase would take it as the current folder.
    if (values.windir.isEmpty() || values.inifile.isEmpty())
        return false;
    const QString old = findEntryNoCase(values.windir, values.systemname + QStringLiteral(".INI"));
    const QFileInfo oldInfo(old);
    if (old.isEmpty() || !oldInfo.isFile())
        return false;
    const QFileInfo newInfo(fileSystemPath(values.inifile));
    // When both names lead to one file, going on would write the settings and then delete them.
    if (newInfo.exists() && newInfo.canonicalFilePath() == oldInfo.canonicalFilePath())
        return false;
    QFile in(old);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    // Windows may refuse to delete a file that is still open.
    in.close();
    if (!writeFileAtomically(values.inifile, content))
        return false;
    // The old file goes after the new one is in place, so a failed write loses no settings. The
    // result stays true even if the old file cannot be deleted.
    QFile::remove(old);
    return true;
}
