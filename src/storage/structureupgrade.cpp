#include "storage/structureupgrade.h"

#include "storage/database.h"
#include "storage/databasedialect.h"
#include "storage/schema.h"
#include "storage/systemparameters.h"
#include "storage/tables.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace StructureUpgrade {

namespace {
enum class Kind { Number, Text, Memo, Other };

Kind kindOf(FieldType type) {
    switch (type) {
    case FieldType::Numeric:
        return Kind::Number;
    case FieldType::Char:
        return Kind::Text;
    case FieldType::Memo:
        return Kind::Memo;
    default:
        return Kind::Other;
    }
}

// The kind of a stored column, told by its declared type.
Kind kindOf(const QString &declared) {
    const QString t = declared.toUpper();
    if (t.contains(u"MEMO"))
        return Kind::Memo;
    if (t.contains(u"CHAR") || t.contains(u"TEXT") || t.contains(u"CLOB"))
        return Kind::Text;
    if (t.contains(u"NUM") || t.contains(u"INT") || t.contains(u"DEC") || t.contains(u"REAL") ||
        t.contains(u"FLOA") || t.contains(u"DOUB"))
        return Kind::Number;
    return Kind::Other;
}

// Stored columns of a table: upper-case name -> declared type.
QMap<QString, QString> storedColumns(Database &db, const QString &table) {
    return db.columnTypes(table);
}

// Standard texts of the labels that the steps add to POPTQTYP.
const QMap<QString, QString> &standardLabels() {
    static const QMap<QString, QString> labels = {
        {QStringLiteral("VALUEEST"), QStringLiteral("Estimated Value")},
        {QStringLiteral("VALUERPT"), QStringLiteral("Reported Value")},
        {QStringLiteral("VALUECLI"), QStringLiteral("Client Offer")},
        {QStringLiteral("VALUEAGR"), QStringLiteral("Value Agreed")},
        {QStringLiteral("COSTEST"), QStringLiteral("Estimated Cost")},
        {QStringLiteral("COSTRPT"), QStringLiteral("Reported Cost")},
        {QStringLiteral("COSTSUB"), QStringLiteral("Sub-Con. Assessment")},
        {QStringLiteral("COSTAGR"), QStringLiteral("Cost Agreed")},
        {QStringLiteral("ACTIVITY"), QStringLiteral("Activity No.")},
        {QStringLiteral("IMPACT"), QStringLiteral("Impact")},
    };
    return labels;
}

class StepWork {
public:
    StepWork(Database &db, const TableDef &table)
        : m_db(db)
        , m_table(table)
        , m_stored(storedColumns(db, table.name)) {}

    // A column counts as present when the table has a field of that name and of its kind.
    bool present(const FieldDef &f) const {
        const auto it = m_stored.find(f.name);
        return it != m_stored.end() && kindOf(*it) == kindOf(f.type);
    }

    // Adds the field unless a column of that name exists (of whatever kind: a name cannot be
    // taken twice, and a column of another kind is left as it is).
    void add(const FieldDef &f) {
        if (m_stored.contains(f.name))
            return;
        m_db.exec(Schema::addColumnSql(m_table, f, dialectOf(m_db)));
        m_stored.insert(f.name, f.sqlType());
    }

    // Fills a label in every row with its standard text, when the column holds text.
    void fill(const FieldDef &f) {
        const auto label = standardLabels().find(f.name);
        if (label == standardLabels().end() || !present(f))
            return;
        Tables::update(m_db, m_table, {{f.name, *label}}, {}, {});
    }

private:
    Database &m_db;
    const TableDef &m_table;
    QMap<QString, QString> m_stored;
};

// The columns a version added to a table, in their order.
std::vector<FieldDef> addedIn(const TableDef &table, int version) {
    std::vector<FieldDef> fields;
    for (const FieldDef &f : table.fields)
        if (f.addedIn == version)
            fields.push_back(f);
    return fields;
}

// The newest structure the program knows: the latest version that added a field or a table.
int latestVersion() {
    int latest = Schema::firstVersion;
    for (const TableDef &table : Schema::projectTables()) {
        latest = std::max(latest, table.addedIn);
        for (const FieldDef &f : table.fields)
            latest = std::max(latest, f.addedIn);
    }
    return latest;
}

// The version a step starts from ("1.00" -> 100); 0 when no step starts there.
int stepStart(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^([0-9])\\.([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return 0;
    const int version = m.captured(1).toInt() * 100 + m.captured(2).toInt();
    return version >= Schema::firstVersion && version < latestVersion() ? version : 0;
}
} // namespace

QString versionText(int version) {
    return QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

bool applyStep(Database &db, const QString &from,
               const std::function<void(const QString &to)> &beforeCommit) {
    const int fromVersion = stepStart(from);
    if (fromVersion == 0)
        return false;
    const int to = fromVersion + 1;
    const QString toText = versionText(to);
    try {
        Transaction t(db);
        for (const QString &name : {QStringLiteral("POPTQ"), QStringLiteral("POPTQTYP")}) {
            const TableDef &table = Schema::table(name);
            const std::vector<FieldDef> fields = addedIn(table, to);
            if (fields.empty())
                continue;
            StepWork work(db, table);
            if (to == 101) {
                // The financial group comes as a whole, told by its first column.
                if (work.present(fields.front()))
                    continue;
                for (const FieldDef &f : fields)
                    work.add(f);
                for (const FieldDef &f : fields)
                    work.fill(f);
            } else {
                for (const FieldDef &f : fields) {
                    if (work.present(f))
                        continue;
                    work.add(f);
                    work.fill(f);
                }
            }
        }
        // The tables the version added, unless an earlier run that stopped made them already.
        for (const TableDef &table : Schema::projectTables())
            if (table.addedIn == to && !db.tableExists(table.name))
                Tables::create(db, table, to);
        SystemParameters::updateStpm(db, toText);
        if (beforeCommit)
            beforeCommit(toText);
        t.commit();
    } catch (...) {
        // Columns read inside the rolled-back transaction may no longer exist.
        db.forgetColumns();
        throw;
    }
    db.forgetColumns();
    return true;
}

QString run(Database &db, const QString &existing,
            const std::function<void(const QString &)> &report,
            const std::function<void(const QString &to)> &beforeCommit) {
    QString version = existing;
    if (version.isEmpty()) {
        version = versionText(Schema::firstVersion);
        SystemParameters::updateStpm(db, version);
    }
    for (;;) {
        const int number = stepStart(version);
        if (number == 0)
            break;
        const QString next = versionText(number + 1);
        report(QStringLiteral("Updating structure to: ") + next);
        applyStep(db, version, beforeCommit);
        version = next;
    }
    report(QStringLiteral("Update Completed"));
    return version;
}

} // namespace StructureUpgrade
