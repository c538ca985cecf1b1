/*
 * Picks the POPTQ sheets of one type that meet a set of criteria and delivers them in key order.
 * selectSheets, forEachSelected and selectRows differ only in what they do with a passing row: all
 * go through Walk, whose constructor maps the schema's fields to the stored columns and works out
 * which tests are in force. Its run then goes through the type directly or through the actionees'
 * sheets, tests a narrow row and fetches the whole one on success. The remaining functions turn
 * the user's choices into date options, captions, layout names and field lists, tied together by
 * the index order of dateFields.
 */
#include "reports/registerselection.h"

#include "core/querytypes/querytypes.h"
#include "storage/database.h"
#include "storage/memotext.h"
#include "storage/schema.h"

#include <algorithm>

namespace RegisterSelection {

namespace {

const TableDef &sheets() {
    return Schema::table(QStringLiteral("POPTQ"));
}

// References are padded to this width before they are bound, because the SQL compares them with =
// against the key columns.
constexpr int referenceWidth = Schema::companyRefWidth;

// A stored date (YYYYMMDD, or the empty text) read from the statement's bytes.
QDate storedDate(const Statement &st, int column, QByteArray &scratch) {
    // A column of -1 was not stored or not read; the null date returned then counts as a date not
    // set.
    if (column < 0)
        return {};
    // appendUtf8 adds to the buffer, so bytes left from the previous date would spoil the length
    // check.
    scratch.clear();
    st.appendUtf8(column, scratch);
    if (scratch.size() != 8)
        return {};
    int parts[3] = {0, 0, 0};
    const int ends[3] = {4, 6, 8};
    // `at` carries on from one part to the next: "20240315" gives 2024, 3 and 15. A character that
    // is not a digit makes the whole date null.
    for (int p = 0, at = 0; p < 3; ++p) {
        for (; at < ends[p]; ++at) {
            const char c = scratch.at(at);
            if (c < '0' || c > '9')
                return {};
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    // Eight digits that form no real day, such as 20240230, give an invalid QDate, which the tests
    // treat like an empty one.
    return QDate(parts[0], parts[1], parts[2]);
}

// A sheet of the type by its key, as the recipients' index gives it.
struct SheetKey {
    QString madeby;
    QString queryno;
    // Originator first, then number. With the type fixed, this mirrors the ORDER BY MADEBY, TYPE,
    // QUERYNO of the direct walk.
    bool operator<(const SheetKey &o) const {
        return madeby != o.madeby ? madeby < o.madeby : queryno < o.queryno;
    }
    bool operator==(const SheetKey &o) const = default;
};

// The sheets of the type that have an actionee with one of the references, in key order. The
// recipients' index POPTQACT2 leads with NAMEREF, LEVEL, TYPE.
std::vector<SheetKey> sheetsWithActionee(Database &db, const QString &type,
                                         const QString &originator, const QStringList &refs,
                                         bool excludeDealtWith) {
    std::vector<SheetKey> found;
    QString sql = QStringLiteral("SELECT MADEBY, QUERYNO, DEALTWITH FROM POPTQACT "
                                 "WHERE NAMEREF = ? AND LEVEL = ? AND TYPE = ?");
    if (!originator.isEmpty())
        sql += QStringLiteral(" AND MADEBY = ?");
    Statement st = db.prepare(sql);
    for (const QString &ref : refs) {
        // The statement is run once for each reference, so it must be reset before new values are
        // bound.
        st.reset();
        st.bindAll({ref, QStringLiteral("A"), type});
        if (!originator.isEmpty())
            st.bind(4, originator);
        while (st.step()) {
            // The flag is judged for each recipient row, not for the sheet: if one of two matching
            // actionees has dealt with it, the other's row still brings the sheet in.
            if (excludeDealtWith && st.integer(2) != 0)
                continue;
            found.push_back({st.text(0), st.text(1)});
        }
    }
    // The same sheet can be found more than once, through both references or several rows.
    // std::unique drops only neighbouring equals, so the sort must come first; it also gives the
    // key order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// One walk of the selection: the stored columns of POPTQ (an older structure lacks some), the
// tests, and the order of the sheets it goes through.
class Walk {
public:
    Walk(Database &db, const Criteria &criteria)
        : m_db(db)
        , m_criteria(criteria) {
        m_type = QueryTypes::key(criteria.type);
        if (!criteria.originator.trimmed().isEmpty())
            m_originator = padded(criteria.originator, referenceWidth);
        // A date the type has no caption for is not tested, even if the criteria hold a rule for
        // it.
        const std::array<bool, dateCount> shown = shownDates(db, m_type);
        for (const QString &ref : {criteria.actionee, criteria.orActionee}) {
            // A blank reference is left out. With both blank the list stays empty, and run goes
            // through the type directly instead of through the recipients.
            if (!ref.trimmed().isEmpty())
                m_refs << padded(ref, referenceWidth);
        }
        m_details = storedSearchText(criteria.details);
        m_further = storedSearchText(criteria.further);

        const TableDef &table = sheets();
        // Indexed by schema field, giving the position in the SELECT, or -1 where the database
        // lacks the column. If only fields 0 and 2 of three are stored in that order, this becomes
        // 0, -1, 1, while m_fields and m_names hold the two stored ones.
        m_columnOf.assign(table.fields.size(), -1);
        for (const QString &column : db.columns(table.name)) {
            for (size_t f = 0; f < table.fields.size(); ++f) {
                // A stored column that the schema does not know matches nothing and is not
                // selected.
                if (table.fields[f].name == column) {
                    m_columnOf[f] = int(m_fields.size());
                    m_fields.push_back(&table.fields[f]);
                    m_names << Schema::quoted(column);
                }
            }
        }
        m_madebyAt = columnOf(QStringLiteral("MADEBY"));
        m_querynoAt = columnOf(QStringLiteral("QUERYNO"));
        m_detailsAt = columnOf(QStringLiteral("DETAILS"));
        m_furtherAt = columnOf(QStringLiteral("FURTHER"));
        for (int i = 0; i < dateCount; ++i) {
            m_dateAt[i] = columnOf(dateFields().at(i));
            const DateRule &rule = criteria.dates[i];
            // Any without a range would let every sheet through, so it is not counted as a test.
            m_tested[i] = shown[i] && (rule.option != DateOption::Any || rule.from.isValid() ||
                                       rule.to.isValid());
            // Overdue compares the due-back date with the as-at date, so that column must be read
            // even when it has no rule of its own.
            m_dueBackTested =
                m_dueBackTested || (m_tested[i] && rule.option == DateOption::Overdue);
        }
    }

    const std::vector<const FieldDef *> &fields() const { return m_fields; }
    const std::vector<int> &columnOfField() const { return m_columnOf; }

    // Calls `pass` with the statement standing on each sheet that passes (every stored column,
    // in the order of fields()), in key order; false when the walk was stopped.
    bool run(const Progress &progress, const std::function<bool(const Statement &)> &pass) {
        // With no type there is nothing to select; true reports a finished walk, not a stopped
        // one.
        if (m_type.trimmed().isEmpty())
            return true;
        // One read of the database for the whole walk, not one for each sheet looked up.
        const ReadTransaction transaction(&m_db);
        const QString columns = m_names.join(u", ");
        const bool tests = std::find(m_tested.begin(), m_tested.end(), true) != m_tested.end() ||
                           !m_details.isEmpty() || !m_further.isEmpty();
        // Until a sheet passes only its key and the tested columns are read.
        QStringList probe{QStringLiteral("MADEBY"), QStringLiteral("QUERYNO")};
        for (int i = 0; i < dateCount; ++i) {
            const bool read = m_tested[i] || (i == dueBackDate && m_dueBackTested);
            // Tested dates missing from an older table keep -1 and read as not set, so No passes
            // and Yes fails.
            m_probeDate[i] = read && m_dateAt[i] >= 0 ? addProbe(probe, dateFields().at(i)) : -1;
        }
        m_probeDetails = !m_details.isEmpty() && m_detailsAt >= 0
                             ? addProbe(probe, QStringLiteral("DETAILS"))
                             : -1;
        m_probeFurther = !m_further.isEmpty() && m_furtherAt >= 0
                             ? addProbe(probe, QStringLiteral("FURTHER"))
                             : -1;
        // A second statement, so that fetching the whole row leaves the cursor of the walking
        // statement where it is.
        Statement whole = m_db.prepare(
            QStringLiteral("SELECT %1 FROM POPTQ WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?")
                .arg(columns));
        const auto passWhole = [&](const QString &madeby, const QString &queryno) {
            whole.reset();
            whole.bindAll({madeby, m_type, queryno});
            // A row that is not found is passed over and the walk goes on; only `pass` returning
            // false stops it.
            return !whole.step() || pass(whole);
        };

        if (m_refs.isEmpty()) {
            QString where = QStringLiteral("WHERE TYPE = ?");
            if (!m_originator.isEmpty())
                where += QStringLiteral(" AND MADEBY = ?");
            // Without tests every sheet passes: the walk reads the whole rows at once.
            Statement st = m_db.prepare(
                QStringLiteral("SELECT %1 FROM POPTQ %2 ORDER BY MADEBY, TYPE, QUERYNO")
                    .arg(tests ? probe.join(u", ") : columns, where));
            st.bind(1, m_type);
            if (!m_originator.isEmpty())
                st.bind(2, m_originator);
            // The probe list starts with MADEBY and QUERYNO, whereas the whole row has them
            // wherever the database stores them.
            const int madebyAt = tests ? 0 : m_madebyAt;
            const int querynoAt = tests ? 1 : m_querynoAt;
            while (st.step()) {
                const QString madeby = st.text(madebyAt);
                const QString queryno = st.text(querynoAt);
                // Called before the tests, so progress counts the sheets gone through, including
                // those that fail.
                if (progress && !progress(madeby, queryno))
                    return false;
                if (!tests) {
                    if (!pass(st))
                        return false;
                } else if (passes(st) && !passWhole(madeby, queryno)) {
                    return false;
                }
            }
            return true;
        }
        // Driven from the recipients: each candidate looked up by its key.
        const std::vector<SheetKey> candidates =
            sheetsWithActionee(m_db, m_type, m_originator, m_refs, m_criteria.excludeDealtWith);
        Statement st = m_db.prepare(
            QStringLiteral("SELECT %1 FROM POPTQ WHERE MADEBY = ? AND TYPE = ? AND QUERYNO = ?")
                .arg(probe.join(u", ")));
        for (const SheetKey &key : candidates) {
            st.reset();
            st.bindAll({key.madeby, m_type, key.queryno});
            // A recipient row may name a sheet that POPTQ does not hold; it is skipped without a
            // progress call.
            if (!st.step())
                continue;
            if (progress && !progress(st.text(0), st.text(1)))
                return false;
            if (passes(st) && !passWhole(key.madeby, key.queryno))
                return false;
        }
        return true;
    }

private:
    static int addProbe(QStringList &probe, const QString &field) {
        probe << Schema::quoted(field);
        // The first two columns are the key, so the first one added is read at 2.
        return int(probe.size()) - 1;
    }

    int columnOf(const QString &name) const {
        const int f = SheetRows::field(name);
        // -1 covers both a name that is no field and a field the database does not store.
        return f < 0 ? -1 : m_columnOf[size_t(f)];
    }

    // The tests in their order, on a row of the key and the tested columns.
    bool passes(const Statement &st) {
        const QDate dueBack =
            m_dueBackTested ? storedDate(st, m_probeDate[dueBackDate], m_scratch) : QDate();
        for (int i = 0; i < dateCount; ++i) {
            if (m_tested[i] &&
                !datePasses(m_criteria.dates[i], storedDate(st, m_probeDate[i], m_scratch), dueBack,
                            m_criteria.asAt))
                return false;
        }
        // The actionee test was made when the candidates were found.
        if (!m_details.isEmpty() &&
            (m_probeDetails < 0 || !storedTextContains(st.text(m_probeDetails), m_details)))
            return false;
        // A search text whose column is not stored rejects every sheet, unlike a missing date,
        // which merely counts as empty.
        if (!m_further.isEmpty() &&
            (m_probeFurther < 0 || !storedTextContains(st.text(m_probeFurther), m_further)))
            return false;
        return true;
    }

    Database &m_db;
    // Held by reference: the criteria must outlive the walk.
    const Criteria &m_criteria;
    QString m_type;
    QString m_originator;
    QStringList m_refs;
    QString m_details;
    QString m_further;
    // Points into the schema's table definition, in SELECT order; m_columnOf is the reverse
    // mapping.
    std::vector<const FieldDef *> m_fields;
    std::vector<int> m_columnOf;
    QStringList m_names;
    int m_madebyAt = -1;
    int m_querynoAt = -1;
    int m_detailsAt = -1;
    int m_furtherAt = -1;
    std::array<int, dateCount> m_dateAt{};
    std::array<bool, dateCount> m_tested{};
    bool m_dueBackTested = false;
    // Positions in the probe row, set by run before passes reads them. They are not the whole-row
    // positions in m_dateAt.
    std::array<int, dateCount> m_probeDate{};
    int m_probeDetails = -1;
    int m_probeFurther = -1;
    QByteArray m_scratch;
};

} // namespace

// The order is shared: Criteria::dates, shownDates, defaultDateCaptions and the indexes 3 and 4 in
// criterionOptions all rely on it, so a change here must be made there too.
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
    // Ruled out before the arithmetic below, which takes the letter from the enumerator's value;
    // reordering the enumeration would change the letters.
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
        // Index 3 is RETEDATE and index 4 is RETURNDATE, by the order of dateFields.
        options[3] = O::Overdue;
        break;
    case Criterion::OutstandingAndOverdue:
        options[3] = O::No;
        break;
    case Criterion::Returned:
        options[3] = O::Yes;
        break;
    case Criterion::ReviewedNotReturned:
        // Needs both: back from the actionee by the as-at date, and not yet returned to the
        // originator by then.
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
        // Both non-financial choices share one layout; detailFlag tells the simple form from the
        // full one.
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
        // The as-at day itself counts. As at 10 March, a date of 10 March passes Yes, while one of
        // 12 March has not happened yet and passes No.
        pass = set && value <= asAt;
        break;
    case DateOption::No:
        pass = !set || value > asAt;
        break;
    case DateOption::Overdue:
        // A sheet without a due-back date counts as overdue as long as the date is empty. One due
        // on the as-at day is not overdue until the day after.
        pass = !set && (!dueBack.isValid() || asAt > dueBack);
        break;
    }
    if (!pass)
        return false;
    const bool ranged = rule.from.isValid() || rule.to.isValid();
    const bool rangeApplies =
        rule.option == DateOption::Any || (rule.option == DateOption::Yes && set);
    // Both limits are inclusive and bind only a date that is set, so under Any an empty date
    // passes whatever the range. No and Overdue ignore the range.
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
    // The type's row keeps its captions under the same field names as the sheet's dates; a blank
    // caption means the date is not in use.
    for (int i = 0; i < dateCount; ++i)
        shown[i] = !row.trimmed(dateFields().at(i)).isEmpty();
    return shown;
}

Result selectSheets(Database &db, const Criteria &criteria, const Progress &progress) {
    Result result;
    // The callback returns true throughout, so only progress can stop this walk. The records
    // gathered up to then stay in the result.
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
    Walk walk(db, criteria);
    const std::vector<const FieldDef *> &fields = walk.fields();
    // Returns false when either progress or keep stopped the walk. The statement's columns follow
    // fields(), so index i serves both; fields the database lacks are not set on the record.
    return walk.run(progress, [&](const Statement &st) {
        Record record(sheets());
        for (size_t i = 0; i < fields.size(); ++i)
            record.set(fields[i]->name, fromStorage(*fields[i], st.column(int(i))));
        return keep(record);
    });
}

std::shared_ptr<SheetRows> selectRows(Database &db, const Criteria &criteria,
                                      const QStringList &kept, const Progress &progress) {
    // An empty list, which printedFields returns for the financial registers, selects the default
    // constructor rather than being passed on as a list.
    auto rows = kept.isEmpty() ? std::make_shared<SheetRows>() : std::make_shared<SheetRows>(kept);
    Walk walk(db, criteria);
    const std::vector<int> &columnOf = walk.columnOfField();
    const bool done = walk.run(progress, [&](const Statement &st) {
        rows->append(st, columnOf);
        return true;
    });
    // A stopped walk gives null, not the rows read so far as selectSheets does, so the caller must
    // check the pointer.
    return done ? rows : nullptr;
}

QStringList printedFields(ReportColumns columns) {
    QStringList fields{QStringLiteral("MADEBY"), QStringLiteral("TYPE"), QStringLiteral("QUERYNO"),
                       QStringLiteral("MCINO")};
    // All five dates are kept even for the simple form, whichever of them the type labels.
    fields += dateFields();
    switch (columns) {
    case ReportColumns::SimpleNonFinancial:
        break;
    case ReportColumns::FullNonFinancial:
        fields << QStringLiteral("DETAILS") << QStringLiteral("FURTHER");
        break;
    case ReportColumns::InternalFinancial:
    case ReportColumns::ExternalCost:
    case ReportColumns::ExternalValue:
        // Every figure and status, and the details the external ones summarise.
        return {};
    }
    return fields;
}

} // namespace RegisterSelection
