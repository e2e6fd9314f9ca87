// What a real chart window tells the placement of windows that open without a
// place: the own ship, the water ahead of it as far as its vector reaches and
// the route still to sail, taken from the route's navigation state and drawn
// with the chart's projection; and where a window the size of the route panel
// then opens.
#include "ChartLayerSourceDouble.h"
#include "ChartWindowFixture.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FreshStore.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace charttest;
using ::testing::Return;
using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

namespace {

// The own ship where the test puts it, with the course and speed it makes good.
class SailingVessel : public Vessel {
public:
    SailingVessel(const GeoPos& at, double course, double speed)
        : Vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        position.set(at);
        newSpeedAndCourse(speed, course);
    }
};

// Whether the point lies in the band (its rectangle along the segment).
bool inBand(const ClearBand& band, const QPointF& p) {
    const QPointF d = band.to - band.from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF along = length > 0.0 ? d / length : QPointF(1.0, 0.0);
    const QPointF q = p - band.from;
    const double t = q.x() * along.x() + q.y() * along.y();
    const double n = q.y() * along.x() - q.x() * along.y();
    return t >= -band.halfWidth && t <= length + band.halfWidth && std::abs(n) <= band.halfWidth;
}

bool keptClear(const KeepClear& bands, const QPointF& p) {
    for (const ClearBand& band : bands)
        if (inBand(band, p)) return true;
    return false;
}

// Points every 10 pixels along the segment, both ends included.
std::vector<QPointF> along(const QPointF& a, const QPointF& b) {
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x() - a.x(), b.y() - a.y()) / 10.0));
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) points.push_back(a + (b - a) * (static_cast<double>(i) / steps));
    return points;
}

// The chart 1000 x 800 at 1 : 35000 (about 195 pixels to the mile) with a route
// of four waypoints from the bottom left to the top right corner; the ship has
// passed the first and heads 045, north of the second, which bears 072.
class ChartPlacementGuideTest : public ChartWindowFixture {
protected:
    void SetUp() override {
        ChartWindowFixture::SetUp();
        window->setKernal(ChartKernel{&host, &input, &commands, &source});
        fastplot_test::restartStore();
        RouteManager::release();
        ASSERT_TRUE(FastPlotDB::setShowMaps({}));
        FastLine line;
        line.setLineType(LINE_TYPE_ROUTE);
        for (const QPoint& p : waypoints) line.appendPoint(window->client2Geo(p));
        ASSERT_TRUE(FastPlotDB::addFastLine(FastPlotDB::routeMapName, line));
        routeId = line.getId();
        // Six minutes ahead: a mile and a half at fifteen knots, some 290 pixels.
        StaticMovingObjectSettings::getInstance()->setVectorLength(6);
    }
    void TearDown() override { RouteManager::release(); }

    void sail(double speed) {
        vessel = std::make_unique<SailingVessel>(window->client2Geo(ship), Course, speed);
        ON_CALL(source, getVessel()).WillByDefault(Return(vessel.get()));
        RouteManager* routes = RouteManager::getInstance();
        routes->setActiveRoute(routeId);
        ASSERT_TRUE(routes->updateNavigation(vessel->getOwnPosition().lastKnown(), Course, speed));
        ASSERT_EQ(routes->getNavigationState().nextWp, 1);
    }
    // The chart's pixel as a screen point.
    QPointF screen(const QPoint& p) const { return QPointF(window->mapToGlobal(p)); }
    // The screen point the ship reaches after the minutes at its speed.
    QPointF after(double minutes, double speed) const {
        return screen(window->geo2Client(vessel->getOwnPosition().lastKnown().greatCircleDestination(Course, minutes / 60.0 * speed)));
    }
    // The legs still to sail, sampled: from the ship to the next waypoint and on.
    std::vector<QPointF> legsAhead() const {
        std::vector<QPointF> points = along(screen(ship), screen(waypoints[1]));
        for (std::size_t i = 2; i < waypoints.size(); ++i)
            for (const QPointF& p : along(screen(waypoints[i - 1]), screen(waypoints[i]))) points.push_back(p);
        return points;
    }

    static constexpr double Course = 45.0;
    const std::vector<QPoint> waypoints{{60, 760}, {400, 620}, {900, 450}, {900, 120}};
    const QPoint ship{250, 670};
    NiceMock<MockChartLayerSource> source;
    std::unique_ptr<SailingVessel> vessel;
    std::int32_t routeId = -1;
};

} // namespace

// Under way the band ahead reaches as far as the vector (six minutes); at rest
// a short stretch off the bow is still kept. What lies astern and the leg
// already sailed are free.
TEST_F(ChartPlacementGuideTest, TheShipTheWayAheadAndTheRouteStillToSailAreKeptClear) {
    struct Case {
        double speed;
        double aheadKept;  // at rest: pixels along the course that are kept clear
        double aheadFree;  // and from where on they are free
    };
    const QPointF at = screen(ship);
    const auto ahead = [&](double pixels) {
        const QPointF d = after(60.0, 10.0) - at;
        return at + d * (pixels / std::hypot(d.x(), d.y()));
    };
    for (const Case& c : {Case{15.0, 0.0, 0.0}, Case{0.0, 180.0, 260.0}}) {
        SCOPED_TRACE(c.speed);
        sail(c.speed);
        const KeepClear bands = ChartPlacementGuide(*window).keepClear();
        EXPECT_TRUE(keptClear(bands, at));
        if (c.speed > 0.0) {
            const QPointF end = after(6.0, c.speed);
            ASSERT_GT(std::hypot(end.x() - at.x(), end.y() - at.y()), 250.0);
            for (const QPointF& p : along(at, end)) EXPECT_TRUE(keptClear(bands, p)) << p.x() << "," << p.y();
        } else {
            EXPECT_TRUE(keptClear(bands, ahead(c.aheadKept))) << "the bow of a ship at rest";
            EXPECT_FALSE(keptClear(bands, ahead(c.aheadFree))) << "beyond the bow";
        }
        for (const QPointF& p : legsAhead()) EXPECT_TRUE(keptClear(bands, p)) << p.x() << "," << p.y();
        EXPECT_FALSE(keptClear(bands, screen(waypoints[0]))) << "the waypoint passed";
        EXPECT_FALSE(keptClear(bands, ahead(-120.0))) << "astern";
        // The ship and the water ahead are kept clear before the route.
        KeepClear ship;
        std::copy_if(bands.begin(), bands.end(), std::back_inserter(ship),
                     [](const ClearBand& band) { return band.kind == ClearBand::OwnShip; });
        EXPECT_TRUE(keptClear(ship, at));
        EXPECT_FALSE(keptClear(ship, screen(waypoints.back()))) << "the route's last waypoint";
    }
}

// A window of the route panel's size opens in the chart off the ship, the water
// ahead and every leg still to sail; the corner farthest from the ship holds the
// route's last waypoint.
TEST_F(ChartPlacementGuideTest, AWindowOpensOffTheShipTheWayAheadAndTheRouteStillToSail) {
    sail(15.0);
    QWidget panel(window.get(), Qt::Tool);
    panel.resize(815, 270);
    ASSERT_TRUE(zelvo::platform::placeInChart(&panel));
    const QRect place = panel.frameGeometry();
    EXPECT_TRUE(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(place));
    const auto covers = [&](const QPointF& p) { return place.contains(p.toPoint()); };
    const QPointF at = screen(ship);
    const QRect shipSquare(at.toPoint() - QPoint(40, 40), QSize(80, 80));
    EXPECT_FALSE(place.intersects(shipSquare)) << "over the own ship";
    for (const QPointF& p : along(at, after(6.0, 15.0))) EXPECT_FALSE(covers(p)) << "over the water ahead";
    for (const QPointF& p : legsAhead()) EXPECT_FALSE(covers(p)) << "over the leg at " << p.x() << "," << p.y();
}

// What the navigator reads next, the leg the ship sails and the next one, is
// told apart from the legs after them, which are counted on from the next leg
// so that a window goes over the farthest first.
TEST_F(ChartPlacementGuideTest, TheLegSailedAndTheNextAreToldApartFromTheLegsAfterThem) {
    sail(15.0);
    KeepClear legs;
    for (const ClearBand& band : ChartPlacementGuide(*window).keepClear())
        if (band.kind != ClearBand::OwnShip) legs.push_back(band);
    struct Leg {
        QPoint from, to;
        ClearBand::Kind kind;
        int legsBeyond;
    };
    const Leg expected[] = {{ship, waypoints[1], ClearBand::NextLegs, 0},
                            {waypoints[1], waypoints[2], ClearBand::NextLegs, 0},
                            {waypoints[2], waypoints[3], ClearBand::Route, 0}};
    ASSERT_EQ(legs.size(), std::size(expected));
    for (std::size_t i = 0; i < legs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto near = [](const QPointF& a, const QPointF& b) {
            return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1.5;
        };
        EXPECT_TRUE(near(legs[i].from, screen(expected[i].from))) << legs[i].from.x() << "," << legs[i].from.y();
        EXPECT_TRUE(near(legs[i].to, screen(expected[i].to))) << legs[i].to.x() << "," << legs[i].to.y();
        EXPECT_EQ(legs[i].kind, expected[i].kind);
        if (expected[i].kind == ClearBand::Route) {
            EXPECT_EQ(legs[i].legsBeyond, expected[i].legsBeyond);
        }
    }
}
