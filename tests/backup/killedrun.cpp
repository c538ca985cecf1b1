// A copy of the program that runs one step on a project until it is killed, for the tests of
// what the next start finds:
//   killedrun restore ROOT DATA BACKUP ARCHIVER  restores DATA from BACKUP
//   killedrun backup ROOT DATA BACKUP ARCHIVER   backs DATA up into BACKUP
//   killedrun import ROOT DATA SOURCE            imports every group from SOURCE into DATA
//   killedrun number ROOT DATA NEW               gives the project the number NEW and renames
//                                                the data folder named after the old one
// ROOT holds the program, workstation and temp folders; the project number is "P1" (or the
// last folder name of DATA for "number"); ARCHIVER is the archiver program. The scripts run for
// real in /bin/sh with their pauses answered; every question is answered Yes or Ok. It prints
// "ready" just before the step begins and "done" when it has ended.
#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/exchange/importdata.h"
#include "core/projects/projectnumberchange.h"
#include "scriptedui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

void say(const char *text) {
    std::puts(text);
    std::fflush(stdout);
}

// Answers every message with its default, as a user pressing Enter would, and runs the scripts.
class AnsweringUi : public ScriptedUi {
public:
    AnsweringUi() {
        scriptRunner = [](const QString &script) {
            QProcess sh;
            sh.start(QStringLiteral("/bin/sh"), {script});
            if (!sh.waitForStarted(10000))
                return -1;
            sh.write(QByteArray(8, '\n'));
            sh.closeWriteChannel();
            sh.waitForFinished(-1);
            return sh.exitCode();
        };
    }
    Answer message(const Message &message) override {
        shown << message;
        return message.buttons == Buttons::YesNo || message.buttons == Buttons::YesNoCancel
                   ? Answer::Yes
                   : Answer::Ok;
    }
};

QString folderArg(const char *arg) {
    QString folder = QString::fromLocal8Bit(arg);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString step = QString::fromLocal8Bit(argv[1]);
    const QString root = folderArg(argv[2]);
    SharedValues sv;
    sv.whereami = root + QStringLiteral("program/");
    sv.inifile = sv.whereami + QStringLiteral("Tollivant.INI");
    sv.doclocation = root + QStringLiteral("workstation/");
    sv.tempdir = root + QStringLiteral("temp/");
    sv.datalocation = folderArg(argv[3]);
    sv.export_path = root;
    sv.project = QStringLiteral("P1        ");
    AnsweringUi ui;
    AppContext context(sv, ui);

    try {
        if ((step == u"restore" || step == u"backup") && argc == 6) {
            const QString backup = folderArg(argv[4]);
            const QFileInfo archiver(QString::fromLocal8Bit(argv[5]));
            sv.zippath = archiver.absolutePath() + QLatin1Char('/');
            sv.zipexe = archiver.fileName();
            say("ready");
            if (step == u"restore")
                Restore::run(context, backup, [](const QString &) {});
            else
                Backup::run(context, backup);
        } else if (step == u"import") {
            say("ready");
            ImportData::run(context, QString::fromLocal8Bit(argv[4]), ExchangeFiles::allGroups(),
                            [](const QString &) {});
        } else if (step == u"number") {
            const QString number = QString::fromLocal8Bit(argv[4]);
            sv.project = QDir(sv.datalocation).dirName();
            say("ready");
            ProjectNumberChange::rewriteNumbers(context.project(), number);
            context.closeProject();
            const auto move = ProjectNumberChange::proposeMove(sv.datalocation, sv.project, number);
            if (move.offered)
                ProjectNumberChange::moveFolder(context, move);
        } else {
            return 2;
        }
    } catch (const ProgramEnd &) {
        // The restore ends the program.
    }
    context.closeProject();
    say("done");
    return 0;
}
