/*
 * Finds the companies whose query sheets are due, words a reminder for each and sends it or writes
 * it to a file. plan() gathers everything from the database first; describe, send and writeFiles
 * then work from that same Plan, so the preview and the messages agree. compose builds each
 * message from subject and body. send and writeFiles go through the companies in order and give
 * each one a result, even after a failure has stopped the run.
 */
#include "core/reminders/reminders.h"

#include "base/dates.h"
#include "base/pathprocs.h"
#include "base/sharedvalues.h"
#include "core/reminders/coveringtext.h"
#include "core/reminders/emailaddress.h"
#include "core/reminders/passwordstore.h"
#include "core/reminders/reminderlog.h"
#include "core/reminders/smtpclient.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>

namespace Reminders {

namespace {

QString sheetCount(qsizetype n) {
    return n == 1 ? QStringLiteral("1 sheet") : QStringLiteral("%1 sheets").arg(n);
}

QString shownCompany(const DueSheets::Company &c) {
    const QString ref = c.nameref.trimmed();
    // Both values go into one arg() call, so a "%1" inside a company's name is not taken for a
    // place to fill.
    return c.name.isEmpty() ? ref : QStringLiteral("%1 (%2)").arg(ref, c.name);
}

// Fills in what is known before any sending; whether the company was reminded, and why not, is set
// by the caller.
CompanyResult resultOf(const DueSheets::Company &c) {
    CompanyResult r;
    r.nameref = c.nameref.trimmed();
    r.name = c.name;
    r.address = c.address.address;
    r.sheets = int(c.sheets.size());
    return r;
}

// A file name made of the reference's letters and digits only.
QString fileNameFor(const QString &nameref) {
    // Dots and slashes become underscores too, so a reference cannot lead to another folder:
    // "A/B.1" gives "A_B_1.eml". An empty reference gives "company.eml".
    QString name;
    for (const QChar c : nameref.trimmed())
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar(u'_');
    return (name.isEmpty() ? QStringLiteral("company") : name) + QStringLiteral(".eml");
}

} // namespace

// An empty text means that the company gets a reminder. send and describe both decide by this
// function, so a preview names the same companies as the run. An unusable address is reported
// before a reminder of today.
QString Plan::notRemindedReason(const DueSheets::Company &company) {
    if (!company.address.ok())
        return company.address.problem;
    if (company.remindedToday)
        return QStringLiteral("reminded today already");
    return {};
}

// Takes a snapshot: send goes by the remindedToday flags found here and does not read the log
// again, so make a new plan after each run.
Plan plan(Database &db, const WorkingCalendar &calendar, const SharedValues &sv,
          const DueSheets::Criteria &criteria) {
    Plan p;
    p.criteria = criteria;
    p.companies = DueSheets::find(db, calendar, criteria);
    p.coveringText = CoveringText::read(db);
    p.project = sv.project.trimmed();
    p.projectTitle = sv.projtitle.trimmed();
    p.usDateFormat = sv.usDateFormat;
    return p;
}

QString subject(const Plan &plan, const DueSheets::Company &company) {
    // Of three sheets, three overdue give "overdue", none gives "due back soon", and one or two
    // give the mixed wording.
    qsizetype overdue = 0;
    for (const DueSheets::Sheet &s : company.sheets)
        overdue += s.overdue() ? 1 : 0;
    const QString what = overdue == company.sheets.size()
                             ? QStringLiteral("overdue")
                             : (overdue == 0 ? QStringLiteral("due back soon")
                                             : QStringLiteral("overdue or due back soon"));
    QString project = plan.project;
    if (!plan.projectTitle.isEmpty())
        project += (project.isEmpty() ? QString() : QStringLiteral(" ")) + plan.projectTitle;
    // Project "P1" titled "New Bridge" gives "P1 New Bridge: 2 query sheets overdue from Abc Ltd".
    // Without project and title the line opens with "Query sheets", and without a company name it
    // ends with the reference.
    return QStringLiteral("%1: %2 %3 from %4")
        .arg(project.isEmpty() ? QStringLiteral("Query sheets") : project,
             company.sheets.size() == 1
                 ? QStringLiteral("1 query sheet")
                 : QStringLiteral("%1 query sheets").arg(company.sheets.size()),
             what, company.name.isEmpty() ? company.nameref.trimmed() : company.name);
}

QString body(const Plan &plan, const DueSheets::Company &company) {
    const auto date = [&plan](const QDate &d) {
        return d.isValid() ? Dates::text(d, plan.usDateFormat) : QStringLiteral("-");
    };
    QString text = plan.coveringText.trimmed() + QStringLiteral("\n\n");
    // trimmed() removes the blank left over when there is no title, and the line break is added
    // after it because trimmed() would take that away too.
    if (!plan.project.isEmpty() || !plan.projectTitle.isEmpty())
        text += QStringLiteral("Project: %1 %2\n").arg(plan.project, plan.projectTitle).trimmed() +
                u'\n';
    text += QStringLiteral("As at: %1\n\n").arg(date(plan.criteria.asAt));
    // Each sheet takes two lines, reference and title first and the indented dates below. The
    // plain LF breaks are turned into CR LF by quotedPrintable.
    for (const DueSheets::Sheet &s : company.sheets) {
        text += s.reference;
        if (!s.title.isEmpty())
            text += QStringLiteral(": ") + s.title;
        text += u'\n';
        text += QStringLiteral("    Issued %1, due back %2, %3\n")
                    .arg(date(s.issued), date(s.dueBack), s.lateText());
    }
    return text;
}

// senderAddress must be the bare address, as EmailAddress::check returns it. The project's title
// serves as the sender's name, and messageId stays empty so that toRfc5322 makes a new one.
MailMessage compose(const Plan &plan, const DueSheets::Company &company,
                    const QString &senderAddress, const QDateTime &when) {
    MailMessage m;
    m.fromName = plan.projectTitle;
    m.fromAddress = senderAddress;
    m.toName = company.name;
    m.toAddress = company.address.address;
    m.subject = subject(plan, company);
    m.body = body(plan, company);
    m.date = when;
    return m;
}

int Result::remindedCount() const {
    int n = 0;
    for (const CompanyResult &c : companies)
        n += c.reminded ? 1 : 0;
    return n;
}

QString Result::summary() const {
    QString text = companyLines();
    // The line break is added only when company lines stand before the reason for stopping.
    if (!stopped.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + stopped;
    return text;
}

QString Result::companyLines() const {
    QStringList lines;
    for (const CompanyResult &c : companies) {
        const QString who =
            c.name.isEmpty() ? c.nameref : QStringLiteral("%1 (%2)").arg(c.nameref, c.name);
        if (c.reminded)
            lines
                << QStringLiteral("Reminded %1 <%2>: %3").arg(who, c.address, sheetCount(c.sheets));
        else
            lines << QStringLiteral("Not reminded %1: %2").arg(who, c.reason);
    }
    return lines.join(u'\n');
}

// Everything that can rule out the whole run is checked before the first message: the settings,
// the log, whether anyone is to be reminded, and the password.
Result send(Database &db, const Plan &plan, const SendOptions &options) {
    Result result;
    // Ends the run before it starts. Each company is still listed, with its own reason if it has
    // one, else as "not sent".
    const auto refuseAll = [&](const QString &why) {
        result.stopped = why;
        for (const DueSheets::Company &c : plan.companies) {
            CompanyResult r = resultOf(c);
            r.reason = Plan::notRemindedReason(c);
            if (r.reason.isEmpty())
                r.reason = QStringLiteral("not sent");
            result.companies << r;
        }
        return result;
    };
    if (const QString problem = options.settings.problem(); !problem.isEmpty())
        return refuseAll(problem);
    // Must come before any sending, as a reminder that went out without a record could not be
    // recognised later the same day.
    if (!ReminderLog::available(db))
        return refuseAll(QStringLiteral("This project database cannot record reminders yet: "
                                        "open the project in the program once, so that its "
                                        "structure is brought up to date."));
    bool anyToSend = false;
    for (const DueSheets::Company &c : plan.companies)
        anyToSend = anyToSend || Plan::notRemindedReason(c).isEmpty();
    // With nobody to remind, the run ends without asking for a password or using the server.
    // stopped stays empty, because nothing went wrong.
    if (!anyToSend) {
        for (const DueSheets::Company &c : plan.companies) {
            CompanyResult r = resultOf(c);
            r.reason = Plan::notRemindedReason(c);
            result.companies << r;
        }
        return result;
    }

    const MailSettings &settings = options.settings;
    const QString sender = EmailAddress::check(settings.sender).address;
    QString password;
    bool fromStore = false;
    bool toStore = false;
    // A password given in the options comes first, then the stored one, then the question to the
    // user. Only an asked one is stored later, and only a stored one may be removed after a
    // refusal. Without a user name there is no login and none is sought.
    if (!settings.user.isEmpty()) {
        if (options.password) {
            password = *options.password;
        } else if (const auto stored = PasswordStore::lookup(settings)) {
            password = *stored;
            fromStore = true;
        } else {
            // A missing askPassword function counts as a question left unanswered.
            const std::optional<QString> asked =
                options.askPassword ? options.askPassword() : std::nullopt;
            if (!asked)
                return refuseAll(QStringLiteral("No password was given: nothing was sent."));
            password = *asked;
            toStore = true;
        }
    }

    // One client serves all companies of the run.
    SmtpClient client(settings, password);
    // An asked password is kept in the secret store once the server has taken it.
    if (!toStore)
        password.fill(u'\0');
    for (const DueSheets::Company &c : plan.companies) {
        CompanyResult r = resultOf(c);
        r.reason = Plan::notRemindedReason(c);
        // Once stopped is set, the remaining companies pass through here without being sent to,
        // and those with a reason of their own keep it.
        if (!r.reason.isEmpty() || !result.stopped.isEmpty()) {
            if (r.reason.isEmpty())
                r.reason = QStringLiteral("not sent");
            result.companies << r;
            continue;
        }
        if (options.progress)
            options.progress(r.nameref);
        // The same moment goes into the Date header and the log, so the two agree on the day.
        const QDateTime when = options.now;
        const QByteArray message = compose(plan, c, sender, when).toRfc5322();
        const SmtpClient::Result sent = client.send(sender, c.address.address, message);
        if (sent.sent()) {
            QList<QuerySheets::SheetKey> keys;
            for (const DueSheets::Sheet &s : c.sheets)
                keys << s.key;
            // Recorded straight after the server took the message and before the next company, so
            // a run that breaks off later keeps a record of what went out.
            ReminderLog::record(db, c.nameref, c.address.address, keys, when.date(), when.time());
            r.reminded = true;
            // The first accepted message shows that the login worked. Clearing toStore makes this
            // happen once per run.
            if (toStore) {
                PasswordStore::store(settings, password);
                password.fill(u'\0');
                toStore = false;
            }
        } else if (sent.failure == SmtpClient::Failure::Message) {
            // The failure concerns this message alone, so the loop goes on with the next company.
            r.reason = sent.problem;
        } else {
            r.reason = QStringLiteral("not sent");
            // Other failures end the sending: if A, B and C are due and the connection fails at B,
            // A stays reminded while B and C are listed as "not sent".
            result.stopped = sent.problem;
            // Without the removal, the next run would find the refused password in the store again
            // and never ask for another.
            if (sent.failure == SmtpClient::Failure::LoginRefused && fromStore) {
                PasswordStore::forget(settings);
                result.stopped += QStringLiteral(" The stored password has been removed: it is "
                                                 "asked for the next time.");
            }
        }
        result.companies << r;
    }
    return result;
}

// Uses no server, password or database, and logs nothing: "reminded" in the result means here that
// the file was written.
Result writeFiles(const Plan &plan, const QString &senderAddress, const QString &folder,
                  const QDateTime &now) {
    Result result;
    const EmailAddress::Check sender = EmailAddress::check(senderAddress);
    const QString path = fileSystemPath(folder);
    QString stop;
    // The sender is checked before the folder is made, so an unusable one leaves no empty folder
    // behind. mkpath also succeeds when the folder exists.
    if (!sender.ok())
        stop = QStringLiteral("The sender's address in the mail settings is not usable: %1")
                   .arg(sender.problem);
    else if (!QDir().mkpath(path))
        stop = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(path));
    for (const DueSheets::Company &c : plan.companies) {
        CompanyResult r = resultOf(c);
        // Only the address counts here, so a company reminded today still gets its file.
        r.reason = c.address.ok() ? QString() : c.address.problem;
        if (r.reason.isEmpty() && !stop.isEmpty())
            r.reason = QStringLiteral("not written");
        if (r.reason.isEmpty()) {
            const QString file = QDir(path).filePath(fileNameFor(c.nameref));
            const QByteArray message = compose(plan, c, sender.address, now).toRfc5322();
            if (writeFileAtomically(file, message)) {
                r.reminded = true;
            } else {
                r.reason = QStringLiteral("not written");
                // Setting stop keeps the loop from trying the remaining files; their companies are
                // listed as "not written".
                stop = QStringLiteral("The file %1 cannot be written.")
                           .arg(QDir::toNativeSeparators(file));
            }
        }
        result.companies << r;
    }
    result.stopped = stop;
    return result;
}

QString describe(const Plan &plan) {
    QString text;
    for (const DueSheets::Company &c : plan.companies) {
        const QString reason = Plan::notRemindedReason(c);
        if (reason.isEmpty())
            text += QStringLiteral("To %1 <%2>\nSubject: %3\n")
                        .arg(shownCompany(c), c.address.address, subject(plan, c));
        else
            text += QStringLiteral("Not reminded %1: %2\n").arg(shownCompany(c), reason);
        // Sheets are listed for companies that will not be reminded as well, so the reader sees
        // what remains open.
        for (const DueSheets::Sheet &s : c.sheets)
            text += QStringLiteral("  %1  due %2  %3  %4\n")
                        .arg(s.reference, Dates::text(s.dueBack, plan.usDateFormat), s.lateText(),
                             s.title);
        text += u'\n';
    }
    // An empty plan gives a sentence of its own, so the text is never empty.
    if (plan.companies.isEmpty())
        text = QStringLiteral("No company has overdue or soon-due sheets as at %1.\n")
                   .arg(Dates::text(plan.criteria.asAt, plan.usDateFormat));
    return text;
}

} // namespace Reminders
