/*
 * Fills a register with companies and query sheets so that each sheet shows one reason to be
 * listed, or not, for a reminder. The constructor sets up the project, holiday and addresses first
 * and then adds the sheets through sheet(), which writes the row and its actionee together. Tests
 * can call setEmail() and sheet() again to add a further company that owes something. The dates
 * are fixed, so results do not depend on the clock.
 */
#pragma once

#include "registerfixture.h"

#include <QDate>

// A small register whose actionees owe answers as at Wednesday 12 March 2025 (Saturdays and
// Sundays not worked, Monday 10 March a holiday): ACT1 has a good address, ACT2 none, ACT3 two
// addresses, ACT4 text that is no address.
struct ReminderFixture : RegisterFixture {
    static QDate asAt() { return QDate(2025, 3, 12); }

    explicit ReminderFixture(std::unique_ptr<Workplace> place = std::make_unique<Workplace>())
        : RegisterFixture(std::move(place)) {
        nameProject(QStringLiteral("P-100"), QStringLiteral("Brücke Nord"));
        // Takes one day off each count that spans it: a sheet due on 5 March is 4 working days
        // late on the 12th, not 5.
        addHoliday(QDate(2025, 3, 10));
        addCompany(QStringLiteral("ORIG    "), QStringLiteral("OR"));
        setEmail(QStringLiteral("ACT1    "), QStringLiteral("site@act-one.example.com"));
        setEmail(QStringLiteral("ACT2    "), QString());
        setEmail(QStringLiteral("ACT3    "), QStringLiteral("a@act3.example.com; b@act3.example"));
        setEmail(QStringLiteral("ACT4    "), QStringLiteral("ring the office"));
        addType(QStringLiteral("TQ "));
        // number, due back, actionee, options
        sheet("00001", QDate(2025, 3, 5), "ACT1", "Foundation levels at grid C\nsecond line");
        // Two working days ahead, so inside a window of five days but not of none.
        sheet("00002", QDate(2025, 3, 14), "ACT1", "Façade anchors");
        // Twelve working days ahead: 13 and 14 March, then two full weeks.
        sheet("00003", QDate(2025, 3, 28), "ACT1", "Far off");
        sheet("00004", QDate(2025, 3, 1), "ACT1", "Answered", {{"RETEDATE", QDate(2025, 3, 3)}});
        // Has two actionees; the expected lists in tst_reminders.cpp name it for ACT2 and not for
        // ACT1.
        sheet("00005", QDate(2025, 3, 1), "ACT2", "Two actionees");
        addRecipient(
            key(QStringLiteral("ORIG    "), QStringLiteral("TQ "), QStringLiteral("00005   ")),
            QStringLiteral("A"), QStringLiteral("ACT1    "), true);
        sheet("00006", QDate(2025, 3, 3), "ACT1", "Closed", {{"DEALTWITH", true}});
        sheet("00007", QDate(2025, 3, 3), "ACT3", "Further action only for ACT4");
        addRecipient(
            key(QStringLiteral("ORIG    "), QStringLiteral("TQ "), QStringLiteral("00007   ")),
            QStringLiteral(" "), QStringLiteral("ACT4    "));
        sheet("00008", QDate(2025, 3, 11), "ACT4", "Yesterday");
        sheet("00009", QDate(), "ACT1", "No due date");
    }

    // The company is added first, because the update changes nothing unless a row with this
    // reference exists. The callers pass the reference padded to eight characters.
    void setEmail(const QString &ref, const QString &email) {
        addCompany(ref);
        Tables::update(db(), Schema::table(QStringLiteral("POPNM")),
                       {{QStringLiteral("EMAIL"), email}}, QStringLiteral("WHERE NAMEREF = ?"),
                       {ref});
    }

    // Extra columns come in through fields, but a due date, issue date or details given there are
    // overwritten by the inserts below.
    void sheet(const char *number, const QDate &due, const char *actionee, const QString &details,
               QMap<QString, QVariant> fields = {}) {
        fields.insert(QStringLiteral("RETNDATE"), due);
        fields.insert(QStringLiteral("ISSUDATE"), QDate(2025, 2, 20));
        fields.insert(QStringLiteral("DETAILS"), details);
        const QString no = QString::fromLatin1(number);
        addSheetPlainText(QStringLiteral("ORIG    "), QStringLiteral("TQ "), no, fields);
        addRecipient(key(QStringLiteral("ORIG    "), QStringLiteral("TQ "), no),
                     QStringLiteral("A"), QString::fromLatin1(actionee));
    }

    // Counts one row per sheet reminded, not per message: one message about two sheets gives 2.
    qint64 remindersRecorded() { return count(QStringLiteral("POPTQREM")); }
};
