// A second copy of the program that saves one sheet as the sheet editor does:
//   sheetsaver FOLDER STATE
// It opens the project database with a small page cache (so that changed pages reach the file
// before the commit), reads the sheet ABC/TQ/00001, prints "ready", waits for a line on its
// input, prints "saving", saves the edits of STATE (A or B: every edited field and the
// originator's response days carry the state) and prints "saved".
#include "core/queries/sheetsave.h"
#include "storage/projectdatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
void say(const char *text) {
    std::puts(text);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args.at(2).size() != 1)
        return 2;
    const QChar state = args.at(2).at(0);
    auto db = ProjectDatabase::open(args.at(1));
    db->setCacheSize(32);
    const QuerySheets::SheetKey key = QuerySheets::SheetKey::of("ABC", "TQ", "00001");
    const Record asRead = *QuerySheets::read(*db, key);
    const SheetSave::Edits original = SheetSave::editsOf(asRead);
    SheetSave::Edits edits = original;
    // Texts long enough to fill many pages, so that the save takes a while: lines of 69 letters
    // of the state (4000 of them, 2000 for the further action) and a last line.
    const QString row = QString(69, state) + u'\n';
    edits.details = row.repeated(4000) + QStringLiteral("end of details");
    edits.further = row.repeated(2000) + QStringLiteral("end of further action");
    edits.retndate = state == u'A' ? QDate(2024, 4, 1) : QDate(2024, 5, 1);
    edits.mcino = QStringLiteral("STATE-") + state;
    const int days = state == u'A' ? 11 : 22;
    say("ready");
    std::string line;
    std::getline(std::cin, line);
    say("saving");
    const SheetSave::Outcome outcome = SheetSave::save(*db, key, asRead, original, edits, days);
    say(outcome.saved() ? "saved" : "refused");
    return outcome.saved() ? 0 : 1;
}
