/*
 * Maps a number to a colour through a precomputed table and paints the same scale as a legend.
 * Stops are collected first, by the constructor or setColorStop. A dirty flag puts off the costly
 * part until a colour, a limit or the legend is asked for; buildTable then sorts the stops, joins
 * neighbours into segments and samples those into the table. Lookups can therefore change the
 * object and are not const.
 */
#include "ColorGrades/ColorGradient.h"

#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradesManager.h"
#include "Utility/NumericHelpers.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QColor toQColor(COLORREF c, int alpha = 255) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

// The system's grey-text colour that a disabled legend is washed with.
constexpr COLORREF GrayTextColor = zelvo::platform::RGB(128, 128, 128);

// One colour component at distance d from the segment's start: 255 with a slope of -510 gives
// 127.5 at d = 0.25, cut to 127.
std::uint8_t component(float d, float slope, std::uint8_t start) {
    const float v = d * slope + static_cast<float>(start);
    // Truncation toward zero, kept to the low 8 bits.
    return static_cast<std::uint8_t>(static_cast<long long>(std::trunc(v)) & 0xFF);
}

} // namespace

ColorGradientSegment::ColorGradientSegment(const ColorStop& start, const ColorStop& end)
    : startColor(start.color), startValue(start.value), endColor(end.color), endValue(end.value),
      startRed(GetRValue(start.color)), startGreen(GetGValue(start.color)), startBlue(GetBValue(start.color)) {
    const float width = end.value - start.value;
    // Two stops at almost the same value keep slopes of 0, which avoids dividing by zero.
    // Otherwise red going from 255 at 0 to 0 at 0.5 gets the slope -510.
    if (!isNearlyZero(width)) {
        redSlope = (static_cast<float>(GetRValue(end.color)) - startRed) / width;
        greenSlope = (static_cast<float>(GetGValue(end.color)) - startGreen) / width;
        blueSlope = (static_cast<float>(GetBValue(end.color)) - startBlue) / width;
    }
}

ColorGradient::ColorGradient(const ColorGradeParams& p) {
    ColorGradesManager::getInstance();
    std::vector<COLORREF> colors;
    // An unknown theme leaves the scale without stops, and getColor then returns White for any
    // value.
    if (!ColorGradesManager::getThemeColors(p.theme, colors) || colors.size() < 2) return;

    ColorGradient unit;
    const std::size_t n = colors.size();
    // Spreads the theme evenly over 0 to 1, so three colours sit at 0, 0.5 and 1. The real scale
    // below samples this helper.
    for (std::size_t i = 0; i < n; ++i)
        unit.setColorStop(ColorStop(colors[i], static_cast<float>(i) / static_cast<float>(n - 1)));

    const float lo = std::min(p.min, p.max);
    const float hi = std::max(p.min, p.max);
    float range = hi - lo;
    // With min equal to max the loop below would otherwise divide 0 by 0.
    if (isNearlyZero(range)) range = 0.00001f;
    const float s = std::fabs(p.step);

    // No step means a smooth blend of the theme's two end colours; a middle colour drops out. The
    // margin of 1 on each side keeps the stops apart even when min equals max: 5 and 5 give stops
    // at 4 and 6.
    if (isNearlyZero(s)) {
        setColorStop(ColorStop(unit.getColor(0.0f), lo - 1.0f));
        setColorStop(ColorStop(unit.getColor(1.0f), hi + 1.0f));
        return;
    }
    // The values rise strictly, so no stop can replace another: they are appended
    // directly (a fine step gives many stops, and a search per stop would make the
    // build quadratic).
    for (float v = lo; v <= hi; v += s) {
        // The maximum becomes a stop only when a step lands on it: 0 to 15 by 2 ends at 14,
        // coloured from 14/15 of the theme, and higher values share that colour. The dirty flag is
        // still true from its initialiser, so it need not be set here.
        colorStops.emplace_back(unit.getColor((v - lo) / range), v);
        if (v + s == v) break; // a step too small to advance the value
    }
}

void ColorGradient::setColorStop(const ColorStop& stop) {
    dirty = true;
    // The match is exact, without tolerance. The new stop goes to the end of the list, so the
    // stops are in value order only after buildTable.
    const auto same = std::find_if(colorStops.begin(), colorStops.end(),
                                   [&](const ColorStop& s) { return s.value == stop.value; });
    if (same != colorStops.end()) colorStops.erase(same);
    colorStops.push_back(stop);
}

COLORREF ColorGradient::segmentColor(float v) const {
    // A single stop forms no segment, so it too gives White rather than its own colour.
    if (colorStops.size() < 2 || segments.empty()) return White;
    // The ends return the stop colours unchanged, which also covers a table position that rounding
    // has pushed past the last stop.
    if (v <= segments.front().startValue) return segments.front().startColor;
    if (v >= segments.back().endValue) return segments.back().endColor;
    for (const ColorGradientSegment& s : segments) {
        if (s.startValue <= v && v <= s.endValue) {
            const float d = v - s.startValue;
            const std::uint8_t r = component(d, s.redSlope, s.startRed);
            const std::uint8_t g = component(d, s.greenSlope, s.startGreen);
            const std::uint8_t b = component(d, s.blueSlope, s.startBlue);
            return zelvo::platform::RGB(r, g, b);
        }
    }
    return White;
}

void ColorGradient::buildTable() {
    dirty = false;
    // Segments and limits below rely on this order: each segment joins neighbours, and the first
    // and last stops are taken as the limits.
    std::stable_sort(colorStops.begin(), colorStops.end(),
                     [](const ColorStop& a, const ColorStop& b) { return a.value < b.value; });
    segments.clear();
    if (colorStops.size() >= 2)
        for (std::size_t i = 0; i + 1 < colorStops.size(); ++i)
            segments.emplace_back(colorStops[i], colorStops[i + 1]);
    minValue = 0.0f;
    maxValue = 0.0f;
    if (colorStops.size() >= 2) {
        minValue = colorStops.front().value;
        maxValue = colorStops.back().value;
    }
    table.clear();
    // Counts intervals, not entries: the loop includes both ends and stores 257 colours. On a
    // scale from 0 to 100, d is 0.390625 and entry 128 stands for 50.
    tableSize = 256;
    const float d = (maxValue - minValue) / static_cast<float>(tableSize);
    float position = minValue;
    for (int i = 0; i <= tableSize; ++i) {
        table.push_back(segmentColor(position));
        position += d;
    }
}

COLORREF ColorGradient::getColor(float v) {
    // Must come before any access to the table, which is empty until the first build.
    if (dirty) buildTable();
    if (v < minValue) return table.front();
    if (v > maxValue) return table.back();
    if (maxValue == minValue) return table.front();
    // On a scale from 0 to 3 the value 1.5 gives 128. The maximum itself gives 256, which is still
    // a valid index because of the extra entry.
    const float f = (v - minValue) / (maxValue - minValue) * static_cast<float>(tableSize);
    // Tested before the conversion: a value that is no number (a speed or depth
    // that could not be computed) gives the last entry instead of an undefined index.
    if (!(f >= 0.0f && f < static_cast<float>(table.size()))) return table.back();
    return table[static_cast<std::size_t>(std::trunc(f))];
}

float ColorGradient::getMinValue() {
    if (colorStops.empty()) return 0.0f;
    if (dirty) buildTable();
    // Read from the stops and not from minValue, which stays 0 when there is only one stop.
    return colorStops.front().value;
}

float ColorGradient::getMaxValue() {
    if (colorStops.empty()) return 0.0f;
    if (dirty) buildTable();
    return colorStops.back().value;
}

void ColorGradient::drawLegend(QPainter& painter, const QRect& rect, bool showLabels, bool minAtTop, bool enabled) {
    // Windows rectangles: right and bottom lie just outside.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();

    // The stops in order first: the bar spans the whole scale even when stops were
    // added out of order since the last lookup.
    if (dirty) buildTable();
    float lo = colorStops.empty() ? 0.0f : colorStops.front().value;
    float hi = colorStops.empty() ? 0.0f : colorStops.back().value;
    if (hi < lo) std::swap(lo, hi);
    const float range = hi - lo;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A scale without width gets neither bar nor labels, but the wash for a disabled legend is
    // still painted.
    if (!isNearlyZero(range)) {
        const int h = bottom - top;
        for (int y = top; y < bottom; ++y) {
            // Each pixel row is turned back into a value: on a bar 200 high for 0 to 10, row 50
            // stands for 2.5 with the minimum at the top, else for 7.5.
            const float g = static_cast<float>(y - top) / static_cast<float>(h) * range;
            const float value = minAtTop ? lo + g : hi - g;
            painter.setPen(QPen(toQColor(getColor(value)), 1));
            // drawLine includes its end point, hence right - 1; the test skips a rectangle without
            // width.
            if (right - 1 >= left) painter.drawLine(left, y, right - 1, y);
        }
        if (showLabels) {
            const float first = colorStops.front().value;
            const float span = colorStops.back().value - first;
            if (!isNearlyZero(span)) {
                const QFontMetrics metrics(painter.font());
                const int textHeight = metrics.height();
                const int x = left + (right - left) / 2;
                const std::size_t n = colorStops.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const ColorStop& stop = colorStops[i];
                    // Distance in pixels from the minimum's end of the bar: the stop 5 on a scale
                    // from 0 to 10 lies 100 pixels along a bar 200 high.
                    const int p = static_cast<int>(std::trunc((stop.value - first) / span * static_cast<float>(h)));
                    int y = minAtTop ? top + p : bottom - p;
                    // Here y is the top of the text. With minAtTop and a text height of 12, the
                    // first label starts at the bar's top, middle ones move up 6 to centre on
                    // their value, and the last moves up 18 and ends 6 above the bottom.
                    if (i > 0) y -= textHeight / 2;
                    if (i == n - 1 && i > 0) y -= textHeight;
                    char text[64];
                    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(stop.value));
                    const COLORREF c = stop.color;
                    // The complement sets the label off from the bar behind it: yellow text on a
                    // blue stop.
                    const COLORREF complement = zelvo::platform::RGB(
                        static_cast<BYTE>(255 - GetRValue(c)), static_cast<BYTE>(255 - GetGValue(c)),
                        static_cast<BYTE>(255 - GetBValue(c)));
                    painter.setPen(toQColor(complement));
                    const int width = metrics.horizontalAdvance(QString::fromUtf8(text));
                    // drawText expects the baseline, so the ascent is added to the top of the
                    // text.
                    painter.drawText(x - width / 2, y + metrics.ascent(), QString::fromUtf8(text));
                }
            }
        }
    }
    // Painted last so that it covers bar and labels alike; an alpha of 200 out of 255 lets them
    // show through faintly.
    if (!enabled) painter.fillRect(QRect(left, top, right - left, bottom - top), toQColor(GrayTextColor, 200));
    painter.restore();
}
