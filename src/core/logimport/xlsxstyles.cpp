/*
 * Works out which cell styles show dates, so that a cell's style number alone can tell a date from
 * a plain number. dateStyles() goes through the styles XML once, judges each custom format code
 * with isDateFormat() and falls back on isBuiltInDate() for ids without one.
 */
#include "core/logimport/xlsxstyles.h"

#include <QHash>
#include <QXmlStreamReader>

namespace XlsxStyles {

bool isDateFormat(const QString &formatCode) {
    // Only the first section (positive numbers) decides.
    bool inQuotes = false;
    // Bracketed parts are passed over, so the d of "[Red]0.00" does not count; nor do the letters
    // of quoted text, as in 0 "days".
    bool inBracket = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (inQuotes) {
            inQuotes = c != u'"';
        } else if (inBracket) {
            inBracket = c != u']';
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u'[') {
            inBracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped or padding character
        } else if (c == u';') {
            break;
        } else {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'y' || lower == u'm')
                return true;
        }
    }
    return false;
}

bool isBuiltInDate(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

QList<bool> dateStyles(const QByteArray &stylesXml) {
    QHash<int, bool> customDate;
    QList<bool> styles;
    QXmlStreamReader xml(stylesXml);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"numFmt") {
                customDate.insert(
                    a.value(QLatin1StringView("numFmtId")).toInt(),
                    isDateFormat(a.value(QLatin1StringView("formatCode")).toString()));
            } else if (name == u"cellXfs") {
                // Other lists hold xf elements too; counting those would shift the positions by
                // which cells name their style.
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs) {
                const int id = a.value(QLatin1StringView("numFmtId")).toInt();
                // A format the workbook defines itself wins over the built-in meaning of its id.
                // The definitions come before cellXfs in the part, so one pass is enough.
                styles << customDate.value(id, isBuiltInDate(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

} // namespace XlsxStyles
