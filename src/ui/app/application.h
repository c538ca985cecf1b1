#pragma once

#include <QApplication>
#include <memory>

class AppContext;
class QMainWindow;
class QtUi;
struct SharedValues;

// The program: start-up, the main window and menu bar, the main loop, and the general error
// handler for failures that reach the event loop.
class TollivantApplication : public QApplication {
    Q_OBJECT
public:
    TollivantApplication(int &argc, char **argv);
    ~TollivantApplication() override;

    // Runs the program to its end and returns the exit status.
    int run();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void showSplash();
    // Shows a failure with the general error handler's message; ends the program unless it is a
    // printer failure.
    void handleFailure(std::exception_ptr failure);

    std::unique_ptr<SharedValues> m_values;
    std::unique_ptr<QtUi> m_ui;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QMainWindow> m_mainWindow;
};

// Installs the Edit menu (Cut, Copy, Paste, Clear, Select All acting on the focused field).
void installEditMenu(QMainWindow &window);
