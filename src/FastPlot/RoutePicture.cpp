/*
 * Compares all that a route is drawn from and redraws its kept picture only on a difference. paint
 * tests the key, lets draw fill the picture where needed, and puts the picture on the painter
 * either way. A field added to the key, the state or the settings must join the comparisons here,
 * or its change leaves the old picture showing.
 */
#include "FastPlot/RoutePicture.h"

#include <QPainter>

namespace {

bool sameRouteDrawingState(const RouteDrawingState& a, const RouteDrawingState& b) {
    return a.activeRoute == b.activeRoute && a.sailBackwards == b.sailBackwards && a.useGhostPos == b.useGhostPos &&
           a.ghostPos == b.ghostPos && a.nextWp == b.nextWp && a.nextWpPos == b.nextWpPos && a.prevWp == b.prevWp;
}

bool sameRouteDrawingSettings(const RouteDrawingSettings& a, const RouteDrawingSettings& b) {
    return a.showWpNumber == b.showWpNumber && a.showDirDist == b.showDirDist &&
           a.showWpAlarmDist == b.showWpAlarmDist && a.showXteLimits == b.showXteLimits &&
           a.wpAlarmDist == b.wpAlarmDist && a.xteLimit == b.xteLimit && a.alarmDistPen == b.alarmDistPen &&
           a.nextWpLinePen == b.nextWpLinePen && a.portXteLimitPen == b.portXteLimitPen &&
           a.stbXteLimitPen == b.stbXteLimitPen && a.labelFont == b.labelFont && a.labelBrush == b.labelBrush &&
           a.distanceUnit == b.distanceUnit && a.distanceDecimals == b.distanceDecimals;
}

} // namespace

bool RoutePictureKey::operator==(const RoutePictureKey& other) const {
    // The view serial comes first, so a changed view settles the answer before the points are
    // walked.
    return viewSerial == other.viewSerial && clientRect == other.clientRect && targetSize == other.targetSize &&
           points == other.points && linePen == other.linePen && selected == other.selected &&
           force == other.force && active == other.active && decorated == other.decorated && sameRouteDrawingState(state, other.state) &&
           sameRouteDrawingSettings(settings, other.settings) && plotAlpha == other.plotAlpha && textSize == other.textSize &&
           textFont == other.textFont;
}

void RoutePicture::paint(QPainter& painter, RoutePictureKey key,
                                    const std::function<void(QPainter&)>& draw) {
    // Without valid, a first key equal to the default one would pass for drawn while the picture
    // is still empty.
    if (!valid || !(key == drawnFor)) {
        memory.reshape(picture, key.targetSize, QImage::Format_ARGB32_Premultiplied);
        // Pixels that draw leaves alone must let the chart show through.
        picture.fill(Qt::transparent);
        {
            QPainter onPicture(&picture);
            draw(onPicture);
        }
        // Moved only here, as the target size is read from key above.
        drawnFor = std::move(key);
        valid = true;
        ++redraws;
    }
    painter.drawImage(QPoint(0, 0), picture);
}
