/*
 * Shows the start-up picture and closes it by itself. The constructor has productPicture() paint
 * the picture and prepares a timer, showEvent() starts the timer, and either its timeout or a
 * mouse click ends the dialog through accept(). The painting needs only the name and version
 * passed to it, and uses fixed coordinates on a canvas of 520 by 320.
 */
#include "ui/app/splashscreen.h"

#include "core/app/appcontext.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

SplashScreen::SplashScreen(AppContext &context)
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AASPLASH"));
    setWindowTitle(context.sv.systemname);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("productPicture"));
    picture->setPixmap(productPicture(context.sv.systemname, context.sv.version.trimmed()));
    picture->setAccessibleName(context.sv.systemname);
    // The picture's words are painted pixels, which a screen reader cannot read, so the label
    // carries them as text as well.
    picture->setAccessibleDescription(
        QStringLiteral("%1, Query & Response Sheets, Version %2: a query sheet beside a crane and "
                       "a building frame")
            .arg(context.sv.systemname, context.sv.version.trimmed()));
    layout->addWidget(picture);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(showMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &QDialog::accept);
}

void SplashScreen::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window can get more than one show event. A timer already running is left alone, so a
    // repeated event does not lengthen the display.
    if (!m_timer->isActive())
        m_timer->start();
}

void SplashScreen::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // Stopped first, so that the timeout cannot call accept() a second time after the click.
    m_timer->stop();
    accept();
}

QPixmap productPicture(const QString &systemname, const QString &version) {
    const QSize size(520, 320);
    // A new pixmap has undefined content; the gradient below covers its whole area before anything
    // else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(18, 52, 86));
    sky.setColorAt(1, QColor(44, 110, 150));
    p.fillRect(pixmap.rect(), sky);

    // A crane beside a building frame: the construction site the queries come from.
    p.setPen(QPen(QColor(200, 220, 235), 3));
    // The floors lie at y = 300, 270, 240 and 210. The posts drawn next stand at x = 290, 340, 390
    // and 440 and run from 300 to 210, so they end exactly at the top floor; a change to the
    // number or spacing of floors must change them too.
    for (int floor = 0; floor < 4; ++floor) {
        const int y = 300 - floor * 30;
        p.drawLine(290, y, 440, y);
    }
    for (int x = 290; x <= 440; x += 50)
        p.drawLine(x, 300, x, 210);
    p.setPen(QPen(QColor(255, 196, 0), 5, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(475, 300, 475, 185);
    p.drawLine(400, 190, 510, 190);
    p.setPen(QPen(QColor(255, 196, 0), 2));
    p.drawLine(475, 170, 400, 190);
    p.drawLine(475, 170, 510, 190);
    p.drawLine(420, 190, 420, 225);

    // A query sheet with its question mark.
    const QRectF sheet(40, 60, 150, 200);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(sheet, 6, 6);
    p.setPen(QPen(QColor(160, 170, 180), 2));
    for (int line = 0; line < 7; ++line) {
        // The seven lines run from y = 90 to 222, inside the sheet, which spans 60 to 260.
        const qreal y = sheet.top() + 30 + line * 22;
        p.drawLine(QPointF(sheet.left() + 15, y), QPointF(sheet.right() - 15, y));
    }
    p.setPen(QPen(QColor(200, 40, 40), 3));
    p.setBrush(QColor(255, 255, 255, 230));
    // The circle's centre is (180, 240) with radius 34. The rectangle for the question mark starts
    // at (146, 206) and is 68 wide and high, the circle's bounding box, so centring the text there
    // centres it in the circle.
    p.drawEllipse(QPointF(sheet.right() - 10, sheet.bottom() - 20), 34, 34);
    QFont mark(QStringLiteral("Sans Serif"), 36, QFont::Bold);
    p.setFont(mark);
    p.drawText(QRectF(sheet.right() - 44, sheet.bottom() - 54, 68, 68), Qt::AlignCenter,
               QStringLiteral("?"));

    // The product's name.
    p.setPen(Qt::white);
    QFont name(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(name);
    p.drawText(QRectF(210, 60, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, systemname);
    QFont small(QStringLiteral("Sans Serif"), 11);
    p.setFont(small);
    p.drawText(QRectF(212, 110, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Query & Response Sheets"));
    // An empty version leaves the line out instead of showing "Version" with nothing after it.
    if (!version.isEmpty())
        p.drawText(QRectF(212, 134, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Version %1").arg(version));
    // Painting must be finished before the pixmap is handed out.
    p.end();
    return pixmap;
}
