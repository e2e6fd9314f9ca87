#pragma once
// A chart view for the track recorders' paints, the chart they paint on and
// a shade of the colour scale they paint in, and a track layer that draws its
// whole pictures aside as the chart's does.
#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/TrackLayer.h"
#include "support/ImageDifference.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// Paints each recorder's line as the map stores it, with the position it has
// now appended: the line the chart must show for it. False when a recorder's
// line is not in the map (the others are painted all the same).
template <class Recorders>
bool paintStoredLines(QPainter& painter, const std::string& map, const Recorders& recorders, const PlotView& view) {
    bool allStored = true;
    for (const auto& recorder : recorders) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, recorder->getLineId());
        if (!line) {
            allStored = false;
            continue;
        }
        line->appendPoint(recorder->getCurrentPosition());
        line->paint(painter, view, false, false);
    }
    return allStored;
}

inline QImage blank() {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(235, 245, 255));
    return image;
}

// A shade of the colour scale tracks are drawn in now, on the blank chart
// (none for plain tracks): a track's point holds the value it is coloured by
// to a little less than the stored line has it.
inline double trackColourShade() {
    const int mode = UserPlotSettings::getTrackColorMode();
    if (mode != 1 && mode != 2) return 0.0;
    ColorGradesManager::getInstance();
    ColorGradient& scale = mode == 1 ? trackSpeedGradient : trackSoundingGradient;
    scale.getColor(0.0f);
    std::vector<QRgb> shades;
    for (const COLORREF shade : scale.getTable()) shades.push_back(qRgb(GetRValue(shade), GetGValue(shade), GetBValue(shade)));
    return zelvo::test::shadeStep(shades, blank().pixel(0, 0));
}

// A track layer that draws its whole pictures aside and tells when one is done.
class AsideTrackLayer {
    // Before the layer: its drawing thread tells of a picture done through
    // them until the layer has gone.
    std::mutex mutex;
    std::condition_variable ready;
    int picturesReady = 0;

public:
    AsideTrackLayer() {
        layer.drawAside([this] {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++picturesReady;
            }
            ready.notify_all();
        });
    }

    // Paints (through paint) as the chart does when told a picture is ready,
    // until the layer shows the picture drawn for the view; the chart as then.
    QImage paintUntilWhole(const std::function<QImage()>& paint, const std::string& what) {
        QImage chart = paint();
        for (int waited = 0; !layer.showedCurrentPicture(); ++waited) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (!ready.wait_for(lock, std::chrono::seconds(60), [this] { return picturesReady > 0; })) {
                    ADD_FAILURE() << what << ": no picture drawn";
                    return chart;
                }
                picturesReady = 0;
            }
            chart = paint();
            if (waited >= 2) {
                ADD_FAILURE() << what << ": the picture drawn is not shown";
                return chart;
            }
        }
        return chart;
    }

    TrackLayer layer;
};

} // namespace trackertest
