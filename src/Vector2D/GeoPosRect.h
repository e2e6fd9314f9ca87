#pragma once
// A geographic rectangle of a north-west and a south-east corner. Its tests work
// on fixed-point degrees (degrees x 11930464, truncated to 32 bits); the western
// and southern edges belong to it, the eastern and northern edges do not. The
// corners may come in either order.
#include "Vector2D/GeoPos.h"

#include <cstdint>

// Degrees x 11930464 (the integer part of 2^32/360), truncated toward zero.
std::int32_t toFixedPointDegrees(double degrees);

class GeoPosRect {
public:
    GeoPosRect() = default;
    GeoPosRect(const GeoPos& topLeft, const GeoPos& bottomRight);
    virtual ~GeoPosRect();

    const GeoPos& getTopLeft() const { return topLeft; }
    const GeoPos& getBottomRight() const { return bottomRight; }
    void setTopLeft(const GeoPos& p) { topLeft = p; }
    void setBottomRight(const GeoPos& p) { bottomRight = p; }

    bool contains(const GeoPos& position) const;
    // True when the two overlap with a non-empty area (touching edges do not).
    bool intersects(const GeoPosRect& other) const;

private:
    GeoPos topLeft;
    GeoPos bottomRight;
};
