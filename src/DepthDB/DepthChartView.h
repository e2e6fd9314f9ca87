#pragma once
// What the depth database needs of the chart view it paints into: the client
// pixel of a position, the client rectangle and the painting of a depth figure.
// The chart window's presentation library implements it.
#include "platform/WinTypes.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

class GeoPos;
class QFont;
class QPainter;

class DepthChartView {
public:
    virtual ~DepthChartView() = default;

    virtual QPoint geo2Client(const GeoPos& position) const = 0;
    virtual QPoint latLon2Client(double latitude, double longitude) const = 0;
    // The client area; a point on its right or bottom edge lies outside
    // (QRect::contains of a rectangle of the client's width and height).
    virtual QRect getClientRect() const = 0;

    // Draws a depth figure at the point in the colour with the alpha. The chart
    // window gives the figure its user-plot look; this default writes the depth
    // with one decimal.
    virtual void paintDepthLabel(QPainter& painter, const QPointF& point, double depth, int alpha, COLORREF color,
                                 const QFont& font, int size) const;
};
