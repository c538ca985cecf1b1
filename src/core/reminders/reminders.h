#pragma once

#include "core/reminders/duesheets.h"
#include "core/reminders/mailmessage.h"
#include "core/reminders/mailsettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;
class WorkingCalendar;
struct SharedValues;

// The reminders of a project: which companies are reminded of which sheets, the message each
// gets, and sending them (or writing them as .eml files), with each reminder sent recorded.
namespace Reminders {

struct Plan {
    DueSheets::Criteria criteria;
    QList<DueSheets::Company> companies;
    QString coveringText;
    QString project;      // trimmed
    QString projectTitle; // trimmed
    bool usDateFormat = false;

    // Why a company gets no reminder from this plan ("no e-mail address", "reminded today
    // already"); empty when it gets one.
    static QString notRemindedReason(const DueSheets::Company &company);
};

// The plan as at criteria.asAt; `sv` gives the project and its date format.
Plan plan(Database &db, const WorkingCalendar &calendar, const SharedValues &sv,
          const DueSheets::Criteria &criteria);

// The message of one company (which must have a usable address).
MailMessage compose(const Plan &plan, const DueSheets::Company &company,
                    const QString &senderAddress, const QDateTime &when);
QString subject(const Plan &plan, const DueSheets::Company &company);
QString body(const Plan &plan, const DueSheets::Company &company);

// What happened to each company of a plan.
struct CompanyResult {
    QString nameref; // trimmed
    QString name;
    QString address;
    int sheets = 0;
    bool reminded = false;
    // Why not, when not reminded.
    QString reason;
};

struct Result {
    QList<CompanyResult> companies;
    // Set when the run stopped before it was through (the server failed): every company not
    // reminded yet is left for another run. Nothing is recorded for them.
    QString stopped;
    int remindedCount() const;
    // Lines for the user: one per company ("Reminded ABC <a@b.c>: 3 sheets", "Not reminded XYZ
    // (Company XYZ): no e-mail address"), then the reason the run stopped.
    QString summary() const;
    // The same without the reason the run stopped.
    QString companyLines() const;
};

// Where the password of the server's user comes from: nothing when the user cancelled.
using PasswordSource = std::function<std::optional<QString>()>;

struct SendOptions {
    MailSettings settings;
    // Asked only when the settings name a user and the secret store has no password for them.
    PasswordSource askPassword;
    // A password given from outside (the command line's environment variable); it is used as
    // it is, neither asked for nor stored.
    std::optional<QString> password;
    // Called before each company with its reference, so that a screen can show progress.
    std::function<void(const QString &)> progress;
    QDateTime now = QDateTime::currentDateTime();
};

// Sends the reminders of the plan through the mail server and records each one the server
// accepted, at once and in a transaction of its own. Refuses (Result::stopped, nothing sent)
// when the settings cannot be used, when the project database cannot record reminders, or when
// the password is not given.
Result send(Database &db, const Plan &plan, const SendOptions &options);

// Writes each company's message as "{reference}.eml" into a folder, nothing recorded. A file
// that cannot be written stops the run with the reason.
Result writeFiles(const Plan &plan, const QString &senderAddress, const QString &folder,
                  const QDateTime &now = QDateTime::currentDateTime());

// What send() would do, for a dry run: per company the address, the subject and the sheets.
QString describe(const Plan &plan);

} // namespace Reminders
