// A copy of the program that moves a project to a database server and stops once every table
// is copied, while the copy is checked, until it is killed:
//   pgmover FOLDER CONNECTIONFILE      -> "working"
// It prints "refused" and the reason when the move does not get that far.
#include "base/sharedvalues.h"
#include "base/silentui.h"
#include "base/ui.h"
#include "core/app/appcontext.h"
#include "core/projects/projectmove.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    SharedValues sv;
    sv.datalocation = QString::fromLocal8Bit(argv[1]);
    SilentUi ui;
    AppContext context(sv, ui);
    const ServerConnection target = ServerConnection::read(QString::fromLocal8Bit(argv[2]));
    const ProjectMove::Result result =
        ProjectMove::toServer(context, target, [](const QString &step) {
            if (step == u"Checking the copy") {
                std::puts("working");
                std::fflush(stdout);
                for (;;)
                    std::this_thread::sleep_for(std::chrono::hours(1));
            }
        });
    std::printf("refused %s\n", qPrintable(result.message.simplified()));
    return 1;
}
