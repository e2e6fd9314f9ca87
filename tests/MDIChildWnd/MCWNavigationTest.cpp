// Centring, zooming and autohome of the chart window.
#include "ChartWindowFixture.h"

#include <ostream>

using namespace charttest;
using ::testing::_;

namespace {

class ChartNavigation : public ChartWindowFixture {};

// Scales are the number after "1 :", so zooming in makes them smaller. Each row gives the starting
// scale, the direction and the scale left after one zoom by 1.5.
struct ZoomCase {
    double scale;
    bool in;
    double expected;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.scale << (c.in ? " in" : " out"); }

class ChartZoomBounds : public ChartWindowFixture, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ChartZoomBounds, StaysWithinTheLibraryBounds) {
    const ZoomCase& c = GetParam();
    lib().setMapScale(c.scale);
    const GeoPos centre = lib().getMapCentre();
    if (c.in) window->zoomIn(&centre, 1.5);
    else window->zoomOut(&centre, 1.5);
    EXPECT_NEAR(lib().getMapScale(), c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, ChartZoomBounds,
                         ::testing::Values(ZoomCase{1400.0, true, 1000.0}, ZoomCase{1200.0, true, 1000.0},
                                           ZoomCase{30000.0, true, 20000.0}, ZoomCase{30000000.0, false, 40000000.0},
                                           ZoomCase{20000.0, false, 30000.0}));

TEST_F(ChartNavigation, TwoQuickZoomsApplyBothScalesAndBothCentres) {
    // Both positions are taken before the first zoom, because a zoom changes which position lies
    // under a pixel.
    const GeoPos first = window->client2Geo(QPoint(100, 100));
    const GeoPos second = window->client2Geo(QPoint(900, 700));
    window->zoomIn(&first, 2.0);
    clock.advance(30);
    window->zoomIn(&second, 2.0);
    // The fixture starts at 35000, so two zooms by 2 must give 8750. A dropped second zoom would
    // leave 17500.
    EXPECT_NEAR(lib().getMapScale(), 35000.0 / 4.0, 1e-9);
    EXPECT_EQ(lib().getMapCentre(), second);
    EXPECT_TRUE(window->isChartDirty());
}

TEST_F(ChartNavigation, CentringWithoutAPositionTakesThePointer) {
    clock.advance(200);
    move(QPoint(123, 456));
    // Read before the centring, which puts another position under the same pixel.
    const GeoPos under = window->client2Geo(QPoint(123, 456));
    window->centerAtCursor(nullptr);
    EXPECT_EQ(lib().getMapCentre(), under);
    // The view has moved by now, so the pointer's pixel is converted again. The expected position
    // is therefore not the one held in under.
    EXPECT_CALL(host, setActiveGPSPosition(window->client2Geo(QPoint(123, 456))));
    window->setPrimaryGPSPositionAtCursor(nullptr);
    EXPECT_EQ(lib().getMapCentre(), under) << "setting the position does not move the view";
}

TEST_F(ChartNavigation, CentringOnTheOwnShipNeedsIt) {
    clock.advance(200);
    const GeoPos centre = lib().getMapCentre();
    window->centerAtOwnShip();
    EXPECT_EQ(lib().getMapCentre(), centre);
    preslibtest::TestShip ship(GeoPos(56.1, 8.3));
    host.vessel = &ship;
    window->centerAtOwnShip();
    EXPECT_EQ(lib().getMapCentre(), ship.getPosition());
}

// Each edge moves in a straight line from the box to the client area as the last argument goes
// from 0 to 1. The box from (200, 100) to (300, 180) has at 0.5 its left edge at 100, its top at
// 50, its right edge at (300 + 1000) / 2 = 650 and its bottom at 440. As QRect takes a width and a
// height, that is 550 by 440.
TEST(ZoomBoxAnimation, BoxAtTheTopLeftCornerGrowsOnlyRightAndDown) {
    const RECT client{0, 0, 1000, 800};
    EXPECT_EQ(zoomBoxAnimationFrame(QPoint(0, 0), QPoint(100, 80), client, 0.0), QRect(0, 0, 100, 80));
    EXPECT_EQ(zoomBoxAnimationFrame(QPoint(0, 0), QPoint(100, 80), client, 0.5), QRect(0, 0, 550, 440));
    EXPECT_EQ(zoomBoxAnimationFrame(QPoint(200, 100), QPoint(300, 180), client, 0.5), QRect(100, 50, 550, 440));
    EXPECT_EQ(zoomBoxAnimationFrame(QPoint(200, 100), QPoint(300, 180), client, 1.0), QRect(0, 0, 1000, 800));
}

// --- autohome -----------------------------------------------------------------------------------------------

struct AutohomeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    double heading;
    double upDir;
    int panelSteps;  // the spot lies under a panel this many times
    QPoint placed;
};

void PrintTo(const AutohomeCase& c, std::ostream* os) { *os << c.name; }

// A Mercator view that reports the up direction it is given (head up), so the
// placement follows the ship's direction on the screen.
class TurnedMercator : public Mercator {
public:
    explicit TurnedMercator(PresLibHost* host)
        : Mercator(kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm) {}
    bool isPresentationModeSupported(int) const override { return true; }
};

class ChartAutohome : public ChartWindowFixture, public ::testing::WithParamInterface<AutohomeCase> {};

TEST_P(ChartAutohome, PlacesTheShipTowardsTheAftEdgeOfItsHomeArea) {
    const AutohomeCase& c = GetParam();
    auto library = std::make_unique<TurnedMercator>(&host);
    // The view is set up before the move into the window, which leaves this pointer empty.
    library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    library->setUpDir(c.upDir);
    window->setPresLib(std::move(library));
    preslibtest::TestShip ship(GeoPos(56.05, 8.05));
    ship.setHeading(c.heading);
    host.vessel = &ship;
    int asked = 0;
    // Answers true for the first panelSteps questions, whatever point is asked about, and false
    // afterwards. With 0 the first spot is already free.
    host.behindWindow = [&asked, &c](const QPoint&) { return asked++ < c.panelSteps; };
    clock.advance(200);
    window->doAutohome();
    const QPoint at = window->geo2Client(ship.getPosition());
    EXPECT_LE(std::abs(at.x() - c.placed.x()), 1) << at.x();
    EXPECT_LE(std::abs(at.y() - c.placed.y()), 1) << at.y();
}

// The window is 1000 by 800, so 644 lies below the middle for a ship pointing up, and heading 135
// with 135 up gives the same spot. One covered spot moves the ship 32 pixels forward, from 644 to
// 612. A hundred stop it at 164, which is 480 pixels or fifteen such steps. Heading east puts aft
// on the left, hence x 196 at mid-height.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartAutohome,
    ::testing::Values(AutohomeCase{"northUp", 0.0, 0.0, 0, QPoint(500, 644)},
                      AutohomeCase{"underAPanel", 0.0, 0.0, 1, QPoint(500, 720 - 108)},
                      AutohomeCase{"underPanelsToTheEnd", 0.0, 0.0, 100, QPoint(500, 720 - 556)},
                      AutohomeCase{"headUp", 135.0, 135.0, 0, QPoint(500, 644)},
                      AutohomeCase{"headingEast", 90.0, 0.0, 0, QPoint(196, 400)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartNavigation, AutohomeRequestIsRaisedByThePaintAndServedByTheStep) {
    preslibtest::TestShip ship(window->client2Geo(QPoint(500, 500)));
    ship.setHeading(0.0);
    host.vessel = &ship;
    lib().setAutoHome(true);
    clock.advance(1000);
    window->grab();  // the paint checks autohome after the vessels: the ship is home
    EXPECT_FALSE(lib().isAutohomeRequested());
    // Ten pixels above the lower edge, far enough aft for the next paint to ask for autohome.
    ship.place(window->client2Geo(QPoint(500, 790)));
    clock.advance(1000);
    window->grab();
    ASSERT_TRUE(lib().isAutohomeRequested());
    // The paint has only raised the request; the step moves the view and reports that it did
    // something.
    EXPECT_TRUE(window->singleStep());
    const QPoint at = window->geo2Client(ship.getPosition());
    EXPECT_LE(std::abs(at.y() - 644), 1);
}

} // namespace
