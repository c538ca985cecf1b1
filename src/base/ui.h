#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QObject;

// Everything a screen or procedure asks of the user or of the desktop goes through this service.
// The program uses the Qt implementation; tests use a scripted one that plays expected messages
// and answers, and records what was opened, run or ended.
class Ui {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Warning, Information, Question, Critical };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        QString title;
        QString text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        Answer defaultAnswer = Answer::Ok;
        // Captions that replace the standard ones, in the order of `buttons` (Yes, No, Cancel;
        // Ok, Cancel); none keeps the standard captions.
        QStringList buttonTexts = {};
    };

    // One line of text asked of the user. A password is typed unseen (Echo::Password); the
    // answer goes to the caller only, never into a message, a log or a record of the Ui.
    enum class Echo { Normal, Password };
    struct TextRequest {
        QString title;
        QString text;
        QString label;
        Echo echo = Echo::Normal;
    };

    virtual ~Ui() = default;

    virtual Answer message(const Message &message) = 0;

    // Asks for a line of text; nothing when the user cancels (or nobody is there to answer).
    virtual std::optional<QString> askText(const TextRequest &request);

    // Shorthands for the common forms of message.
    void error(const QString &text, Icon icon = Icon::Warning);
    void inform(const QString &title, const QString &text, Icon icon = Icon::None);
    // A question with Yes and No, warning icon; Yes is the default unless told otherwise.
    bool ask(const QString &title, const QString &text, Answer defaultAnswer = Answer::Yes);

    // Runs a screen (a QDialog) modally and returns its result code. Screens open their
    // children through this so that tests can drive them.
    virtual int runScreen(QObject *screen) = 0;

    // Opens the screen registered under a name (MENUMAIN, PICKDATA, ...) with its arguments
    // and returns its result code. Logic code that cannot see the screens opens them this way.
    virtual int openScreen(const QString &name, const QVariantList &args = {}) = 0;

    // Choosers; an empty result means cancelled.
    virtual QString chooseFolder(const QString &title, const QString &startFolder) = 0;
    virtual QString chooseFile(const QString &title, const QString &startFolder,
                               const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &title, const QString &startFile,
                                   const QString &filter) = 0;
    virtual QString choosePicture(const QString &startFolder) = 0;
    virtual QString choosePrinter(const QString &current) = 0;

    // The desktop's "open" action for a file; false when the desktop could not start it.
    virtual bool openWithDesktop(const QString &path) = 0;

    // Runs a shell script in a window that shows its output; returns its exit status.
    virtual int runScript(const QString &scriptPath) = 0;

    // The program ends: every open screen is closed at once and the run stops. Does not return:
    // it throws ProgramEnd, which unwinds every open screen.
    [[noreturn]] virtual void endProgram() = 0;
    virtual bool programEnded() const = 0;
};

// Thrown by Ui::endProgram() in the program so that every open screen unwinds at once.
struct ProgramEnd {};
