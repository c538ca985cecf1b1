// A second copy of the program that raises a sheet or adds a recipient at a given moment:
//   sheetraiser FOLDER GOFILE sheet MADEBY TYPE NUMBER
//   sheetraiser FOLDER GOFILE recipient MADEBY TYPE NUMBER LEVEL NAMEREF
// It opens the project database, waits until GOFILE exists, makes the change and prints
// "created" or "exists".
#include "core/queries/querysheets.h"
#include "core/queries/recipients.h"
#include "core/queries/recipientworklist.h"
#include "storage/projectdatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7)
        return 2;
    auto db = ProjectDatabase::open(args.at(1));
    const QuerySheets::SheetKey key = QuerySheets::SheetKey::of(args.at(4), args.at(5), args.at(6));
    std::puts("ready");
    std::fflush(stdout);
    while (!QFile::exists(args.at(2)))
        QThread::usleep(200);
    bool created = false;
    if (args.at(3) == u"sheet") {
        created =
            !QuerySheets::exists(*db, key) && QuerySheets::create(*db, key, QDate::currentDate()) ==
                                                  QuerySheets::CreateResult::Created;
    } else if (args.size() >= 9) {
        RecipientWorkList list;
        created =
            Recipients::add(*db, list, key, args.at(7), args.at(8)) == Recipients::AddResult::Added;
    }
    std::puts(created ? "created" : "exists");
    return 0;
}
