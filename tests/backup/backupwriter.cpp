// Another copy of the program at work on a project while this one backs it up:
//   backupwriter FOLDER SECONDS
// It has the project open as the program does (shared presence lock) and, until it is killed or
// SECONDS have passed, adds companies "W0000001", "W0000002", ... a hundred per transaction and
// keeps their number in the system parameter "0"/"ZZ" of the same transaction, so that any
// consistent copy of the database holds exactly as many as it says. After its first commit it
// prints "writing".
#include "base/filelocks.h"
#include "storage/projectdatabase.h"
#include "storage/record.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qint64 limitMs = std::atoll(argv[2]) * 1000;
    FileLock presence(presenceFilePath(folder), FileLock::Mode::Shared);
    auto db = ProjectDatabase::open(folder);
    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    const QString filler(50, QLatin1Char('w'));
    qint64 written = 0;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < limitMs) {
        Transaction t(*db);
        for (int i = 0; i < 100; ++i) {
            ++written;
            Record company(popnm);
            company.set(QStringLiteral("NAMEREF"),
                        QStringLiteral("W%1").arg(written, 7, 10, QLatin1Char('0')));
            for (const char *field : {"NAME", "DESC", "ADDRESS1", "ADDRESS2", "ADDRESS3", "EMAIL"})
                company.set(QString::fromLatin1(field), filler);
            Tables::insert(*db, company);
        }
        SystemParameters::setDescByRef(*db, QStringLiteral("0"), QStringLiteral("ZZ"),
                                       QString::number(written));
        t.commit();
        if (written == 100) {
            std::puts("writing");
            std::fflush(stdout);
        }
        // A user's copy lets go between its writes; a loop that never did would starve
        // every other writer.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}
