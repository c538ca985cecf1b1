/*
 * Gives verbs a common set of options for choosing sheets: add declares them, help describes them,
 * anyGiven tells whether one was used, and read turns them into a Selection. Typed references go
 * through one helper that brings them to upper case and checks their length, and dates go through
 * parseDate, which can also be called alone. Reading needs the open project, since the query type
 * is checked against its database. Values that cannot be used are refused and not replaced by a
 * default.
 */
#include "cli/selectionoptions.h"

#include "base/dates.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "cli/clifailure.h"
#include "core/querytypes/querytypes.h"
#include "storage/schema.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace SelectionOptions {

namespace {

using RegisterSelection::Criterion;

// Ties a word for --status to a criterion. Two words may share a criterion, as "outstanding" and
// "outstanding-overdue" do, but each word may stand only once, because the search in read does not
// stop at a match.
struct StatusName {
    const char *name;
    Criterion criterion;
};
// The screen's predefined status criteria. It has no "outstanding but not yet overdue": its
// "Outstanding & Overdue" takes both, and so does "outstanding".
const StatusName statuses[] = {
    {"all", Criterion::AllRecords},
    {"overdue", Criterion::OverdueOnly},
    {"outstanding", Criterion::OutstandingAndOverdue},
    {"outstanding-overdue", Criterion::OutstandingAndOverdue},
    {"returned", Criterion::Returned},
    {"reviewed-not-returned", Criterion::ReviewedNotReturned},
    {"not-returned", Criterion::AnyNotReturned},
};

// The names come from the table in its order, so that the refusal lists exactly the words that
// read accepts.
QStringList statusNames() {
    QStringList names;
    for (const StatusName &s : statuses)
        names << QString::fromLatin1(s.name);
    return names;
}

// A typed reference as stored keys compare it: upper case, and refused when longer than the
// field, which would otherwise be cut to another reference.
QString reference(const QString &option, const QString &typed, int width, const QString &what) {
    // Blanks go before the length is measured, so that " tq " counts as the two characters TQ.
    // Empty text passes and stays empty; callers that need a value test for that themselves.
    const QString text = upperCase(withoutTrailingBlanks(typed.trimmed()));
    if (text.size() > width)
        Cli::refuse(QStringLiteral("--%1: '%2' is longer than a %3 (%4 characters)")
                        .arg(option, typed, what)
                        .arg(width));
    return text;
}

} // namespace

// An option added here must also be named in anyGiven and described in help, because neither is
// made from this list.
void add(QCommandLineParser &parser) {
    parser.addOptions({
        {QStringLiteral("type"), QStringLiteral("Query type."), QStringLiteral("T")},
        {QStringLiteral("originator"), QStringLiteral("Originator."), QStringLiteral("R")},
        {QStringLiteral("status"), QStringLiteral("Status."), QStringLiteral("S")},
        {QStringLiteral("as-at"), QStringLiteral("As-at date."), QStringLiteral("DATE")},
        {QStringLiteral("actionee"), QStringLiteral("Actionee."), QStringLiteral("A")},
        {QStringLiteral("details"), QStringLiteral("Details contain."), QStringLiteral("TEXT")},
        {QStringLiteral("further"), QStringLiteral("Further contain."), QStringLiteral("TEXT")},
        {QStringLiteral("exclude-dealt-with"), QStringLiteral("Exclude dealt-with.")},
    });
}

QString help() {
    return QStringLiteral(
        "  --type T            the query type (default: TQ, or the project's first type)\n"
        "  --originator R      only the sheets of this originator (default: every one)\n"
        "  --status S          all (default), overdue, outstanding-overdue (or outstanding),\n"
        "                      returned, reviewed-not-returned, not-returned\n"
        "  --as-at DATE        the date the status is judged at (default: today)\n"
        "  --actionee A        only sheets with actionee A; give it twice for A or B\n"
        "  --exclude-dealt-with  an actionee who has dealt with the sheet does not count\n"
        "  --details TEXT      only sheets whose details contain TEXT\n"
        "  --further TEXT      only sheets whose further action contains TEXT\n"
        "Dates are in the project's date format (31/12/2024, or 12/31/2024 in a US project)\n"
        "or ISO 8601 (2024-12-31).\n");
}

// Looks at whether an option was given, not at its value, so "--status all" counts although it
// asks for the default.
bool anyGiven(const QCommandLineParser &parser) {
    for (const char *name : {"type", "originator", "status", "as-at", "actionee", "details",
                             "further", "exclude-dealt-with"}) {
        if (parser.isSet(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

// Accepts the ISO form in every project and otherwise the form that usFormat selects. Text that
// gives no real date is refused, so the caller always gets a valid one.
QDate parseDate(const QString &option, const QString &text, bool usFormat) {
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    QDate date;
    if (m.hasMatch()) {
        // The pattern checks only the digits. 2024-02-30 matches it but makes an invalid QDate,
        // which is refused below without a try at the other format.
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (const std::optional<QDate> typed = Dates::parse(text, usFormat)) {
        date = *typed;
    }
    if (!date.isValid())
        Cli::refuse(QStringLiteral("--%1: '%2' is not a date").arg(option, text));
    return date;
}

Selection read(const QCommandLineParser &parser, Database &db, const SharedValues &sv) {
    Selection s;
    RegisterSelection::Criteria &c = s.criteria;

    if (parser.isSet(QStringLiteral("type"))) {
        c.type = reference(QStringLiteral("type"), parser.value(QStringLiteral("type")),
                           Schema::typeCodeWidth, QStringLiteral("type code"));
        // An empty --type is refused like an unknown one; only leaving the option out leads to the
        // default.
        if (c.type.isEmpty() || !QueryTypes::exists(db, c.type))
            Cli::refuse(QStringLiteral("--type: there is no query type '%1' in this project")
                            .arg(parser.value(QStringLiteral("type"))));
    } else {
        const QList<QueryTypes::ListEntry> types = QueryTypes::list(db);
        if (types.isEmpty())
            Cli::refuse(QStringLiteral("The project has no query types"));
        // TQ is taken when the project has it, and otherwise the first type listed; the check
        // above makes sure that there is a first.
        c.type = QueryTypes::exists(db, QStringLiteral("TQ")) ? QStringLiteral("TQ")
                                                              : types.first().code;
    }
    // Applied to a typed and a default type alike, so that the later lookups and the walk get the
    // same form of the code.
    c.type = QueryTypes::key(c.type);

    // Without the option the value is empty, passes the helper unchanged and leaves the originator
    // empty, which stands for every originator.
    c.originator =
        reference(QStringLiteral("originator"), parser.value(QStringLiteral("originator")),
                  Schema::companyRefWidth, QStringLiteral("company reference"));

    // The word is compared in lower case, so " Overdue " is found. An empty value skips the search
    // and keeps the criterion the Selection started with.
    const QString status = parser.value(QStringLiteral("status")).trimmed().toLower();
    if (!status.isEmpty()) {
        bool known = false;
        for (const StatusName &n : statuses) {
            if (status == QLatin1StringView(n.name)) {
                s.criterion = n.criterion;
                known = true;
            }
        }
        if (!known)
            Cli::refuse(QStringLiteral("--status: '%1' is not one of %2")
                            .arg(parser.value(QStringLiteral("status")),
                                 statusNames().join(QStringLiteral(", "))));
    }
    // The criterion is spelled out as one option for each of the register's dates. The two arrays
    // run in the same order, so position i of one belongs to date i of the other.
    const std::array<RegisterSelection::DateOption, RegisterSelection::dateCount> options =
        RegisterSelection::criterionOptions(s.criterion);
    for (int i = 0; i < RegisterSelection::dateCount; ++i)
        c.dates[i].option = options[i];

    c.asAt = parser.isSet(QStringLiteral("as-at"))
                 ? parseDate(QStringLiteral("as-at"), parser.value(QStringLiteral("as-at")),
                             sv.usDateFormat)
                 : QDate::currentDate();

    // values keeps each use of the option in the order given, where value would return only the
    // last: "--actionee A --actionee B" fills actionee with A and orActionee with B.
    const QStringList actionees = parser.values(QStringLiteral("actionee"));
    if (actionees.size() > 2)
        Cli::usageError(QStringLiteral("--actionee may be given at most twice (A or B)"));
    if (!actionees.isEmpty())
        c.actionee = reference(QStringLiteral("actionee"), actionees.at(0), Schema::companyRefWidth,
                               QStringLiteral("company reference"));
    if (actionees.size() > 1)
        c.orActionee = reference(QStringLiteral("actionee"), actionees.at(1),
                                 Schema::companyRefWidth, QStringLiteral("company reference"));
    c.excludeDealtWith = parser.isSet(QStringLiteral("exclude-dealt-with"));
    // The search texts are put in upper case and lose their trailing blanks. Leading blanks stay
    // and are part of what is searched for.
    c.details = withoutTrailingBlanks(upperCase(parser.value(QStringLiteral("details"))));
    c.further = withoutTrailingBlanks(upperCase(parser.value(QStringLiteral("further"))));
    return s;
}

} // namespace SelectionOptions
