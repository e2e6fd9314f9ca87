/*
 * Builds the chart window's pointer shapes and registers each under its number. Two are standard
 * Qt shapes; the others are painted at run time around a cross hair, with a small figure that
 * tells the drawing tools apart.
 */
#include "MDIChildWnd/ChartCursors.h"

#include "platform/dialogs/CursorResources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

constexpr int kSize = 32;
constexpr int kHot = 15;

// A cursor drawn in black with a white halo, hot spot at (15, 15).
QCursor drawnCursor(const std::function<void(QPainter&)>& figure) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The figure is drawn twice: the black line, 1 pixel wide, covers the middle of the white one,
    // 3 wide, and leaves a light rim that shows on dark charts.
    painter.setPen(QPen(Qt::white, 3));
    figure(painter);
    painter.setPen(QPen(Qt::black, 1));
    figure(painter);
    painter.end();
    return QCursor(picture, kHot, kHot);
}

// The gap keeps the hot spot uncovered: arm 7 and gap 2 draw from 8 to 13 and from 17 to 22 on
// each axis.
void crossHair(QPainter& p, int arm, int gap) {
    p.drawLine(kHot - arm, kHot, kHot - gap, kHot);
    p.drawLine(kHot + gap, kHot, kHot + arm, kHot);
    p.drawLine(kHot, kHot - arm, kHot, kHot - gap);
    p.drawLine(kHot, kHot + gap, kHot, kHot + arm);
}

} // namespace

void registerChartCursors() {
    using zelvo::platform::registerCursorResource;
    // Pixmaps need the GUI application, so a call before it exists registers nothing and a later
    // one still can. Plain stands for the whole set in this test.
    if (qGuiApp == nullptr || zelvo::platform::isCursorResourceRegistered(ChartCursor::Plain)) return;
    registerCursorResource(ChartCursor::Plain, QCursor(Qt::CrossCursor));
    registerCursorResource(ChartCursor::Grab, QCursor(Qt::SizeAllCursor));
    registerCursorResource(ChartCursor::SmallIcon, drawnCursor([](QPainter& p) {
                               crossHair(p, 7, 2);
                               p.drawEllipse(QPoint(kHot, kHot), 4, 4);
                           }));
    registerCursorResource(ChartCursor::LargeIcon, drawnCursor([](QPainter& p) {
                               crossHair(p, 14, 3);
                               p.drawEllipse(QPoint(kHot, kHot), 8, 8);
                           }));
    registerCursorResource(ChartCursor::RulerDrawing, drawnCursor([](QPainter& p) {
                               crossHair(p, 7, 2);
                               // The ruler lies below and to the right of the cross, from (20, 28)
                               // to (29, 19), with three ticks 4 pixels apart.
                               p.drawLine(kHot + 5, kHot + 13, kHot + 14, kHot + 4);
                               for (int t = 0; t <= 8; t += 4) p.drawLine(kHot + 5 + t, kHot + 13 - t, kHot + 7 + t, kHot + 15 - t);
                           }));
    registerCursorResource(ChartCursor::RectangleDrawing, drawnCursor([](QPainter& p) {
                               crossHair(p, 7, 2);
                               p.drawRect(kHot + 5, kHot + 5, 9, 7);
                           }));
    registerCursorResource(ChartCursor::PolygonDrawing, drawnCursor([](QPainter& p) {
                               crossHair(p, 7, 2);
                               const QPoint corners[] = {{kHot + 5, kHot + 12}, {kHot + 9, kHot + 4}, {kHot + 15, kHot + 8},
                                                         {kHot + 12, kHot + 15}};
                               p.drawPolygon(corners, 4);
                           }));
}
