#pragma once
// A chart view for the track recorders' paints, and the chart they paint on.
#include "FastPlot/PlotView.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace trackertest {

// Longitude and latitude mapped linearly onto 300 x 200 pixels; it counts the
// positions it places and tells when it moved.
class MovableView : public PlotView {
public:
    MovableView(double westLon, double northLat, double pixelsPerDegree)
        : west(westLon), north(northLat), scale(pixelsPerDegree) {}
    QPoint geo2Client(const GeoPos& p) const override {
        ++projections;
        return QPoint(static_cast<int>(std::lround((p.getLon() - west) * scale)),
                      static_cast<int>(std::lround((north - p.getLat()) * scale)));
    }
    QRect getClientRect() const override { return QRect(0, 0, 300, 200); }
    bool intersectsView(const GeoPosRect& r) const override {
        const double top = std::max(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double bottom = std::min(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double left = std::min(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        const double right = std::max(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        return left <= west + 300 / scale && right >= west && bottom <= north && top >= north - 200 / scale;
    }
    std::uint64_t getViewSerial() const override { return serial; }
    std::unique_ptr<PlotView> frozenCopy() const override { return std::make_unique<MovableView>(*this); }
    void move(double westLon, double northLat, double pixelsPerDegree) {
        west = westLon;
        north = northLat;
        scale = pixelsPerDegree;
        ++serial;
    }

    mutable long projections = 0;

private:
    double west, north, scale;
    std::uint64_t serial = 0;
};

inline QImage blank() {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(235, 245, 255));
    return image;
}

} // namespace trackertest
