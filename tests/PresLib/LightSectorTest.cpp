// Whether an observer sees a sectored light: the bearing from the light must lie
// in the sector (clockwise from its start to its end, through north too), and
// the observer within the light's range when asked.
#include "PresLib/PresLibRecords.h"

#include <gtest/gtest.h>

namespace {

struct VisibilityCase {
    const char* name;
    double start;
    double end;
    double bearing;      // from the light to the observer
    double rangeFactor;  // the light's range over the observer's distance
    bool checkRange;
    bool visible;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

class LightSectorVisibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(LightSectorVisibility, FromTheObserversBearingAndDistance) {
    const VisibilityCase& c = GetParam();
    const GeoPos light(54.5, 10.2);
    const GeoPos observer = light.greatCircleDestination(c.bearing, 3.0);
    double course = 0.0;
    double distance = 0.0;
    light.greatCircleCourseDistanceTo(observer, course, distance);
    const LightSector sector{light, c.start, c.end, distance * c.rangeFactor, 1};
    EXPECT_EQ(sector.isVisibleFrom(observer, c.checkRange), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LightSectorVisibility,
    ::testing::Values(VisibilityCase{"inside", 90.0, 180.0, 135.0, 2.0, true, true},
                      VisibilityCase{"outside", 90.0, 180.0, 200.0, 2.0, true, false},
                      VisibilityCase{"acrossNorth", 350.0, 20.0, 5.0, 2.0, true, true},
                      VisibilityCase{"acrossNorthOutside", 350.0, 20.0, 180.0, 2.0, true, false},
                      VisibilityCase{"allRoundFullTurn", 10.0, 370.0, 90.0, 2.0, true, false},
                      VisibilityCase{"allRoundUnderHalfADegree", 45.0, 45.4, 45.2, 2.0, true, false},
                      VisibilityCase{"halfADegreeIsASector", 45.0, 45.5, 45.25, 2.0, true, true},
                      VisibilityCase{"exactlyAtTheRange", 90.0, 180.0, 135.0, 1.0, true, true},
                      VisibilityCase{"beyondTheRange", 90.0, 180.0, 135.0, 0.999, true, false},
                      VisibilityCase{"beyondTheRangeUnchecked", 90.0, 180.0, 135.0, 0.5, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
