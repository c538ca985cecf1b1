#include "ui/framework/screenbody.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

ScreenBody::ScreenBody(QWidget *parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("screenBody"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    auto *inside = new QWidget(this);
    inside->setObjectName(QStringLiteral("screenBodyContents"));
    m_contents = new QVBoxLayout(inside);
    m_contents->setContentsMargins(0, 0, 0, 0);
    setWidget(inside);
    inside->installEventFilter(this);
}

bool ScreenBody::eventFilter(QObject *watched, QEvent *event) {
    // The contents sit in the viewport, outside the screen's layout: their changes of size are
    // passed on, as a plain layout would pass them.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize ScreenBody::sizeHint() const {
    QSize hint = widget()->sizeHint();
    if (widget()->hasHeightForWidth())
        hint.setHeight(qMax(hint.height(), widget()->heightForWidth(hint.width())));
    return hint;
}

QSize ScreenBody::minimumSizeHint() const {
    QSize least = widget()->minimumSizeHint();
    // Wrapped texts need more lines the narrower they are: the height they need at the width
    // the area has (or will have when first shown), not the height of their longest words.
    if (widget()->hasHeightForWidth()) {
        const int across = isVisible() ? width() : widget()->sizeHint().width();
        least.setHeight(
            qMax(least.height(), widget()->heightForWidth(qMax(across, least.width()))));
    }
    return least;
}

void ScreenBody::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    if (widget()->hasHeightForWidth() && event->size().width() != event->oldSize().width())
        updateGeometry();
}
