#pragma once
// The graticule of a quadrilateral (the four corners of the chart window): a grid
// step and the meridian and parallel segments that cross it.
#include "Vector2D/GeoPos.h"

#include <array>
#include <cstdint>
#include <vector>

struct GeoQuadSegment {
    double value; // the latitude of a parallel or the longitude of a meridian
    double from;  // from-longitude of a parallel, from-latitude of a meridian
    double to;
};

class GeoQuad {
public:
    // Corners in order around the quadrilateral; lineCount is the wanted number of
    // grid lines across its latitude range.
    GeoQuad(const GeoPos& corner1, const GeoPos& corner2, const GeoPos& corner3, const GeoPos& corner4,
            std::int32_t lineCount);

    double getStep() const { return step; }
    double getBaseLat() const { return baseLat; }
    double getBaseLon() const { return baseLon; }
    const std::vector<GeoQuadSegment>& getParallels() const { return parallels; }
    const std::vector<GeoQuadSegment>& getMeridians() const { return meridians; }

    // The grid steps in degrees, smallest first (0.001 arc minutes .. 90 degrees).
    static const std::array<double, 26>& gridSteps();

private:
    bool testMeridian(double longitude);
    bool testParallel(double latitude);

    std::int32_t lineCount;
    std::array<GeoPos, 4> corners;
    double baseLat = 0.0;
    double baseLon = 0.0;
    double step = 90.0;
    std::vector<GeoQuadSegment> parallels;
    std::vector<GeoQuadSegment> meridians;
};
