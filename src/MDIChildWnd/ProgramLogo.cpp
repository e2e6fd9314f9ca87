/*
 * Supplies the logo as a registered bitmap, or paints it and registers the result so that later
 * loads can find it.
 */
#include "MDIChildWnd/ProgramLogo.h"

#include "platform/dialogs/BitmapResources.h"
#include "platform/dialogs/DialogUnits.h"

#include <QPainter>
#include <QPainterPath>

QImage drawProgramLogo() {
    // The name in dark blue beside a small turtle shell on a wave, on white.
    QImage logo(91, 27, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so the background must be filled before anything is
    // drawn.
    logo.fill(QColor(255, 255, 255));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(16, 48, 112);
    const QColor sea(32, 120, 200);
    painter.setPen(QPen(sea, 2));
    QPainterPath wave(QPointF(2, 21));
    // Both curves meet at (14, 21) with the same tangent, so the wave has no kink.
    wave.cubicTo(QPointF(6, 17), QPointF(10, 25), QPointF(14, 21));
    wave.cubicTo(QPointF(18, 17), QPointF(22, 25), QPointF(26, 21));
    painter.drawPath(wave);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(QColor(64, 150, 90));
    // Qt counts angles in sixteenths of a degree: this is the upper half of the ellipse, its flat
    // side at y = 15.
    painter.drawChord(QRectF(5, 7, 18, 16), 0, 180 * 16);
    QFont font(QString::fromStdString(zelvo::platform::mapFontFace("Arial")));
    // A size in pixels keeps the text independent of the screen resolution.
    font.setPixelSize(17);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(29, 0, 62, 27), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelvo"));
    return logo;
}

QImage loadProgramLogo() {
    QImage logo = zelvo::platform::loadBitmapResource(ProgramLogoBitmap);
    if (logo.isNull()) {
        logo = drawProgramLogo();
        zelvo::platform::registerBitmapResource(ProgramLogoBitmap, logo);
    }
    return logo;
}
