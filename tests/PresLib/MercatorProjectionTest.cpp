// The plain Mercator projection the chart engines fall back on: client points
// about the client centre, north up, and back to positions.
#include "PresLib/MercatorProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Runs one parameterised test over a table of centres and scales, and each row becomes a test of
// its own, named by its first field. The projection is set for the row, then driven both ways
// about a client centre of (400, 300). Positions a degree off must fall in the right direction,
// and client points must survive the trip to a position and back.
struct ProjectionCase {
    const char* name;
    double latitude;
    double longitude;
    double scale;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class MercatorProjectionTable : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(MercatorProjectionTable, PlacesPositionsNorthUpAndBackWithinOnePixel) {
    const ProjectionCase& c = GetParam();
    MercatorProjection projection;
    projection.set(GeoPos(c.latitude, c.longitude), c.scale, 3780.0, 3700.0);
    const QPoint centre(400, 300);
    EXPECT_EQ(projection.toClient(c.latitude, c.longitude, centre), centre);

    // Only the direction counts on the moved axis, as the distance in pixels depends on the row's
    // scale. The other axis must not shift by even one pixel.
    const QPoint north = projection.toClient(c.latitude + 1.0, c.longitude, centre);
    const QPoint east = projection.toClient(c.latitude, c.longitude + 1.0, centre);
    EXPECT_LT(north.y(), centre.y());
    EXPECT_EQ(north.x(), centre.x());
    EXPECT_GT(east.x(), centre.x());
    EXPECT_EQ(east.y(), centre.y());

    // Nine columns by nine rows, with the edges and the centre itself among them.
    for (int x = 0; x <= 800; x += 100) {
        for (int y = 0; y <= 600; y += 75) {
            const GeoPos position = projection.toGeo(QPoint(x, y), centre);
            const QPoint back = projection.toClient(position.getLat(), position.getLon(), centre);
            // Client points are whole pixels, so the way back may land on a neighbour.
            EXPECT_LE(std::abs(back.x() - x), 1) << x << "," << y;
            EXPECT_LE(std::abs(back.y() - y), 1) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MercatorProjectionTable,
                         ::testing::Values(ProjectionCase{"harbour", 56.7125, 8.2152, 20000.0},
                                           ProjectionCase{"equator", 0.0, 0.0, 1000.0},
                                           ProjectionCase{"southWest", -33.9, -70.5, 250000.0},
                                           ProjectionCase{"arctic", 78.2, 15.6, 3000000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
