/*
 * Builds the RTF template of a query type from its labels and saves it as a new file.
 * QueryTemplate::save guards the target path and calls build, which runs a short-lived Builder
 * over one RtfWriter. The writer carries a current position and current formatting from section to
 * section, so the order of the calls is the order of the document, and a section that changes size
 * or bold has to restore it for the next. Blank labels leave sections out, and the layout word
 * decides whether the closing signature and distribution part is repeated.
 */
#include "core/documents/querytemplate.h"

#include "base/text.h"
#include "rtf/rtfwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QColor lightGreen(204, 255, 204);

// A label of nothing but blanks counts as empty, since stored labels may be padded.
bool isEmptyText(const QString &text) {
    return text.trimmed().isEmpty();
}

// The builder keeps the order of the template's sections; each method is one section.
// Line breaks are line breaks inside the section's paragraph; a paragraph ends only where
// the alignment changes. Word processors keep the formatting of a line break, while some drop
// that of a paragraph holding nothing but bookmarks, and text filled in at a bookmark takes the
// formatting found there.
class Builder {
public:
    // Only a reference to the content is kept, so the content must outlive the Builder. The layout
    // word is put in upper case here, which lets build compare it with "QUERY" whatever case was
    // passed.
    explicit Builder(const QueryTemplateContent &content)
        : m_content(content)
        , m_layout(QueryTemplate::layoutWord(content.layout)) {}

    // Meant to be called once per Builder, because the writer is not reset and a second call would
    // add to the first result.
    QByteArray build() {
        m_writer.setFontName(QStringLiteral("Arial"));
        m_writer.setFontSize(10);
        headTable();
        ownCompany();
        datedRows();
        actionSections();
        signatureRow();
        distributionBlock(m_content.details);
        furtherSections();
        // The Query layout gets a second signature row and distribution block, named after the
        // further label; an Instruction ends after the further sections. Those sections themselves
        // appear in both layouts.
        if (m_layout == u"QUERY") {
            signatureRow();
            distributionBlock(m_content.further);
        }
        // The border applies to the table at the current position, so it is set only if the last
        // section ended inside one.
        if (m_writer.inTable())
            m_writer.setTableOuterBorders(1.5);
        footer();
        m_writer.selectMainText();
        return m_writer.toRtf();
    }

private:
    void headTable() {
        m_writer.addTable(1, 2);
        m_writer.setTableOuterBorders(1.5);
        m_writer.setCellVerticalCentre();
        // The title block also serves when a logo is present but the writer cannot add it as a
        // picture.
        if (m_content.logo.isEmpty() || !m_writer.addPicture(m_content.logo)) {
            const QString title =
                m_content.title.isEmpty() ? m_content.systemName : m_content.title;
            const QString subtitle = m_content.subtitle.isEmpty()
                                         ? QStringLiteral("Query & Response Sheet")
                                         : m_content.subtitle;
            m_writer.setAlignment(RtfWriter::Alignment::Centre);
            m_writer.setFontSize(18);
            m_writer.setBold(true);
            m_writer.setItalic(true);
            m_writer.typeText(title);
            m_writer.typeParagraph();
            m_writer.setFontSize(6);
            m_writer.setBold(false);
            m_writer.setItalic(false);
            m_writer.typeText(subtitle);
        }
        m_writer.moveRight();

        m_writer.setFontSize(14);
        m_writer.setBold(true);
        // This pair encloses the description and its line break, so the template shows the type's
        // own text there until the place is filled.
        m_writer.addBookmark(QStringLiteral("Descrip"));
        m_writer.typeText(withoutTrailingBlanks(m_content.desc));
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("EndDescrip"));
        m_writer.setFontSize(10);
        m_writer.typeText(withoutTrailingBlanks(m_content.madeBy) + QStringLiteral(": "));
        m_writer.addBookmark(QStringLiteral("MADEBY"));
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("EndMADEBY"));
        m_writer.setBold(false);
        // Without a number label the Type and QueryNo bookmarks are missing as well, so such a
        // template has no place for either value.
        if (!isEmptyText(m_content.queryNo)) {
            m_writer.typeText(withoutTrailingBlanks(m_content.queryNo) + u':');
            m_writer.setBold(true);
            m_writer.typeText(QStringLiteral(" "));
            m_writer.addBookmark(QStringLiteral("Type"));
            m_writer.typeText(QStringLiteral(" "));
            m_writer.addBookmark(QStringLiteral("EndType"));
            // Set at the same position as EndType, so the type and the number follow each other
            // with nothing between them.
            m_writer.addBookmark(QStringLiteral("QueryNo"));
            m_writer.typeLineBreak();
            m_writer.addBookmark(QStringLiteral("EndQueryNo"));
        }
        m_writer.moveDown();
    }

    void ownCompany() {
        m_writer.setAlignment(RtfWriter::Alignment::Centre);
        m_writer.setBold(false);
        m_writer.typeLineBreak();
        // Bold before the bookmark: the name filled in there takes the bold of the break.
        m_writer.setBold(true);
        m_writer.addBookmark(QStringLiteral("PROJECT"));
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("EndPROJECT"));
        m_writer.setBold(false);
        // The small size is set before the ADDRESS bookmark and lasts through its line break, so
        // the address filled in there takes 6 points. Size 10 returns before the paragraph ends.
        m_writer.setFontSize(6);
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("ADDRESS"));
        m_writer.typeLineBreak();
        m_writer.setFontSize(10);
        m_writer.addBookmark(QStringLiteral("EndADDRESS"));
        // Alignment belongs to a paragraph, so the centred one is ended before switching to left;
        // otherwise the name and address would turn left too.
        m_writer.typeParagraph();
        m_writer.setAlignment(RtfWriter::Alignment::Left);
    }

    void datedRows() {
        // An empty date pattern shows where a date belongs. The last row is a reference and not a
        // date, so it gets two blanks.
        const QString dates = QStringLiteral("  /  /  ");
        const struct {
            const QString &label;
            const char *bookmark;
            QString placeholder;
        } rows[] = {
            {m_content.dateRecd, "DateRecd", dates},
            {m_content.issuDate, "IssuDate", dates},
            {m_content.retnDate, "RetnDate", dates},
            {m_content.reteDate, "ReteDate", dates},
            {m_content.returnDate, "ReturnDate", dates},
            {m_content.mciNo, "MCINO", QStringLiteral("  ")},
        };
        for (const auto &row : rows) {
            // Skipping a row drops its bookmarks with it. Since each row is a table of its own, no
            // empty line is left behind.
            if (isEmptyText(row.label))
                continue;
            m_writer.addTable(1, 2);
            m_writer.setBold(false);
            m_writer.typeText(withoutTrailingBlanks(row.label) + u':');
            m_writer.moveRight();
            m_writer.setCellShading(lightGreen);
            // Bold is switched on before the bookmark, so the value filled in takes it while the
            // label stays plain.
            m_writer.setBold(true);
            m_writer.typeText(QStringLiteral(" "));
            m_writer.addBookmark(QString::fromLatin1(row.bookmark));
            m_writer.typeText(row.placeholder);
            // The closing name is derived from the opening one, as in DateRecd and EndDateRecd;
            // the two must match for the place to be a pair.
            m_writer.addBookmark(QStringLiteral("End") + QString::fromLatin1(row.bookmark));
            m_writer.setBold(false);
            m_writer.moveDown();
        }
    }

    // A narrative section; the labelled section after it continues in its cell. Adding the
    // next table moves out of it otherwise.
    bool narrative(const QString &text, const QString &bookmark, bool extraBreak) {
        // The result tells the caller whether a cell was opened and is still current. It is passed
        // on as `continuing` to the labelled section that follows.
        if (isEmptyText(text))
            return false;
        m_writer.addTable(1, 1);
        m_writer.setBold(true);
        m_writer.addBookmark(bookmark);
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("End") + bookmark);
        // This break comes after the closing bookmark, so it lies outside the filled place and
        // separates the narrative from the next label.
        if (extraBreak)
            m_writer.typeLineBreak();
        return true;
    }

    // A one-cell shaded section: label, then the bookmarked place in bold. `blankFirst`
    // puts a blank between label and place; otherwise the place starts on a new line.
    void labelledSection(const QString &label, const QString &bookmark, bool blankFirst,
                         bool continuing) {
        // When continuing, the label goes into the narrative's open cell. The shading set below
        // belongs to the cell, so it then covers the narrative as well.
        if (!continuing)
            m_writer.addTable(1, 1);
        m_writer.setBold(false);
        m_writer.typeText(withoutTrailingBlanks(label) + u':');
        m_writer.setCellShading(lightGreen);
        m_writer.setBold(true);
        if (blankFirst)
            m_writer.typeText(QStringLiteral(" "));
        else
            m_writer.typeLineBreak();
        m_writer.addBookmark(bookmark);
        m_writer.typeLineBreak();
        m_writer.addBookmark(QStringLiteral("End") + bookmark);
        m_writer.setBold(false);
        // Leaves the cell, so a following section has to open its own table.
        m_writer.moveDown();
    }

    void actionSections() {
        const bool continuing = narrative(m_content.actPreNar, QStringLiteral("ActPreNar"), false);
        if (!isEmptyText(m_content.action))
            labelledSection(m_content.action, QStringLiteral("Action"), true, continuing);
        // Passes false even after a narrative. If the action label is blank, the narrative keeps
        // its cell to itself and Details starts a new table.
        if (!isEmptyText(m_content.details))
            labelledSection(m_content.details, QStringLiteral("Details"), false, false);
    }

    void furtherSections() {
        const bool continuing = narrative(m_content.furPreNar, QStringLiteral("FurPreNar"), true);
        // Like Details, this place starts on a new line under its label, whereas Action and
        // ActionBy begin on the label's own line.
        if (!isEmptyText(m_content.further))
            labelledSection(m_content.further, QStringLiteral("Further"), false, continuing);
        if (!isEmptyText(m_content.actionBy))
            labelledSection(m_content.actionBy, QStringLiteral("ActionBy"), true, false);
    }

    // Ends inside the second cell without moving down. That works because distributionBlock
    // follows each call and starts with a new table.
    void signatureRow() {
        m_writer.addTable(1, 2);
        m_writer.setBold(true);
        m_writer.typeText(QStringLiteral("Signed : "));
        m_writer.moveRight();
        m_writer.typeText(QStringLiteral("Date : "));
        m_writer.setBold(false);
    }

    void distributionBlock(const QString &label) {
        m_writer.addTable(1, 1);
        m_writer.setFontSize(8);
        m_writer.setBold(true);
        // Upper case is applied to the whole line, so the label "Details  " gives "DISTRIBUTE
        // DETAILS TO:".
        m_writer.typeText(
            (QStringLiteral("Distribute ") + withoutTrailingBlanks(label) + QStringLiteral(" to:"))
                .toUpper());
        m_writer.setBold(false);

        // Each row needs exactly three entries, as the loop below reads three; unused places are
        // empty strings.
        const QStringList parties[] = {
            {QStringLiteral("MAIN CONTRACTOR"), QStringLiteral("CLIENT"),
             QStringLiteral("ARCHITECT")},
            {QStringLiteral("Structural Engineer"), QStringLiteral("Mech. Consultant"),
             QStringLiteral("Elec. Consultant")},
            {QStringLiteral("Services Consultant"), QStringLiteral("PQS"),
             QStringLiteral("Project Manager")},
            {QStringLiteral("Other"), QString(), QString()},
        };
        m_writer.setFontSize(6);
        for (const QStringList &row : parties) {
            // Six cells hold three names, each followed by an empty cell. The names land in cells
            // 1, 3 and 5.
            m_writer.addTable(1, 6);
            for (int party = 0; party < 3; ++party) {
                m_writer.setCellVerticalCentre();
                m_writer.typeText(row.at(party));
                m_writer.moveRight();
                // A second step skips the empty cell on the way to the next name. After the third
                // name one step is enough, and the position rests in cell 6.
                if (party < 2)
                    m_writer.moveRight();
            }
        }
        // The further sections and the second signature row set no size of their own and rely on
        // this return to 10.
        m_writer.setFontSize(10);
    }

    void footer() {
        m_writer.selectFooter();
        m_writer.setFontName(QStringLiteral("Arial"));
        m_writer.addTable(1, 2);
        m_writer.setTableOuterBorders(1.5);
        m_writer.setFontSize(6);
        m_writer.setBold(false);
        m_writer.setItalic(true);
        m_writer.typeText(QStringLiteral("Produced by ") + m_content.systemName);
        m_writer.moveRight();
        m_writer.setItalic(false);
        m_writer.setAlignment(RtfWriter::Alignment::Right);
        m_writer.setFontSize(8);
        m_writer.typeText(QStringLiteral("Page :"));
        m_writer.setBold(true);
        // Page number and total are fields that the word processor works out, so they stay right
        // when filled text changes the page count.
        m_writer.addPageNumberField();
        m_writer.setBold(false);
        m_writer.typeText(QStringLiteral(" of "));
        m_writer.setBold(true);
        m_writer.addTotalPagesField();
        m_writer.setBold(false);
        m_writer.moveDown();
    }

    const QueryTemplateContent &m_content;
    const QString m_layout;
    RtfWriter m_writer;
};

} // namespace

QString QueryTemplate::layoutWord(const QString &layout) {
    return layout.toUpper();
}

// Type "TQ" and layout "Query" give "TQ(QUERY).DOC". The type code is used unchanged, so the
// caller must first replace characters a file name cannot hold.
QString QueryTemplate::fileName(const QString &typeCode, const QString &layout) {
    return typeCode + u'(' + layoutWord(layout) + QStringLiteral(").DOC");
}

QByteArray QueryTemplate::build(const QueryTemplateContent &content) {
    return Builder(content).build();
}

bool QueryTemplate::save(const QueryTemplateContent &content, const QString &path, QString *error) {
    // Returns false so that each check can report and leave in one statement; a null `error` just
    // drops the message.
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(path);
    // Checked before anything is created, so a refusal leaves the disk unchanged.
    if (info.exists())
        return fail(QStringLiteral("The template %1 already exists.").arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(info.absolutePath()));
    // QSaveFile writes to a temporary file and puts it at `path` on commit, so a failure on the
    // way leaves no half-written template there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write(build(content));
    // A write error is remembered by the file and makes commit fail, so this one check covers the
    // write above too.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
