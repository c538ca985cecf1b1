/*
 * Keeps column mappings in a JSON file in the data folder and finds them again for logs with the
 * same headings. Both find() and save() go by the shape that shapeOf makes of the headings, and
 * save() rewrites the whole list with the newest mapping first.
 */
#include "core/logimport/savedmappings.h"

#include "base/pathprocs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SavedMappings {

namespace {
// Enough for every log a project meets; the oldest go first.
constexpr int keptMappings = 50;

QString filePath(const QString &dataFolder) {
    return QDir(fileSystemPath(dataFolder)).filePath(fileName());
}

// A file that is absent, cannot be opened or is not valid JSON gives an empty list: find() then
// has no match and save() starts afresh.
QJsonArray storedMappings(const QString &dataFolder) {
    QFile file(filePath(dataFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"mappings").toArray();
}
} // namespace

QString fileName() {
    return QStringLiteral("LogImportMappings.json");
}

// Empty headings at the end do not count, so a sheet with extra blank columns keeps its shape.
// Those in between do, because the fields are stored by position.
QString shapeOf(const QStringList &headings) {
    QStringList normal;
    for (const QString &h : headings)
        normal << LogFields::normalHeading(h);
    while (!normal.isEmpty() && normal.last().isEmpty())
        normal.removeLast();
    return normal.join(u'|');
}

std::optional<LogMapping> find(const QString &dataFolder, const QStringList &headings) {
    const QString shape = shapeOf(headings);
    for (const QJsonValue &value : storedMappings(dataFolder)) {
        const QJsonObject o = value.toObject();
        if (o.value(u"shape").toString() != shape)
            continue;
        LogMapping mapping;
        // An unknown field name still takes its place, as Ignore; leaving it out would shift the
        // later fields one column to the left.
        for (const QJsonValue &f : o.value(u"fields").toArray())
            mapping.columns << LogFields::fromName(f.toString()).value_or(LogField::Ignore);
        mapping.dateFormat = LogDates::fromName(o.value(u"dateFormat").toString())
                                 .value_or(LogDates::Format::DayMonthYear);
        mapping.defaultType = o.value(u"type").toString();
        mapping.defaultOriginator = o.value(u"originator").toString();
        return mapping;
    }
    return std::nullopt;
}

// On failure the reason is written through `problem`, which must not be null.
bool save(const QString &dataFolder, const QStringList &headings, const LogMapping &mapping,
          QString *problem) {
    const QString shape = shapeOf(headings);
    QJsonArray fields;
    for (LogField f : mapping.columns)
        fields.append(LogFields::name(f));
    QJsonObject entry{{QStringLiteral("shape"), shape},
                      {QStringLiteral("headings"), QJsonArray::fromStringList(headings)},
                      {QStringLiteral("fields"), fields},
                      {QStringLiteral("dateFormat"), LogDates::name(mapping.dateFormat)},
                      {QStringLiteral("type"), mapping.defaultType},
                      {QStringLiteral("originator"), mapping.defaultOriginator}};
    // The new entry leads and an older one of the same shape is left out, so each save replaces
    // its own. With 50 others stored, the first 49 follow it and the last drops off.
    QJsonArray kept{entry};
    for (const QJsonValue &value : storedMappings(dataFolder)) {
        if (value.toObject().value(u"shape").toString() != shape && kept.size() < keptMappings)
            kept.append(value);
    }
    const QByteArray content =
        QJsonDocument(QJsonObject{{QStringLiteral("mappings"), kept}}).toJson();
    if (!writeFileAtomically(filePath(dataFolder), content)) {
        *problem = QStringLiteral("The mapping could not be saved in %1")
                       .arg(QDir::toNativeSeparators(filePath(dataFolder)));
        return false;
    }
    return true;
}

} // namespace SavedMappings
