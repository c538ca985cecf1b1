/*
 * Assigns the columns of a log to register fields, as a list in which the position is the column
 * and the value its field. guess() builds the list from the headings, helped by the labels that
 * typeLabels() gathers for a query type. parse() builds it from a text of column=field entries,
 * finding each column through columnNamed(), and text() writes such entries from a list. In the
 * lists that guess() and parse() build, no field but Ignore stands twice.
 */
#include "core/logimport/logmapping.h"

#include "base/text.h"
#include "core/querytypes/querytypes.h"
#include "storage/record.h"

#include <QRegularExpression>

namespace LogMappings {

QList<LogField> guess(const QStringList &headings, const QHash<QString, LogField> &aliases) {
    QList<LogField> fields;
    for (const QString &heading : headings) {
        // A label of the query type wins over the general guess, so a project's own wording
        // decides what a column means.
        const auto alias = aliases.constFind(LogFields::normalHeading(heading));
        LogField field = alias != aliases.cend() ? *alias : LogFields::guess(heading);
        // The leftmost column keeps a field: if the second and fifth headings both give Due, the
        // fifth becomes Ignore.
        if (field != LogField::Ignore && fields.contains(field))
            field = LogField::Ignore;
        fields << field;
    }
    return fields;
}

QHash<QString, LogField> typeLabels(Database &db, const QString &type) {
    QHash<QString, LogField> labels;
    if (type.isEmpty())
        return labels;
    // The type's record holds its labels under the names of the register's fields, so one name
    // serves to look up each label.
    const Record record = QueryTypes::lookup(db, type);
    const auto add = [&](const char *labelField, LogField field) {
        const QString label =
            LogFields::normalHeading(record.trimmed(QString::fromLatin1(labelField)));
        // The first field to claim a label keeps it, so the order of the calls below decides
        // between fields labelled alike. An empty label is left out, or it would match a blank
        // heading.
        if (!label.isEmpty() && !labels.contains(label))
            labels.insert(label, field);
    };
    add("QUERYNO", LogField::Number);
    add("MADEBY", LogField::Originator);
    add("DATERECD", LogField::Raised);
    add("ISSUDATE", LogField::Issued);
    add("RETNDATE", LogField::Due);
    add("RETEDATE", LogField::Answered);
    add("RETURNDATE", LogField::Closed);
    add("MCINO", LogField::OtherRef);
    add("DETAILS", LogField::Details);
    add("FURTHER", LogField::Further);
    add("ACTION", LogField::Actionees);
    add("ACTIONBY", LogField::FurtherBy);
    for (LogField field : LogFields::all()) {
        if (LogFields::isAmount(field) || field == LogField::Impact) {
            const QString stored = LogFields::storedField(field);
            // The temporary byte array lives until the call is over, which is as long as add()
            // needs the pointer.
            add(stored.toLatin1().constData(), field);
        }
    }
    return labels;
}

QString columnLetter(int column) {
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1 in both places. Column 25 gives Z;
    // column 26 starts as c = 27, gives A, goes on with c = 1 and gives A again: AA.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

namespace {
// Tries the name as a heading, then as a number counted from 1, then as column letters, so a
// heading "12" wins over the twelfth column. The result counts from 0: "3" gives 2, and "0" gives
// nothing.
std::optional<int> columnNamed(const QString &name, const QStringList &headings) {
    const QString wanted = LogFields::normalHeading(name);
    for (int c = 0; c < headings.size(); ++c) {
        if (!wanted.isEmpty() && LogFields::normalHeading(headings.at(c)) == wanted)
            return c;
    }
    bool ok = false;
    const int number = name.trimmed().toInt(&ok);
    if (ok)
        return number >= 1 ? std::optional<int>(number - 1) : std::nullopt;
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,3}$"));
    if (letters.match(name.trimmed()).hasMatch()) {
        int c = 0;
        // The reverse of columnLetter(): for "AB", A makes 1, B makes 1 * 26 + 2 = 28, and the
        // result is 27.
        for (QChar ch : name.trimmed().toUpper())
            c = c * 26 + (ch.unicode() - u'A' + 1);
        return c - 1;
    }
    return std::nullopt;
}
} // namespace

// `problem` must point to a string, as a refusal writes to it unchecked. The first bad entry ends
// the reading and no partial mapping is returned.
std::optional<QList<LogField>> parse(const QString &text, const QStringList &headings,
                                     QString *problem) {
    QList<LogField> fields(headings.size(), LogField::Ignore);
    static const QRegularExpression entries(QStringLiteral("[;\\n]"));
    for (const QString &entry : text.split(entries, Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty() || entry.trimmed().startsWith(u'#'))
            continue;
        // The last equals sign divides the entry, so a heading may hold one itself: "A=B=number"
        // gives the column "A=B".
        const qsizetype equals = entry.lastIndexOf(u'=');
        if (equals < 0) {
            *problem =
                QStringLiteral("the mapping entry \"%1\" is not column=field").arg(entry.trimmed());
            return std::nullopt;
        }
        const QString column = entry.left(equals).trimmed();
        const QString fieldName = entry.mid(equals + 1).trimmed();
        const std::optional<int> at = columnNamed(column, headings);
        if (!at) {
            *problem = QStringLiteral("the mapping names a column \"%1\" that the log does not "
                                      "have")
                           .arg(column);
            return std::nullopt;
        }
        const std::optional<LogField> field = LogFields::fromName(fieldName);
        if (!field) {
            QStringList names;
            for (LogField f : LogFields::all())
                names << LogFields::name(f);
            *problem = QStringLiteral("the mapping names a field \"%1\"; the fields are %2")
                           .arg(fieldName, names.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        // A number or letter can point beyond the headings; the list then grows, with Ignore in
        // the gap.
        while (fields.size() <= *at)
            fields << LogField::Ignore;
        if (*field != LogField::Ignore && fields.contains(*field)) {
            *problem =
                QStringLiteral("the mapping gives the field \"%1\" to two columns").arg(fieldName);
            return std::nullopt;
        }
        fields[*at] = *field;
    }
    return fields;
}

QString text(const QList<LogField> &columns, const QStringList &headings) {
    QStringList entries;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c) == LogField::Ignore)
            continue;
        const QString heading = headings.value(c).trimmed();
        // A heading stands for its column only if it occurs once and holds none of the signs that
        // divide entries. Otherwise the column's letter is written, as it is for a column beyond
        // the headings, where value() gives an empty string: "RFI No=number; C=raised".
        const bool unique = !heading.isEmpty() && !heading.contains(u'=') &&
                            !heading.contains(u';') && !heading.contains(u'\n') &&
                            headings.count(headings.value(c)) == 1;
        entries << (unique ? heading : columnLetter(c)) + u'=' + LogFields::name(columns.at(c));
    }
    return entries.join(QStringLiteral("; "));
}

} // namespace LogMappings
