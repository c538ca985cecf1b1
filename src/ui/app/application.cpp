#include "ui/app/application.h"

#include "base/errorreport.h"
#include "base/errors.h"
#include "base/filelocks.h"
#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "core/app/mainloop.h"
#include "core/app/startup.h"
#include "ui/framework/qtui.h"
#include "ui/framework/screenregistry.h"
#include "ui/widgets/datefield.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTextEdit>

namespace {
// Closing the main window ends the program at once.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(Ui &ui)
        : m_ui(ui) {}

protected:
    void closeEvent(QCloseEvent *event) override {
        event->ignore();
        if (!m_ui.programEnded())
            m_ui.endProgram();
    }

private:
    Ui &m_ui;
};

template <class Edit> bool act(QWidget *w, const char *method) {
    if (auto *edit = qobject_cast<Edit *>(w)) {
        QMetaObject::invokeMethod(edit, method);
        return true;
    }
    return false;
}

void editAction(const char *method) {
    QWidget *w = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    if (!w)
        return;
    const bool clear = qstrcmp(method, "clear") == 0;
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (clear)
            line->del();
        else
            QMetaObject::invokeMethod(line, method);
        return;
    }
    if (clear) {
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            text->textCursor().removeSelectedText();
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            rich->textCursor().removeSelectedText();
        return;
    }
    act<QPlainTextEdit>(w, method) || act<QTextEdit>(w, method);
}
} // namespace

void installEditMenu(QMainWindow &window) {
    QMenuBar *bar = window.menuBar();
    bar->clear();
    QMenu *edit = bar->addMenu(QObject::tr("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    edit->menuAction()->setStatusTip(QObject::tr("Edits text or current selection"));
    struct Item {
        const char *caption;
        QKeySequence shortcut;
        const char *help;
        const char *method;
    };
    const Item items[] = {
        {"Cu&t", QKeySequence::Cut, "Removes the selection and places it onto the Clipboard",
         "cut"},
        {"&Copy", QKeySequence::Copy, "Copies the selection onto the Clipboard", "copy"},
        {"&Paste", QKeySequence::Paste, "Pastes the contents of the Clipboard", "paste"},
        {"Cle&ar", QKeySequence(), "Removes the selection and does not place it onto the Clipboard",
         "clear"},
        {nullptr, QKeySequence(), nullptr, nullptr},
        {"Se&lect All", QKeySequence::SelectAll, "Selects all text or items in the current window",
         "selectAll"},
    };
    for (const Item &item : items) {
        if (!item.caption) {
            edit->addSeparator();
            continue;
        }
        QAction *action = edit->addAction(QString::fromLatin1(item.caption));
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setStatusTip(QString::fromLatin1(item.help));
        const char *method = item.method;
        QObject::connect(action, &QAction::triggered, action, [method] { editAction(method); });
    }
}

TollivantApplication::TollivantApplication(int &argc, char **argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tollivant"));
    setOrganizationName(QStringLiteral("Tollivant"));
}

TollivantApplication::~TollivantApplication() = default;

bool TollivantApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd &) {
        return true;
    } catch (...) {
        try {
            handleFailure(std::current_exception());
        } catch (const ProgramEnd &) {
        }
        return true;
    }
}

void TollivantApplication::handleFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PrinterError &) {
        ErrorReport::reportPrinterFailure(*m_ui, m_values->systemname);
    } catch (const TollivantError &e) {
        ErrorReport::reportError(*m_ui, e);
        m_ui->endProgram();
    } catch (const std::exception &e) {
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
