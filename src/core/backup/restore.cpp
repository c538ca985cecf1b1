#include "core/backup/restore.h"

#include "base/errors.h"
#include "base/filelocks.h"
#include "base/ignorefailures.h"
#include "base/pathprocs.h"
#include "base/settingsfile.h"
#include "core/app/appcontext.h"
#include "core/app/toollocations.h"
#include "core/backup/backup.h"
#include "core/backup/backupscript.h"
#include "storage/database.h"
#include "storage/projectdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace Restore {

namespace {

QString scriptItem(const QString &path) {
    return QDir::toNativeSeparators(fileSystemPath(path));
}

bool isLockFile(const QString &name) {
    return name.compare(ProjectDatabase::lockFileName, Qt::CaseInsensitive) == 0 ||
           name.endsWith(QStringLiteral(".presence"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".lck"), Qt::CaseInsensitive);
}

bool moveFile(const QString &from, const QString &to) {
    return ignoreFailures([&] { return QDir().rename(fileSystemPath(from), fileSystemPath(to)); });
}

} // namespace

bool isDatabaseFile(const QString &fileName) {
    // The wildcards as the command interpreter reads them: "*.DB*" is any name with ".DB" in
    // it, "*.CDX" any name ending in ".CDX".
    static const QString wildcards = QStringLiteral("^.*\\.(DB.*|CDX|DC.*|FP.*|TB.*|BAK)$");
    static const QRegularExpression patterns(wildcards,
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    return patterns.match(fileName).hasMatch() && !isLockFile(fileName);
}

QStringList databaseFiles(const QString &dataFolder) {
    QStringList files;
    const QFileInfoList entries =
        QDir(fileSystemPath(dataFolder))
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
    for (const QFileInfo &entry : entries)
        if (isDatabaseFile(entry.fileName()))
            files << entry.fileName();
    return files;
}

bool databaseOpens(const QString &dataFolder) {
    const QString path = ProjectDatabase::find(dataFolder);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    try {
        auto db = Database::open(fileSystemPath(path), Database::Mode::ReadOnly);
        if (!db->quickCheck().isEmpty())
            return false;
        return db->tableExists(QStringLiteral("POPPJ")) && db->tableExists(QStringLiteral("POPPM"));
    } catch (const TollivantError &) {
        return false;
    }
}

Outcome run(AppContext &context, const QString &typedFolder,
            const std::function<void(const QString &)> &message) {
    SharedValues &sv = context.sv;
    Ui &ui = context.ui;
    const QString folder = Backup::backupFolder(typedFolder);
    switch (Backup::refusal(folder, sv.datalocation)) {
    case Backup::Outcome::SamePath:
        ui.error(Backup::refusalText(Backup::Outcome::SamePath, sv));
        return Outcome::SamePath;
    case Backup::Outcome::DatabaseInBackupPath:
        ui.error(Backup::refusalText(Backup::Outcome::DatabaseInBackupPath, sv));
        return Outcome::DatabaseInBackupPath;
    default:
        break;
    }

    const QString archive = Backup::archiveName(sv.project);
    const QString source = findEntryNoCase(folder, archive);
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        ui.error(sv.systemname + QStringLiteral(" Can't find the Back-Up File \n[") + folder +
                 archive + QLatin1Char(']'));
        return Outcome::NoBackupFile;
    }
    if (!ui.ask(QStringLiteral("Are You Sure"), QStringLiteral("Restore Data from Back-up")))
        return Outcome::NotConfirmed;

    context.closeProject();
    // Nobody may work on the database while it is taken away and put back.
    FileLock alone;
    if (!context.takeProjectExclusively(alone)) {
        ui.error(QStringLiteral("Cannot Restore - the Project is in use by another User"));
        return Outcome::InUse;
    }

    const QString data = withSeparator(sv.datalocation);
    const QString aside = data + Backup::asidePrefix +
                          QString::number(QRandomGenerator::global()->generate64(), 16) +
                          QDir::separator();
    const QStringList before = databaseFiles(data);
    QSet<QString> moved;
    if (ignoreFailures([&] { return QDir().mkpath(fileSystemPath(aside)); }))
        for (const QString &name : before)
            if (moveFile(data + name, aside + name))
                moved.insert(name);
    Backup::removeNoCase(data, archive);

    QString archiver = ToolLocations::archiverPath(sv);
    if (archiver.isEmpty())
        archiver = sv.zippath + sv.zipexe;
    const QString script = withSeparator(sv.tempdir) + BackupScript::restoreFileName();
    const QStringList lines = BackupScript::restoreLines(
        scriptItem(source), scriptItem(data + archive), scriptItem(archiver), scriptItem(data));
    if (BackupScript::write(script, lines))
        ui.runScript(script);
    sv.export_path = folder;
    updateIniFile(sv);

    if (databaseOpens(data)) {
        ignoreFailures([&] { return QDir(fileSystemPath(aside)).removeRecursively(); });
        message(QStringLiteral("Restore Completed"));
    } else {
        // What the extraction left under the names of the database files goes; the kept files
        // come back. A file that could not be moved aside is left where it is.
        for (const QString &name : databaseFiles(data))
            if (moved.contains(name) || !before.contains(name))
                ignoreFailures([&] { return QFile::remove(fileSystemPath(data + name)); });
        bool allBack = true;
        for (const QString &name : std::as_const(moved))
            allBack = moveFile(aside + name, data + name) && allBack;
        if (allBack)
            ignoreFailures([&] { return QDir().rmdir(fileSystemPath(aside)); });
        message(QStringLiteral("Restore Unsuccessful"));
        ui.error(allBack ? QStringLiteral("The Back-Up File could not be restored.\nThe project's "
                                          "data files have been put back as they were.")
                         : QStringLiteral("The Back-Up File could not be restored, and some of "
                                          "the project's data files could not be put back.\n"
                                          "They are kept in\n[") +
                               aside + QLatin1Char(']'));
    }

    context.closeProject();
    ui.message({QStringLiteral("Quit"),
                QStringLiteral("Sorry - You Now Have To Exit and ReLoad ") + sv.systemname +
                    QStringLiteral(" System"),
                Ui::Buttons::Ok, Ui::Icon::None, Ui::Answer::Ok});
    ui.endProgram();
    Q_UNREACHABLE();
}

} // namespace Restore
