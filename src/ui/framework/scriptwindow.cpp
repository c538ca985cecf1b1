/*
 * Runs a shell script in a child process and shows its output as it arrives. The process starts
 * when the window is first shown, each press of Continue sends it an empty line, and its end
 * disables Continue and enables Close. While it runs, neither Close nor reject() shuts the window.
 */
#include "ui/framework/scriptwindow.h"
#include "ui/framework/buttons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

ScriptWindow::ScriptWindow(const QString &scriptPath, QWidget *parent)
    : QDialog(parent)
    , m_script(scriptPath)
    , m_process(new QProcess(this))
    , m_output(new QPlainTextEdit(this))
    , m_continue(
          makeButton(this, tr("&Continue"), QStringLiteral("continueButton"), AutoDefault::On))
    , m_close(makeButton(this, tr("Close"), QStringLiteral("closeButton"), AutoDefault::On)) {
    setObjectName(QStringLiteral("SCRIPTWINDOW"));
    setWindowTitle(scriptPath);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_output->setReadOnly(true);
    m_output->setObjectName(QStringLiteral("output"));
    m_close->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_output, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_continue);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    resize(640, 400);

    // Standard error joins standard output, so the one read handler below shows both.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        // Text goes in at the cursor, which a click in the output may have moved. A chunk can end
        // in mid-line, so no line break is added.
        m_output->moveCursor(QTextCursor::End);
        m_output->insertPlainText(QString::fromLocal8Bit(m_process->readAllStandardOutput()));
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // A crash leaves no usable exit code and counts as -1, the value held before the end too.
        m_exitStatus = status == QProcess::NormalExit ? code : -1;
        m_continue->setEnabled(false);
        m_close->setEnabled(true);
        m_close->setFocus();
    });
    // QProcess does not emit finished when the start fails, so the buttons are switched here as
    // well.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_output->appendPlainText(tr("The script could not be started."));
            m_continue->setEnabled(false);
            m_close->setEnabled(true);
        }
    });
    connect(m_continue, &QPushButton::clicked, this, [this] { m_process->write("\n"); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void ScriptWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A dialog can be shown again after it was hidden; the script must not start twice.
    if (m_started)
        return;
    m_started = true;
#ifdef Q_OS_WIN
    m_process->start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), m_script});
#else
    m_process->start(QStringLiteral("/bin/sh"), {m_script});
#endif
}

void ScriptWindow::reject() {
    // The window stays until the script has ended.
    if (m_process->state() == QProcess::NotRunning)
        QDialog::reject();
}
