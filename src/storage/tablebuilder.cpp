#include "storage/tablebuilder.h"

#include "base/errors.h"
#include "base/pathprocs.h"
#include "storage/buildlock.h"
#include "storage/freetable.h"
#include "storage/projectdatabase.h"
#include "storage/structurecheck.h"
#include "storage/tables.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

namespace {
const QString versionRowWhere = QStringLiteral("WHERE DESIGNATOR = '0' AND CODE = '-1'");

// The structure version a database records, for a table it lacks; the first one when unknown.
int recordedVersion(Database &db) {
    if (!db.tableExists(QStringLiteral("POPPM")))
        return Schema::firstVersion;
    const QString text =
        db.scalar(
              QStringLiteral("SELECT DESCRIP FROM POPPM %1 ORDER BY rowid").arg(versionRowWhere))
            .toString()
            .trimmed();
    static const QRegularExpression form(QStringLiteral("^([0-9])\\.([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return Schema::firstVersion;
    return std::max(Schema::firstVersion, m.captured(1).toInt() * 100 + m.captured(2).toInt());
}

// Inserts a row unless its unique key is taken already (a defaults table may hold a key twice).
void insertUnlessTaken(Database &db, const Record &row) {
    try {
        Tables::insert(db, row);
    } catch (const DuplicateKeyError &) {
    }
}
} // namespace

TableBuilder::TableBuilder(QString datalocation, QString whereami)
    : m_folder(BuildLock::folderOf(datalocation))
    , m_whereami(std::move(whereami)) {}

const QStringList &TableBuilder::statusLabels() {
    static const QStringList labels = {QStringLiteral("Company General Details"),
                                       QStringLiteral("Project General Details"),
                                       QStringLiteral("System Codes"),
                                       QStringLiteral("Calendar"),
                                       QStringLiteral("Q & A Sheet Types"),
                                       QStringLiteral("Q & A Sheets"),
                                       QStringLiteral("Q & A Report Titles"),
                                       QStringLiteral("Q & A Sheet Actionees")};
    return labels;
}

QString TableBuilder::doneText(qint64 rows) {
    return QStringLiteral("Done:%1 Records").arg(rows, 8);
}

TableBuilder::Outcome TableBuilder::build(Observer &observer) {
    m_problem.clear();
    m_created = false;
    m_damagedTables.clear();
    m_repeatedKeys = RepeatedKeys(m_folder);

    BuildLock lock;
    switch (lock.take(m_folder)) {
    case BuildLock::Result::Taken:
        break;
    case BuildLock::Result::LockExists:
        return Outcome::LockExists;
    case BuildLock::Result::LockFailed:
        return Outcome::LockFailed;
    case BuildLock::Result::InUse:
        lock.release();
        return Outcome::InUse;
    case BuildLock::Result::FolderNotWritable:
        lock.release();
        return Outcome::FolderNotWritable;
    }

    try {
        const QString existing = ProjectDatabase::find(m_folder);
        const bool onServer = ProjectDatabase::onServer(m_folder);
        m_created = existing.isEmpty();
        std::unique_ptr<Database> db;
        const QString buildPath = m_folder + buildingName;
        int version = Schema::firstVersion;
        if (m_created) {
            observer.message(QStringLiteral("Creating Database"));
            QFile::remove(buildPath + QStringLiteral("-journal"));
            QFile::remove(buildPath);
            db = Database::open(buildPath, Database::Mode::ReadWriteCreate);
            observer.message(QStringLiteral("Creating Tables"));
        } else if (onServer) {
            // A server schema is built in place: each table is made in a transaction of its
            // own, with its defaults, when the schema lacks it.
            try {
                db = Database::open(existing, Database::Mode::ReadWriteCreate);
            } catch (const TollivantError &e) {
                // A server that cannot be reached or a connection file that is not valid.
                m_problem = e.message();
                lock.release();
                return Outcome::Damaged;
            }
            m_created = !db->tableExists(QStringLiteral("POPPM"));
            if (!m_created)
                version = recordedVersion(*db);
        } else {
            const StructureCheck::Inspection found = StructureCheck::inspect(m_folder);
            if (!found.usable()) {
                m_problem =
                    found.detail.isEmpty() ? QStringLiteral("not a database") : found.detail;
                lock.release();
                return Outcome::Damaged;
            }
            db = Database::open(existing, Database::Mode::ReadWrite);
            // Building index tags and compacting a large register go faster with room to sort.
            db->setCacheSize(65536);
            version = recordedVersion(*db);
        }
        db->setProgressCallback([&observer] { observer.working(); });

        try {
            for (int i = 0; i < int(Schema::projectTables().size()); ++i)
                handleTable(*db, i, version, observer);
            if (!m_created) {
                // The index tags are built anew by now; what is still wrong is in the rows.
                if (!m_damagedTables.isEmpty())
                    db->requireIntact();
                observer.message(QStringLiteral("Compacting Database..."));
                db->compact();
            }
        } catch (const TollivantError &e) {
            if (m_created)
                throw;
            // Each table is rebuilt in a transaction of its own: what was done is complete, the
            // rest is as it was.
            m_problem = e.message();
            db.reset();
            lock.release();
            return Outcome::Damaged;
        }
        db.reset();

        if (m_created && !onServer && !QFile::rename(buildPath, ProjectDatabase::newPath(m_folder)))
            throw TollivantError(0, QStringLiteral("Unable to put the new database in place"),
                                 QStringLiteral("rename %1").arg(buildPath));
    } catch (...) {
        // As a copy that stops would: the next start removes the lock file.
        lock.abandon();
        throw;
    }
    lock.release();
    return Outcome::Built;
}

void TableBuilder::handleTable(Database &db, int index, int version, Observer &observer) {
    const TableDef &table = Schema::projectTables().at(size_t(index));
    const bool reported = index < 4;
    qint64 uncounted = 0;
    const bool existed = db.tableExists(table.name);
    // A table that a later structure added comes with the upgrade to that structure.
    if (!existed && !table.existsAt(version))
        return;
    if (!existed) {
        observer.status(index, reported ? QStringLiteral("Creating...")
                                        : table.name + QStringLiteral("..."));
        Transaction t(db);
        Tables::create(db, table, version);
        uncounted = takeDefaults(db, table, observer);
        t.commit();
    } else {
        if (reported)
            observer.status(index, QStringLiteral("Packing..."));
        if (!db.integrityCheck(table.name).isEmpty())
            m_damagedTables << table.name;
    }
    if (reported)
        observer.status(index, index == 0   ? QStringLiteral("Indexing POPNM...")
                               : index == 2 ? QStringLiteral("Indexing POPPM...")
                                            : QStringLiteral("Indexing..."));
    {
        const qsizetype mendedBefore = m_repeatedKeys.mended().size();
        Transaction t(db);
        if (existed)
            m_repeatedKeys.mend(db, index);
        Tables::reindex(db, table);
        t.commit();
        if (m_repeatedKeys.mended().size() != mendedBefore)
            m_repeatedKeys.writeReport(db.path());
    }
    observer.status(index, doneText(Tables::count(db, table) + uncounted));
}

qint64 TableBuilder::takeDefaults(Database &db, const TableDef &table, Observer &observer) {
    // A defaults table that cannot be read counts as absent.
    std::optional<QList<Record>> rows;
    const QString defaults =
        m_whereami.isEmpty() ? QString() : findEntryNoCase(m_whereami, QStringLiteral("DEFAULTS"));
    const QString file = FreeTable::find(defaults, table);
    if (!file.isEmpty()) {
        try {
            rows = FreeTable::read(file, table);
        } catch (const TollivantError &) {
        }
    }

    const QString &name = table.name;
    if (name == u"POPNM") {
        if (!rows || !observer.importDefaultNames())
            return 0;
        for (const Record &r : *rows)
            if (r.text(QStringLiteral("NAMEREF")) != projectOwnRef)
                insertUnlessTaken(db, r);
        return 0;
    }
    if (name == u"POPPM") {
        Record versionRow(table);
        versionRow.set(QStringLiteral("DESIGNATOR"), QStringLiteral("0"))
            .set(QStringLiteral("CODE"), QStringLiteral("-1"))
            .set(QStringLiteral("DESCRIP"), QStringLiteral("1.00"));
        Tables::insert(db, versionRow);
        if (!rows)
            return 0;
        // The defaults replace the row; it still counts among the rows handled.
        Tables::remove(db, table, versionRowWhere, {});
        for (const Record &r : *rows)
            insertUnlessTaken(db, r);
        Tables::update(
            db, table, {{QStringLiteral("DESCRIP"), QStringLiteral("1.00")}},
            QStringLiteral("WHERE rowid = (SELECT min(rowid) FROM POPPM %1)").arg(versionRowWhere),
            {});
        return 1;
    }
    if (name == u"POPHOL" || name == u"POPTQTYP" || name == u"POPTQTIT") {
        if (rows)
            for (const Record &r : *rows)
                insertUnlessTaken(db, r);
    }
    return 0;
}
