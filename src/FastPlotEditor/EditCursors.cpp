#include "FastPlotEditor/EditCursors.h"

#include "MDIChildWnd/ChartCursors.h"
#include "platform/dialogs/CursorResources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

// A 32 x 32 cursor drawn in black with a white halo.
QCursor drawnCursor(int hotX, int hotY, const std::function<void(QPainter&)>& figure) {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 3));
    figure(painter);
    painter.setPen(QPen(Qt::black, 1));
    figure(painter);
    painter.end();
    return QCursor(picture, hotX, hotY);
}

} // namespace

void registerEditCursors() {
    using zelvo::platform::registerCursorResource;
    if (qGuiApp == nullptr || zelvo::platform::isCursorResourceRegistered(EditCursor::Delete)) return;
    registerChartCursors();
    // A thin cross with a pair of scissors to its lower right.
    registerCursorResource(EditCursor::Delete, drawnCursor(5, 5, [](QPainter& p) {
                               p.drawLine(0, 5, 10, 5);
                               p.drawLine(5, 0, 5, 10);
                               p.drawEllipse(QPoint(15, 24), 3, 3);
                               p.drawEllipse(QPoint(24, 24), 3, 3);
                               p.drawLine(17, 21, 26, 11);
                               p.drawLine(22, 21, 13, 11);
                           }));
    // A pencil from the upper right to the lower left, its tip at the hot spot.
    registerCursorResource(EditCursor::Draw, drawnCursor(15, 16, [](QPainter& p) {
                               const QPoint body[] = {{15, 16}, {17, 11}, {27, 1}, {30, 4}, {20, 14}};
                               p.drawPolygon(body, 5);
                               p.drawLine(17, 11, 20, 14);
                           }));
}
