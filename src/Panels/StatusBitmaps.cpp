/*
 * Draws the pictures of the status strip in code, registers them as bitmap resources and paints
 * the strip itself. A panel turns an input status into a picture id with statusBallBitmap and
 * hands ids with y positions to paintStatusStrip. That asks the bitmap resources first and draws
 * the picture afresh when it gets a null image, so the strip does not depend on
 * registerStatusBitmaps having run.
 */
#include "Panels/StatusBitmaps.h"

#include "GuiUtility/APIUtility.h"
#include "Instrument/InputStatus.h"
#include "platform/dialogs/BitmapResources.h"

#include <QPainter>
#include <QPolygon>

namespace panels {

namespace {

// Drawn without smoothing, so that every pixel is either exactly the key or a
// colour of the picture (a blend with the key would leave a blue fringe).
QImage blankPicture() {
    QImage image(StatusBitmapSize, StatusBitmapSize, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    return image;
}

// With the one-pixel pen the ellipse spans pixels 1 to 14 of 0 to 15, which leaves a margin of the
// key colour all round. The highlight is drawn without a pen, so it gets no rim.
QImage ball(const QColor& body, const QColor& rim) {
    QImage image = blankPicture();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(rim);
    painter.setBrush(body);
    painter.drawEllipse(QRect(1, 1, 13, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body.lighter(160));
    painter.drawEllipse(QRect(4, 4, 3, 3));
    return image;
}

QImage satellite() {
    QImage image = blankPicture();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor frame(40, 40, 40);
    painter.setPen(frame);
    painter.setBrush(QColor(0, 96, 160));
    painter.drawRect(QRect(0, 6, 4, 3));
    painter.drawRect(QRect(11, 6, 4, 3));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(QRect(5, 5, 5, 5));
    painter.drawLine(4, 7, 5, 7);
    painter.drawLine(10, 7, 11, 7);
    painter.drawLine(7, 10, 7, 13);
    painter.drawLine(5, 14, 9, 14);
    return image;
}

QImage deadReckoning() {
    QImage image = blankPicture();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0);
    painter.setPen(QPen(ink, 1, Qt::DotLine));
    painter.drawLine(2, 13, 10, 5);
    // Back to a solid pen, or the outlines of the arrowhead and the circle would be dotted too.
    painter.setPen(ink);
    painter.setBrush(ink);
    painter.drawPolygon(QPolygon({QPoint(13, 2), QPoint(13, 8), QPoint(7, 2)}));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QRect(0, 11, 4, 4));
    return image;
}

} // namespace

QImage drawStatusBitmap(int id) {
    switch (id) {
    case GreenBallBitmap: return ball(QColor(0, 170, 0), QColor(0, 90, 0));
    case YellowBallBitmap: return ball(QColor(240, 210, 0), QColor(140, 110, 0));
    case RedBallBitmap: return ball(QColor(220, 0, 0), QColor(110, 0, 0));
    case SatelliteBitmap: return satellite();
    case DeadReckoningBitmap: return deadReckoning();
    default: return {};
    }
}

void registerStatusBitmaps() {
    // The initialiser of a static local runs once, on the first call; later calls find it done.
    static const bool registered = [] {
        for (const int id : {GreenBallBitmap, YellowBallBitmap, RedBallBitmap, SatelliteBitmap, DeadReckoningBitmap})
            zelvo::platform::registerBitmapResource(id, drawStatusBitmap(id));
        return true;
    }();
    (void)registered;
}

// Status 0, which a panel without an instrument passes, falls to the default and gives the red
// ball.
int statusBallBitmap(int inputStatus) {
    switch (inputStatus) {
    case InputStatusOk: return GreenBallBitmap;
    case InputStatusOld: return YellowBallBitmap;
    default: return RedBallBitmap;
    }
}

void paintStatusStrip(QPainter& painter, int height, COLORREF bkColor,
                      const std::vector<std::pair<int, int>>& pictures) {
    // A QImage without a positive height is null, and no painter could draw on it.
    if (height <= 0) return;
    QImage strip(StatusStripWidth, height, QImage::Format_ARGB32);
    strip.fill(QColor(GetRValue(bkColor), GetGValue(bkColor), GetBValue(bkColor)));
    {
        // The block ends the strip's painter before the finished image is drawn to the panel.
        QPainter stripPainter(&strip);
        for (const auto& [id, y] : pictures) {
            QImage picture = zelvo::platform::loadBitmapResource(id);
            if (picture.isNull()) picture = drawStatusBitmap(id);
            drawBitmapWithTransparentColor(stripPainter, picture, 0, y, StatusBitmapKey);
        }
    }
    painter.drawImage(0, 0, strip);
}

} // namespace panels
