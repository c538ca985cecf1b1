#include "reports/registerselection.h"

#include "core/querytypes/querytypes.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/schema.h"

#include <QSet>

namespace RegisterSelection {

namespace {

const TableDef &sheets() {
    return Schema::table(QStringLiteral("POPTQ"));
}

constexpr int referenceWidth = Schema::companyRefWidth;

// A recipient's sheet within one type: MADEBY + QUERYNO as stored.
QString sheetOf(const QString &madeby, const QString &queryno) {
    return madeby + queryno;
}

// The sheets of the type that have an actionee with one of the references.
QSet<QString> sheetsWithActionee(Database &db, const QString &type, const QStringList &refs,
                                 bool excludeDealtWith) {
    QSet<QString> found;
    QStringList marks;
    QVariantList binds{type, QStringLiteral("A")};
    for (const QString &ref : refs) {
        marks << QStringLiteral("?");
        binds << ref;
    }
    // POPTQACT2 leads with NAMEREF and LEVEL.
    Statement st = db.prepare(QStringLiteral("SELECT MADEBY, QUERYNO, DEALTWITH FROM POPTQACT "
                                             "WHERE TYPE = ? AND LEVEL = ? AND NAMEREF IN (%1)")
                                  .arg(marks.join(u',')));
    st.bindAll(binds);
    while (st.step()) {
        if (excludeDealtWith && st.integer(2) != 0)
            continue;
        found.insert(sheetOf(st.text(0), st.text(1)));
    }
    return found;
}

// A stored date (YYYYMMDD, or the empty text), read without a format parser: the walk reads
// one for every sheet of the type.
QDate storedDate(const QString &text) {
    if (text.size() != 8)
        return dateFromStorage(text);
    int parts[3] = {0, 0, 0};
    const int ends[3] = {4, 6, 8};
    int at = 0;
    for (int p = 0; p < 3; ++p) {
        for (; at < ends[p]; ++at) {
            const char16_t ch = text.at(at).unicode();
            if (ch < u'0' || ch > u'9')
                return dateFromStorage(text);
            parts[p] = parts[p] * 10 + (ch - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

} // namespace

const QStringList &dateFields() {
    static const QStringList fields{QStringLiteral("DATERECD"), QStringLiteral("ISSUDATE"),
                                    QStringLiteral("RETNDATE"), QStringLiteral("RETEDATE"),
                                    QStringLiteral("RETURNDATE")};
    return fields;
}

const QStringList &defaultDateCaptions() {
    static const QStringList captions{
        QStringLiteral("Issued By Originator"), QStringLiteral("Issued To Actionee"),
        QStringLiteral("Due Back from Actionee"), QStringLiteral("Returned By Actionee"),
        QStringLiteral("Returned to Originator")};
    return captions;
}

const QStringList &criterionCaptions() {
    static const QStringList captions{QStringLiteral("All Records"),
                                      QStringLiteral("Overdue Only"),
                                      QStringLiteral("Outstanding & Overdue"),
                                      QStringLiteral("Returned (reviewed)"),
                                      QStringLiteral("Reviewed but Not Returned to Originator"),
                                      QStringLiteral("Any Not Returned to Originator")};
    return captions;
}

QChar criterionLetter(Criterion criterion) {
    if (criterion == Criterion::None)
        return {};
    return QChar(u'A' + int(criterion));
}

std::array<DateOption, dateCount> criterionOptions(Criterion criterion) {
    using O = DateOption;
    std::array<DateOption, dateCount> options{O::Any, O::Any, O::Any, O::Any, O::Any};
    switch (criterion) {
    case Criterion::None:
    case Criterion::AllRecords:
        break;
    case Criterion::OverdueOnly:
        options[3] = O::Overdue;
        break;
    case Criterion::OutstandingAndOverdue:
        options[3] = O::No;
        break;
    case Criterion::Returned:
        options[3] = O::Yes;
        break;
    case Criterion::ReviewedNotReturned:
        options[3] = O::Yes;
        options[4] = O::No;
        break;
    case Criterion::AnyNotReturned:
        options[4] = O::No;
        break;
    }
    return options;
}

const QStringList &reportColumnsCaptions() {
    static const QStringList captions{QStringLiteral("Simple Non-Financial"),
                                      QStringLiteral("Full Non-Financial"),
                                      QStringLiteral("Full Internal Financial (Cost & Value)"),
                                      QStringLiteral("External Financial (Cost Only)"),
                                      QStringLiteral("External Financial (Value Only)")};
    return captions;
}

QString layoutName(ReportColumns columns) {
    switch (columns) {
    case ReportColumns::SimpleNonFinancial:
    case ReportColumns::FullNonFinancial:
        return QStringLiteral("PRNQSHT");
    case ReportColumns::InternalFinancial:
        return QStringLiteral("PRNFININT");
    case ReportColumns::ExternalCost:
        return QStringLiteral("PRNFINEXT");
    case ReportColumns::ExternalValue:
        return QStringLiteral("PRNFINVAL");
    }
    return {};
}

bool detailFlag(ReportColumns columns) {
    return columns != ReportColumns::SimpleNonFinancial;
}

bool datePasses(const DateRule &rule, const QDate &value, const QDate &dueBack, const QDate &asAt) {
    // QDate orders the null date before every valid one, as the empty date sorts.
    const bool set = value.isValid();
    bool pass = true;
    switch (rule.option) {
    case DateOption::Any:
        break;
    case DateOption::Yes:
        pass = set && value <= asAt;
        break;
    case DateOption::No:
        pass = !set || value > asAt;
        break;
    case DateOption::Overdue:
        pass = !set && (!dueBack.isValid() || asAt > dueBack);
        break;
    }
    if (!pass)
        return false;
    const bool ranged = rule.from.isValid() || rule.to.isValid();
    const bool rangeApplies =
        rule.option == DateOption::Any || (rule.option == DateOption::Yes && set);
    if (ranged && rangeApplies && set) {
        if (rule.from.isValid() && value < rule.from)
            return false;
        if (rule.to.isValid() && value > rule.to)
            return false;
    }
    return true;
}

std::array<bool, dateCount> shownDates(Database &db, const QString &type) {
    const Record row = QueryTypes::lookup(db, type);
    std::array<bool, dateCount> shown{};
    for (int i = 0; i < dateCount; ++i)
        shown[i] = !row.trimmed(dateFields().at(i)).isEmpty();
    return shown;
}

Result selectSheets(Database &db, const Criteria &criteria, const Progress &progress) {
    Result result;
    result.stopped = !forEachSelected(
        db, criteria,
        [&](const Record &sheet) {
            result.records.append(sheet);
            return true;
        },
        progress);
    return result;
}

bool forEachSelected(Database &db, const Criteria &criteria, const Keep &keep,
                     const Progress &progress) {
    if (criteria.type.trimmed().isEmpty())
        return true;
    const QString type = QueryTypes::key(criteria.type);
    const std::array<bool, dateCount> shown = shownDates(db, type);

    QStringList refs;
    for (const QString &ref : {criteria.actionee, criteria.orActionee}) {
        if (!ref.trimmed().isEmpty())
            refs << padded(ref, referenceWidth);
    }
    const bool actioneeTest = !refs.isEmpty();
    QSet<QString> withActionee;
    if (actioneeTest)
        withActionee = sheetsWithActionee(db, type, refs, criteria.excludeDealtWith);
    const QString details = storedSearchText(criteria.details);
    const QString further = storedSearchText(criteria.further);

    // The stored columns of POPTQ (an older structure lacks some) and where the tested ones are.
    const TableDef &table = sheets();
    std::vector<const FieldDef *> fields;
    QStringList names;
    for (const QString &column : db.columns(table.name)) {
        if (const FieldDef *f = table.field(column)) {
            fields.push_back(f);
            names << Schema::quoted(f->name);
        }
    }
    const auto indexOf = [&](const QString &name) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i]->name == name)
                return int(i);
        }
        return -1;
    };
    const int madebyAt = indexOf(QStringLiteral("MADEBY"));
    const int querynoAt = indexOf(QStringLiteral("QUERYNO"));
    const int detailsAt = indexOf(QStringLiteral("DETAILS"));
    const int furtherAt = indexOf(QStringLiteral("FURTHER"));
    std::array<int, dateCount> dateAt{};
    for (int i = 0; i < dateCount; ++i)
        dateAt[i] = indexOf(dateFields().at(i));

    QString where = QStringLiteral("WHERE TYPE = ?");
    QVariantList binds{type};
    if (!criteria.originator.trimmed().isEmpty()) {
        where += QStringLiteral(" AND MADEBY = ?");
        binds << padded(criteria.originator, referenceWidth);
    }
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM POPTQ %2 "
                                             "ORDER BY MADEBY, TYPE, QUERYNO")
                                  .arg(names.join(u", "), where));
    st.bindAll(binds);

    // Only the dates that a test looks at are read.
    std::array<bool, dateCount> tested{};
    bool dueBackTested = false;
    for (int i = 0; i < dateCount; ++i) {
        const DateRule &rule = criteria.dates[i];
        tested[i] = shown[i] &&
                    (rule.option != DateOption::Any || rule.from.isValid() || rule.to.isValid());
        dueBackTested = dueBackTested || (tested[i] && rule.option == DateOption::Overdue);
    }
    const auto dateIn = [&](int column) {
        return column < 0 ? QDate() : storedDate(st.text(column));
    };
    while (st.step()) {
        const QString madeby = st.text(madebyAt);
        const QString queryno = st.text(querynoAt);
        if (progress && !progress(madeby, queryno))
            return false;
        bool pass = true;
        const QDate dueBack = dueBackTested ? dateIn(dateAt[dueBackDate]) : QDate();
        for (int i = 0; i < dateCount && pass; ++i) {
            if (tested[i])
                pass = datePasses(criteria.dates[i], dateIn(dateAt[i]), dueBack, criteria.asAt);
        }
        if (pass && actioneeTest)
            pass = withActionee.contains(sheetOf(madeby, queryno));
        if (pass && !details.isEmpty())
            pass = detailsAt >= 0 && storedTextContains(st.text(detailsAt), details);
        if (pass && !further.isEmpty())
            pass = furtherAt >= 0 && storedTextContains(st.text(furtherAt), further);
        if (!pass)
            continue;
        Record record(table);
        for (size_t i = 0; i < fields.size(); ++i)
            record.set(fields[i]->name, fromStorage(*fields[i], st.column(int(i))));
        if (!keep(record))
            return false;
    }
    return true;
}

} // namespace RegisterSelection
