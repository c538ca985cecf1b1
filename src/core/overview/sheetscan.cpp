/*
 * Reads the sheets and their recipients from the database and hands each row to a callback while
 * the statement is being stepped. Both reads that carry dates share sheetColumns for the SELECT
 * list and rowOf for taking it apart, so the two must agree in order. The filters are brought to
 * their stored, padded form first; one too long for its column ends the read before any statement
 * is prepared.
 */
#include "core/overview/sheetscan.h"

#include "base/text.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace Overview::Scan {

namespace {

// Columns 0-5 of both reads: the sheet's key (MADEBY + TYPE + QUERYNO) and its five dates as
// the numbers yyyymmdd (0 for an empty date), so that a row costs one text.
QString sheetColumns() {
    // The columns are written for the alias q, so each statement that uses them must name POPTQ q.
    QStringList columns{QStringLiteral("q.MADEBY || q.TYPE || q.QUERYNO")};
    // The order is the one in which rowOf reads them back.
    for (const char *date : {"DATERECD", "ISSUDATE", "RETNDATE", "RETEDATE", "RETURNDATE"})
        columns << QStringLiteral("CASE WHEN q.%1 = '' THEN 0 ELSE CAST(q.%1 AS INTEGER) END")
                       .arg(QLatin1StringView(date));
    return columns.join(QStringLiteral(", "));
}

// A date from its number yyyymmdd; the empty date for 0 and for what names no date.
QDate numberDate(qint64 n) {
    if (n <= 0)
        return {};
    // 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100 = 3 and 20240315 % 100 = 15.
    const QDate date(int(n / 10000), int(n / 100 % 100), int(n % 100));
    return date.isValid() ? date : QDate();
}

// `first` is the column of the key: 0 for sheets, 1 for actionees, where NAMEREF comes before it.
SheetRow rowOf(const Statement &st, int first) {
    SheetRow row;
    row.key = st.text(first);
    row.dates.issuedByOriginator = numberDate(st.integer(first + 1));
    row.dates.issuedToActionee = numberDate(st.integer(first + 2));
    row.dates.dueBack = numberDate(st.integer(first + 3));
    row.dates.returnedByActionee = numberDate(st.integer(first + 4));
    row.dates.returnedToOriginator = numberDate(st.integer(first + 5));
    return row;
}

// A type as stored, or false when no stored code can equal it.
bool storedType(const QString &type, QString &stored) {
    const QString code = withoutTrailingBlanks(type);
    if (code.size() > Schema::typeCodeWidth)
        return false;
    stored = padded(code, Schema::typeCodeWidth);
    return true;
}

} // namespace

QString SheetRow::madeby() const {
    // The key is cut by fixed widths, which works because each part is stored padded to its full
    // width.
    return key.left(Schema::companyRefWidth);
}

QString SheetRow::type() const {
    return key.mid(Schema::companyRefWidth, Schema::typeCodeWidth);
}

QString SheetRow::queryno() const {
    return key.mid(Schema::companyRefWidth + Schema::typeCodeWidth);
}

void sheets(Database &db, const QString &type, const std::function<void(const SheetRow &)> &each) {
    QString code;
    QString sql = QStringLiteral("SELECT %1 FROM POPTQ q").arg(sheetColumns());
    if (!type.isEmpty()) {
        if (!storedType(type, code))
            return;
        sql += QStringLiteral(" WHERE q.TYPE = ?");
    }
    Statement st = db.prepare(sql);
    // The code is empty only when no type was asked for, and then the statement has no parameter.
    if (!code.isEmpty())
        st.bind(1, code);
    while (st.step())
        each(rowOf(st, 0));
}

void actioneeKeys(
    Database &db, const QString &type,
    const std::function<void(const QString &sheetKey, const QString &nameref)> &each) {
    QString code;
    QString sql = QStringLiteral("SELECT MADEBY || TYPE || QUERYNO, NAMEREF FROM POPTQACT "
                                 "WHERE LEVEL = 'A'");
    if (!type.isEmpty()) {
        if (!storedType(type, code))
            return;
        sql += QStringLiteral(" AND TYPE = ?");
    }
    Statement st = db.prepare(sql);
    if (!code.isEmpty())
        st.bind(1, code);
    while (st.step()) {
        const QString nameref = st.text(1);
        // Recipients with a blank reference name no company and are passed over.
        if (!withoutTrailingBlanks(nameref).isEmpty())
            each(st.text(0), nameref);
    }
}

void actionees(Database &db, const QString &type, const QDate &asAt, const QString &actionee,
               const std::function<void(const QString &nameref, const SheetRow &)> &each) {
    QString code;
    if (!type.isEmpty() && !storedType(type, code))
        return;
    const QString ref = withoutTrailingBlanks(actionee);
    // A reference longer than the column can match no row.
    if (ref.size() > Schema::companyRefWidth)
        return;
    // A sheet is closed once both returns are made; those made after the date are not yet.
    QString sql =
        QStringLiteral("SELECT a.NAMEREF, %1 FROM POPTQACT a JOIN POPTQ q ON q.MADEBY = a.MADEBY "
                       "AND q.TYPE = a.TYPE AND q.QUERYNO = a.QUERYNO "
                       "WHERE a.LEVEL = 'A' AND (q.RETEDATE = '' OR q.RETEDATE > ? "
                       "OR q.RETURNDATE = '' OR q.RETURNDATE > ?)")
            .arg(sheetColumns());
    // Stored dates are text in the form yyyymmdd, so comparing them as text compares them as
    // dates. As at 20240315, returns on 20240310 and 20240320 keep the sheet, since the second was
    // not yet made.
    const QString date = dateToStorage(asAt);
    // The binds follow the question marks: the date twice, then the type, then the reference. A
    // new condition must add its text and its value at the same place.
    QVariantList binds{date, date};
    if (!code.isEmpty()) {
        sql += QStringLiteral(" AND a.TYPE = ?");
        binds << code;
    }
    if (!ref.isEmpty()) {
        sql += QStringLiteral(" AND a.NAMEREF = ?");
        binds << padded(ref, Schema::companyRefWidth);
    }
    Statement st = db.prepare(sql);
    st.bindAll(binds);
    while (st.step()) {
        const QString nameref = st.text(0);
        if (withoutTrailingBlanks(nameref).isEmpty())
            continue;
        each(nameref, rowOf(st, 1));
    }
}

} // namespace Overview::Scan
