#include "reportwriter/reportpainter.h"

#include "reportwriter/reportpaginator.h"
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
#include <QTemporaryFile>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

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
// computer runs at once (up to 16), and the parts are joined; each part has at least 200 pages.
// Painting a page is mostly the PDF writer's work (a move and a show for each glyph, and the
// compression of the page), so each core that paints shortens the time.
constexpr int pagesPerPart = 200;
constexpr int mostParts = 16;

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

// Pages given out to the parts in turns of this many, so that every part is busy while the
// pages are still being laid out.
constexpr int pagesPerTurn = 16;
// Pages waiting for a part before the layout waits for it.
constexpr int pagesWaiting = 2 * pagesPerTurn;

QString cannotWrite(const QString &path) {
    return QStringLiteral("The file %1 cannot be written.").arg(QFileInfo(path).absoluteFilePath());
}

QString notComplete(const QString &path) {
    return QStringLiteral("The file %1 could not be written completely.")
        .arg(QFileInfo(path).absoluteFilePath());
}

// One PDF file painted page by page as the pages come, on this thread or on one of its own.
// A part on its own thread is begun, painted and ended there: the fonts a thread paints with
// are that thread's and go with it.
class PdfPart {
public:
    PdfPart(const PaginatedReport &frame, const QString &creator, const QString &path)
        : m_frame(frame)
        , m_creator(creator)
        , m_path(path) {}
    ~PdfPart() {
        stop();
        end();
    }

    // Begins the file on this thread; false when it cannot be written.
    bool begin() {
        m_writer = std::make_unique<QPdfWriter>(m_path);
        m_painter = std::make_unique<QPainter>();
        m_ok = beginPdf(*m_painter, *m_writer, m_frame, m_creator);
        m_dotsPerMm = m_writer->logicalDpiX() / 25.4;
        return m_ok;
    }

    void paint(const ReportPage &page) {
        if (!m_ok)
            return;
        if (m_painted++ > 0)
            m_writer->newPage();
        ReportPainter::paintPage(*m_painter, page, m_dotsPerMm);
    }

    // Ends the file begun on this thread; false when it was not written whole.
    bool end() {
        if (m_painter && m_painter->isActive())
            m_ok = m_painter->end() && m_ok;
        m_painter.reset();
        m_writer.reset();
        return m_ok;
    }

    // Begins the file on a thread of its own, which paints the pages handed over.
    void startThread() {
        m_thread = std::thread([this] {
            begin();
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty())
                    break;
                ReportPage page = std::move(m_queue.front());
                m_queue.pop_front();
                lock.unlock();
                m_changed.notify_all();
                paint(page);
            }
            end();
        });
    }

    void hand(ReportPage &&page) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < size_t(pagesWaiting); });
        m_queue.push_back(std::move(page));
        lock.unlock();
        m_changed.notify_all();
    }

    // The thread paints what is waiting and ends the file; false when it was not written
    // whole.
    bool finish() {
        stop();
        return m_ok;
    }

private:
    void stop() {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    const PaginatedReport &m_frame;
    QString m_creator;
    QString m_path;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    qreal m_dotsPerMm = 1;
    bool m_ok = false;
    int m_painted = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<ReportPage> m_queue;
    bool m_closed = false;
};

// The document painted on one writer, on this thread.
bool writeWhole(const ReportDocument &document, const PaginatedReport &frame,
                const QString &creator, const QString &path, QString *errorMessage,
                int *pageCount) {
    PdfPart part(frame, creator, path);
    if (!part.begin()) {
        part.end();
        if (errorMessage)
            *errorMessage = cannotWrite(path);
        return false;
    }
    const int pages = ReportPaginator::forEachPage(
        document, [](int) {}, [&](ReportPage &&page) { part.paint(page); });
    if (pageCount)
        *pageCount = pages;
    if (!part.end()) {
        if (errorMessage)
            *errorMessage = notComplete(path);
        return false;
    }
    return true;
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

bool writePdf(const ReportDocument &document, const QString &path, QString *errorMessage,
              int *pageCount) {
    const QString creator = QCoreApplication::applicationName();
    PaginatedReport frame;
    frame.title = document.title();
    if (const auto &labels = document.labelSheet()) {
        frame.paper = labels->paper;
    } else {
        frame.paper = document.pageSetup().paper;
        frame.orientation = document.pageSetup().orientation;
    }

    // A long report is painted in parts on threads of their own, into files beside the target
    // that are joined into it at the end; the parts take turns of pages as they are laid out.
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    std::vector<std::unique_ptr<PdfPart>> parts;
    std::unique_ptr<PdfPart> whole;
    bool wholeOk = true;
    const auto begin = [&](int pages) {
        const int count = pdfParts(pages);
        for (int k = 0; k < count && count > 1; ++k) {
            auto file = std::make_unique<QTemporaryFile>(path + QStringLiteral(".partXXXXXX"));
            if (!file->open()) {
                files.clear();
                break;
            }
            file->close();
            files.push_back(std::move(file));
        }
        if (files.empty()) {
            whole = std::make_unique<PdfPart>(frame, creator, path);
            wholeOk = whole->begin();
            return;
        }
        for (const auto &file : files) {
            parts.push_back(std::make_unique<PdfPart>(frame, creator, file->fileName()));
            parts.back()->startThread();
        }
    };
    QList<std::pair<int, int>> order;
    std::vector<int> handed;
    const auto take = [&](ReportPage &&page) {
        if (whole) {
            whole->paint(page);
            return;
        }
        const int part = (page.number - 1) / pagesPerTurn % int(parts.size());
        if (handed.empty())
            handed.assign(parts.size(), 0);
        order.append({part, handed[size_t(part)]++});
        parts[size_t(part)]->hand(std::move(page));
    };
    const int pages = ReportPaginator::forEachPage(document, begin, take);
    if (pageCount)
        *pageCount = pages;

    if (whole) {
        if (!wholeOk) {
            whole->end();
            if (errorMessage)
                *errorMessage = cannotWrite(path);
            return false;
        }
        if (!whole->end()) {
            if (errorMessage)
                *errorMessage = notComplete(path);
            return false;
        }
        return true;
    }
    bool partsWritten = true;
    for (const std::unique_ptr<PdfPart> &part : parts)
        partsWritten = part->finish() && partsWritten;
    parts.clear();
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly)) {
        if (errorMessage)
            *errorMessage = cannotWrite(path);
        return false;
    }
    QStringList names;
    for (const auto &file : std::as_const(files))
        names << file->fileName();
    if (partsWritten && ReportPdfJoiner::join(names, order, target)) {
        if (target.flush())
            return true;
        if (errorMessage)
            *errorMessage = notComplete(path);
        return false;
    }
    // Parts that cannot be joined: the whole report in one go.
    target.close();
    files.clear();
    return writeWhole(document, frame, creator, path, errorMessage, pageCount);
}

} // namespace ReportPainter
