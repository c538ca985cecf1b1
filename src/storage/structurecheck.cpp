/*
 * Decides whether a project folder holds a usable database and words the refusal if it does not.
 * inspect() finds the database and sends a server project to inspectServer(); a file goes through
 * header check, recovery of an unfinished write, quick check and table check, and the first
 * problem ends the inspection. The resulting Inspection carries a problem and a detail text, which
 * refusalText() turns into a message. Separately, the version row of the table POPPM tells which
 * version a database has and whether it needs an upgrade.
 */
#include "storage/structurecheck.h"

#include "base/errors.h"
#include "storage/projectdatabase.h"
#include "storage/tables.h"

#include <QFile>
#include <QFileInfo>

namespace StructureCheck {

namespace {
std::optional<Record> versionRow(Database &db) {
    const TableDef &poppm = Schema::table(QStringLiteral("POPPM"));
    // The order settles which row is asked for first if several match.
    return Tables::selectOne(db, poppm,
                             QStringLiteral("WHERE DESIGNATOR = '0' AND CODE = '-1' "
                                            "ORDER BY rowid"));
}

// Reads an unsigned number stored with its highest byte first: the bytes 0x10 0x00 give 0x10 * 256
// + 0 = 4096. The cast to quint8 keeps bytes from 0x80 up from turning negative. `size` may be 4
// at most, and the caller makes sure the bytes exist.
quint32 bigEndian(const QByteArray &bytes, int at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

QByteArray header(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A shorter file gives fewer bytes and an unreadable one none; checkHeader() refuses both by
    // size.
    return file.read(100);
}

Inspection found(Inspection::Problem problem, const QString &detail) {
    Inspection i;
    i.problem = problem;
    i.detail = detail;
    return i;
}

// The database engine's own header: its magic text, a sensible page size and, where the header
// records it reliably, a file at least as long as its pages.
Inspection checkHeader(const QString &path) {
    const QByteArray head = header(path);
    // The length is given because the magic includes its closing zero byte: 15 characters and the
    // zero.
    static const QByteArray magic("SQLite format 3\0", 16);
    if (head.size() < 100 || !head.startsWith(magic))
        return found(Inspection::Problem::NotADatabase, {});
    quint32 pageSize = bigEndian(head, 16, 2);
    // The largest page size, 65536, does not fit into two bytes, so the format stores it as 1.
    if (pageSize == 1)
        pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, whereas 1000 & 999
    // is 992 and is refused.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return found(Inspection::Problem::Damaged, QStringLiteral("its header is damaged"));
    const quint32 changeCounter = bigEndian(head, 24, 4);
    const quint32 validFor = bigEndian(head, 92, 4);
    const quint64 pages = bigEndian(head, 28, 4);
    // The page count can be relied on only if both counters agree, as some writers do not maintain
    // it. With 10 pages of 4096 bytes, a file under 40960 bytes is cut short; a longer one passes.
    // The 64-bit `pages` keeps the product from overflowing.
    if (changeCounter == validFor && pages > 0 &&
        quint64(QFileInfo(path).size()) < pages * pageSize)
        return found(Inspection::Problem::Damaged, QStringLiteral("the file is cut short"));
    return {};
}
} // namespace

QString databaseVersion(Database &db) {
    const auto row = versionRow(db);
    return row ? row->trimmed(QStringLiteral("DESCRIP")) : QString();
}

bool needsUpgrade(Database &db, const QString &programVersion) {
    const auto row = versionRow(db);
    // A database without a version row counts as outdated. Below, any difference does, not just an
    // older version.
    if (!row)
        return true;
    // Compared over the length of the program's version.
    return padded(row->text(QStringLiteral("DESCRIP")), int(programVersion.size())) !=
           programVersion;
}

// A project on a server: it answers, and its schema holds the tables.
Inspection inspectServer(const QString &path) {
    std::unique_ptr<Database> db;
    try {
        db = Database::open(path, Database::Mode::ReadOnly);
    } catch (const TollivantError &e) {
        return found(Inspection::Problem::ServerFailure, e.message());
    }
    try {
        QStringList missing;
        // Every project table is required here, whatever its addedIn says, unlike in the file
        // check of inspect().
        for (const TableDef &table : Schema::projectTables())
            if (!db->tableExists(table.name))
                missing << table.name;
        if (!missing.isEmpty())
            return found(Inspection::Problem::NotAProject,
                         QStringLiteral("missing tables: %1").arg(missing.join(u", ")));
    } catch (const TollivantError &e) {
        return found(Inspection::Problem::ServerFailure, e.message());
    }
    return {};
}

Inspection inspect(const QString &folder) {
    const QString path = ProjectDatabase::find(folder);
    if (path.isEmpty())
        return found(Inspection::Problem::Missing, {});
    if (ProjectDatabase::onServer(folder))
        return inspectServer(path);
    // Done before the engine opens the file, so something that is no database is refused from its
    // first bytes.
    if (Inspection head = checkHeader(path); !head.usable())
        return head;
    try {
        // A write that a stopped copy left unfinished is rolled back first, as any opening
        // would; that needs the file writable.
        const QFileInfo journal(path + QStringLiteral("-journal"));
        // An empty journal holds nothing to roll back.
        if (journal.exists() && journal.size() > 0) {
            auto db = Database::open(path, Database::Mode::ReadWrite);
            // SQLite plays the journal back when the database is first read, hence a query whose
            // result is not used. The connection closes at the end of this block, before the file
            // is looked at again.
            db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        // Checked again because a rollback can change both the header and the length of the file.
        if (Inspection head = checkHeader(path); !head.usable())
            return head;

        auto db = Database::open(path, Database::Mode::ReadOnly);
        // The empty text means that no damage was found.
        if (const QString problem = db->quickCheck(); !problem.isEmpty())
            return found(Inspection::Problem::Damaged, problem);
        QStringList missing;
        // A table that a later structure added is made by its upgrade step.
        for (const TableDef &table : Schema::projectTables())
            if (table.addedIn == Schema::firstVersion && !db->tableExists(table.name))
                missing << table.name;
        if (!missing.isEmpty())
            return found(Inspection::Problem::NotAProject,
                         QStringLiteral("missing tables: %1").arg(missing.join(u", ")));
    } catch (const TollivantError &e) {
        return found(Inspection::Problem::Damaged, e.message());
    }
    return {};
}

QString refusalText(const QString &systemname, const QString &folder, const Inspection &i) {
    const QString file = systemname + QStringLiteral(".DBC");
    QString what;
    switch (i.problem) {
    // A usable database gives an empty text, so there is nothing to show.
    case Inspection::Problem::None:
        return {};
    case Inspection::Problem::Missing:
        what = QStringLiteral("It holds no %1.").arg(file);
        break;
    case Inspection::Problem::NotADatabase:
        what = QStringLiteral("Its %1 is not a database.").arg(file);
        break;
    case Inspection::Problem::Damaged:
        what = QStringLiteral("Its %1 is damaged or incomplete (%2).").arg(file, i.detail);
        break;
    case Inspection::Problem::NotAProject:
        what = QStringLiteral("Its %1 is not a %2 project database (%3).")
                   .arg(file, systemname, i.detail);
        break;
    case Inspection::Problem::ServerFailure:
        what = QStringLiteral("Its project database on the database server cannot be used:\n%1")
                   .arg(i.detail);
        break;
    }
    // Both values go in with one arg() call, so a percent sign and digit in the folder name is not
    // taken for a placeholder.
    return QStringLiteral("Unable to Open the Project Database in Folder:\n%1\n\n%2\n\n"
                          "Nothing has been changed. Select another project, or restore this "
                          "one from a back-up.")
        .arg(folder, what);
}

} // namespace StructureCheck
