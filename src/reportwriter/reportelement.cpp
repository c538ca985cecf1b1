/*
 * Turns a text style into the font used for measuring and painting, derives changed styles, and
 * moves elements. The with... methods each change one property on a copy and return it, so calls
 * can be chained from a shared base style without altering it.
 */
#include "reportwriter/reportelement.h"

#include "reportwriter/reportfonts.h"

QFont ReportTextStyle::font() const {
    // The family comes first, since ReportFonts decides which one is really printed and returns a
    // fresh font; size, weight and the rest are then set on it.
    QFont f = ReportFonts::font(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Text is measured and painted at print resolution; hinting would make widths depend on
    // the output device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

ReportTextStyle ReportTextStyle::withSize(qreal points) const {
    ReportTextStyle s = *this;
    s.pointSize = points;
    return s;
}

ReportTextStyle ReportTextStyle::withBold(bool on) const {
    ReportTextStyle s = *this;
    s.bold = on;
    return s;
}

ReportTextStyle ReportTextStyle::withItalic(bool on) const {
    ReportTextStyle s = *this;
    s.italic = on;
    return s;
}

ReportTextStyle ReportTextStyle::withAlignment(Qt::Alignment align) const {
    ReportTextStyle s = *this;
    s.alignment = align;
    return s;
}

ReportTextStyle ReportTextStyle::withColor(const QColor &c) const {
    ReportTextStyle s = *this;
    s.color = c;
    return s;
}

ReportTextStyle ReportTextStyle::withWrap(bool on) const {
    ReportTextStyle s = *this;
    s.wrap = on;
    return s;
}

ReportTextStyle ReportTextStyle::withKeepWhole(bool on) const {
    ReportTextStyle s = *this;
    s.keepWhole = on;
    return s;
}

ReportBoxStyle ReportBoxStyle::filled(const QColor &fill, qreal penWidth) {
    ReportBoxStyle s;
    s.fill = fill;
    s.penWidth = penWidth;
    return s;
}

void ReportElement::translate(qreal dx, qreal dy) {
    // Both shapes move together because a line element keeps its end points in `line` and their
    // bounding box in `rect`.
    rect.translate(dx, dy);
    line.translate(dx, dy);
}
