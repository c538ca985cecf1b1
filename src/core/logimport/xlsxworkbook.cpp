/*
 * Gathers from the package what is needed to read any of its sheets. load() follows the
 * relationships: those of the archive's root lead to the workbook part, and those of the workbook
 * lead to the sheets, the shared texts and the styles. The result holds its own copies and no
 * longer needs the package, except that each sheet's part still has to be streamed from it.
 * itemText() serves both the shared texts here and the inline texts of cells.
 */
#include "core/logimport/xlsxworkbook.h"
#include "core/logimport/xlsxstyles.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {
// Limit for the parts that are read whole; the shared texts are streamed and have a larger limit
// of their own.
constexpr qint64 smallPartBytes = 32 * 1024 * 1024;

// A relationship target as a path inside the archive: relative to the folder of the part that
// names it, or from the archive's root when it begins with '/'.
QString partPath(const QString &folder, const QString &target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    // With folder "xl", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and
    // "../docs/a.xml" becomes "docs/a.xml". A ".." at the root is ignored.
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(u'/');
    for (const QString &piece : target.split(u'/')) {
        if (piece == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != u"." && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(u'/');
}

QString folderOf(const QString &part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// Relationships lie in a _rels folder beside their part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and an empty part gives "_rels/.rels", those of the archive
// itself.
QString relsOf(const QString &part) {
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

struct Relation {
    QString type;
    QString target;
};

// Relationship id -> (type, target as a path inside the archive).
QHash<QString, Relation> relations(const XlsxPackage &package, const QString &ofPart) {
    QHash<QString, Relation> found;
    QString ignored;
    // A part without relationships is no failure: the result is empty, the reason is dropped, and
    // targetOfType() then answers with its fallback.
    const std::optional<QByteArray> xml = package.read(relsOf(ofPart), smallPartBytes, &ignored);
    if (!xml)
        return found;
    QXmlStreamReader reader(*xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"Relationship") {
            const QXmlStreamAttributes a = reader.attributes();
            found.insert(
                a.value(QLatin1StringView("Id")).toString(),
                {a.value(QLatin1StringView("Type")).toString(),
                 partPath(folderOf(ofPart), a.value(QLatin1StringView("Target")).toString())});
        }
    }
    return found;
}

// Compares only the end of the type, because the strict and the transitional variant of the format
// use different addresses before it.
QString targetOfType(const QHash<QString, Relation> &relations, QStringView typeEnd,
                     const QString &fallback) {
    for (const Relation &r : relations) {
        if (r.type.endsWith(typeEnd))
            return r.target;
    }
    return fallback;
}

} // namespace

// Joins the runs of a formatted text: "Que" in bold and "ry" in plain give "Query". Text counts
// only while `phonetic` is 0, that is outside every rPh element. `item` names the element whose
// end stops the loop, so it must be the one the reader stands in.
QString XlsxWorkbook::itemText(QXmlStreamReader &xml, QStringView item) {
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == item)
                break;
        }
    }
    return text;
}

QStringList XlsxWorkbook::sheetNames() const {
    QStringList names;
    for (const Sheet &s : sheets)
        names << s.name;
    return names;
}

std::optional<XlsxWorkbook> XlsxWorkbook::load(const XlsxPackage &package, QString *problem) {
    // The empty part name asks for the relationships of the archive's root.
    const QString workbookPart =
        targetOfType(relations(package, QString()), u"/officeDocument", "xl/workbook.xml");
    const std::optional<QByteArray> workbookXml =
        package.read(workbookPart, smallPartBytes, problem);
    if (!workbookXml) {
        *problem = QStringLiteral("The file is not an .xlsx workbook, or a damaged one: it "
                                  "holds no workbook");
        return std::nullopt;
    }
    const QHash<QString, Relation> rels = relations(package, workbookPart);
    XlsxWorkbook book;
    QXmlStreamReader xml(*workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"workbookPr") {
            // XML allows both spellings of a true value; a missing attribute reads as empty and
            // leaves the 1900 dates in force.
            const QStringView v = a.value(QLatin1StringView("date1904"));
            book.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            // The relationship id is in the relationships namespace, whatever its prefix.
            QString id;
            for (const QXmlStreamAttribute &attribute : a) {
                if (attribute.name() == u"id")
                    id = attribute.value().toString();
            }
            // An unknown id gives an empty relation, and the sheet is then left out by the test of
            // its target.
            const Relation r = rels.value(id);
            // Chart sheets and dialog sheets hold no cells.
            if (!r.target.isEmpty() && r.type.endsWith(u"/worksheet"))
                book.sheets << Sheet{a.value(QLatin1StringView("name")).toString(), r.target};
        }
    }
    if (xml.hasError()) {
        *problem = XlsxPackage::damagedText();
        return std::nullopt;
    }
    if (book.sheets.isEmpty()) {
        *problem = QStringLiteral("The workbook holds no sheet of cells");
        return std::nullopt;
    }

    const QString stringsPart =
        targetOfType(rels, u"/sharedStrings", QStringLiteral("xl/sharedStrings.xml"));
    // The part is optional: a workbook of numbers or inline texts may have none. Cells that refer
    // to a shared text are then reported as damage by the sheet reader.
    if (package.has(stringsPart)) {
        // Read as a stream: the texts are kept, the XML around them is not.
        if (package.size(stringsPart) > maxSharedStringBytes) {
            *problem = QStringLiteral("The .xlsx file is too large to import: its texts take "
                                      "%1 MB (at most %2 MB can be read)")
                           .arg(package.size(stringsPart) / (1024 * 1024))
                           .arg(maxSharedStringBytes / (1024 * 1024));
            return std::nullopt;
        }
        std::unique_ptr<QIODevice> strings = package.stream(stringsPart, problem);
        if (!strings)
            return std::nullopt;
        QXmlStreamReader sst(strings.get());
        while (!sst.atEnd()) {
            sst.readNext();
            // Empty texts are added as well, since cells refer to a text by its position in this
            // list.
            if (sst.isStartElement() && sst.name() == u"si")
                book.sharedStrings << itemText(sst, u"si");
        }
        // Also catches damage in the compressed data: the stream ends early and leaves the XML
        // incomplete.
        if (sst.hasError()) {
            *problem = XlsxPackage::damagedText();
            return std::nullopt;
        }
    }
    const QString stylesPart = targetOfType(rels, u"/styles", QStringLiteral("xl/styles.xml"));
    // Without a styles part `dateStyles` stays empty, and numeric cells are read as plain numbers.
    if (package.has(stylesPart)) {
        const std::optional<QByteArray> styles = package.read(stylesPart, smallPartBytes, problem);
        if (!styles)
            return std::nullopt;
        book.dateStyles = XlsxStyles::dateStyles(*styles);
    }
    return book;
}
