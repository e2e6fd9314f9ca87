/*
 * Sorts soundings into a square grid of bins over a latitude and longitude rectangle and draws the
 * average of each bin. getBinIndex maps a position to a bin, and addDepth hands the sounding to
 * it. The search and paint methods then walk the bin vector, skip bins that are not valid and work
 * from getAverage. The vector is sized in the constructor, so its length and binCount agree from
 * then on.
 */
#include "DepthDB/DepthCell.h"

#include "ColorGrades/ColorGradient.h"
#include "DepthDB/DepthChartView.h"
#include "DepthDB/DepthDB.h"
#include "Exceptions/ZelvoCException.h"
#include "Vector2D/GeoPos.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// N x N, or -1 when that many bins cannot even be counted (allocateRAM then
// refuses it like any allocation that fails).
std::int32_t countBins(int n) {
    // Multiplied in 64 bits, since the product can exceed 32: 46340 per side gives 2147395600 and
    // fits, 46341 gives 2147488281 and yields -1.
    const long long count = static_cast<long long>(n) * n;
    return count > INT32_MAX ? -1 : static_cast<std::int32_t>(count);
}

} // namespace

// The members are computed from the parameters, not from each other, so their declaration order
// does not matter. allocateRAM runs last because it needs binCount.
DepthCell::DepthCell(int n, double s, double w, double latExt, double lonExt)
    : south(s), west(w), latExtent(latExt), lonExtent(lonExt), binsPerSide(n), binsPerSideReal(n), north(s + latExt),
      east(w + lonExt), binCount(countBins(n)) {
    allocateRAM();
}

DepthCell::~DepthCell() = default;

void DepthCell::allocateRAM() {
    // Emptied first so that resize makes every bin anew; bins kept from before would carry their
    // old soundings along.
    bins.clear();
    try {
        if (binCount < 0) throw std::bad_alloc();
        bins.resize(static_cast<std::size_t>(binCount));
    } catch (const std::bad_alloc&) {
        throw ZelvoCException(__FILE__, "DepthCell::allocateRAM", __LINE__,
                              "fatal error, could not allocate space for depth data");
    } catch (const std::length_error&) {
        throw ZelvoCException(__FILE__, "DepthCell::allocateRAM", __LINE__,
                              "fatal error, could not allocate space for depth data");
    }
}

// With 10 bins per side, south 50, west 5, latitude extent 1 and longitude extent 2, the position
// 50.25, 6.5 gives a = trunc(2.5) = 2 and b = trunc(7.5) = 7, hence bin 2 + 10 * 7 = 72.
int DepthCell::getBinIndex(double latitude, double longitude) const {
    const double dLat = latitude - south;
    if (dLat < 0.0 || dLat >= latExtent) return -1;
    const double dLon = longitude - west;
    if (dLon < 0.0 || dLon >= lonExtent) return -1;
    const double aReal = std::trunc(dLat * binsPerSideReal / latExtent);
    const double bReal = std::trunc(dLon * binsPerSideReal / lonExtent);
    // The negated form also rejects NaN, which passes the edge tests above because every
    // comparison with it is false. It catches a quotient that rounding lifts to N as well.
    if (!(aReal >= 0.0 && aReal < binsPerSideReal) || !(bReal >= 0.0 && bReal < binsPerSideReal)) return -1;
    const long long index = static_cast<long long>(aReal) + static_cast<long long>(binsPerSide) * static_cast<long long>(bReal);
    if (index < 0 || index >= binCount) return -1;
    return static_cast<int>(index);
}

bool DepthCell::addDepth(const DepthRecord& record) {
    const int index = getBinIndex(record.latitude, record.longitude);
    if (index < 0) return false;
    bins[static_cast<std::size_t>(index)].addDepth(record);
    return true;
}

// Computes a rhumb line for each usable bin, so the cost grows with the number of filled bins.
// When nothing is found, index keeps the caller's value.
bool DepthCell::findNearestDepth(const GeoPos& position, int& index) {
    double best = DBL_MAX;
    bool found = false;
    for (int i = 0; i < binCount; ++i) {
        DepthBin& bin = bins[static_cast<std::size_t>(i)];
        if (!bin.valid) continue;
        const DepthRecord& average = bin.getAverage();
        if (!average.isValid()) continue;
        double course = 0.0;
        double distance = 0.0;
        GeoPos(average.latitude, average.longitude).rhumbCourseDistanceTo(position, course, distance);
        if (distance < best) {
            best = distance;
            index = i;
            found = true;
        }
    }
    return found;
}

void DepthCell::paintDepthCircles(QPainter& painter, ColorGradient& gradient, const DepthChartView& view) {
    const QRect client = view.getClientRect();
    painter.save();
    painter.setPen(Qt::NoPen);
    for (DepthBin& bin : bins) {
        if (!bin.valid) continue;
        const DepthRecord& average = bin.getAverage();
        const QPoint p = view.latLon2Client(average.latitude, average.longitude);
        if (!client.contains(p)) continue;
        const COLORREF c = gradient.getColor(static_cast<float>(average.depth));
        painter.setBrush(QColor(GetRValue(c), GetGValue(c), GetBValue(c), 255));
        // Starts 10 pixels left of and above the point, which puts the centre of the 20-pixel
        // circle on it.
        painter.drawEllipse(QRect(p.x() - 10, p.y() - 10, 20, 20));
    }
    painter.restore();
}

void DepthCell::paintDepthMarks(QPainter& painter, const DepthChartView& view) {
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 0, 255), 1));
    painter.setBrush(Qt::NoBrush);
    for (DepthBin& bin : bins) {
        if (!bin.valid) continue;
        const DepthRecord& average = bin.getAverage();
        const QPoint p = view.latLon2Client(average.latitude, average.longitude);
        painter.drawLine(p.x() - 2, p.y(), p.x() + 2, p.y());
        painter.drawLine(p.x(), p.y() - 2, p.x(), p.y() + 2);
        if (bin.count == 1) painter.drawEllipse(QRectF(p.x() - 2, p.y() - 2, 4, 4));
    }
    painter.restore();
}

void DepthCell::paintDepthValues(QPainter& painter, const DepthChartView& view) {
    // Called for its effect: the first call creates the database, which runs readFromRegistry
    // before the static font getters below are asked.
    DepthDB::getInstance();
    const QFont& font = DepthDB::getDepthValueFont();
    const LogFont logFont = DepthDB::getDepthValueLogFont();
    const COLORREF color = DepthDB::getDepthValueFontColor();
    // The height may be negative, so the sign is dropped after the division: -13 gives 3.
    const int size = std::abs(logFont.lfHeight / 4);
    for (DepthBin& bin : bins) {
        if (!bin.valid) continue;
        const DepthRecord& average = bin.getAverage();
        const QPoint p = view.latLon2Client(average.latitude, average.longitude);
        view.paintDepthLabel(painter, QPointF(p), average.depth, 255, color, font, size);
    }
}
