#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

// How a run of text looks. Sizes are in points, everything else the report writer measures is
// in millimetres. The family is the one a layout names; it is printed in the family
// ReportFonts::printedFamily() gives for it.
struct ReportTextStyle {
    QString family = QStringLiteral("Arial");
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    // Horizontal alignment of each line inside its width.
    Qt::Alignment alignment = Qt::AlignLeft;
    // False keeps each paragraph on one line, however long.
    bool wrap = true;
    // A key (a reference, a code, a number): each paragraph stays whole on one line, as long as
    // it fits the width; only one wider than the whole width wraps, so that it stays inside.
    bool keepWhole = false;

    QFont font() const;

    ReportTextStyle withSize(qreal points) const;
    ReportTextStyle withBold(bool on = true) const;
    ReportTextStyle withItalic(bool on = true) const;
    ReportTextStyle withAlignment(Qt::Alignment align) const;
    ReportTextStyle withColor(const QColor &c) const;
    ReportTextStyle withWrap(bool on) const;
    ReportTextStyle withKeepWhole(bool on = true) const;
};

// Pen and fill of lines and boxes. A pen width of 0 draws no outline; an invalid fill colour
// leaves the box empty.
struct ReportBoxStyle {
    qreal penWidth = 0.2; // mm
    QColor penColor = Qt::black;
    QColor fill;

    static ReportBoxStyle filled(const QColor &fill, qreal penWidth = 0);
};

// One thing drawn on a page: a line of text, a line, a box or a picture. Inside a band the
// coordinates are millimetres from the band's top-left corner; on a page they are millimetres
// from the paper's top-left corner.
struct ReportElement {
    enum class Kind { Text, Line, Box, Image };
    // Where a placed element came from.
    enum class Origin { Body, PageHeader, PageFooter, Label };

    Kind kind = Kind::Text;
    // The text line's box (its width is the width given to the text), the box, the picture's
    // drawn rectangle, or the bounding box of a line.
    QRectF rect;
    QLineF line;
    QString text;
    ReportTextStyle style;
    ReportBoxStyle box;
    QImage image;

    // Bands only: a page field whose {page} and {pages} are filled in per page.
    QString pageFieldFormat;
    // Bands only: a box or vertical line that reaches down to the bottom of its band.
    bool stretchToBottom = false;

    // Pages only: the band (index in the document's body or label list) it belongs to; -1 for
    // page headers and footers.
    Origin origin = Origin::Body;
    int bandIndex = -1;

    bool isText() const { return kind == Kind::Text; }
    void translate(qreal dx, qreal dy);
};

// Every member moves in memory as it stands, so lists of them grow by moving bytes.
Q_DECLARE_TYPEINFO(ReportTextStyle, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ReportBoxStyle, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ReportElement, Q_RELOCATABLE_TYPE);
