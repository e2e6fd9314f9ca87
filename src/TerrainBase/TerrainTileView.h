#pragma once
// What drawing an elevation tile needs of the chart view: client pixels of
// positions, whether a rectangle is in view, and the rows of latitudes down a
// band of the view, so a tile picture can be stretched strip by strip onto the
// Mercator rows. The terrain presentation library provides it.
#include <QPoint>

#include <utility>
#include <vector>

class GeoPosRect;

class TerrainTileView {
public:
    virtual ~TerrainTileView() = default;
    virtual QPoint latLon2Client(double latitude, double longitude) const = 0;
    virtual bool intersectsView(const GeoPosRect& rect) const = 0;
    // (latitude, client row) pairs from the band's top row to its bottom row,
    // clipped to the client area, close enough that rows between two pairs may
    // be interpolated linearly to within `step` pixels.
    virtual std::vector<std::pair<double, int>> getLatitudeRows(double north, double south, int step) const = 0;
};
