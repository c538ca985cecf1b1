/*
 * Carries the program from start-up to its end and is the last stop for failures. run() builds the
 * shared values, the user interface and the context, prepares the start, shows the splash and main
 * window, takes the single-instance lock and enters the main loop. A wanted end travels as a
 * ProgramEnd exception, which both run() and notify() absorb, while other failures go through
 * handleFailure().
 */
#include "ui/app/application.h"

#include "base/errorreport.h"
#include "base/errors.h"
#include "base/filelocks.h"
#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "core/app/mainloop.h"
#include "core/app/startup.h"
#include "ui/framework/connectionguard.h"
#include "ui/framework/editmenu.h"
#include "ui/framework/qtui.h"
#include "ui/framework/screenregistry.h"
#include "ui/widgets/datefield.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QPrinterInfo>

namespace {
// Closing the main window ends the program at once.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(Ui &ui)
        : m_ui(ui) {}

protected:
    void closeEvent(QCloseEvent *event) override {
        // The event is refused so that Qt does not close the window itself; the end goes through
        // endProgram(). The test below keeps a close that arrives during the ending from starting
        // it a second time.
        event->ignore();
        if (!m_ui.programEnded())
            m_ui.endProgram();
    }

private:
    Ui &m_ui;
};

} // namespace

void installEditMenu(QMainWindow &window) {
    window.setMenuBar(makeEditMenuBar(&window));
}

TollivantApplication::TollivantApplication(int &argc, char **argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tollivant"));
    setOrganizationName(QStringLiteral("Tollivant"));
}

TollivantApplication::~TollivantApplication() = default;

// Qt does not support exceptions passing through its event dispatch, so whatever a handler throws
// stops here. Returning true marks the event as dealt with.
bool TollivantApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd &) {
        return true;
    } catch (...) {
        // handleFailure() may itself end the program, and that ProgramEnd must not leave notify()
        // either.
        try {
            handleFailure(std::current_exception());
        } catch (const ProgramEnd &) {
        }
        return true;
    }
}

// Rethrowing lets the catch clauses sort the failure by type. They are tried from top to bottom,
// so the general std::exception stands last.
void TollivantApplication::handleFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PrinterError &) {
        ErrorReport::reportPrinterFailure(*m_ui, m_values->systemname);
    } catch (const ConnectionLostError &e) {
        // The step is undone and the screen keeps what was typed; the next step connects anew.
        showLostConnection(*m_ui, e);
    } catch (const TollivantError &e) {
        ErrorReport::reportError(*m_ui, e);
        m_ui->endProgram();
    } catch (const std::exception &e) {
        // A plain standard exception is wrapped with the number 0, so that the same report can
        // show it.
        ErrorReport::reportError(*m_ui, TollivantError(0, QString::fromLocal8Bit(e.what())));
        m_ui->endProgram();
    }
}

void TollivantApplication::showSplash() {
    if (ScreenRegistry::instance().has(QStringLiteral("AASPLASH")))
        m_ui->openScreen(QStringLiteral("AASPLASH"), {});
}

int TollivantApplication::run() {
    m_values = std::make_unique<SharedValues>();
    m_ui = std::make_unique<QtUi>();
    m_context = std::make_unique<AppContext>(*m_values, *m_ui);
    m_ui->setContext(m_context.get());
    registerAllScreens();
    DateField::setStartupDate(QDate::currentDate());

    // Held for the whole run, also while a failure is being reported.
    FileLock instance;
    try {
        QStringList printers;
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
            printers << info.printerName();
        SharedValues &sv = *m_values;
        if (!Startup::prepare(sv, *m_ui, arguments(), printers))
            return 1;
        m_mainWindow = std::make_unique<MainWindow>(*m_ui);
        m_mainWindow->setWindowTitle(sv.systemname);
        showSplash();
        m_mainWindow->showMaximized();

        // A refused lock is no error: the exit status is 0, whereas a failed preparation gives 1.
        if (!Startup::takeSingleInstance(sv, *m_ui, instance))
            return 0;
        if (!sv.developmentMode)
            installEditMenu(*m_mainWindow);
        MainLoop(*m_context).run();
    } catch (const ProgramEnd &) {
        return 0;
    } catch (...) {
        try {
            handleFailure(std::current_exception());
        } catch (const ProgramEnd &) {
        }
        return 1;
    }
}
