#include "window/Artwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pellugo {

namespace {

const QColor Sky(0x2f, 0x7f, 0xd0);
const QColor Dusk(0x10, 0x3a, 0x70);
const QColor Sun(0xf2, 0xa9, 0x2c);

// The mark: a round sky with a swept wing crossing it, drawn into `box`.
void drawMark(QPainter &painter, const QRectF &box)
{
    const QPointF c = box.center();
    const qreal r = std::min(box.width(), box.height()) / 2.0;

    QRadialGradient sky(c + QPointF(-r * 0.3, -r * 0.35), r * 1.3);
    sky.setColorAt(0.0, Sky.lighter(150));
    sky.setColorAt(1.0, Sky);
    painter.setPen(QPen(Dusk, std::max<qreal>(1.0, r / 12.0)));
    painter.setBrush(sky);
    painter.drawEllipse(c, r * 0.94, r * 0.94);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Sun);
    painter.drawEllipse(c + QPointF(r * 0.38, -r * 0.38), r * 0.2, r * 0.2);

    // The wing: a long swept shape from the lower left to the upper right.
    QPainterPath wing;
    wing.moveTo(c + QPointF(-r * 0.85, r * 0.35));
    wing.cubicTo(c + QPointF(-r * 0.2, r * 0.05), c + QPointF(r * 0.3, -r * 0.05), c + QPointF(r * 0.95, -r * 0.05));
    wing.lineTo(c + QPointF(r * 0.25, r * 0.28));
    wing.cubicTo(c + QPointF(-r * 0.1, r * 0.38), c + QPointF(-r * 0.5, r * 0.42), c + QPointF(-r * 0.85, r * 0.35));
    wing.closeSubpath();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Dusk, std::max<qreal>(0.8, r / 18.0)));
    painter.drawPath(wing);
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage pellugoLogo()
{
    QImage image = blank(200, 84);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter, QRectF(4, 4, 76, 76));

    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setBold(true);
    // The largest size at which the name fits beside the mark, whichever face the system has.
    const QString name = QStringLiteral("Pellugo");
    const QRectF textBox(86, 10, 110, 50);
    for (int size = 34; size > 8; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(name) <= textBox.width())
            break;
    }
    painter.setFont(font);
    QLinearGradient ink(0, 20, 0, 62);
    ink.setColorAt(0.0, Sky);
    ink.setColorAt(1.0, Dusk);
    painter.setPen(QPen(QBrush(ink), 1));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, name);

    painter.setPen(QPen(Sun, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(88, 64), QPointF(194, 64));
    return image;
}

QImage pellugoIcon(int size)
{
    QImage image = blank(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter, QRectF(0, 0, size, size));
    return image;
}

QImage warningMark(int size)
{
    QImage image = blank(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal line = std::max<qreal>(1.0, s / 14.0);
    QPainterPath triangle;
    triangle.moveTo(s / 2.0, line);
    triangle.lineTo(s - line, s - line);
    triangle.lineTo(line, s - line);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0x8a, 0x5a, 0x00), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Sun);
    painter.drawPath(triangle);

    // The exclamation mark: a stroke and a dot in the triangle's lower part.
    const QColor ink(0x30, 0x20, 0x00);
    painter.setPen(QPen(ink, std::max<qreal>(1.2, s / 8.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s / 2.0, s * 0.36), QPointF(s / 2.0, s * 0.62));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(s / 2.0, s * 0.77), s / 14.0 + 0.4, s / 14.0 + 0.4);
    return image;
}

} // namespace pellugo
