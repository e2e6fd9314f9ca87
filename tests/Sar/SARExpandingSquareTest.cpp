// The expanding-square search pattern: its legs, stored values, painting, mouse
// editing and conversion into the active route.
#include "FastPlot/FastLine.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "RouteManager/RouteManager.h"
#include "RouteManager/RouteTestSupport.h"
#include "Sar/SARExpandingSquare.h"
#include "platform/SettingsStore.h"

#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace route_test;

namespace {

// Every pattern below is built around this point. At 56 degrees north a mile spans about 1.8 times
// as many degrees of longitude as of latitude, so the tests measure courses and distances along
// great circles instead of comparing degrees.
const GeoPos kDatum(56.0, 8.0);

void courseDistance(const GeoPos& a, const GeoPos& b, double& course, double& distance) {
    a.greatCircleCourseDistanceTo(b, course, distance);
}

// Gives miles, the unit of the track spacing, so a result can be scaled or compared with a spacing
// directly.
double gcDistance(const GeoPos& a, const GeoPos& b) {
    double course = 0.0;
    double distance = 0.0;
    courseDistance(a, b, course, distance);
    return distance;
}

// A pattern writes its values to the registry key when it is destroyed. Deleting the key before
// each test keeps one test's spacing, loops or datum from being read by the next. The view takes
// the longitude of its left edge, the latitude of its top edge and the scale: (8.0 - 7.8) * 2000 =
// 400 and (56.1 - 56.0) * 2000 = 200.
class SARTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelvo::platform::SettingsStore::instance().deleteKey(SARExpandingSquare::registryKey);
    }
    // 2000 pixels per degree with the datum at (400, 200).
    TestPlotView view{7.8, 56.1, 2000.0};
};

// The image must have the size of the view and the position must fall inside it, as QImage::pixel
// gives no defined result outside the image.
QRgb pixelAt(const QImage& image, const GeoPos& position, const PlotView& view) {
    const QPoint p = view.geo2Client(position);
    return image.pixel(p);
}

// The limits leave room for slightly blended colours, while the alpha test rules out the
// transparent background.
bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 && qAlpha(pixel) > 150; }

} // namespace

TEST_F(SARTest, TheTrackTurnsRightWithLegsGrowingBySpacingEveryTwoLegs) {
    // A pattern of n loops has 2 + 4n points: 5 loops give 22 and 20 give 82. Zero loops are
    // raised to one, hence 6 points for both 0 and 1.
    struct Case {
        std::uint32_t loops;
        double course;
        std::size_t points;
    } cases[] = {{0, 0.0, 6}, {1, 0.0, 6}, {2, 30.0, 10}, {5, 200.0, 22}, {20, 0.0, 82}};
    const double s = 0.5;
    for (const Case& c : cases) {
        SARExpandingSquare pattern(kDatum, s, c.loops, c.course);
        const std::vector<GeoPos>& legs = pattern.getLegs();
        ASSERT_EQ(legs.size(), c.points) << c.loops;
        EXPECT_TRUE(legs[0] == kDatum);
        // Read back from the pattern rather than taken from the case, because 0 asked loops become
        // 1 and the sums below need the real number.
        const std::uint32_t n = pattern.getLoops();
        double previousCourse = 0.0;
        for (std::size_t i = 1; i < legs.size(); ++i) {
            double course = 0.0;
            double distance = 0.0;
            // The tolerance grows with the leg number, from 0.002 at leg 1 to 0.162 at leg 81,
            // whose own length is 41 * 0.5 = 20.5 miles.
            courseDistance(legs[i - 1], legs[i], course, distance);
            // Lengths s, s, 2s, 2s, 3s, ...: leg i has (i + 1) / 2 spacings.
            EXPECT_NEAR(distance, s * static_cast<double>((i + 1) / 2), 0.002 * i) << "loops " << n << " leg " << i;
            // The first leg has none before it, so it is held against the approach course itself.
            // For the later ones std::remainder folds the difference around zero: a turn from 270
            // to 0 gives 0 - 270 - 90 = -360, which counts as no error.
            if (i == 1) {
                EXPECT_NEAR(course, c.course, 0.01);
            } else {
                // Every turn is to the right by 90 degrees.
                EXPECT_NEAR(std::remainder(course - previousCourse - 90.0, 360.0), 0.0, 0.5) << "leg " << i;
            }
            previousCourse = course;
        }
        // The last point lies (n + 1)s ahead and ns to the left.
        double course = 0.0;
        double distance = 0.0;
        courseDistance(kDatum, legs.back(), course, distance);
        // Splits the straight way from the datum into a part along the approach course and a part
        // across it. For two loops, in spacings, the odd legs add up to 1 - 2 + 3 - 4 + 5 = 3
        // ahead and the even ones to 1 - 2 + 3 - 4 = -2 to the right, that is n + 1 and -n.
        const double ahead = distance * std::cos((course - c.course) * M_PI / 180.0);
        const double right = distance * std::sin((course - c.course) * M_PI / 180.0);
        EXPECT_NEAR(ahead, (n + 1) * s, 0.02 * n) << n;
        EXPECT_NEAR(right, -static_cast<double>(n) * s, 0.02 * n) << n;
    }
    // With course 0 the first leg runs north and the second east.
    SARExpandingSquare north(kDatum, 1.0, 1, 0.0);
    const std::vector<GeoPos>& legs = north.getLegs();
    EXPECT_GT(legs[1].getLat(), kDatum.getLat());
    EXPECT_NEAR(legs[1].getLon(), kDatum.getLon(), 1e-9);
    EXPECT_GT(legs[2].getLon(), legs[1].getLon());
    // Latitude gets a wider tolerance than longitude did above, as a great circle that sets out
    // due east does not stay on its parallel.
    EXPECT_NEAR(legs[2].getLat(), legs[1].getLat(), 1e-4);
}

TEST_F(SARTest, HandlesLieOnTheCompassPointsAndAheadOnTheApproachCourse) {
    SARExpandingSquare pattern(kDatum, 1.0, 3, 45.0);
    // The handles stand at sqrt(2) * spacing * loops, here about 4.24 miles, and the approach
    // handle a third farther out at about 5.66. The 45 degree course turns only the approach
    // handle; the other four keep to the compass points.
    const double extent = std::sqrt(2.0) * 3.0;
    const struct {
        const GeoPos& handle;
        double course;
        double distance;
    } handles[] = {{pattern.getNorthHandle(), 0.0, extent},
                   {pattern.getSouthHandle(), 180.0, extent},
                   {pattern.getEastHandle(), 90.0, extent},
                   {pattern.getWestHandle(), 270.0, extent},
                   {pattern.getApproachHandle(), 45.0, extent * 1.3333}};
    for (const auto& h : handles) {
        double course = 0.0;
        double distance = 0.0;
        courseDistance(kDatum, h.handle, course, distance);
        EXPECT_NEAR(distance, h.distance, 1e-6) << h.course;
        // Folding the difference lets a course just below 360 pass for the north handle's 0.
        EXPECT_NEAR(std::remainder(course - h.course, 360.0), 0.0, 1e-6) << h.course;
    }
}

TEST_F(SARTest, StoredValuesAreLimitedWhenRead) {
    // Spacing is cut at 100, loops are kept within 1 to 20, and courses are wrapped into one turn:
    // -90 becomes 270 and 450 becomes 90. A stored -1 comes out as 20 and not as 1, as a negative
    // number does when taken as unsigned before the upper limit is applied.
    struct Case {
        const char* what;
        double spacing;
        double course;
        int loops;
        double readSpacing;
        double readCourse;
        std::uint32_t readLoops;
    } cases[] = {
        {"in range", 2.5, 120.0, 7, 2.5, 120.0, 7},
        {"loops 0", 2.5, 0.0, 0, 2.5, 0.0, 1},
        {"loops 25", 2.5, 0.0, 25, 2.5, 0.0, 20},
        {"loops -1", 2.5, 0.0, -1, 2.5, 0.0, 20},
        {"spacing 150", 150.0, 0.0, 3, 100.0, 0.0, 3},
        {"course -90", 1.0, -90.0, 3, 1.0, 270.0, 3},
        {"course 450", 1.0, 450.0, 3, 1.0, 90.0, 3},
    };
    const char* key = SARExpandingSquare::registryKey;
    for (const Case& c : cases) {
        // All three values are written anew in each round, before the pattern is made, because the
        // pattern of the round before has overwritten them in its destructor.
        writeRegistryDouble(key, "track spacing", c.spacing);
        writeRegistryDouble(key, "approach course", c.course);
        writeRegistryInt(key, "loops", c.loops);
        SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
        pattern.readFromRegistry();
        EXPECT_DOUBLE_EQ(pattern.getTrackSpacing(), c.readSpacing) << c.what;
        EXPECT_DOUBLE_EQ(pattern.getApproachCourse(), c.readCourse) << c.what;
        EXPECT_EQ(pattern.getLoops(), c.readLoops) << c.what;
        // The number of points follows the loops just read, so reading must also rebuild the legs.
        EXPECT_EQ(pattern.getLegs().size(), 2 + 4 * c.readLoops) << c.what;
        // The destructor stores the limited values.
    }
    int loops = 0;
    ASSERT_TRUE(readRegistryInt(key, "loops", loops));
    EXPECT_EQ(loops, 3);
}

TEST_F(SARTest, TheDatumIsReadOnlyWhenBothCoordinatesAreStored) {
    const char* key = SARExpandingSquare::registryKey;
    writeRegistryDouble(key, "lat", 55.5);
    {
        // The inner block ends this pattern's life before the second half of the test, which
        // depends on the values its destructor stores.
        SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
        pattern.readFromRegistry();
        EXPECT_TRUE(pattern.getDatum() == kDatum);
        EXPECT_DOUBLE_EQ(pattern.getTrackSpacing(), 1.0);  // nothing else stored
        EXPECT_EQ(pattern.getLoops(), 2u);
    }
    // The destructor wrote the values; with both coordinates the datum is read.
    writeRegistryDouble(key, "lat", 55.5);
    writeRegistryDouble(key, "lon", 10.25);
    // Built with spacing 3 and 4 loops on purpose: the 1.0 and 2 expected below can then only come
    // from the registry, where the first pattern left them.
    SARExpandingSquare pattern(kDatum, 3.0, 4, 10.0);
    pattern.readFromRegistry();
    EXPECT_DOUBLE_EQ(pattern.getDatum().getLat(), 55.5);
    EXPECT_DOUBLE_EQ(pattern.getDatum().getLon(), 10.25);
    EXPECT_DOUBLE_EQ(pattern.getTrackSpacing(), 1.0);
    EXPECT_EQ(pattern.getLoops(), 2u);
    EXPECT_TRUE(pattern.getLegs()[0] == pattern.getDatum());
}

TEST_F(SARTest, PaintsTheTrackAndTheHandlesOnlyWhileBeingEdited) {
    SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
    // Half a mile north of the datum, in the middle of the one-mile first leg. With two loops the
    // track reaches 2 miles east and 3 miles ahead, while the east handle lies at 2.83 and the
    // approach handle at 3.77 miles, so no leg can colour the handle pixels tested below.
    const GeoPos midFirstLeg = kDatum.greatCircleDestination(0.0, 0.5);
    for (const bool edited : {false, true}) {
        pattern.setBeingEdited(edited);
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The painter lives in a block of its own so that painting has ended before the image
            // is read.
            QPainter painter(&image);
            pattern.paintLegs(painter, view);
        }
        EXPECT_TRUE(isRed(pixelAt(image, midFirstLeg, view))) << edited;
        EXPECT_EQ(qAlpha(pixelAt(image, midFirstLeg, view)), 255) << edited;
        // The east handle lies outside the track; its square is filled only
        // while the pattern is being edited.
        EXPECT_EQ(isRed(pixelAt(image, pattern.getEastHandle(), view)), edited);
        EXPECT_EQ(isRed(pixelAt(image, pattern.getApproachHandle(), view)), edited);
    }
}

// An edit takes a fixed order of calls: mouseMovingAt finds the handle under the pointer,
// leftMouseButtonDraggedFrom grips it, leftMouseButtonDraggingAt follows the pointer and
// leftMouseButtonDraggedTo finishes and returns to idle. Each answers whether it used the event,
// so false means the pattern was left alone.
TEST_F(SARTest, DraggingTheHandlesChangesDatumSpacingAndCourse) {
    SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
    // A copy, because the handle itself moves away as soon as the drag changes the spacing.
    const GeoPos east = pattern.getEastHandle();
    // Not being edited (or without a chart window) nothing is used.
    EXPECT_FALSE(pattern.mouseMovingAt(east, &view));
    EXPECT_FALSE(pattern.leftMouseButtonDraggedFrom(east, &view));
    pattern.setBeingEdited(true);
    EXPECT_FALSE(pattern.mouseMovingAt(east, nullptr));

    // Twice the east handle's distance doubles the spacing.
    ASSERT_TRUE(pattern.mouseMovingAt(east, &view));
    EXPECT_EQ(pattern.getEditState(), SARPattern::EditHandleUnderPointer);
    EXPECT_EQ(pattern.getHandle(), SARExpandingSquare::HandleEastWest);
    EXPECT_EQ(pattern.getCursorId(), SARExpandingSquare::CursorEastWest);
    ASSERT_TRUE(pattern.leftMouseButtonDraggedFrom(east, &view));
    EXPECT_EQ(pattern.getEditState(), SARPattern::EditDragging);
    // Moving over another handle while dragging does not change the grip.
    EXPECT_FALSE(pattern.mouseMovingAt(kDatum, &view));
    // The handle distance is sqrt(2) * loops * spacing, so at 2 loops twice 2.83 miles is 5.66,
    // and 5.66 / 2.83 gives the new spacing of 2.
    const GeoPos twice = kDatum.greatCircleDestination(90.0, 2.0 * gcDistance(kDatum, east));
    ASSERT_TRUE(pattern.leftMouseButtonDraggedTo(twice, &view));
    EXPECT_NEAR(pattern.getTrackSpacing(), 2.0, 1e-9);
    EXPECT_EQ(pattern.getEditState(), SARPattern::EditIdle);
    EXPECT_EQ(pattern.getHandle(), SARExpandingSquare::HandleNone);
    // The first leg is one spacing long, which shows that the legs were rebuilt along with the
    // value.
    EXPECT_NEAR(gcDistance(pattern.getLegs()[0], pattern.getLegs()[1]), 2.0, 1e-6);

    // The approach handle turns the pattern.
    const GeoPos approach = pattern.getApproachHandle();
    ASSERT_TRUE(pattern.mouseMovingAt(approach, &view));
    EXPECT_EQ(pattern.getCursorId(), SARExpandingSquare::CursorApproach);
    ASSERT_TRUE(pattern.leftMouseButtonDraggedFrom(approach, &view));
    // The course already follows the pointer during the drag, 60 here, and the release then sets
    // the final 75. Both points lie 3 miles from the datum, not at the handle's own distance,
    // since the course depends on direction alone.
    ASSERT_TRUE(pattern.leftMouseButtonDraggingAt(kDatum.greatCircleDestination(60.0, 3.0), &view));
    EXPECT_NEAR(pattern.getApproachCourse(), 60.0, 1e-6);
    ASSERT_TRUE(pattern.leftMouseButtonDraggedTo(kDatum.greatCircleDestination(75.0, 3.0), &view));
    EXPECT_NEAR(pattern.getApproachCourse(), 75.0, 1e-6);

    // The datum handle moves the whole pattern; the datum wins over handles that
    // lie as near.
    ASSERT_TRUE(pattern.mouseMovingAt(kDatum, &view));
    EXPECT_EQ(pattern.getCursorId(), SARExpandingSquare::CursorDatum);
    ASSERT_TRUE(pattern.leftMouseButtonDraggedFrom(kDatum, &view));
    const GeoPos moved(56.02, 8.03);
    ASSERT_TRUE(pattern.leftMouseButtonDraggedTo(moved, &view));
    // Compared exactly: the datum takes over the pointer's position itself, not one rounded to a
    // pixel.
    EXPECT_TRUE(pattern.getDatum() == moved);
    EXPECT_TRUE(pattern.getLegs()[0] == moved);

    // The north handle and a press away from every handle.
    ASSERT_TRUE(pattern.mouseMovingAt(pattern.getSouthHandle(), &view));
    EXPECT_EQ(pattern.getCursorId(), SARExpandingSquare::CursorNorthSouth);
    // Leaving the south handle found just before must clear the grip. The press and the drag that
    // follow then find nothing to hold, and the datum stays where it was moved.
    EXPECT_FALSE(pattern.mouseMovingAt(GeoPos(55.5, 7.9), &view));
    EXPECT_EQ(pattern.getEditState(), SARPattern::EditIdle);
    EXPECT_FALSE(pattern.leftMouseButtonDraggedFrom(GeoPos(55.5, 7.9), &view));
    EXPECT_FALSE(pattern.leftMouseButtonDraggingAt(GeoPos(55.5, 7.9), &view));
    EXPECT_TRUE(pattern.getDatum() == moved);
}

TEST_F(SARTest, WithoutAHandleTheCursorIsTheChartCursor) {
    SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
    // Types 0 and 1 have cursors of their own, while 2 and 7 share 245. The pattern is made once
    // and the setting changes between the calls, so getCursorId has to look it up each time.
    const struct {
        int type;
        int cursor;
    } cases[] = {{0, 272}, {1, 167}, {2, 245}, {7, 245}};
    for (const auto& c : cases) {
        KernalSettings::getInstance()->setMapCursorType(c.type);
        EXPECT_EQ(pattern.getCursorId(), c.cursor) << c.type;
    }
}

TEST_F(SARTest, BecomesTheActiveRouteReplacingTheEarlierSearchRoute) {
    startFresh();
    RouteManager* manager = RouteManager::getInstance();
    // Another route is active beforehand, so the test shows both that the search route takes over
    // and that an ordinary route survives the replacing.
    const std::int32_t other = addRoute({{57.0, 9.0}, {57.1, 9.0}}, "Hjem");
    manager->setActiveRoute(other);

    SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
    ASSERT_TRUE(pattern.makeActiveRoute());
    const std::int32_t first = manager->getActiveRoute();
    ASSERT_NE(first, other);
    std::string name;
    ASSERT_TRUE(manager->getRouteName(first, name));
    EXPECT_EQ(name, "~ SAR ~");
    std::unique_ptr<FastLine> line = manager->getRouteLine(first);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getLineType(), LINE_TYPE_ROUTE);
    const std::vector<GeoPos>& legs = pattern.getLegs();
    ASSERT_EQ(line->getNumberOfPoints(), static_cast<int>(legs.size()));
    for (int i = 0; i < line->getNumberOfPoints(); ++i) {
        EXPECT_NEAR(line->getPointPos(i).getLat(), legs[static_cast<std::size_t>(i)].getLat(), 1e-9);
        EXPECT_NEAR(line->getPointPos(i).getLon(), legs[static_cast<std::size_t>(i)].getLon(), 1e-9);
    }
    // The search starts at the datum.
    EXPECT_EQ(manager->getNavigationState().nextWp, 0);
    // The vessel is 0.8 mile south of the datum and only 0.2 mile from the leg between points 3
    // and 4, yet waypoint 0 must remain the next one.
    ASSERT_TRUE(manager->updateNavigation(kDatum.greatCircleDestination(180.0, 0.8), 0.0, 8.0));
    EXPECT_EQ(manager->getNavigationState().nextWp, 0);

    // Converting again replaces it.
    ASSERT_TRUE(pattern.makeActiveRoute());
    const std::int32_t second = manager->getActiveRoute();
    EXPECT_NE(second, first);
    // The earlier search route is gone from the store, not just inactive; "Hjem" and the new one
    // make two.
    EXPECT_EQ(manager->getRouteLine(first), nullptr);
    EXPECT_EQ(manager->getRoutes().size(), 2u);

    // A search route the navigator renamed is kept.
    ASSERT_TRUE(manager->setRouteName(second, "Søgning 1"));
    ASSERT_TRUE(pattern.makeActiveRoute());
    const std::vector<RouteEntry> routes = manager->getRoutes();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].routeName, "Hjem");
    EXPECT_EQ(routes[1].routeName, "Søgning 1");
    EXPECT_EQ(routes[2].routeName, "~ SAR ~");
    EXPECT_EQ(manager->getActiveRoute(), routes[2].routeId);
}

// Converted while the vessel is off the datum, nearer to some later turning point,
// the search still starts at the datum and sails every leg in order, whatever
// direction was sailed on the route before.
TEST(SARRouteTest, StartsAtTheDatumAndSailsEveryLegFromAnywhere) {
    for (const double milesOff : {2.0, 5.0}) {
        SCOPED_TRACE(milesOff);
        startFresh();
        RouteManager* manager = RouteManager::getInstance();
        // Set before the conversion, which has to undo it; sailed backwards, the order expected at
        // the end could not come out.
        manager->setSailBackwards(true);
        SARExpandingSquare pattern(kDatum, 1.0, 2, 0.0);
        const std::vector<GeoPos> legs = pattern.getLegs();
        ASSERT_EQ(legs.size(), 10u);
        ASSERT_TRUE(pattern.makeActiveRoute());

        // Southwest of the datum. At 2 miles the vessel is about 0.6 mile from turning point 4,
        // and at 5 miles point 8 is the nearest, so a start at the closest waypoint would skip
        // legs.
        GeoPos vessel = kDatum.greatCircleDestination(225.0, milesOff);
        std::vector<int> sailedTo;
        // The legs add up to 25 miles, and with the way to the datum that is about 300 steps of a
        // tenth of a mile. The limit of 2000 only ends the loop if the route never does.
        for (int step = 0; step < 2000; ++step) {
            double course = 0.0, distance = 0.0;
            if (!manager->updateNavigation(vessel, 0.0, 8.0)) break;
            const RouteNavigationState s = manager->getNavigationState();
            // Notes a waypoint only when it changes, so each appears once and any step back would
            // show as an extra entry.
            if (sailedTo.empty() || sailedTo.back() != s.nextWp) sailedTo.push_back(s.nextWp);
            // Steer for the next waypoint, a tenth of a mile a step.
            vessel.rhumbCourseDistanceTo(s.nextWpPos, course, distance);
            vessel = vessel.rhumbDestination(course, std::min(0.1, distance));
        }
        EXPECT_TRUE(manager->getNavigationState().routeEnded);
        EXPECT_EQ(sailedTo, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

namespace {

// All of the search track, leg by leg in order, each leg a line of its own
// with square caps.
QImage wholeTrack(SARExpandingSquare& pattern, const PlotView& view) {
    const QRect client = view.getClientRect();
    QImage image(client.width(), client.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(255, 0, 0, 255), 3);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const std::vector<GeoPos>& legs = pattern.getLegs();
    for (std::size_t i = 1; i < legs.size(); ++i)
        painter.drawLine(QLineF(QPointF(view.geo2Client(legs[i - 1])), QPointF(view.geo2Client(legs[i]))));
    return image;
}

QImage paintedTrack(SARExpandingSquare& pattern, const PlotView& view) {
    const QRect client = view.getClientRect();
    // Same size, format and antialiasing as in wholeTrack, which leaves the choice of legs as the
    // only possible source of a difference.
    QImage image(client.width(), client.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    pattern.paintLegs(painter, view);
    return image;
}

// A paint device that keeps the segments of the lines handed to it.
class SegmentRecorder : public QPaintDevice {
public:
    // The engine keeps a reference to segments, which is declared earlier and therefore exists
    // before the engine is built.
    explicit SegmentRecorder(QSize size) : size(size), engine(segments) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    std::vector<QLineF> segments;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        // The scale alone stands for a device pixel ratio of 1, so recorded coordinates are plain
        // view pixels.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Lines need no override of their own: the base class passes them on as polygons or paths,
        // and both are recorded below.
        explicit Engine(std::vector<QLineF>& segments) : segments(segments) {}
        // QPainter becomes active only if this gives true.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }
        void drawPath(const QPainterPath& path) override {
            // A move starts a new part of the path, so no segment leads to it: move A, line B,
            // move C, line D records AB and CD, but not BC.
            for (int i = 1; i < path.elementCount(); ++i)
                if (!path.elementAt(i).isMoveTo())
                    segments.emplace_back(QPointF(path.elementAt(i - 1)), QPointF(path.elementAt(i)));
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
            // Records count - 1 segments without a closing edge, as fits an open line; the mode is
            // not looked at.
            for (int i = 1; i < count; ++i) segments.emplace_back(points[i - 1], points[i]);
        }
        void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
            for (int i = 1; i < count; ++i) segments.emplace_back(QPointF(points[i - 1]), QPointF(points[i]));
        }

    private:
        std::vector<QLineF>& segments;
    };
    QSize size;
    // Mutable because the const paintEngine has to hand out a pointer to a changeable engine.
    mutable Engine engine;
};

bool comesInto(const QLineF& segment, const QRectF& rect) {
    // Both tests are needed: a segment wholly inside crosses no side, and one that passes right
    // through has neither end inside.
    if (rect.contains(segment.p1()) || rect.contains(segment.p2())) return true;
    const QLineF sides[] = {{rect.topLeft(), rect.topRight()},
                            {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()},
                            {rect.bottomLeft(), rect.topLeft()}};
    return std::any_of(std::begin(sides), std::end(sides),
                       [&](const QLineF& side) { return segment.intersects(side, nullptr) == QLineF::BoundedIntersection; });
}

} // namespace

// Of a track far larger than the view only the legs near the view are drawn,
// yet the view shows the very pixels of the whole track: at scales where the
// pattern fills a few pixels, the view, or reaches far beyond it, and with the
// view on one edge of the pattern.
TEST_F(SARTest, TheViewShowsThePixelsOfTheWholeTrack) {
    // In this linear view a spacing of 0.1 mile is 0.1 / 60 degree of latitude: 35 pixels at 21000
    // pixels per degree, 3.5 at 2100 and less than a tenth of a pixel at 40.
    struct Case {
        const char* name;
        double spacing;
        std::uint32_t loops;
        double pixelsPerDegree;
        // The datum's pixel in the 800 x 600 view.
        QPointF datumAt;
        double course;
    } cases[] = {
        {"all of it in a few pixels", 0.1, 20, 40.0, {400.5, 300.5}, 0.0},
        {"all of it in the view, legs a few pixels apart", 0.1, 20, 2100.0, {400.0, 300.0}, 0.0},
        {"legs 35 pixels apart, reaching beyond the view", 0.1, 20, 21000.0, {400.0, 300.0}, 0.0},
        {"the view on the pattern's edge", 0.1, 20, 21000.0, {-300.0, 900.0}, 0.0},
        {"a wide pattern, most legs beyond", 1.0, 20, 21000.0, {150.0, 420.0}, 0.0},
        {"the datum far off the view", 0.5, 12, 21000.0, {-1500.0, 300.0}, 0.0},
        {"turned, legs crossing the view's edges aslant", 0.3, 20, 21000.0, {410.25, 290.75}, 33.0},
        {"turned, all of it in the view", 0.2, 8, 2100.0, {410.25, 290.75}, 250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SARExpandingSquare pattern(kDatum, c.spacing, c.loops, c.course);
        // Turns the wanted datum pixel into the view's corner. Pixel rows count downwards, so y is
        // added to the latitude: a datum at row 900 puts the top edge 900 / 21000 degree north of
        // it.
        const TestPlotView view(kDatum.getLon() - c.datumAt.x() / c.pixelsPerDegree,
                                kDatum.getLat() + c.datumAt.y() / c.pixelsPerDegree, c.pixelsPerDegree);
        const QImage whole = wholeTrack(pattern, view);
        ASSERT_FALSE(whole.isNull());
        // Counts the marked pixels first, because two empty images would also agree and prove
        // nothing.
        int red = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) red += qAlpha(whole.pixel(x, y)) > 0;
        ASSERT_GT(red, 0) << "the case shows some of the track";
        const QImage painted = paintedTrack(pattern, view);
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) differing += whole.pixel(x, y) != painted.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A pattern of 100 loops at 1:20,000 reaches thousands of pixels beyond the
// view: the painter gets only the legs that come near the view and those that
// join them there.
TEST_F(SARTest, OnlyTheLegsNearTheViewGoToThePainter) {
    SARExpandingSquare pattern(kDatum, 0.1, 100, 0.0);
    // Puts the datum at pixel (400, 300), the middle of the view.
    const TestPlotView view(kDatum.getLon() - 400.0 / 21000.0, kDatum.getLat() + 300.0 / 21000.0, 21000.0);
    SegmentRecorder recorder(QSize(800, 600));
    {
        QPainter painter(&recorder);
        painter.setRenderHint(QPainter::Antialiasing, true);
        pattern.paintLegs(painter, view);
    }
    // Without this check a painter that drew nothing would pass, as no far segment would be found.
    ASSERT_FALSE(recorder.segments.empty());
    // The margin of 10 pixels counts legs just outside the edge as near, since the width of the
    // pen can bring them into view.
    const QRectF near = QRectF(view.getClientRect()).adjusted(-10.0, -10.0, 10.0, 10.0);
    std::vector<QLineF> nearView, others;
    for (const QLineF& segment : recorder.segments) (comesInto(segment, near) ? nearView : others).push_back(segment);
    EXPECT_FALSE(nearView.empty());
    // Accepts the leg directly before a near one, which ends where that one starts, and the leg
    // directly after it. A leg two joints away counts as far.
    const auto joinsOneNearTheView = [&](const QLineF& segment) {
        return std::any_of(nearView.begin(), nearView.end(), [&](const QLineF& n) {
            return n.p1() == segment.p2() || n.p2() == segment.p1();
        });
    };
    const auto far = std::count_if(others.begin(), others.end(), [&](const QLineF& s) { return !joinsOneNearTheView(s); });
    EXPECT_EQ(far, 0) << "of " << recorder.segments.size() << " segments";
}
