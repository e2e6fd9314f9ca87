#pragma once
// Shared helpers of the user-map store tests: a plain linear chart view, a fresh
// store in a temporary base folder, raw file access and the log.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "FreshStore.h"
#include "Exceptions/LogFileTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fastplot_test {

// Longitude and latitude mapped linearly onto a client area: x grows east, y
// south; pixelsPerDegree pixels for one degree both ways.
class TestPlotView : public PlotView {
public:
    TestPlotView(double westLon, double northLat, double pixelsPerDegree, int width = 800, int height = 600)
        : west(westLon), north(northLat), scale(pixelsPerDegree), w(width), h(height) {}
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround((p.getLon() - west) * scale)),
                      static_cast<int>(std::lround((north - p.getLat()) * scale)));
    }
    QRect getClientRect() const override { return QRect(0, 0, w, h); }
    bool intersectsView(const GeoPosRect& r) const override {
        const double east = west + w / scale;
        const double south = north - h / scale;
        const double top = std::max(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double bottom = std::min(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double left = std::min(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        const double right = std::max(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        return left <= east && right >= west && bottom <= north && top >= south;
    }
    // The position under a client pixel.
    GeoPos at(int x, int y) const { return GeoPos(north - y / scale, west + x / scale); }

private:
    double west, north, scale;
    int w, h;
};

// Starts the store again on the same base folder (as a program restart does).
void reopenStore();

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
double doubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);

// While it lives, no file of this process may grow beyond the given size: writes
// past it fail as on a full disk.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    std::uint64_t previousSoft;
    std::uint64_t previousHard;
};

// The user-plot display settings started again from an empty registry.
void freshUserPlotSettings();

using zelvo::test::readLogFile;
using zelvo::test::startLogCapture;

FastPoint makePoint(double lat, double lon);
FastLine makeLine(const std::vector<std::pair<double, double>>& latLon);

} // namespace fastplot_test
