// A second copy of the program for the company tests, in a process of its own:
//   companyhelper hold FOLDER              opens the project as the program does, prints "open"
//                                          and waits until it is killed
//   companyhelper change FOLDER OLD NEW [pause]
//                                          takes the project exclusively and changes the company
//                                          reference with a small page cache, so that changed
//                                          pages reach the database file before the commit;
//                                          prints "started", "field N" after each rewritten
//                                          field, then "changed" (or the refusal);
//                                          with "pause" it prints "paused" half-way through the
//                                          tables and waits inside the transaction until killed
//   companyhelper add FOLDER PREFIX COUNT SEED
//                                          prints "ready", waits for a line on its input, then
//                                          adds PREFIX0001 to PREFIX{COUNT} in an order shuffled
//                                          by SEED (0: in order) and prints "REF added|exists" in
//                                          reference order
#include "base/filelocks.h"
#include "core/app/appcontext.h"
#include "core/companies/companies.h"
#include "core/companies/referencechange.h"
#include "scriptedui.h"
#include "storage/projectdatabase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>

namespace {
void say(const char *text) {
    std::puts(text);
    std::fflush(stdout);
}

[[noreturn]] void waitForKill() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int hold(const QString &folder) {
    SharedValues sv;
    ScriptedUi ui;
    sv.datalocation = folder;
    AppContext context(sv, ui);
    context.project().scalar(QStringLiteral("SELECT count(*) FROM POPNM"));
    say("open");
    waitForKill();
}

int change(const QString &folder, const QString &oldRef, const QString &newRef, bool pause) {
    FileLock exclusive;
    if (!exclusive.tryLock(presenceFilePath(folder), FileLock::Mode::Exclusive)) {
        say("in use");
        return 3;
    }
    auto db = ProjectDatabase::open(folder);
    db->setCacheSize(32);
    say("started");
    int fields = 0;
    const auto outcome = ReferenceChange::rewrite(
        *db, oldRef, newRef, [&](const ReferenceChange::ReferenceField &, int) {
            std::printf("field %d\n", ++fields);
            std::fflush(stdout);
            if (pause && fields == 2) {
                say("paused");
                waitForKill();
            }
        });
    say(outcome == ReferenceChange::Outcome::Changed ? "changed" : "refused");
    return outcome == ReferenceChange::Outcome::Changed ? 0 : 1;
}

int add(const QString &folder, const QString &prefix, int count, unsigned seed) {
    auto db = ProjectDatabase::open(folder);
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 1);
    if (seed != 0)
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::map<QString, bool> added;
    say("ready");
    std::string line;
    std::getline(std::cin, line);
    const TableDef &popnm = Schema::table(QStringLiteral("POPNM"));
    for (int i : order) {
        const QString ref = prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        Record r(popnm);
        r.set(QStringLiteral("NAMEREF"), Companies::reference(ref));
        added[ref] = Companies::add(*db, r) == Companies::SaveResult::Saved;
        // A pause between entries, as a user makes, lets the other copy's reads in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto &[ref, done] : added)
        std::printf("%s %s\n", qPrintable(ref), done ? "added" : "exists");
    std::fflush(stdout);
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == u"hold")
        return hold(args[1]);
    if ((args.size() == 4 || args.size() == 5) && args[0] == u"change")
        return change(args[1], args[2], args[3], args.size() == 5 && args[4] == u"pause");
    if (args.size() == 5 && args[0] == u"add")
        return add(args[1], args[2], args[3].toInt(), args[4].toUInt());
    return 2;
}
