/*
 * Keeps a list of project folders in one database table and fills it by hand or by scanning a
 * folder. Both ways of opening go through openContainer, which takes a shared lock on the presence
 * file before it touches the database and leaves the lock in the list object. open may also create
 * the container and rebuild its index, while openExisting does neither. Each change runs in its
 * own transaction, and the searches by path prefix read all rows through entries() and compare
 * them in memory. scan builds on the same methods, so a row it adds is seen by its next check.
 */
#include "core/projects/workstationlist.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "storage/projectdatabase.h"
#include "storage/schema.h"
#include "storage/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {
const TableDef &dtafiles() {
    return Schema::dtafiles();
}

// Both texts lose their trailing blanks here, so code that compares an Entry's path or description
// works on the bare text.
WorkstationList::Entry entryOf(const Record &r, qint64 id) {
    return {id, r.trimmed(QStringLiteral("DESC")), r.trimmed(QStringLiteral("PATH"))};
}

// The search text goes through the field's definition so that it is compared in the form the
// column holds.
QVariant descKey(const QString &description) {
    return Tables::key(dtafiles(), QStringLiteral("DESC"), description);
}

// Another copy holds the list to itself only while it tidies it: a moment's wait lets it finish.
bool lockShared(FileLock &lock, const QString &path) {
    // Ten tries, 100 ms apart, wait about one second in all.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (lock.tryLock(path, FileLock::Mode::Shared))
            return true;
        // Only a lock held by another copy is worth waiting for; another kind of failure would not
        // pass with time.
        if (lock.failure() != FileLock::Failure::HeldElsewhere)
            return false;
        QThread::msleep(100);
    }
    return false;
}

// The title under which a found project is listed: its project's title, or the folder's name
// when the project has none yet. Throws when the project table cannot be read.
QString foundTitle(const QString &databasePath, const QString &folderName) {
    // Opened read-only because the scan merely looks at projects it finds and must not alter them.
    auto db = Database::open(databasePath, Database::Mode::ReadOnly);
    const TableDef &poppj = Schema::table(QStringLiteral("POPPJ"));
    // The exception makes scan pass over this folder without listing it.
    if (!db->tableExists(poppj.name))
        throw TollivantError(3, QStringLiteral("No POPPJ in %1").arg(databasePath));
    // The row with the lowest rowid supplies the title. Without a row the title stays empty and
    // the folder's name is used, so "a100" is listed as "A100".
    const auto first = Tables::selectOne(*db, poppj, QStringLiteral("ORDER BY rowid"));
    QString title = first ? first->trimmed(QStringLiteral("PROJTITLE")) : QString();
    if (title.trimmed().isEmpty())
        title = folderName.toUpper();
    return title.left(60);
}
} // namespace

QString WorkstationList::presencePath(const QString &folder, const QString &dtafile) {
    // With the dtafile "QryFiles" this is QryFiles.DBC.presence in the folder. Locks only meet
    // when all copies arrive at the same file, so the path is built here alone.
    return withSeparator(folder) + dtafile + QStringLiteral(".DBC.presence");
}

bool WorkstationList::pathsIgnoreCase() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

std::unique_ptr<WorkstationList>
WorkstationList::openContainer(const QString &folder, const QString &dtafile, bool create) {
    const QString name = dtafile + QStringLiteral(".DBC");
    // The container is found whatever its letter case. An empty path means there is none yet,
    // which is an error only when it may not be created.
    QString path = findEntryNoCase(folder, name);
    if (path.isEmpty() && !create)
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<WorkstationList> list(new WorkstationList);
    // The lock comes before the database is opened, so that no copy starts reading while another
    // tidies the list.
    if (!lockShared(list->m_presence, presencePath(fileSystemPath(folder), dtafile)))
        return nullptr;
    try {
        if (path.isEmpty()) {
            path = withSeparator(fileSystemPath(folder)) + name;
            list->m_db = Database::open(path, Database::Mode::ReadWriteCreate);
        } else {
            list->m_db = Database::open(path, Database::Mode::ReadWrite);
        }
        // A container without the table is completed when creating is allowed and refused
        // otherwise. The transaction keeps a failure from leaving the table half made.
        if (!list->m_db->tableExists(dtafiles().name)) {
            if (!create)
                return nullptr;
            Transaction t(*list->m_db);
            Tables::create(*list->m_db, dtafiles(), Schema::firstVersion);
            t.commit();
        }
        // Reads the table once, so that a file that is not a database fails here.
        Tables::count(*list->m_db, dtafiles());
    } catch (const TollivantError &) {
        return nullptr;
    }
    return list;
}

WorkstationList::Opening WorkstationList::open(const QString &folder, const QString &dtafile,
                                               std::unique_ptr<WorkstationList> &list) {
    const QString fsFolder = fileSystemPath(folder);
    if (!QFileInfo(fsFolder).isDir())
        QDir().mkpath(fsFolder);
    // The result of mkpath is not used; what counts is whether the folder is there now, whoever
    // made it.
    if (!QFileInfo(fsFolder).isDir())
        return Opening::FolderMissing;
    list = openContainer(folder, dtafile, true);
    if (!list)
        return Opening::NotAvailable;
    // Tidied only when no other copy has the list open.
    FileLock alone;
    // A single try without waiting: when the lock is refused the tidying is skipped and the list
    // still counts as opened.
    if (alone.tryLock(presencePath(fsFolder, dtafile), FileLock::Mode::Exclusive)) {
        try {
            Transaction t(*list->m_db);
            Tables::reindex(*list->m_db, dtafiles());
            t.commit();
        } catch (const TollivantError &) {
            // Tidying is not essential; the list is used as it is.
        }
    }
    return Opening::Opened;
}

std::unique_ptr<WorkstationList> WorkstationList::openExisting(const QString &folder,
                                                               const QString &dtafile) {
    return openContainer(folder, dtafile, false);
}

QList<WorkstationList::Entry> WorkstationList::entries() {
    QList<Entry> result;
    // DESC is an SQL keyword and has to be quoted as a column name. rowid settles the order of
    // equal descriptions.
    Statement st = m_db->prepare(
        QStringLiteral("SELECT rowid, \"DESC\", PATH FROM DTAFILES ORDER BY \"DESC\", rowid"));
    while (st.step()) {
        // Passing the texts through a Record lets entryOf treat them like those of any other row.
        Record r(dtafiles());
        r.set(QStringLiteral("DESC"), st.text(1)).set(QStringLiteral("PATH"), st.text(2));
        result.append(entryOf(r, st.integer(0)));
    }
    return result;
}

std::optional<WorkstationList::Entry> WorkstationList::entry(qint64 id) {
    Statement st =
        m_db->prepare(QStringLiteral("SELECT \"DESC\", PATH FROM DTAFILES WHERE rowid = ?"));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    Record r(dtafiles());
    r.set(QStringLiteral("DESC"), st.text(0)).set(QStringLiteral("PATH"), st.text(1));
    return entryOf(r, id);
}

std::optional<WorkstationList::Entry> WorkstationList::findDescription(const QString &description) {
    const QVariant id = m_db->scalar(
        QStringLiteral("SELECT rowid FROM DTAFILES WHERE \"DESC\" = ? ORDER BY rowid LIMIT 1"),
        {descKey(description)});
    // An invalid value means that no row matched.
    if (!id.isValid())
        return std::nullopt;
    return entry(id.toLongLong());
}

std::optional<WorkstationList::Entry> WorkstationList::find(const QString &description,
                                                            const QString &path) {
    const QVariant id =
        m_db->scalar(QStringLiteral("SELECT rowid FROM DTAFILES WHERE \"DESC\" = "
                                    "? AND PATH = ? ORDER BY rowid LIMIT 1"),
                     {descKey(description), Tables::key(dtafiles(), QStringLiteral("PATH"), path)});
    if (!id.isValid())
        return std::nullopt;
    return entry(id.toLongLong());
}

// A row being edited passes its own id so that it does not clash with itself. Row ids are assigned
// from 1 up, so the default 0 leaves no such row out.
bool WorkstationList::descriptionTaken(const QString &description, qint64 exceptId) {
    return m_db->scalar(QStringLiteral("SELECT count(*) FROM DTAFILES WHERE \"DESC\" = ? AND "
                                       "rowid <> ?"),
                        {descKey(description), exceptId})
               .toLongLong() > 0;
}

bool WorkstationList::pathListedBelow(const QString &prefix) {
    const Qt::CaseSensitivity cs = pathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QList<Entry> all = entries();
    // This is a plain text comparison: the prefix /jobs/A1 would also match /jobs/A10/, so a
    // caller asking about one folder passes it with its closing separator. An empty prefix matches
    // any row.
    return std::any_of(all.begin(), all.end(),
                       [&](const Entry &e) { return e.path.startsWith(prefix, cs); });
}

qint64 WorkstationList::add(const QString &description, const QString &path) {
    Record r(dtafiles());
    r.set(QStringLiteral("DESC"), description).set(QStringLiteral("PATH"), path);
    Transaction t(*m_db);
    Tables::insert(*m_db, r);
    // Read straight after the insert, because a later insert on this connection would replace the
    // value.
    const qint64 id = m_db->lastInsertRowId();
    t.commit();
    return id;
}

void WorkstationList::update(qint64 id, const QString &description, const QString &path) {
    Transaction t(*m_db);
    // An id that is no longer in the table matches no row, and nothing is changed.
    Tables::update(*m_db, dtafiles(),
                   {{QStringLiteral("DESC"), description}, {QStringLiteral("PATH"), path}},
                   QStringLiteral("WHERE rowid = ?"), {id});
    t.commit();
}

void WorkstationList::setPath(qint64 id, const QString &path) {
    Transaction t(*m_db);
    Tables::update(*m_db, dtafiles(), {{QStringLiteral("PATH"), path}},
                   QStringLiteral("WHERE rowid = ?"), {id});
    t.commit();
}

void WorkstationList::remove(qint64 id) {
    Transaction t(*m_db);
    Tables::remove(*m_db, dtafiles(), QStringLiteral("WHERE rowid = ?"), {id});
    t.commit();
}

int WorkstationList::replacePathPrefix(const QString &oldPrefix, const QString &newPrefix) {
    const Qt::CaseSensitivity cs = pathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int changed = 0;
    Transaction t(*m_db);
    // entries() returns a finished list, so the updates below do not disturb a running query.
    // Reading inside the transaction keeps the rows and their changes together.
    for (const Entry &e : entries()) {
        if (!e.path.startsWith(oldPrefix, cs))
            continue;
        // Only the beginning is exchanged: with /jobs/A100 replaced by /jobs/A200, the row
        // /jobs/A100/data/ becomes /jobs/A200/data/.
        Tables::update(*m_db, dtafiles(),
                       {{QStringLiteral("PATH"), newPrefix + e.path.mid(oldPrefix.size())}},
                       QStringLiteral("WHERE rowid = ?"), {e.id});
        ++changed;
    }
    t.commit();
    return changed;
}

WorkstationList::ScanResult
WorkstationList::scan(const QString &typedFolder, const QString &systemname,
                      const std::function<void(const QString &)> &message) {
    ScanResult result;
    message(QStringLiteral("Checking Base Data Path..."));
    // Two forms are kept: the folder as typed goes into the list, and the file system form is used
    // to look at the disk.
    const QString folder = withSeparator(typedFolder);
    const QString fsFolder = fileSystemPath(folder);
    if (!QFileInfo(fsFolder).isDir()) {
        result.outcome = ScanResult::Outcome::NotValid;
        return result;
    }
    QStringList names;
    // Plain files without a dot in their name are counted too; they hold no container and end up
    // among the others.
    for (const QString &name :
         QDir(fsFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        if (!name.contains(u'.'))
            names << name;
    if (names.isEmpty()) {
        result.outcome = ScanResult::Outcome::NoneFound;
        return result;
    }
    result.real = int(names.size());
    // The number is right-aligned over ten characters, so 3 is shown after nine blanks.
    message(QStringLiteral("Found %1 Possibilities...").arg(result.real, 10));
    const QString container = systemname + QStringLiteral(".DBC");
    for (const QString &name : names) {
        const QString entryFolder = withSeparator(folder + name);
        const QString database = findEntryNoCase(fsFolder + name, container);
        if (database.isEmpty() || !QFileInfo(database).isFile())
            continue;
        QString title;
        try {
            // Read before the list is consulted, so a project that cannot be read counts among the
            // others even when it is listed.
            title = foundTitle(database, name);
        } catch (const TollivantError &) {
            continue;
        }
        if (pathListedBelow(entryFolder)) {
            ++result.listed;
            continue;
        }
        message(QStringLiteral("Adding ") + title);
        // Committed row by row: if a later folder fails, the rows added so far remain.
        add(title, entryFolder);
        ++result.added;
    }
    // What is left over: of 5 entries with 2 added and 1 already listed, 2 are others.
    result.others = result.real - result.added - result.listed;
    return result;
}
