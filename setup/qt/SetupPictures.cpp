/*
 * Paints the installer's pictures with QPainter. A gradient bell is drawn in a 100-by-100 design
 * space and scaled into any box. The welcome picture puts the product name, version and an intro
 * line beside the bell, and the logo pairs a small bell with the name. Both pictures start as
 * white pixmaps of the sizes the header declares and place everything at fixed pixel positions.
 */
#include "setup/qt/SetupPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pb {

namespace {

const QColor kInk(0x2B, 0x3A, 0x55);
const QColor kAccent(0xE0, 0x8A, 0x1E);

}  // namespace

void DrawBell(QPainter& painter, const QRectF& box) {
    // save and restore wrap the transform, pen and brush changes, so the caller's painter is as it
    // was after the bell is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The coordinates below are in a 0..100 square. For example, a 48-by-48 box scales by 0.48, so
    // the point (50, 12) lands 24 and 5.76 pixels from the box's top-left corner.
    painter.scale(box.width() / 100.0, box.height() / 100.0);

    QPainterPath bell;
    // The outline runs from the crown down the left side, across the rim at y 80, and back up the
    // right side, mirrored about x 50.
    bell.moveTo(50, 12);
    bell.cubicTo(30, 12, 24, 30, 24, 46);
    bell.lineTo(24, 62);
    bell.cubicTo(24, 70, 16, 74, 14, 80);
    bell.lineTo(86, 80);
    bell.cubicTo(84, 74, 76, 70, 76, 62);
    bell.lineTo(76, 46);
    bell.cubicTo(76, 30, 70, 12, 50, 12);
    // The gradient runs horizontally in bell coordinates, lighter at x 20 and darker at x 80,
    // which shades the sides.
    QLinearGradient shine(20, 0, 80, 0);
    shine.setColorAt(0, kAccent.lighter(140));
    shine.setColorAt(1, kAccent.darker(115));
    painter.setPen(QPen(kAccent.darker(150), 3));
    painter.setBrush(shine);
    painter.drawPath(bell);
    painter.drawEllipse(QPointF(50, 87), 8, 7);  // clapper
    painter.drawEllipse(QPointF(50, 9), 5, 5);   // handle
    painter.setPen(QPen(QColor(255, 255, 255, 170), 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so this is a 60-degree arc that starts at 100
    // degrees, measured counterclockwise from three o'clock.
    painter.drawArc(QRectF(32, 24, 24, 40), 100 * 16, 60 * 16);  // highlight
    painter.restore();
}

QPixmap DrawWelcomePicture(const QString& name, const QString& version) {
    QPixmap picture(kWelcomePictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A pale band 140 pixels wide lies behind the bell, whose box (x 20 to 120) falls inside it.
    painter.fillRect(QRect(0, 0, 140, picture.height()), QColor(0xFB, 0xF3, 0xE6));
    DrawBell(painter, QRectF(20, 62, 100, 100));

    QFont title = painter.font();
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kInk);
    painter.drawText(QRect(160, 60, 280, 46), Qt::AlignLeft | Qt::AlignVCenter, name);

    QFont text = painter.font();
    text.setPixelSize(15);
    text.setBold(false);
    painter.setFont(text);
    painter.drawText(QRect(162, 108, 280, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     version.isEmpty() ? QString() : QStringLiteral("Version %1").arg(version));
    painter.setPen(kAccent);
    painter.drawLine(162, 140, 430, 140);
    painter.setPen(kInk);
    painter.drawText(QRect(162, 148, 280, 44), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("This wizard installs %1 on your computer.").arg(name));

    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawText(QRect(162, 226, 280, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Made by the %1 developers").arg(name));
    return picture;
}

QPixmap DrawLogoPicture(const QString& name) {
    QPixmap picture(kLogoPictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawBell(painter, QRectF(4, 5, 48, 48));
    QFont title = painter.font();
    title.setPixelSize(17);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kInk);
    painter.drawText(QRect(58, 8, 105, 24), Qt::AlignLeft | Qt::AlignVCenter, name);
    QFont small = painter.font();
    small.setPixelSize(10);
    small.setBold(false);
    painter.setFont(small);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawText(QRect(58, 32, 105, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("the developers"));
    return picture;
}

}  // namespace pb
