#pragma once

#include "base/filelocks.h"
#include "storage/database.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The workstation's list of project databases: the table DTAFILES of the container
// "{dtafile}.DBC" (QryFiles.DBC) in the workstation folder, pairing a description with a data
// folder. While a copy has the list open it holds a shared lock on a file beside it; the list is
// tidied (its index built anew) only when no other copy has it open.
class WorkstationList {
public:
    // A row of the list; texts without trailing blanks.
    struct Entry {
        qint64 id = 0;
        QString description;
        QString path;
    };
    enum class Opening { Opened, FolderMissing, NotAvailable };

    // The description of a row that is being entered and has no real description yet.
    static inline const QString newEntryDescription = QStringLiteral("<NEW DATABASE>");

    // Opens the list of a workstation folder for PICKDATA: makes the folder when missing, creates
    // the container with an empty DTAFILES when missing, opens it shared and tidies it when no
    // other copy has it open. FolderMissing when the folder cannot be made; NotAvailable when the
    // container cannot be opened (another copy holds it to itself, or it is not a database).
    static Opening open(const QString &folder, const QString &dtafile,
                        std::unique_ptr<WorkstationList> &list);
    // Opens an existing list without tidying it (for screens opened from the list); null when it
    // cannot be opened.
    static std::unique_ptr<WorkstationList> openExisting(const QString &folder,
                                                         const QString &dtafile);

    QString containerPath() const { return m_db->path(); }
    Database &database() { return *m_db; }

    // Every row in description order (byte by byte), rows of equal description in the order
    // they were added.
    QList<Entry> entries();
    std::optional<Entry> entry(qint64 id);
    // The first row whose description is exactly this one (compared over the field's width).
    std::optional<Entry> findDescription(const QString &description);
    std::optional<Entry> find(const QString &description, const QString &path);
    // True when a row other than `exceptId` has this description.
    bool descriptionTaken(const QString &description, qint64 exceptId = 0);
    // True when a row's path begins with `prefix`.
    bool pathListedBelow(const QString &prefix);

    qint64 add(const QString &description, const QString &path);
    void update(qint64 id, const QString &description, const QString &path);
    void setPath(qint64 id, const QString &path);
    void remove(qint64 id);
    // Gives every row whose path begins with `oldPrefix` that beginning replaced by
    // `newPrefix`; returns the number of rows changed.
    int replacePathPrefix(const QString &oldPrefix, const QString &newPrefix);

    // The scan of a folder for project databases (NEWPROJ option 3).
    struct ScanResult {
        enum class Outcome { NotValid, NoneFound, Done } outcome = Outcome::Done;
        int real = 0;
        int added = 0;
        int listed = 0;
        int others = 0;
    };
    // Examines the entries of `folder` that have no extension: each one holding a project
    // database whose POPPJ can be read counts as a project and is added unless a row's path
    // begins with its folder. `message` gets the message line texts.
    ScanResult scan(const QString &folder, const QString &systemname,
                    const std::function<void(const QString &)> &message);

    // The sidecar file beside the container on which the copies that have it open hold a lock.
    static QString presencePath(const QString &folder, const QString &dtafile);
    // True when path texts compare without regard to letter case on this platform.
    static bool pathsIgnoreCase();

private:
    WorkstationList() = default;
    static std::unique_ptr<WorkstationList> openContainer(const QString &folder,
                                                          const QString &dtafile, bool create);

    std::unique_ptr<Database> m_db;
    FileLock m_presence;
};
