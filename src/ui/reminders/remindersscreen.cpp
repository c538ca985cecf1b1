/*
 * Plans the reminders for companies with overdue or soon-due sheets, shows them as a tree, and
 * previews, sends or saves the messages. The plan in m_plan is the shared state: refresh rebuilds
 * it from the fields and the project, and preview, send and saveFiles work from it. Those three
 * first call keepCoveringText, so the messages carry the text now in the box. Whether a company
 * gets a message rests on notRemindedReason, where an empty reason means yes. Sending also plans
 * again before it asks and once more when it is done.
 */
#include "ui/reminders/remindersscreen.h"

#include "base/dates.h"
#include "core/app/appcontext.h"
#include "core/reminders/coveringtext.h"
#include "core/reminders/mailsettings.h"
#include "ui/framework/buttons.h"
#include "ui/reminders/passwordscreen.h"
#include "ui/reminders/reminderpreviewscreen.h"
#include "ui/widgets/datefield.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These are the tree's column indexes and follow the order of the header labels. ColumnCount is
// the number of columns, so a new column goes before it and needs its label at the same place in
// the list.
enum Column { Who, Details, Issued, DueBack, Late, Reminder, ColumnCount };
}

RemindersScreen::RemindersScreen(AppContext &context)
    : ScreenBase(context, QStringLiteral("TQREMIND"), QStringLiteral("Reminders")) {
    addHeading(QStringLiteral("Reminders of Overdue and Soon-Due Query Sheets"));

    m_asAt = new DateField(this);
    m_asAt->setObjectName(QStringLiteral("asAtField"));
    m_asAt->setUsFormat(sv().usDateFormat);
    m_asAt->setDate(QDate::currentDate());
    m_dueWithin = new QSpinBox(this);
    m_dueWithin->setObjectName(QStringLiteral("dueWithinField"));
    m_dueWithin->setRange(0, 99);
    m_dueWithin->setValue(5);
    auto *form = new QFormLayout;
    form->addRow(tr("&As at"), m_asAt);
    form->addRow(tr("&Due within (working days)"), m_dueWithin);
    body()->addLayout(form);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("companyTree"));
    m_tree->setAccessibleName(QStringLiteral("Companies and their sheets"));
    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({tr("Company / Sheet"), tr("Details"), tr("Issued"), tr("Due Back"),
                             tr("Late"), tr("Reminder")});
    m_tree->header()->setStretchLastSection(true);
    m_tree->setMinimumSize(m_tree->fontMetrics().averageCharWidth() * 110,
                           m_tree->fontMetrics().height() * 14);
    body()->addWidget(m_tree, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    body()->addWidget(m_summary);

    auto *coveringLabel = new QLabel(tr("&Covering text"), this);
    m_covering = new QPlainTextEdit(this);
    m_covering->setObjectName(QStringLiteral("coveringText"));
    m_covering->setTabChangesFocus(true);
    m_covering->setMaximumHeight(m_covering->fontMetrics().height() * 6);
    coveringLabel->setBuddy(m_covering);
    body()->addWidget(coveringLabel);
    body()->addWidget(m_covering);

    auto *buttons = new QHBoxLayout;
    m_preview = makeButton(this, tr("&Preview"), QStringLiteral("previewButton"));
    m_send = makeButton(this, tr("&Send"), QStringLiteral("sendButton"));
    m_saveFiles = makeButton(this, tr("Save as .&eml Files"), QStringLiteral("saveFilesButton"));
    m_mailSettings = makeButton(this, tr("&Mail Settings"), QStringLiteral("mailSettingsButton"));
    for (QPushButton *b : {m_preview, m_send, m_saveFiles, m_mailSettings})
        buttons->addWidget(b);
    buttons->addStretch();
    body()->addLayout(buttons);

    // The signals are connected only after the fields have their starting values and the tree,
    // summary and buttons exist. Connected earlier, setDate or setValue could run refresh on
    // members that are not yet set.
    connect(m_asAt, &DateField::dateChanged, this, &RemindersScreen::refresh);
    connect(m_dueWithin, &QSpinBox::valueChanged, this, &RemindersScreen::refresh);
    connect(m_preview, &QPushButton::clicked, this, &RemindersScreen::preview);
    connect(m_send, &QPushButton::clicked, this, &RemindersScreen::send);
    connect(m_saveFiles, &QPushButton::clicked, this, &RemindersScreen::saveFiles);
    connect(m_mailSettings, &QPushButton::clicked, this,
            [this] { openChild(QStringLiteral("MAILLOC")); });
    // The project's covering text is read once, here. Later refreshes copy from the box into the
    // plan, so a change of date does not lose typing that has not been stored.
    m_covering->setPlainText(CoveringText::read(context.project()));
}

// A view-only user can read the covering text but not change it. refresh comes last because it has
// the final say on the Send button, which also needs a company to remind.
void RemindersScreen::activated() {
    const bool viewOnly = sv().viewOnly();
    m_send->setEnabled(!viewOnly);
    m_covering->setReadOnly(viewOnly);
    refresh();
}

void RemindersScreen::refresh() {
    // While the date typed is not valid, the last plan and its tree stay as they are.
    if (!m_asAt->isValid())
        return;
    // A valid field may still be empty and give a null date; today then stands in for it.
    const QDate asAt = m_asAt->date().isValid() ? m_asAt->date() : QDate::currentDate();
    Database &db = context().project();
    m_plan = Reminders::plan(db, context().calendar(), sv(),
                             {asAt, m_dueWithin->value(), QDate::currentDate()});
    // The plan has just been replaced as a whole, so the text from the box must be put into it
    // again.
    m_plan.coveringText = m_covering->toPlainText();
    m_tree->clear();
    const auto date = [this](const QDate &d) { return Dates::text(d, sv().usDateFormat); };
    int sendable = 0;
    int notReminded = 0;
    for (const DueSheets::Company &c : m_plan.companies) {
        // An empty reason counts the company as sendable; otherwise the reason is shown in its
        // row.
        const QString reason = Reminders::Plan::notRemindedReason(c);
        auto *item = new QTreeWidgetItem(m_tree);
        item->setText(Who, c.nameref.trimmed() + QStringLiteral("  ") + c.name);
        item->setText(Details, c.address.ok() ? c.address.address : c.emailField);
        item->setText(Reminder,
                      reason.isEmpty() ? tr("to be reminded") : tr("not reminded: ") + reason);
        (reason.isEmpty() ? sendable : notReminded) += 1;
        for (const DueSheets::Sheet &s : c.sheets) {
            auto *sheet = new QTreeWidgetItem(item);
            sheet->setText(Who, s.reference);
            sheet->setText(Details, s.title);
            sheet->setText(Issued, date(s.issued));
            sheet->setText(DueBack, date(s.dueBack));
            sheet->setText(Late, s.lateText());
        }
        item->setExpanded(true);
    }
    // The last column is left out because it stretches to fill the header's remaining width.
    for (int column = 0; column < ColumnCount - 1; ++column)
        m_tree->resizeColumnToContents(column);
    // With one sendable company and two others the line reads "1 company to be reminded, 2 not
    // reminded."
    if (m_plan.companies.isEmpty())
        m_summary->setText(
            tr("No company has overdue or soon-due sheets as at %1.").arg(date(asAt)));
    else
        m_summary->setText(
            tr("%1 to be reminded, %2 not reminded.")
                .arg(sendable == 1 ? tr("1 company") : tr("%1 companies").arg(sendable))
                .arg(notReminded));
    // Preview and Send need at least one company to remind, and Send also the right to change
    // data. Saving is offered as soon as the plan holds a company, even if none can be reminded.
    const bool any = sendable > 0;
    m_preview->setEnabled(any);
    m_send->setEnabled(any && !sv().viewOnly());
    m_saveFiles->setEnabled(any || notReminded > 0);
}

// The plan takes the text in the box even for a view-only user, whose messages need it too; only
// the store in the project is skipped for them.
void RemindersScreen::keepCoveringText() {
    m_plan.coveringText = m_covering->toPlainText();
    if (sv().viewOnly())
        return;
    Database &db = context().project();
    // Comparing first spares the project a write when the text has not changed.
    if (CoveringText::read(db) != m_plan.coveringText)
        CoveringText::write(db, m_plan.coveringText);
}

void RemindersScreen::preview() {
    keepCoveringText();
    const MailSettings settings = MailSettings::fromShared(sv());
    QString text;
    for (const DueSheets::Company &c : m_plan.companies) {
        if (!Reminders::Plan::notRemindedReason(c).isEmpty())
            continue;
        // The preview passes a null time, as the text below shows only the recipient, subject and
        // body.
        const MailMessage m = Reminders::compose(m_plan, c, settings.sender, QDateTime());
        // All five strings go into one arg call, which replaces the markers in a single pass. With
        // chained calls a "%5" typed in the covering text would be taken for a marker.
        text += QStringLiteral("To: %1 <%2>\nSubject: %3\n\n%4\n%5\n\n")
                    .arg(m.toName, m.toAddress, m.subject, m.body, QString(70, u'-'));
    }
    ReminderPreviewScreen screen(context(), text);
    runChild(screen);
}

// A non-empty stopped text means the run ended early and turns the message into a warning; the
// summary is shown either way.
void RemindersScreen::showResult(const Reminders::Result &result, const QString &title) {
    const QString text = result.summary();
    if (!result.stopped.isEmpty())
        ui().message({title, text, Ui::Buttons::Ok, Ui::Icon::Warning, Ui::Answer::Ok});
    else
        ui().inform(title, text, Ui::Icon::Information);
}

void RemindersScreen::send() {
    keepCoveringText();
    // Plans afresh, so that what is counted and sent reflects the project as it is now, not as it
    // was when the tree was last filled.
    refresh();
    int sendable = 0;
    for (const DueSheets::Company &c : m_plan.companies)
        sendable += Reminders::Plan::notRemindedReason(c).isEmpty() ? 1 : 0;
    if (sendable == 0)
        return;
    Reminders::SendOptions options;
    options.settings = MailSettings::fromShared(sv());
    const QString server = options.settings.serverText();
    // The question gives the count and the server, for example "Send 3 reminders through the mail
    // server ...?", and nothing is sent unless it is answered with yes.
    if (!ui().ask(QStringLiteral("Send Reminders"),
                  QStringLiteral("Send %1 through the mail server %2?")
                      .arg(sendable == 1 ? QStringLiteral("1 reminder")
                                         : QStringLiteral("%1 reminders").arg(sendable),
                           server)))
        return;
    // The function holds options by reference although it is stored in options itself; that works
    // because options lives until send returns. An empty optional tells the sender that the user
    // gave no password.
    options.askPassword = [this, &options]() -> std::optional<QString> {
        PasswordScreen screen(context(), options.settings.user, options.settings.serverText());
        if (ui().runScreen(&screen) != QDialog::Accepted)
            return std::nullopt;
        return screen.password();
    };
    options.progress = [this](const QString &ref) {
        setMessage(QStringLiteral("Sending to %1 ...").arg(ref));
        // Lets the message be painted between mails while holding back keys and clicks, so the
        // user cannot start a second send from inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const Reminders::Result result = Reminders::send(context().project(), m_plan, options);
    setMessage(QString());
    showResult(result, QStringLiteral("Reminders"));
    // The tree is planned again to show how matters stand after the run.
    refresh();
}

void RemindersScreen::saveFiles() {
    keepCoveringText();
    // An empty folder name means the user cancelled. The covering text has been kept by then, so
    // that edit is stored even when no files are written.
    const QString folder =
        ui().chooseFolder(QStringLiteral("Save Reminders as .eml Files"), sv().export_path);
    if (folder.isEmpty())
        return;
    // Of the mail settings only the sender is needed, as no server takes part.
    const Reminders::Result result =
        Reminders::writeFiles(m_plan, MailSettings::fromShared(sv()).sender, folder);
    showResult(result, QStringLiteral("Reminders Saved"));
}
