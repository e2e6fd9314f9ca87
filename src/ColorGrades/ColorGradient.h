#pragma once
// A colour scale: colour stops (a COLORREF and a value) turned into a lookup table
// of 257 colours between the smallest and the largest stop value. Depths, heights,
// speeds and tidal rates are coloured through it; a stepped scale is built from a
// ColorGradeParams and one of the colour themes of ColorGradesManager.
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class QRect;
struct ColorGradeParams;

struct ColorStop {
    COLORREF color = 0;
    float value = 0.0f;

    ColorStop() = default;
    ColorStop(COLORREF c, float v) : color(c), value(v) {}
};

// The linear piece between two neighbouring stops.
struct ColorGradientSegment {
    COLORREF startColor = 0;
    float startValue = 0.0f;
    COLORREF endColor = 0;
    float endValue = 0.0f;
    std::uint8_t startRed = 0;
    std::uint8_t startGreen = 0;
    std::uint8_t startBlue = 0;
    // Change of each component per unit of value; all 0 for a piece of no width.
    float redSlope = 0.0f;
    float greenSlope = 0.0f;
    float blueSlope = 0.0f;

    ColorGradientSegment() = default;
    ColorGradientSegment(const ColorStop& start, const ColorStop& end);
};

class ColorGradient {
public:
    static constexpr COLORREF White = 0xFFFFFFu;

    ColorGradient() = default;
    // The stepped scale of the parameters: one stop per step between min and max.
    explicit ColorGradient(const ColorGradeParams& params);

    // Replaces a stop of exactly the same value, else appends the stop.
    void setColorStop(const ColorStop& stop);
    // The colour of a value: the first table entry below the scale, the last above it.
    COLORREF getColor(float value);
    // The first and last stop value after sorting; 0 without stops.
    float getMinValue();
    float getMaxValue();

    // Paints the scale as a vertical bar into the rectangle, optionally with the
    // stop values as labels, and greys it out when not enabled.
    void drawLegend(QPainter& painter, const QRect& rect, bool showLabels, bool minAtTop, bool enabled);

    // Sorts the stops and rebuilds the segments and the table.
    void buildTable();

    const std::vector<ColorStop>& getColorStops() const { return colorStops; }
    const std::vector<COLORREF>& getTable() const { return table; }
    bool isDirty() const { return dirty; }

    std::string name;

private:
    COLORREF segmentColor(float value) const;

    std::vector<ColorStop> colorStops;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool dirty = true;
    std::vector<ColorGradientSegment> segments;
    int tableSize = 0;
    std::vector<COLORREF> table;
};
