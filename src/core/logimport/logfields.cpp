/*
 * Describes the fields a log column can be imported into and guesses the field from a column's
 * heading. One table, infos, feeds the list of fields, their names, captions and stored field
 * names, so a new field is entered there first. For a guess, the heading is brought to a normal
 * form, looked up whole in the table of known headings, and only if it is missing there judged by
 * the words in it. The tables are built once and never change; a heading that fits nothing ends as
 * Ignore.
 */
#include "core/logimport/logfields.h"

#include <QHash>
#include <QRegularExpression>

namespace LogFields {

namespace {

struct Info {
    LogField field;
    // Lower case and different for every row, because fromName lowers its input and takes the
    // first match.
    const char *name;
    const char *caption;
    // Empty when the row has no single field name to give, as for Actionees and Response; callers
    // of storedField must allow for that.
    const char *stored;
};

// In the order the screen offers them.
const Info infos[] = {
    {LogField::Ignore, "ignore", "(not imported)", ""},
    {LogField::Number, "number", "Query No", "QUERYNO"},
    {LogField::Originator, "originator", "Originator", "MADEBY"},
    {LogField::Type, "type", "Type", "TYPE"},
    {LogField::Raised, "raised", "Issued By Originator", "DATERECD"},
    {LogField::Issued, "issued", "Issued To Actionee", "ISSUDATE"},
    {LogField::Due, "due", "Due Back from Actionee", "RETNDATE"},
    {LogField::Answered, "answered", "Returned By Actionee", "RETEDATE"},
    {LogField::Closed, "closed", "Returned to Originator", "RETURNDATE"},
    {LogField::OtherRef, "otherref", "MCI No", "MCINO"},
    {LogField::Details, "details", "Details of Query", "DETAILS"},
    {LogField::Further, "further", "Further Action", "FURTHER"},
    {LogField::Actionees, "actionees", "Actionees", ""},
    {LogField::FurtherBy, "furtherby", "Further Action By", ""},
    {LogField::Response, "response", "Response (Actionee's Comments)", ""},
    {LogField::Remarks, "remarks", "Remarks (Further Action Comments)", ""},
    {LogField::DealtWith, "dealtwith", "Dealt With / Status", "DEALTWITH"},
    {LogField::ValueEst, "valueest", "Estimated Value", "VALUEEST"},
    {LogField::ValueRpt, "valuerpt", "Reported Value", "VALUERPT"},
    {LogField::ValueCli, "valuecli", "Client Offer", "VALUECLI"},
    {LogField::ValueAgr, "valueagr", "Value Agreed", "VALUEAGR"},
    {LogField::ValueStatus, "valuestatus", "Value Status", "VALUESTATU"},
    {LogField::CostEst, "costest", "Estimated Cost", "COSTEST"},
    {LogField::CostRpt, "costrpt", "Reported Cost", "COSTRPT"},
    {LogField::CostSub, "costsub", "Sub-Con. Assessment", "COSTSUB"},
    {LogField::CostAgr, "costagr", "Cost Agreed", "COSTAGR"},
    {LogField::CostStatus, "coststatus", "Cost Status", "COSTSTATUS"},
    {LogField::Impact, "impact", "Impact", "IMPACT"},
};

const Info &infoOf(LogField field) {
    for (const Info &info : infos) {
        if (info.field == field)
            return info;
    }
    // An unlisted field is treated as Ignore, which therefore has to stay the first row of infos.
    return infos[0];
}

// Headings as logs write them, in their normal form.
const QHash<QString, LogField> &headings() {
    static const QHash<QString, LogField> table = [] {
        QHash<QString, LogField> t;
        // The words must be written as normalHeading gives them, lower case with single blanks and
        // no punctuation, or they are never found. A word entered under two fields would go to the
        // later one, as insert replaces.
        const auto add = [&t](LogField field, std::initializer_list<const char *> words) {
            for (const char *w : words)
                t.insert(QString::fromLatin1(w), field);
        };
        add(LogField::Number, {"no",
                               "number",
                               "ref",
                               "ref no",
                               "reference",
                               "reference no",
                               "id",
                               "rfi",
                               "rfi no",
                               "rfi number",
                               "rfi ref",
                               "rfi id",
                               "rfi reference",
                               "tq",
                               "tq no",
                               "tq ref",
                               "tq number",
                               "tq reference",
                               "query no",
                               "query number",
                               "query ref",
                               "query id",
                               "query reference",
                               "item",
                               "item no",
                               "sheet no",
                               "tqno",
                               "rfino",
                               "log no",
                               "qry no",
                               "rfi tq no",
                               "query sheet no"});
        add(LogField::Originator,
            {"from", "originator", "raised by", "issued by", "author", "sender", "submitted by",
             "made by", "requested by", "originated by", "orig", "originating company"});
        add(LogField::Type, {"type", "query type", "rfi type", "tq type", "kind"});
        add(LogField::Raised,
            {"raised", "date raised", "raised on", "raised date", "date", "issued by originator",
             "date received", "received", "date submitted", "submitted", "opened", "date opened",
             "created", "date created"});
        add(LogField::Issued, {"issued", "date issued", "issue date", "issued to actionee", "sent",
                               "date sent", "issued on", "date of issue"});
        add(LogField::Due,
            {"due", "due date", "date due", "response due", "reply due", "required by", "due back",
             "due back from actionee", "reply by", "respond by", "return by",
             "response required by", "date required", "required"});
        // "Returned" alone counts as the actionee's answer; only "returned to originator" is the
        // closing date.
        add(LogField::Answered,
            {"answered", "date answered", "answered on", "response date", "date of response",
             "replied", "date replied", "reply date", "returned by actionee",
             "returned from actionee", "returned", "date returned", "responded", "date responded",
             "response received"});
        add(LogField::Closed, {"closed", "date closed", "closed on", "close date", "closed date",
                               "returned to originator", "completed", "date completed"});
        add(LogField::OtherRef, {"other ref", "other reference", "mci no", "mci", "their ref",
                                 "client ref", "your ref", "external ref"});
        add(LogField::Details,
            {"details", "description", "subject", "query", "question", "details of query", "title",
             "summary", "query details", "rfi description", "request"});
        add(LogField::Further, {"further action", "details of further action",
                                "further action details", "action required", "follow up"});
        // "Response by" is taken as who responds, but "reply by" and "respond by" as a due date.
        add(LogField::Actionees,
            {"to", "actionee", "actionees", "action by", "answered by", "assigned to", "responder",
             "addressee", "recipient", "recipients", "for action", "directed to", "responsible",
             "response by"});
        add(LogField::FurtherBy, {"further action by", "further actionee", "further actionees"});
        // Alone, "response" is the text of the answer; with "date" or "due" added it has its own
        // entry among the dates.
        add(LogField::Response,
            {"response", "answer", "reply", "response details", "actionee response", "resolution"});
        // "Recipient's Comments" loses its apostrophe on the way and matches the last entry.
        add(LogField::Remarks, {"remarks", "comments", "notes", "recipients comments"});
        add(LogField::DealtWith,
            {"status", "dealt with", "open closed", "state", "done", "complete"});
        add(LogField::ValueEst, {"estimated value", "value estimated"});
        add(LogField::ValueRpt, {"reported value", "value reported"});
        add(LogField::ValueCli, {"client offer"});
        add(LogField::ValueAgr, {"value agreed", "agreed value"});
        add(LogField::ValueStatus, {"value status"});
        add(LogField::CostEst, {"estimated cost", "cost estimated"});
        add(LogField::CostRpt, {"reported cost", "cost reported"});
        // "Sub-Con. Assessment" turns into the first of these, since the hyphen and the full stop
        // become blanks.
        add(LogField::CostSub, {"sub con assessment", "subcontractor assessment",
                                "sub contractor assessment", "subcon assessment"});
        add(LogField::CostAgr, {"cost agreed", "agreed cost"});
        add(LogField::CostStatus, {"cost status"});
        add(LogField::Impact, {"impact"});
        return t;
    }();
    return table;
}

// Compares whole words, so "no" is not found in "notes" nor "id" in "bid".
bool hasWord(const QStringList &words, std::initializer_list<const char *> any) {
    for (const char *w : any) {
        if (words.contains(QLatin1StringView(w)))
            return true;
    }
    return false;
}

} // namespace

const QList<LogField> &all() {
    static const QList<LogField> fields = [] {
        QList<LogField> list;
        for (const Info &info : infos)
            list << info.field;
        return list;
    }();
    return fields;
}

QString name(LogField field) {
    return QString::fromLatin1(infoOf(field).name);
}

std::optional<LogField> fromName(const QString &text) {
    const QString n = text.trimmed().toLower();
    for (const Info &info : infos) {
        if (n == QLatin1StringView(info.name))
            return info.field;
    }
    return std::nullopt;
}

QString caption(LogField field) {
    return QString::fromLatin1(infoOf(field).caption);
}

QString storedField(LogField field) {
    return QString::fromLatin1(infoOf(field).stored);
}

// Kept by hand apart from infos: a new date field has to be added here too.
bool isDate(LogField field) {
    return field == LogField::Raised || field == LogField::Issued || field == LogField::Due ||
           field == LogField::Answered || field == LogField::Closed;
}

bool isAmount(LogField field) {
    // The two status fields are left to the default, as is any new field until it is listed here.
    switch (field) {
    case LogField::ValueEst:
    case LogField::ValueRpt:
    case LogField::ValueCli:
    case LogField::ValueAgr:
    case LogField::CostEst:
    case LogField::CostRpt:
    case LogField::CostSub:
    case LogField::CostAgr:
        return true;
    default:
        return false;
    }
}

QString normalHeading(const QString &heading) {
    static const QRegularExpression bracketed(QStringLiteral("\\([^)]*\\)|\\[[^\\]]*\\]"));
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QString h = heading.toLower();
    // Brackets go first, together with what they hold: "Date Raised (dd/mm/yyyy)" becomes "date
    // raised". Once punctuation is blanked, the bracketed text could no longer be told apart.
    h.remove(bracketed);
    // Apostrophes vanish without leaving a blank, straight or curly, so "Recipient's" becomes
    // "recipients" and not "recipient s".
    h.replace(QStringLiteral("'"), QString());
    h.replace(QStringLiteral("\u2019"), QString());
    h.replace(other, QStringLiteral(" "));
    // Trims the blank left by a final mark such as the full stop in "No."; the test below looks at
    // the very end of the text.
    h = h.simplified();
    // "No." and "Nº" are both a number.
    if (h.endsWith(u" n"))
        h = h.left(h.size() - 1) + QStringLiteral("no");
    return h;
}

// Judges one heading on its own, so two columns of a log can be given the same field.
LogField guess(const QString &heading) {
    const QString h = normalHeading(heading);
    if (h.isEmpty())
        return LogField::Ignore;
    // The exact match comes first because the word rules are coarser: "response" is known here,
    // but by its words it would be ignored.
    const auto found = headings().constFind(h);
    if (found != headings().cend())
        return *found;
    const QStringList words = h.split(u' ');
    const bool ofQuery = hasWord(words, {"rfi", "tq", "query", "sheet", "rfis", "tqs"});
    // Asked before the dates, so "RFI ref issued" is a number and not an issue date.
    if (ofQuery && hasWord(words, {"no", "number", "ref", "reference", "id", "nr"}))
        return LogField::Number;
    // Without "date" or "on", only a heading of up to three words is taken for a date; in a longer
    // one such words are more likely part of a sentence.
    if (hasWord(words, {"date", "on"}) || words.size() <= 3) {
        // The order matters: "date reply required" holds a word of both the due and the answered
        // group and has to come out as Due.
        if (hasWord(words, {"due", "required"}))
            return LogField::Due;
        if (hasWord(words, {"closed", "close"}))
            return LogField::Closed;
        // Such a word without "date" or "on" may mean the reply's text or its date, so "client
        // response" is left as Ignore.
        if (hasWord(words, {"answered", "replied", "responded", "returned", "response", "reply"}))
            return hasWord(words, {"date", "on"}) ? LogField::Answered : LogField::Ignore;
        if (hasWord(words, {"issued", "sent"}))
            return LogField::Issued;
        if (hasWord(words, {"raised", "received", "submitted", "opened", "created"}))
            return LogField::Raised;
    }
    return LogField::Ignore;
}

} // namespace LogFields
