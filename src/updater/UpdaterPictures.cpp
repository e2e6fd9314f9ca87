/*
 * Draws the program icon and both states of the activity light in code, then hands the finished
 * images to the bitmap registry under their resource ids. UpdaterApp::run calls the registration
 * before it constructs the dialog.
 */
#include "updater/UpdaterPictures.h"

#include "platform/dialogs/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>

QImage makeLampPicture(bool on) {
    QImage image(28, 28, QImage::Format_RGB32);
    // This blue has to equal LampColorKey, whose 0x00FF0000 means blue 255, green 0, red 0; a
    // background of another shade would not vanish.
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    // Hard edges: every pixel is either the lamp or the pure blue that vanishes.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0, 64, 0));
    painter.setBrush(on ? QColor(0, 230, 0) : QColor(0, 90, 0));
    // With its one-pixel pen the ellipse spans 22 pixels, 3 to 24, which leaves 3 free on each
    // side of the 28.
    painter.drawEllipse(3, 3, 21, 21);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(200, 255, 200) : QColor(0, 130, 0));
    painter.drawEllipse(8, 7, 6, 5);
    return image;
}

QImage makeUpdaterIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(16, 48, 112));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A downward arrow onto a line: something new arriving.
    QPainterPath arrow;
    arrow.moveTo(13, 5);
    arrow.lineTo(19, 5);
    arrow.lineTo(19, 14);
    arrow.lineTo(24, 14);
    arrow.lineTo(16, 23);
    arrow.lineTo(8, 14);
    arrow.lineTo(13, 14);
    arrow.closeSubpath();
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(arrow);
    painter.drawRect(QRectF(7, 25, 18, 2.5));
    return image;
}

void registerUpdaterPictures() {
    zelvo::platform::registerBitmapResource(IDR_MAINFRAME, makeUpdaterIcon());
    zelvo::platform::registerBitmapResource(IDB_LIGHT_ON, makeLampPicture(true));
    zelvo::platform::registerBitmapResource(IDB_LIGHT_OFF, makeLampPicture(false));
}
