/*
 * Lays out the printed registers of query sheets: one that lists each sheet with its dates,
 * recipients and, in full form, its texts, and one that tabulates its money figures. Both set up
 * the page, read the type's labels to decide which columns are printed, and fit those columns to
 * the page. The first hands its body over as a source run while pages are made: sheets are read in
 * order on one thread, their bands measured on a pool, and the bands passed on in register order,
 * followed by a status summary. The second fills a table with totals before it returns.
 */
#include "reports/registerlayouts.h"

#include "base/amounts.h"
#include "base/sharedvalues.h"
#include "base/text.h"
#include "core/companies/companylookups.h"
#include "core/queries/financialdetails.h"
#include "core/queries/querystatus.h"
#include "core/querytypes/querytypes.h"
#include "reports/registerselection.h"
#include "reports/reportkeys.h"
#include "reports/sheetrecipients.h"
#include "reports/sheetreportparts.h"
#include "reportwriter/reportbands.h"
#include "reportwriter/reportmetrics.h"
#include "reportwriter/reporttable.h"

#include <QMap>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace Parts = SheetReportParts;

namespace {

// Kept free between a cell's ruled edge and its text, on each side: a column 22 wide leaves 20 for
// the text. Key column widths add it twice for the same reason.
constexpr qreal padding = 1;
const QColor headingFill(220, 220, 220);
const QColor overdueColour(176, 0, 0);

// The heading and caption styles are derived from this one, so it must stay defined before them; a
// change of its size also changes the minimum widths of the key columns, which are measured in it.
const ReportTextStyle cellStyle = ReportTextStyle().withSize(8);
const ReportTextStyle headingStyle = cellStyle.withBold();
const ReportTextStyle captionStyle = cellStyle.withBold().withColor(QColor(70, 70, 70));

// A blank first line falls back to a fixed title, so neither the page heading nor the report's
// title starts out empty.
QString topLine(const ReportContext &context) {
    const QString line = context.parameters.topLine.trimmed();
    return line.isEmpty() ? QStringLiteral("Query Register") : line;
}

// With a second line the two are joined, as in "Query Register - Phase 2"; without one no dash is
// left hanging.
QString registerTitle(const ReportContext &context) {
    const QString title = topLine(context);
    const QString second = context.parameters.secondLine.trimmed();
    return second.isEmpty() ? title : title + QStringLiteral(" - ") + second;
}

// Heading (logo, top and second line, As-at date) and footer of every register report.
void setUpPage(ReportDocument &doc, const ReportContext &context) {
    ReportHeading heading;
    heading.logo = context.logo;
    heading.topLine = topLine(context);
    heading.secondLine = context.parameters.secondLine.trimmed();
    heading.rightText = QStringLiteral("As at ") + Parts::dateText(Parts::asAt(context), context);
    doc.setPageHeader(ReportBands::pageHeader(heading, doc.contentWidth()));
    doc.setPageFooter(Parts::pageFooter(context, doc.contentWidth()));
}

// The line under the heading that says what the report covers.
ReportBand scopeBand(const ReportDocument &doc, const ReportContext &context, const QString &code,
                     const Record &type, qsizetype count) {
    // The type's description is added when it is not blank, so a type without one, or a type row
    // that was not found, still prints its code.
    QString text = QStringLiteral("Type: ") + code.trimmed();
    const QString desc = type.trimmed(QStringLiteral("DESC"));
    if (!desc.trimmed().isEmpty())
        text += QStringLiteral(" ") + desc;
    const QString originator = context.parameters.originator.trimmed();
    if (originator.isEmpty()) {
        text += QStringLiteral("    Originators: all");
    } else {
        text += QStringLiteral("    ") + Parts::caption(type, QStringLiteral("MADEBY")) +
                QStringLiteral(": ") + originator;
        // The name needs the database; without one the reference stands alone. The originator was
        // trimmed for printing, so it is padded back to the width of a company reference for the
        // lookup.
        if (context.database) {
            const QString name = withoutTrailingBlanks(CompanyLookups::getNameByRef(
                *context.database, padded(originator, Schema::companyRefWidth)));
            if (!name.trimmed().isEmpty())
                text += QStringLiteral(" ") + name;
        }
    }
    text += count == 1 ? QStringLiteral("    1 sheet") : QStringLiteral("    %1 sheets").arg(count);
    ReportBand band;
    band.addText(0, 0, doc.contentWidth(), text, ReportTextStyle().withSize(9).withBold());
    band.setBottomSpacing(2);
    return band;
}

void addScope(ReportDocument &doc, const ReportContext &context, const QString &code,
              const Record &type, qsizetype count) {
    doc.addBand(scopeBand(doc, context, code, type, count));
}

using Column = ReportColumn;

// The widest key of each kind plus the cell's padding.
qreal companyReferenceColumn() {
    // Measured in the style of the cells, without which a key could be wider than its column,
    // where it is kept whole instead of wrapping. The result is passed on as the minimum width of
    // the column.
    return ReportKeys::companyReference(cellStyle) + 2 * padding;
}

qreal queryReferenceColumn() {
    return ReportKeys::queryReference(cellStyle) + 2 * padding;
}

qreal actioneeColumn() {
    return ReportKeys::actioneeLine(cellStyle) + 2 * padding;
}

// A row of ruled cells at the top of a band; returns the row's height. Each cell's text wraps
// in its column, a key column's (outside the heading) is kept whole; `styles` may give a cell
// its own style. A filled row is measured first, so that its fill lies under the text.
qreal addCells(ReportBand &band, const QList<Column> &columns, const QStringList &cells,
               const ReportTextStyle &style, const QMap<int, ReportTextStyle> &styles = {},
               const QColor &fill = {}, bool heading = false) {
    // A cell's own style replaces the row's, but alignment and key handling still come from the
    // column. In a heading the titles of key columns may wrap, since a title can be longer than
    // the keys under it.
    const auto styleOf = [&](int c) {
        return styles.value(c, style)
            .withAlignment(columns.at(c).alignment)
            .withKeepWhole(columns.at(c).key && !heading);
    };
    // Starts at one line of text, so a row whose cells are all empty still has the height of a
    // line. From here on it is the lowest edge of text seen so far, measured from the top of the
    // band.
    qreal bottom = ReportMetrics::lineHeight(style) + padding;
    qreal total = 0;
    for (const Column &c : columns)
        total += c.width;
    // The box has to be added before the text, yet its height depends on the text, hence this
    // separate pass. It must use the same styles and the same inner widths as the drawing loop
    // below, or the fill would end above or below the ruled cells.
    if (fill.isValid()) {
        for (int c = 0; c < columns.size(); ++c) {
            bottom = qMax(bottom,
                          padding + ReportMetrics::textHeight(cells.value(c), styleOf(c),
                                                              columns.at(c).width - 2 * padding));
        }
        band.addBox(QRectF(0, 0, total, bottom + padding), ReportBoxStyle::filled(fill));
    }
    qreal x = 0;
    // Missing entries in the cells count as empty text, so a short list still gives a complete
    // ruled row.
    for (int c = 0; c < columns.size(); ++c) {
        const Column &column = columns.at(c);
        bottom = qMax(bottom, band.addText(x + padding, padding, column.width - 2 * padding,
                                           cells.value(c), styleOf(c)));
        x += column.width;
    }
    const qreal height = bottom + padding;
    x = 0;
    // The rules come last because all cells share the height of the tallest one, which is known
    // only once each text has been placed. With one line of height h, the row is h + 2 high: the
    // line and the padding above and below it.
    for (const Column &column : columns) {
        band.addBox(QRectF(x, 0, column.width, height));
        x += column.width;
    }
    return height;
}

// Kept with the band after it, so that a page does not end with column titles and no sheet under
// them.
ReportBand headingBand(const QList<Column> &columns) {
    QStringList titles;
    for (const Column &c : columns)
        titles << c.title;
    ReportBand band;
    addCells(band, columns, titles, headingStyle, {}, headingFill, true);
    band.setKeepWithNext(true);
    return band;
}

// Lines of GET_TQACTION, without the recipients who have dealt with the sheet when they are
// excluded.
QString actionees(const SheetRecipients &recipients, const QString &level, bool excludeDealt) {
    // The text has one recipient per line, and a leading asterisk marks one who has dealt with the
    // sheet. With the exclusion on, "*ABC" and "DEF" become just "DEF"; if all lines are marked
    // the cell ends up empty.
    const QString text = recipients.action(level);
    if (!excludeDealt)
        return text;
    QStringList kept;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(u'*'))
            kept << line;
    }
    return kept.join(QStringLiteral("\r\n"));
}

// What is printed of one sheet of a register: its cells, their styles, its captioned texts.
struct SheetCells {
    // One entry per printed column, in column order; the styles are keyed by the same column
    // index. The texts may include blank ones, which are skipped when the band is made. Everything
    // is held by value, so a band can be made from it on another thread without going back to the
    // register or the database.
    QStringList cells;
    QMap<int, ReportTextStyle> styles;
    QList<std::pair<QString, QString>> texts;
};

// Makes the bands of a batch of sheets on the threads of a pool of its own, which lives as long
// as it does: the fonts its threads measure with stay for every batch and go with them. A batch
// too small to share out is made on the calling thread.
class BandBatches {
public:
    // Bounds what is held at a time: one batch being measured and one being read, with the bands
    // of the first. A larger batch costs memory, a smaller one gives the threads less to share.
    static constexpr qsizetype batchSize = 512;

    // The total number of sheets decides the threads: fewer than 32 get one, which means no
    // sharing at all, and more get as many as the machine suggests, up to 16. The expiry of -1
    // keeps idle threads alive between batches, and with them the fonts they have set up.
    explicit BandBatches(qsizetype sheets)
        : m_threads(sheets < 2 * smallestPart ? 1 : qBound(1, QThread::idealThreadCount(), 16)) {
        m_pool.setMaxThreadCount(m_threads);
        m_pool.setExpiryTimeout(-1);
    }
    // Waits for jobs still running when the body is left early, for instance by an exception
    // between start() and wait(): they hold raw pointers to the lists and a reference to the band
    // function.
    ~BandBatches() { m_pool.waitForDone(); }
    BandBatches(const BandBatches &) = delete;
    BandBatches &operator=(const BandBatches &) = delete;

    // Starts making `bands` from `sheets`; both must stay until wait() returns.
    template <class BandOf>
    void start(const QList<SheetCells> &sheets, QList<ReportBand> &bands, const BandOf &bandOf) {
        // The band function is held by reference as well, so it too must outlive the jobs. Each
        // start() needs its wait() before the next one, because the lists are reused and the count
        // of started jobs is overwritten.
        const qsizetype count = sheets.size();
        bands.clear();
        // Sized here, before any job runs, and then reached through a raw pointer: each job writes
        // to elements of its own, and none calls a list method that could detach or reallocate the
        // shared list.
        bands.resize(count);
        const SheetCells *in = sheets.constData();
        ReportBand *out = bands.data();
        // Each part gets at least 16 sheets. A batch of 100 with 8 threads makes 100 / 16 = 6
        // parts; a last batch of 20 makes one and is done right here, leaving nothing to wait for.
        const int parts = int(qMin<qsizetype>(m_threads, count / smallestPart));
        m_started = 0;
        if (parts <= 1) {
            for (qsizetype i = 0; i < count; ++i)
                out[i] = bandOf(in[i]);
            return;
        }
        for (int part = 0; part < parts; ++part) {
            // Multiplying before dividing spreads the remainder and leaves no gap or overlap,
            // since each part ends where the next begins. For 100 sheets in 6 parts the bounds are
            // 0, 16, 33, 50, 66, 83 and 100.
            const qsizetype from = count * part / parts;
            const qsizetype to = count * (part + 1) / parts;
            m_pool.start([this, in, out, from, to, &bandOf] {
                for (qsizetype i = from; i < to; ++i)
                    out[i] = bandOf(in[i]);
                // Released after the part's last band is stored, so once wait() has acquired one
                // permit per part, every band can be read by the calling thread.
                m_done.release();
            });
        }
        m_started = parts;
    }

    // Waits until the bands started are made (the pool's threads are kept for the next batch).
    void wait() {
        // Acquiring none returns at once, which is the case after a batch made on the calling
        // thread. Setting the count back to zero keeps a second call from blocking on permits
        // already taken.
        m_done.acquire(m_started);
        m_started = 0;
    }

private:
    static constexpr qsizetype smallestPart = 16;

    const int m_threads;
    QThreadPool m_pool;
    QSemaphore m_done;
    int m_started = 0;
};

// The closing summary, as bands handed to `sink`.
void addStatusSummary(const ReportDocument::BandSink &sink, const ReportDocument &frame,
                      const ReportContext &context, const QMap<QString, int> &counts,
                      bool markedDealt) {
    // A scratch document with the frame's page setup, so its bands have the width of the
    // register's. It is never printed itself: its bands are taken out at the end and moved to the
    // sink one by one.
    ReportDocument doc(frame.pageSetup());
    doc.addSpace(4);
    ReportBand heading;
    heading.addText(0, 0, doc.contentWidth(),
                    QStringLiteral("Summary as at ") +
                        Parts::dateText(Parts::asAt(context), context),
                    ReportTextStyle().withSize(10).withBold());
    heading.setBottomSpacing(1.5);
    heading.setKeepWithNext(true);
    doc.addBand(heading);

    ReportTable table(
        {{QStringLiteral("Status"), 60}, {QStringLiteral("Sheets"), 20, Qt::AlignRight, true, 0}},
        Amounts::format);
    table.setTextStyle(ReportTextStyle().withSize(9));
    table.setHeadingStyle(ReportTextStyle().withSize(9).withBold());
    table.setTotalStyle(ReportTextStyle().withSize(9).withBold());
    table.setTotalLabel(QStringLiteral("Total"));
    // The rows follow the fixed list of status words, not the order of the map, and a status no
    // sheet has is printed with 0. The count is given twice: as the text of the cell and as the
    // figure for the total.
    for (const QString &word : Parts::statusWords()) {
        const int count = counts.value(word);
        table.addRow({word, QString::number(count)}, {count});
    }
    table.appendTo(doc);

    // Explains the asterisk, so it is left out when no printed recipient carried one.
    if (markedDealt) {
        ReportBand note;
        note.addText(0, 1.5, doc.contentWidth(),
                     QStringLiteral("* the recipient has dealt with the sheet"),
                     ReportTextStyle().withSize(8).withItalic());
        doc.addBand(note);
    }
    for (ReportBand &band : doc.takeBands())
        sink(std::move(band));
}

} // namespace

QString RegisterSheetLayout::title(const ReportContext &context) const {
    return registerTitle(context);
}

// Fixes the columns and the page frame now and leaves the sheets to the body source, which runs
// later. What depends on the type's labels is therefore settled once, before a sheet is laid out.
ReportDocument RegisterSheetLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    setUpPage(doc, context);
    const qreal width = doc.contentWidth();
    const bool full = context.parameters.fullForm;
    const QString code = Parts::typeCode(context);
    const Record type = Parts::typeRow(context, code);
    const std::shared_ptr<const SheetRows> rows = Parts::sheetRows(context);

    // A column is printed when its label is not empty and, in the simple form, when the type
    // includes it in the simplified layout.
    const auto included = [&](const QString &field) {
        // A blank label hides the column in both forms. A field without a flag for the simplified
        // layout is printed in both; one with a flag needs it set, unless the full form is
        // printed.
        if (type.trimmed(field).trimmed().isEmpty())
            return false;
        const QString flag = QueryTypes::simplifiedFlagField(field);
        return full || flag.isEmpty() || type.flag(flag);
    };
    enum class Kind { Reference, Originator, Mcino, Date, Status, Late, Actionees, Further };
    struct Printed {
        Kind kind;
        int field = -1; // in SheetRows
    };
    // These two lists run in parallel: the entry at an index says how to fill the column at that
    // index. Columns are added through the two helpers below, which append to both, so that cells
    // and titles cannot drift apart.
    QList<Column> columns;
    QList<Printed> printed;
    const auto add = [&](Kind kind, const QString &title, qreal w, const QString &field = {},
                         Qt::Alignment alignment = Qt::AlignLeft) {
        columns.append({title, w, alignment});
        printed.append({kind, SheetRows::field(field)});
    };
    const auto addKey = [&](Kind kind, const QString &title, qreal w, qreal minimum) {
        columns.append(keyColumn(title, w, minimum));
        printed.append({kind});
    };
    addKey(Kind::Reference, Parts::caption(type, QStringLiteral("QUERYNO")), 24,
           queryReferenceColumn());
    addKey(Kind::Originator, Parts::caption(type, QStringLiteral("MADEBY")), 20,
           companyReferenceColumn());
    if (included(QStringLiteral("MCINO")))
        add(Kind::Mcino, type.trimmed(QStringLiteral("MCINO")), 24, QStringLiteral("MCINO"));
    for (const QString &field : RegisterSelection::dateFields()) {
        if (included(field))
            add(Kind::Date, type.trimmed(field), 19, field);
    }
    add(Kind::Status, QStringLiteral("Status"), 34);
    add(Kind::Late, QStringLiteral("Days Late"), 15, {}, Qt::AlignRight);
    if (included(QStringLiteral("ACTION")))
        addKey(Kind::Actionees, type.trimmed(QStringLiteral("ACTION")), 24, actioneeColumn());
    if (included(QStringLiteral("ACTIONBY")))
        addKey(Kind::Further, type.trimmed(QStringLiteral("ACTIONBY")), 24, actioneeColumn());
    fitColumns(columns, width);

    // The texts of the full form, each under its label.
    struct Block {
        QString caption;
        int field;
    };
    QList<Block> blocks;
    // Texts without a label are left out like columns are. The simple form leaves the list empty.
    if (full) {
        for (const QString &field : {QStringLiteral("DETAILS"), QStringLiteral("FURTHER")}) {
            const QString caption = type.trimmed(field);
            if (!caption.trimmed().isEmpty())
                blocks.append({caption, SheetRows::field(field)});
        }
    }

    // The body is laid out sheet by sheet as the pages are made; it holds nothing of a sheet
    // once its band is handed on.
    const ReportDocument frame = doc;
    // Captures by value because it runs after build() has returned: the context, the columns and
    // the shared pointer to the rows are its own. The database is still reached through the
    // context's pointer, so it must be there while the pages are made.
    doc.setBodySource([=](const ReportDocument::BandSink &sink) {
        const bool excludeDealt = context.parameters.excludeDealtWith;
        const QDate asAt = Parts::asAt(context);
        const WorkingCalendar calendar = Parts::calendar(context);
        const qreal captionWidth = 45;
        int statusColumn = -1;
        // The full form needs the recipients even when neither recipient column is printed,
        // because the remarks come from them. The simple form without those columns skips reading
        // them altogether.
        bool recipientsPrinted = full;
        for (int c = 0; c < printed.size(); ++c) {
            if (printed.at(c).kind == Kind::Status)
                statusColumn = c;
            if (printed.at(c).kind == Kind::Actionees || printed.at(c).kind == Kind::Further)
                recipientsPrinted = true;
        }
        static const int madebyField = SheetRows::field(QStringLiteral("MADEBY"));
        static const int querynoField = SheetRows::field(QStringLiteral("QUERYNO"));
        static const int typeField = SheetRows::field(QStringLiteral("TYPE"));
        static const int dueBackField = SheetRows::field(QStringLiteral("RETNDATE"));
        static const int returnedField = SheetRows::field(QStringLiteral("RETEDATE"));
        static const int toOriginatorField = SheetRows::field(QStringLiteral("RETURNDATE"));

        sink(scopeBand(frame, context, code, type, rows->size()));
        // One heading is shared by all sheet bands, to be repeated where they continue on another
        // page; the sink gets a copy, since it takes over what it is given.
        const auto heading = std::make_shared<ReportBand>(headingBand(columns));
        sink(ReportBand(*heading));

        std::optional<SheetRecipients> recipients;
        if (context.database && recipientsPrinted)
            recipients.emplace(*context.database, full);
        Parts::References references(context.database);
        QMap<QString, int> counts;
        bool markedDealt = false;

        // What is printed of one sheet, read from the register in order on this thread.
        const auto read = [&](qsizetype i) {
            SheetCells s;
            QStringList &cells = s.cells;
            const SheetRows::Row sheet = rows->at(i);
            const QString madeby = sheet.text(madebyField);
            const QString queryno = sheet.text(querynoField);
            const QDate returned = sheet.date(returnedField);
            const QString status = Parts::status(sheet.date(dueBackField), returned,
                                                 sheet.date(toOriginatorField), asAt);
            counts[Parts::statusWord(status)] += 1;
            if (recipients)
                recipients->read(sheet.text(typeField), madeby, queryno);
            for (const Printed &p : printed) {
                switch (p.kind) {
                case Kind::Reference:
                    cells << references.of(madeby, queryno);
                    break;
                case Kind::Originator:
                    cells << withoutTrailingBlanks(madeby);
                    break;
                case Kind::Mcino:
                    cells << sheet.trimmed(p.field);
                    break;
                case Kind::Date:
                    cells << Parts::dateText(sheet.date(p.field), context);
                    break;
                case Kind::Status:
                    cells << status;
                    break;
                case Kind::Late:
                    cells << Parts::daysLate(calendar, sheet.date(dueBackField), returned, asAt);
                    break;
                case Kind::Actionees:
                case Kind::Further: {
                    const QString text =
                        recipients ? actionees(*recipients,
                                               p.kind == Kind::Actionees ? QStringLiteral("A")
                                                                         : QStringLiteral(" "),
                                               excludeDealt)
                                   : QString();
                    // Looks at the text after the exclusion, so recipients who were left out do
                    // not bring up the note. The mark counts at the start of the text or of a
                    // later line, not in the middle of one.
                    markedDealt = markedDealt || text.startsWith(u'*') ||
                                  text.contains(QStringLiteral("\n*"));
                    cells << text;
                    break;
                }
                }
            }
            // Only the status cell turns red; addCells() finds this style by its column index.
            if (statusColumn >= 0 && status.startsWith(QStringLiteral("Overdue")))
                s.styles.insert(statusColumn, cellStyle.withColor(overdueColour));

            if (full) {
                for (const Block &b : blocks)
                    s.texts.append({b.caption, Parts::plainText(sheet.text(b.field))});
                if (recipients) {
                    s.texts.append({QStringLiteral("Remarks"),
                                    withoutTrailingWhiteSpace(recipients->remarks())});
                }
            }
            return s;
        };

        // A sheet's band: its texts measured and broken into lines, on any thread (each
        // thread measures with fonts of its own).
        const auto bandOf = [&](const SheetCells &s) {
            ReportBand band;
            qreal y = addCells(band, columns, s.cells, cellStyle, s.styles);
            if (full) {
                bool hasTexts = false;
                // From here y is the lower edge of what is placed so far. Each caption and its
                // text start level, and the next pair goes 0.8 below the longer of the two, so a
                // wrapped caption cannot run into the text that follows.
                y += 0.8;
                for (const auto &[caption, text] : s.texts) {
                    if (text.trimmed().isEmpty())
                        continue;
                    const qreal left = band.addText(padding, y, captionWidth - padding,
                                                    caption + QStringLiteral(":"), captionStyle);
                    const qreal right = band.addText(
                        captionWidth, y, width - captionWidth - padding, text, cellStyle);
                    y = qMax(left, right) + 0.8;
                    hasTexts = true;
                }
                // A sheet's texts end with a rule; a row alone is closed by its cells.
                if (hasTexts)
                    band.addHorizontalLine(y + 0.4, 0, width, ReportBoxStyle{0.4});
                // The rule lies 0.4 below y, so a sheet with texts gets the wider gap to clear it
                // before the next one.
                band.setBottomSpacing(hasTexts ? 1.6 : 0.8);
            }
            return band;
        };

        // The sheets go in batches: while the bands of one batch are measured on the pool's
        // threads, the next batch is read here; the bands are then handed on in order.
        QList<SheetCells> reading;
        QList<SheetCells> measuring;
        QList<ReportBand> bands;
        // Declared after what its threads work on: it waits for them before that goes.
        BandBatches batches(rows->size());
        qsizetype next = 0;
        const auto readBatch = [&] {
            reading.clear();
            const qsizetype end = qMin(rows->size(), next + BandBatches::batchSize);
            // Continues where the last batch stopped: 1200 sheets come as 512, 512 and 176, and
            // the call after that leaves the list empty, which ends the loop.
            for (; next < end; ++next)
                reading.append(read(next));
        };
        readBatch();
        while (!reading.isEmpty()) {
            // The swap gives the jobs a list that readBatch() does not touch, while the other one
            // is cleared and refilled. Reading straight into the list being measured would change
            // it under the running threads.
            std::swap(reading, measuring);
            batches.start(measuring, bands, bandOf);
            readBatch();
            // Has to come before the bands are passed on and before the next swap. The bands lie
            // in the order of the sheets whichever part was finished first.
            batches.wait();
            for (ReportBand &band : bands) {
                band.setContinuationHeader(heading);
                sink(std::move(band));
            }
        }
        // Comes after the last batch because the counts are complete only then. A register without
        // sheets skips the loop and still gets its heading and a summary of zeros.
        addStatusSummary(sink, frame, context, counts, markedDealt);
    });
    return doc;
}

QString FinancialRegisterLayout::name() const {
    switch (m_figures) {
    case Figures::CostAndValue:
        return QStringLiteral("PRNFININT");
    case Figures::CostOnly:
        return QStringLiteral("PRNFINEXT");
    case Figures::ValueOnly:
        return QStringLiteral("PRNFINVAL");
    }
    // Reached only by a value outside the enumeration; each named one returns above.
    return {};
}

QString FinancialRegisterLayout::title(const ReportContext &context) const {
    switch (m_figures) {
    case Figures::CostAndValue:
        return registerTitle(context) + QStringLiteral(" (Cost & Value)");
    case Figures::CostOnly:
        return registerTitle(context) + QStringLiteral(" (Cost)");
    case Figures::ValueOnly:
        return registerTitle(context) + QStringLiteral(" (Value)");
    }
    return registerTitle(context);
}

// Unlike the sheet register, this one formats all rows before it returns, as the table needs every
// amount for its totals. Columns and cells are built by separate code that must keep the same
// order: reference, originator, details if printed, status, then the value figures and the cost
// figures.
ReportDocument FinancialRegisterLayout::build(const ReportContext &context) const {
    ReportDocument doc(context.pageSetup);
    setUpPage(doc, context);
    const qreal width = doc.contentWidth();
    const QDate asAt = Parts::asAt(context);
    const QString code = Parts::typeCode(context);
    const Record type = Parts::typeRow(context, code);
    const std::shared_ptr<const SheetRows> rows = Parts::sheetRows(context);
    addScope(doc, context, code, type, rows->size());

    const bool values = m_figures != Figures::CostOnly;
    const bool costs = m_figures != Figures::ValueOnly;
    const bool withDetails = m_figures != Figures::CostAndValue;

    QList<ReportColumn> columns;
    QStringList amountFields;
    columns.append(
        keyColumn(Parts::caption(type, QStringLiteral("QUERYNO")), 22, queryReferenceColumn()));
    columns.append(
        keyColumn(Parts::caption(type, QStringLiteral("MADEBY")), 18, companyReferenceColumn()));
    // Remembers where the details column goes, so that its width can be set once the others are
    // known. It is valid only when that column is added right here.
    const int detailsAt = int(columns.size());
    if (withDetails) {
        columns.append(
            {Parts::label(type, QStringLiteral("DETAILS"), QStringLiteral("Details")), 0});
    }
    columns.append({QStringLiteral("Status"), 30});
    const auto addFigures = [&](const QString &statusTitle, const QStringList &fields) {
        columns.append({statusTitle, 28});
        // An amount without a label gets no column. The fields that do get one are noted, so that
        // the rows can leave out the same ones.
        for (const QString &field : fields) {
            const QString title = type.trimmed(field);
            if (title.trimmed().isEmpty())
                continue;
            columns.append({title, 22, Qt::AlignRight, true, FinancialDetails::amountDecimals});
            amountFields << field;
        }
    };
    if (values)
        addFigures(QStringLiteral("Value Status"), FinancialDetails::valueFields);
    if (costs)
        addFigures(QStringLiteral("Cost Status"), FinancialDetails::costFields);

    qreal fixed = 0;
    for (const ReportColumn &c : columns)
        fixed += c.width;
    // The details column went in with width 0, so the sum covers the others. If they take 142 of
    // 190, details get 48; of 170 only 28 would be left, so it gets 40 and the columns are
    // together too wide when fitColumns() receives them.
    if (withDetails)
        columns[detailsAt].width = qMax<qreal>(40, width - fixed);
    fitColumns(columns, width);

    ReportTable table(columns, Amounts::format);
    table.setTextStyle(cellStyle);
    table.setHeadingStyle(headingStyle);
    table.setTotalStyle(headingStyle);
    table.setTotalLabel(QStringLiteral("Totals"));
    Parts::References references(context.database);
    const QList<FinancialDetails::Status> valueStatuses = FinancialDetails::valueStatuses();
    const QList<FinancialDetails::Status> costStatuses = FinancialDetails::costStatuses();
    const auto field = [](const QString &name) { return SheetRows::field(name); };
    const int madebyField = field(QStringLiteral("MADEBY"));
    const int querynoField = field(QStringLiteral("QUERYNO"));
    const int detailsField = field(QStringLiteral("DETAILS"));
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const SheetRows::Row sheet = rows->at(i);
        QStringList cells{references.of(sheet.text(madebyField), sheet.text(querynoField)),
                          sheet.trimmed(madebyField)};
        QList<qint64> amounts;
        if (withDetails)
            cells << Parts::summary(Parts::plainText(sheet.text(detailsField)), 160);
        cells << Parts::status(sheet.date(field(QStringLiteral("RETNDATE"))),
                               sheet.date(field(QStringLiteral("RETEDATE"))),
                               sheet.date(field(QStringLiteral("RETURNDATE"))), asAt);
        // Mirrors addFigures(): first the status, then the amounts that have a column. A field
        // skipped there must be skipped here too, or all later cells of the row would stand under
        // the wrong titles.
        const auto addAmounts = [&](const QString &statusField,
                                    const QList<FinancialDetails::Status> &statuses,
                                    const QStringList &fields) {
            cells << FinancialDetails::statusText(statuses, sheet.trimmed(field(statusField)));
            for (const QString &name : fields) {
                if (!amountFields.contains(name))
                    continue;
                // Each amount goes in twice, as the number the totals are made from and as the
                // formatted text of its cell.
                amounts << sheet.number(field(name));
                cells << Amounts::format(amounts.last(), FinancialDetails::amountDecimals);
            }
        };
        if (values) {
            addAmounts(FinancialDetails::valueStatusField, valueStatuses,
                       FinancialDetails::valueFields);
        }
        if (costs) {
            addAmounts(FinancialDetails::costStatusField, costStatuses,
                       FinancialDetails::costFields);
        }
        table.addRow(cells, amounts);
    }
    table.appendTo(doc);
    return doc;
}
