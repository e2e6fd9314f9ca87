#pragma once
// Tiles made for the tests, a plain Mercator view to draw them into, and the
// fresh settings every test starts from.
#include "KernalSettings/KernalSettings.h"
#include "TerrainBase/TerrainTileView.h"
#include "Vector2D/GeoPosRect.h"
#include "support/FreshState.h"

#include <QRect>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

namespace zelvo::test {

using SampleFunction = std::function<std::int16_t(int row, int column)>;

// A side x side ".hgt" tile (big-endian, north row first): 1201 for SRTM3,
// 3601 for SRTM1; only the first `keepBytes` bytes when given.
inline void writeHgt(const std::filesystem::path& path, const SampleFunction& sample,
                     std::size_t keepBytes = SIZE_MAX, int side = 1201) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(side) * side * 2);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const auto v = static_cast<std::uint16_t>(sample(r, c));
            bytes += static_cast<char>(v >> 8);
            bytes += static_cast<char>(v & 0xFF);
        }
    if (keepBytes < bytes.size()) bytes.resize(keepBytes);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 300 x 300 ".daz" tile (a zlib stream of little-endian samples); only the
// first `keepBytes` bytes of the inflated data when given.
inline void writeDaz(const std::filesystem::path& path, const SampleFunction& sample,
                     std::size_t keepBytes = SIZE_MAX) {
    std::string raw;
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 300; ++c) {
            const auto v = static_cast<std::uint16_t>(sample(r, c));
            raw += static_cast<char>(v & 0xFF);
            raw += static_cast<char>(v >> 8);
        }
    if (keepBytes < raw.size()) raw.resize(keepBytes);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::ofstream(path, std::ios::binary) << packed;
}

inline SampleFunction constant(std::int16_t v) {
    return [v](int, int) { return v; };
}

// Spherical Mercator at a fixed number of pixels per degree of longitude,
// centred on a position; the rows of latitudes as the chart's presentation
// gives them (a row list close enough for linear interpolation).
class MercatorTestView : public TerrainTileView {
public:
    MercatorTestView(double centreLat, double centreLon, double pixelsPerDegree, QRect client)
        : lat0(centreLat), lon0(centreLon), k(pixelsPerDegree), rect(client) {}

    QPoint latLon2Client(double latitude, double longitude) const override {
        return QPoint(static_cast<int>(std::trunc(cx() + (longitude - lon0) * k)),
                      static_cast<int>(std::trunc(cy() + (m(lat0) - m(latitude)) * k)));
    }
    double rowToLat(double row) const {
        const double w = (m(lat0) - (row - cy()) / k) * std::numbers::pi / 180;
        return (2 * std::atan(std::exp(w)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
    }
    bool intersectsView(const GeoPosRect& r) const override {
        const QPoint a = latLon2Client(r.getTopLeft().getLat(), r.getTopLeft().getLon());
        const QPoint b = latLon2Client(r.getBottomRight().getLat(), r.getBottomRight().getLon());
        return QRect(a, b).intersects(rect);
    }
    std::vector<std::pair<double, int>> getLatitudeRows(double north, double south, int step) const override {
        int y1 = latLon2Client(north, lon0).y(), y2 = latLon2Client(south, lon0).y();
        if (y1 < rect.top()) {
            y1 = rect.top();
            north = rowToLat(y1);
        }
        if (y2 > rect.bottom() + 1) {
            y2 = rect.bottom() + 1;
            south = rowToLat(y2);
        }
        std::vector<std::pair<double, int>> rows = {{north, y1}};
        if (y2 <= y1) return rows;
        const double d = (north - south) / (y1 - y2);
        for (int y = y1; y <= y2; y += step) {
            const double estimate = rows.back().first + (y - rows.back().second) * d;
            if (std::abs(latLon2Client(estimate, lon0).y() - y) > step) rows.emplace_back(rowToLat(y), y);
        }
        if (rows.back().second != y2) rows.emplace_back(south, y2);
        return rows;
    }

private:
    static double m(double lat) { return std::log(std::tan((lat * std::numbers::pi / 180 + std::numbers::pi / 2) / 2)) * 180 / std::numbers::pi; }
    double cx() const { return (rect.left() + rect.right() + 1) / 2; }
    double cy() const { return (rect.top() + rect.bottom() + 1) / 2; }

    double lat0, lon0, k;
    QRect rect;
};

// Every test starts from an empty settings store and fresh kernel settings.
inline const bool terrainTestsReset = resetBeforeEachTest([] { KernalSettings::destroyInstance(); });

} // namespace zelvo::test
