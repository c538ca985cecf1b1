/*
 * Draws paginated reports, whose elements are placed in millimetres, and writes them to PDF.
 * paintPage scales each element by the dots per millimetre it is given; paint derives that scale
 * from the device and starts new pages; writePdf sets up the writer and calls paint. Failure shows
 * in the return value, with a message when the caller passed a string for it.
 */
#include "reports/reportpainter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

QRectF toDevice(const QRectF &mm, qreal scale) {
    return QRectF(mm.left() * scale, mm.top() * scale, mm.width() * scale, mm.height() * scale);
}

QPen penFor(const ReportBoxStyle &style, qreal scale) {
    QPen pen(style.penColor);
    pen.setWidthF(style.penWidth * scale);
    // Flat caps end a line exactly at its points, and mitred joins keep box corners square.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintElement(QPainter &painter, const ReportElement &e, qreal scale) {
    switch (e.kind) {
    case ReportElement::Kind::Text: {
        if (e.text.isEmpty())
            return;
        painter.setFont(e.style.font());
        painter.setPen(e.style.color);
        // Only the horizontal alignment is taken over: the text is a single line hung from the top
        // of its rectangle, and one slightly wider than that is drawn whole, not cut.
        const int flags = int(e.style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop |
                          Qt::TextSingleLine | Qt::TextDontClip;
        painter.drawText(toDevice(e.rect, scale), flags, e.text);
        break;
    }
    case ReportElement::Kind::Line:
        // Qt draws a pen of width 0 as a hairline, so no width has to mean no drawing.
        if (e.box.penWidth <= 0)
            return;
        painter.setPen(penFor(e.box, scale));
        painter.drawLine(QLineF(e.line.p1() * scale, e.line.p2() * scale));
        break;
    case ReportElement::Kind::Box: {
        const QRectF r = toDevice(e.rect, scale);
        // The fill goes first so that it does not cover the inner half of the outline.
        if (e.box.fill.isValid())
            painter.fillRect(r, e.box.fill);
        if (e.box.penWidth > 0) {
            painter.setPen(penFor(e.box, scale));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        break;
    }
    case ReportElement::Kind::Image:
        painter.drawImage(toDevice(e.rect, scale), e.image);
        break;
    }
}

} // namespace

namespace ReportPainter {

void paintPage(QPainter &painter, const ReportPage &page, qreal dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ReportElement &e : page.elements)
        paintElement(painter, e, dotsPerMm);
    painter.restore();
}

void paint(QPainter &painter, QPagedPaintDevice &device, const PaginatedReport &report) {
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        // The device starts with its first page open, so a new one is needed only between pages.
        if (i > 0)
            device.newPage();
        paintPage(painter, report.pages.at(i), dotsPerMm);
    }
}

bool writePdf(const PaginatedReport &report, const QString &path, QString *errorMessage) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(report.title);
    writer.setCreator(QCoreApplication::applicationName());
    // Has to precede begin, which opens the first page with this layout.
    writer.setPageLayout(report.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("The file %1 cannot be written.")
                                .arg(QFileInfo(path).absoluteFilePath());
        }
        return false;
    }
    paint(painter, writer, report);
    // The drawing calls report nothing back, so a file that could not be finished shows up here.
    if (!painter.end()) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("The file %1 could not be written completely.")
                                .arg(QFileInfo(path).absoluteFilePath());
        }
        return false;
    }
    return true;
}

} // namespace ReportPainter
