/*
 * Builds the list of drawable elements that makes up one strip of a report, in millimetres from
 * the strip's top-left corner. The add methods append elements in call order, and several return
 * the bottom or rectangle reached, so that the caller can stack the next item below. Stretching
 * boxes and lines are stored without a height, because the final height is unknown while items are
 * still being added. resolvedItems() fixes them on a copy, using height(), once the contents are
 * complete.
 */
#include "reportwriter/reportband.h"

#include "reportwriter/reportmetrics.h"

qreal ReportBand::addText(qreal x, qreal y, qreal width, const QString &text,
                          const ReportTextStyle &style) {
    qreal bottom = y;
    const QList<ReportTextLine> lines = ReportMetrics::lines(text, style, width);
    for (const ReportTextLine &line : lines) {
        ReportElement &e = m_items.emplace_back();
        e.kind = ReportElement::Kind::Text;
        // The element takes the full width given, not the width of the words, so that alignment
        // has the whole column to work in.
        e.rect = QRectF(x, y + line.top, width, line.height);
        e.text = line.text;
        e.style = style;
        bottom = e.rect.bottom();
    }
    return bottom;
}

qreal ReportBand::addPageField(qreal x, qreal y, qreal width, const QString &format,
                               const ReportTextStyle &style) {
    ReportElement e;
    e.kind = ReportElement::Kind::Text;
    e.rect = QRectF(x, y, width, ReportMetrics::lineHeight(style));
    e.pageFieldFormat = format;
    e.style = style;
    // The element is one line high and its text is not known yet, so wrapping is switched off to
    // keep it to that line.
    e.style.wrap = false;
    m_items.append(e);
    return e.rect.bottom();
}

QRectF ReportBand::addImage(const QRectF &frame, const QImage &image, Qt::Alignment alignment) {
    if (image.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // A 200 by 100 picture in a 35 by 18 mm frame becomes 35 by 17.5 mm; centred vertically, it
    // moves down 0.25 mm.
    QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    qreal x = frame.left();
    qreal y = frame.top();
    if (alignment & Qt::AlignHCenter)
        x += (frame.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x += frame.width() - size.width();
    if (alignment & Qt::AlignVCenter)
        y += (frame.height() - size.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y += frame.height() - size.height();

    ReportElement e;
    e.kind = ReportElement::Kind::Image;
    e.rect = QRectF(QPointF(x, y), size);
    e.image = image;
    m_items.append(e);
    return e.rect;
}

void ReportBand::addLine(const QLineF &line, const ReportBoxStyle &style) {
    ReportElement e;
    e.kind = ReportElement::Kind::Line;
    e.line = line;
    // The box is normalised for lines drawn leftwards or upwards; `line` itself keeps its
    // direction.
    e.rect = QRectF(line.p1(), line.p2()).normalized();
    e.box = style;
    m_items.append(e);
}

void ReportBand::addHorizontalLine(qreal y, qreal x1, qreal x2, const ReportBoxStyle &style) {
    addLine(QLineF(x1, y, x2, y), style);
}

void ReportBand::addBox(const QRectF &rect, const ReportBoxStyle &style) {
    ReportElement e;
    e.kind = ReportElement::Kind::Box;
    e.rect = rect.normalized();
    e.box = style;
    m_items.append(e);
}

void ReportBand::addStretchBox(qreal x, qreal y, qreal width, const ReportBoxStyle &style) {
    ReportElement e;
    e.kind = ReportElement::Kind::Box;
    e.rect = QRectF(x, y, width, 0);
    e.box = style;
    e.stretchToBottom = true;
    m_items.append(e);
}

void ReportBand::addStretchLine(qreal x, qreal y, const ReportBoxStyle &style) {
    ReportElement e;
    e.kind = ReportElement::Kind::Line;
    e.line = QLineF(x, y, x, y);
    e.rect = QRectF(x, y, 0, 0);
    e.box = style;
    e.stretchToBottom = true;
    m_items.append(e);
}

qreal ReportBand::height() const {
    qreal bottom = 0;
    for (const ReportElement &e : m_items) {
        // Stretching items take their length from this height, so they cannot help decide it.
        if (!e.stretchToBottom)
            bottom = qMax(bottom, e.rect.bottom());
    }
    // Spacing counts towards the minimum height and is not added to it: items ending at 10 with
    // spacing 3 give 13 under a minimum of 12, and 20 under a minimum of 20.
    return qMax(m_minimumHeight, bottom + (m_items.isEmpty() ? 0 : m_bottomSpacing));
}

QList<ReportElement> ReportBand::resolvedItems() const {
    const qreal h = height();
    QList<ReportElement> items = m_items;
    for (ReportElement &e : items) {
        if (!e.stretchToBottom)
            continue;
        if (e.kind == ReportElement::Kind::Line) {
            e.line.setP2(QPointF(e.line.x1(), h));
            e.rect = QRectF(e.line.p1(), e.line.p2()).normalized();
        } else {
            // A box that starts below the band's bottom gets zero height instead of a negative
            // one.
            e.rect.setBottom(qMax(h, e.rect.top()));
        }
        e.stretchToBottom = false;
    }
    return items;
}
