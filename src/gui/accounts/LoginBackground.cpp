/*
 * Paints the login window's background at any size: a vertical gradient that changes colour almost
 * sharply at one third of the height, a translucent wave over that seam, and a bold title centred
 * in the upper band.
 */
#include "LoginBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace LoginBackground {

QPixmap picture(const QSize &size)
{
    // The pixmap is not filled first because the gradient covers its whole rectangle.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x2f, 0x6d, 0xb5));
    sky.setColorAt(0.32, QColor(0x5c, 0x98, 0xd6));
    // Stops at 0.32 and 0.33 sit only one hundredth apart, so the blues give way to the light
    // colours almost at once.
    sky.setColorAt(0.33, QColor(0xee, 0xf4, 0xfb));
    sky.setColorAt(1.0, QColor(0xd6, 0xe4, 0xf3));
    painter.fillRect(pixmap.rect(), sky);

    // A soft wave under the banner.
    QPainterPath wave;
    // The band's edge: for the window's 227 pixels of height, h is about 74.9.
    const qreal h = size.height() * 0.33;
    wave.moveTo(0, h);
    wave.cubicTo(size.width() * 0.3, h - 18, size.width() * 0.6, h + 14, size.width(), h - 6);
    wave.lineTo(size.width(), h + 4);
    wave.cubicTo(size.width() * 0.6, h + 22, size.width() * 0.3, h - 8, 0, h + 8);
    wave.closeSubpath();
    painter.fillPath(wave, QColor(255, 255, 255, 110));

    QFont banner = painter.font();
    banner.setPointSize(17);
    banner.setBold(true);
    painter.setFont(banner);
    painter.setPen(Qt::white);
    // The title box runs from y 8 to h minus 12; at 227 high, int(h) is 74 and the box is 54
    // pixels tall.
    painter.drawText(QRect(0, 8, size.width(), int(h) - 20), Qt::AlignCenter, QStringLiteral("员工档案管理系统"));
    return pixmap;
}

} // namespace LoginBackground
