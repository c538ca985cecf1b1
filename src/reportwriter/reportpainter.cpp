#include "reportwriter/reportpainter.h"

#include "reportwriter/reportpdfjoiner.h"
#include "reportwriter/reportshaper.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <thread>
#include <vector>

namespace {

QRectF toDevice(const QRectF &mm, qreal scale) {
    return QRectF(mm.left() * scale, mm.top() * scale, mm.width() * scale, mm.height() * scale);
}

QPen penFor(const ReportBoxStyle &style, qreal scale) {
    QPen pen(style.penColor);
    pen.setWidthF(style.penWidth * scale);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// As QFixed::fromReal: positions of glyphs are kept in 1/64 device units, cut towards zero.
qreal toFixedUnits(qreal value) {
    return qreal(int(value * 64)) / 64;
}

// Paints the elements of pages on one painter. Font and pen are changed only when they differ
// from the last ones set.
class ElementPainter {
public:
    ElementPainter(QPainter &painter, qreal scale)
        : m_painter(painter)
        , m_scale(scale) {
        const QPaintDevice *device = painter.device();
        const int dpi = device ? device->logicalDpiY() : 0;
        if (device && device->logicalDpiX() == dpi)
            m_dpi = dpi;
        m_glyphRuns = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    }

    void paint(const ReportElement &e) {
        switch (e.kind) {
        case ReportElement::Kind::Text:
            paintText(e);
            break;
        case ReportElement::Kind::Line:
            if (e.box.penWidth <= 0)
                return;
            m_painter.setPen(penFor(e.box, m_scale));
            m_penColor = QColor();
            m_painter.drawLine(QLineF(e.line.p1() * m_scale, e.line.p2() * m_scale));
            break;
        case ReportElement::Kind::Box: {
            const QRectF r = toDevice(e.rect, m_scale);
            if (e.box.fill.isValid())
                m_painter.fillRect(r, e.box.fill);
            if (e.box.penWidth > 0) {
                m_painter.setPen(penFor(e.box, m_scale));
                m_penColor = QColor();
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(r);
            }
            break;
        }
        case ReportElement::Kind::Image:
            m_painter.drawImage(toDevice(e.rect, m_scale), e.image);
            break;
        }
    }

private:
    void setTextPen(const QColor &color) {
        if (m_penColor.isValid() && color == m_penColor)
            return;
        m_painter.setPen(color);
        m_penColor = color;
    }

    void setFont(const ReportTextStyle &style, const QFont &font) {
        if (m_fontSet && m_fontStyle.family == style.family &&
            m_fontStyle.pointSize == style.pointSize && m_fontStyle.bold == style.bold &&
            m_fontStyle.italic == style.italic && m_fontStyle.underline == style.underline)
            return;
        m_painter.setFont(font);
        m_fontStyle = style;
        m_fontSet = true;
    }

    // A line of text goes where QPainter::drawText(rect, flags, text) would put it: on a
    // baseline an ascent below the rectangle's top, moved right by what the alignment leaves.
    // Plain text is not laid out again: PDF output gets the glyphs the text was measured with,
    // other devices the text on its baseline.
    void paintText(const ReportElement &e) {
        if (e.text.isEmpty())
            return;
        const ReportTextStyle &style = e.style;
        const QRectF r = toDevice(e.rect, m_scale);
        const Qt::Alignment horizontal = style.alignment & Qt::AlignHorizontal_Mask;
        // Plain text (Latin-1) has no right-to-left characters, so an automatic direction is
        // left to right.
        const bool simpleAlignment = !(horizontal & (Qt::AlignJustify | Qt::AlignAbsolute)) &&
                                     m_painter.layoutDirection() != Qt::RightToLeft;
        if (m_dpi > 0 && !style.underline && simpleAlignment) {
            ReportShaper &shaper = ReportShaper::of(style, m_dpi);
            qreal advance = 0;
            if (shaper.shapeLine(e.text, m_run, advance)) {
                qreal xoff = 0;
                if (horizontal & Qt::AlignRight)
                    xoff = r.width() - advance;
                else if (horizontal & Qt::AlignHCenter)
                    xoff = (r.width() - advance) / 2;
                const QPointF baseline(toFixedUnits(r.x() + xoff),
                                       toFixedUnits(r.y()) + shaper.ascent());
                setTextPen(style.color);
                if (m_glyphRuns) {
                    m_painter.drawGlyphRun(baseline, m_run);
                } else {
                    setFont(style, shaper.font());
                    m_painter.drawText(baseline, e.text);
                }
                return;
            }
        }
        m_fontSet = false;
        m_painter.setFont(style.font());
        setTextPen(style.color);
        const int flags = int(horizontal) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        m_painter.drawText(r, flags, e.text);
    }

    QPainter &m_painter;
    qreal m_scale;
    int m_dpi = 0;
    bool m_glyphRuns = false;
    QGlyphRun m_run;
    QColor m_penColor;
    bool m_fontSet = false;
    ReportTextStyle m_fontStyle;
};

// A PDF file of a long report is written in parts at the same time, on as many threads as the
// computer runs at once (up to 8), and the parts are joined; each part has at least 200 pages.
constexpr int pagesPerPart = 200;
constexpr int mostParts = 8;

int pdfParts(int pages) {
    return qBound(1, qMin(QThread::idealThreadCount(), mostParts), qMax(1, pages / pagesPerPart));
}

bool beginPdf(QPainter &painter, QPdfWriter &writer, const PaginatedReport &report,
              const QString &creator) {
    writer.setResolution(1200);
    writer.setTitle(report.title);
    writer.setCreator(creator);
    writer.setPageLayout(report.pageLayout());
    return painter.begin(&writer);
}

// The PDF files of the parts of a report, each written on a thread of its own; an empty file for
// a part that could not be written.
QList<QByteArray> writeParts(const PaginatedReport &report, const QString &creator, int parts) {
    QList<QByteArray> files(parts);
    const int pages = report.pageCount();
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts));
    for (int part = 0; part < parts; ++part) {
        const int first = int(qint64(pages) * part / parts);
        const int last = int(qint64(pages) * (part + 1) / parts) - 1;
        threads.emplace_back([&report, &creator, &file = files[part], first, last] {
            QBuffer buffer(&file);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter;
            if (!beginPdf(painter, writer, report, creator)) {
                file.clear();
                return;
            }
            const qreal dotsPerMm = writer.logicalDpiX() / 25.4;
            for (int i = first; i <= last; ++i) {
                if (i > first)
                    writer.newPage();
                ReportPainter::paintPage(painter, report.pages.at(i), dotsPerMm);
            }
            if (!painter.end())
                file.clear();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return files;
}

} // namespace

namespace ReportPainter {

void paintPage(QPainter &painter, const ReportPage &page, qreal dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ElementPainter elements(painter, dotsPerMm);
    for (const ReportElement &e : page.elements)
        elements.paint(e);
    painter.restore();
}

void paint(QPainter &painter, QPagedPaintDevice &device, const PaginatedReport &report) {
    paint(painter, device, report, 0, report.pageCount() - 1);
}

void paint(QPainter &painter, QPagedPaintDevice &device, const PaginatedReport &report, int first,
           int last) {
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        if (i >= first && i <= last)
            paintPage(painter, report.pages.at(i), dotsPerMm);
    }
}

bool writePdf(const PaginatedReport &report, const QString &path, QString *errorMessage) {
    const QString creator = QCoreApplication::applicationName();
    const int parts = pdfParts(report.pageCount());
    if (parts > 1) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            if (errorMessage) {
                *errorMessage = QStringLiteral("The file %1 cannot be written.")
                                    .arg(QFileInfo(path).absoluteFilePath());
            }
            return false;
        }
        const QByteArray pdf = ReportPdfJoiner::join(writeParts(report, creator, parts));
        if (!pdf.isEmpty()) {
            if (file.write(pdf) == pdf.size() && file.flush())
                return true;
            if (errorMessage) {
                *errorMessage = QStringLiteral("The file %1 could not be written completely.")
                                    .arg(QFileInfo(path).absoluteFilePath());
            }
            return false;
        }
        // Parts that cannot be joined: the whole report in one go.
        file.close();
    }

    QPdfWriter writer(path);
    QPainter painter;
    if (!beginPdf(painter, writer, report, creator)) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("The file %1 cannot be written.")
                                .arg(QFileInfo(path).absoluteFilePath());
        }
        return false;
    }
    paint(painter, writer, report);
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
