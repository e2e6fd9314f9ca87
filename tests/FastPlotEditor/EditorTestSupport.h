#pragma once
// A chart window double for the editors: a plain linear projection (x east, y
// south, pixelsPerDegree both ways) and mocked paint, list and repaint calls.
#include "FastPlotEditor/EditorWindow.h"
#include "Vector2D/GeoPos.h"

#include <gmock/gmock.h>

#include <cmath>

namespace editor_test {

class MockEditorWindow : public EditorWindow {
public:
    MockEditorWindow(double westLon, double northLat, double pixelsPerDegree)
        : west(westLon), north(northLat), scale(pixelsPerDegree) {}
    MOCK_METHOD(void, attachFastPlotEditor, (FastPlotEditor*), (override));
    MOCK_METHOD(void, detachFastPlotEditor, (FastPlotEditor*), (override));
    MOCK_METHOD(void, paintImmediately, (const FastPoint&), (override));
    MOCK_METHOD(void, paintImmediately, (const FastLine&), (override));
    MOCK_METHOD(void, paintImmediately, (const FastBitmap&), (override));
    MOCK_METHOD(void, forceRepaintOfAllObjects, (), (override));

    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround((p.getLon() - west) * scale)),
                      static_cast<int>(std::lround((north - p.getLat()) * scale)));
    }
    QRect getClientRect() const override { return QRect(0, 0, 800, 600); }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    GeoPos getMapCentre() const override { return at(400, 300); }
    // The position under a client pixel.
    GeoPos at(int x, int y) const { return GeoPos(north - y / scale, west + x / scale); }
    // A pan or zoom of the chart.
    void setView(double westLon, double northLat, double pixelsPerDegree) {
        west = westLon;
        north = northLat;
        scale = pixelsPerDegree;
    }

private:
    double west, north, scale;
};

} // namespace editor_test
