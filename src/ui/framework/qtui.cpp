/*
 * Carries out the program's requests to the user with modal Qt dialogs, each call blocking until
 * its dialog closes and then turning Qt's result into the caller's types. Screens opened by name
 * are created from the registry and run through the same path as ready-made ones. Ending the
 * program is shared state: a flag is set, the visible dialogs are closed, and each screen run that
 * then returns throws ProgramEnd, so nested screens unwind one after the other.
 */
#include "ui/framework/qtui.h"

#include "core/app/appcontext.h"
#include "ui/framework/screenregistry.h"
#include "ui/framework/scriptwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>

namespace {
QMessageBox::StandardButton toQt(Ui::Answer answer) {
    switch (answer) {
    case Ui::Answer::Ok:
        return QMessageBox::Ok;
    case Ui::Answer::Cancel:
        return QMessageBox::Cancel;
    case Ui::Answer::Yes:
        return QMessageBox::Yes;
    case Ui::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The order matters: message() pairs custom button texts with this list by position.
QList<QMessageBox::StandardButton> standardButtons(Ui::Buttons buttons) {
    switch (buttons) {
    case Ui::Buttons::Ok:
        return {QMessageBox::Ok};
    case Ui::Buttons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case Ui::Buttons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case Ui::Buttons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok};
}
} // namespace

// Cancelling gives nullopt, while accepting an empty box gives an empty string, so callers can
// tell the two apart.
std::optional<QString> QtUi::askText(const TextRequest &request) {
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("TEXTASK"));
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.label.isEmpty()
                            ? request.text
                            : request.text + QStringLiteral("\n\n") + request.label);
    dialog.setInputMode(QInputDialog::TextInput);
    const bool password = request.echo == Echo::Password;
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // Hidden echo alone does not keep an input method from predicting or storing the text; these
    // hints ask it not to.
    if (password)
        dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Copied before the field is cleared below, or the answer would be lost.
    QString typed = dialog.textValue();
    // What was typed leaves the dialog with the caller only.
    dialog.setTextValue(QString());
    if (!accepted)
        return std::nullopt;
    return typed;
}

Ui::Answer QtUi::message(const Message &m) {
    QMessageBox box;
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    const QList<QMessageBox::StandardButton> buttons = standardButtons(m.buttons);
    QMessageBox::StandardButtons set;
    for (QMessageBox::StandardButton b : buttons)
        set |= b;
    // The buttons must exist before their texts and the default can be set, since button() finds
    // only those already added.
    box.setStandardButtons(set);
    // Surplus texts are ignored and missing ones leave Qt's own caption: YesNoCancel with two
    // texts renames Yes and No and keeps Cancel.
    for (qsizetype i = 0; i < buttons.size() && i < m.buttonTexts.size(); ++i)
        box.button(buttons.at(i))->setText(m.buttonTexts.at(i));
    box.setDefaultButton(toQt(m.defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

int QtUi::runScreen(QObject *screen) {
    auto *dialog = qobject_cast<QDialog *>(screen);
    // Once the program has ended no further screen may open; a null object or one that is not a
    // dialog ends in the same exception.
    if (!dialog || m_ended)
        throw ProgramEnd{};
    const int result = dialog->exec();
    // endProgram() may have closed this dialog from inside exec(); its result is then no answer of
    // the user's, so the unwinding goes on to the caller.
    if (m_ended)
        throw ProgramEnd{};
    return result;
}

int QtUi::openScreen(const QString &name, const QVariantList &args) {
    // The screen is owned here, so it is destroyed after its run, also when ProgramEnd passes
    // through.
    auto screen = ScreenRegistry::instance().create(name, *m_context, args);
    return runScreen(screen.get());
}

QString QtUi::chooseFolder(const QString &title, const QString &startFolder) {
    return QFileDialog::getExistingDirectory(nullptr, title, startFolder);
}

QString QtUi::chooseFile(const QString &title, const QString &startFolder, const QString &filter) {
    return QFileDialog::getOpenFileName(nullptr, title, startFolder, filter);
}

QString QtUi::chooseSaveFile(const QString &title, const QString &startFile,
                             const QString &filter) {
    return QFileDialog::getSaveFileName(nullptr, title, startFile, filter);
}

QString QtUi::choosePicture(const QString &startFolder) {
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Select Logo file"), startFolder,
                                        QStringLiteral("Bitmaps (*.bmp *.BMP);;"
                                                       "Other pictures (*.png *.jpg *.jpeg)"));
}

// Returns an empty string on cancel. An empty name or "DEFAULT" leaves QPrinter on the system's
// default printer as the preselected one.
QString QtUi::choosePrinter(const QString &current) {
    QPrinter printer;
    if (!current.isEmpty() && current != u"DEFAULT")
        printer.setPrinterName(current);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return printer.printerName();
}

bool QtUi::openWithDesktop(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int QtUi::runScript(const QString &scriptPath) {
    ScriptWindow window(scriptPath);
    window.exec();
    return window.exitStatus();
}

void QtUi::endProgram() {
    // Set before the dialogs close, so that each runScreen() sees it when its exec() returns.
    m_ended = true;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    throw ProgramEnd{};
}
