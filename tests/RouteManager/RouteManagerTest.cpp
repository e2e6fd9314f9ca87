// The route manager's settings, drawing objects and route operations.
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/RouteDrawing.h"
#include "Registry/Registry.h"
#include "RouteManager/RouteManager.h"
#include "RouteTestSupport.h"
#include "Vector2D/PlotAlpha.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace route_test;

namespace {

// Drives the single route manager through its public calls and checks settings and their registry
// storage, cached drawing objects, painting, and the naming, deleting and reversing of routes.
// Each test starts from startFresh() and a newly fetched instance; tests that release or restart
// the manager fetch it again instead of going on with the member pointer. A line from
// getRouteLine() is a working copy: the tests store their edits with FastPlotDB::updateFastLine
// and load the line again after the manager has changed the route.
class RouteManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        startFresh();
        manager = RouteManager::getInstance();
    }
    RouteManager* manager = nullptr;
};

// Style and width are compared as plain codes, so the defaults can be written as the numbers they
// have in the settings. The result is one bool, so a failure does not tell which of the three
// parts differed.
bool sameAttributes(const UserLineAttributes& a, int style, int width, ColorRGBA colour) {
    return a.getLineStyle() == style && a.getWidthCode() == width && a.getColour() == colour;
}

} // namespace

TEST_F(RouteManagerTest, DefaultsWhenNothingIsStored) {
    EXPECT_TRUE(manager->getShowWpNumber());
    EXPECT_TRUE(manager->getShowDirDist());
    EXPECT_DOUBLE_EQ(manager->getWpAlarmDist(), 0.5);
    EXPECT_TRUE(manager->getShowWpAlarmDist());
    EXPECT_TRUE(manager->getShowNextWpLine());
    EXPECT_DOUBLE_EQ(manager->getXteLimit(), 0.33);
    EXPECT_TRUE(manager->getShowXteLimits());
    // RGB() keeps red in the lowest byte, so 255 is pure red. The brush test further down expects
    // the same default as QColor(255, 0, 0).
    EXPECT_EQ(manager->getDirDistFontColor(), 255u);
    EXPECT_STREQ(manager->getDirDistLogFont().lfFaceName, "Arial");
    EXPECT_EQ(manager->getDirDistLogFont().lfHeight, defaultRegistryFont().lfHeight);
    EXPECT_TRUE(manager->getShowRouteGraph());
    EXPECT_FALSE(manager->getShowEta());
    EXPECT_EQ(manager->getAutoPilotSource(), 0);
    EXPECT_EQ(manager->getDirDistLabelSize(), 30);
    EXPECT_TRUE(sameAttributes(manager->getWpAlarmDistAttributes(), 2, 1, ColorRGBA(70, 70, 255, 255)));
    EXPECT_TRUE(sameAttributes(manager->getNextWpLineAttributes(), 0, 0, ColorRGBA(255, 0, 0, 127)));
    EXPECT_TRUE(sameAttributes(manager->getPortXteLimitAttributes(), 1, 1, ColorRGBA(240, 0, 0, 255)));
    EXPECT_TRUE(sameAttributes(manager->getStbXteLimitAttributes(), 1, 1, ColorRGBA(96, 196, 0, 255)));
    const RouteNavigationState s = manager->getNavigationState();
    // None is -1 because 0 is a valid waypoint index.
    EXPECT_EQ(s.activeRoute, -1);
    EXPECT_EQ(s.nextWp, -1);
    EXPECT_FALSE(s.dataValid);
    EXPECT_FALSE(s.sailBackwards);
}

// Runs the same cycle for every row: not set after a fresh start, set after the setter, still set
// in a new manager. A new setting needs one more row, with a value that differs from its default.
TEST_F(RouteManagerTest, EverySettingIsWrittenAtOnceAndReadBackAfterARestart) {
    struct Setting {
        // Names the row in failure messages only; the loop does not read the registry by it.
        const char* value;
        std::function<void(RouteManager&)> set;
        std::function<bool(RouteManager&)> isSet;
    };
    // Starts from the default font and changes face and height, the two fields the font row
    // compares.
    LogFont font = defaultRegistryFont();
    std::strcpy(font.lfFaceName, "Liberation Serif");
    font.lfHeight = -22;
    // Differs from the defaults of all four line settings, so one value serves all four rows. The
    // four colour parts are distinct, so a swapped channel would show. The lambdas hold this and
    // the font by reference, so both must outlive the table.
    const UserLineAttributes wide(UserLineAttributes::DashDotDot, UserLineAttributes::Thick, ColorRGBA(1, 2, 3, 4));
    const Setting settings[] = {
        {"show wp number", [](RouteManager& m) { m.setShowWpNumber(false); }, [](RouteManager& m) { return !m.getShowWpNumber(); }},
        {"show dir / dist", [](RouteManager& m) { m.setShowDirDist(false); }, [](RouteManager& m) { return !m.getShowDirDist(); }},
        {"wp alarm dist", [](RouteManager& m) { m.setWpAlarmDist(0.25); }, [](RouteManager& m) { return m.getWpAlarmDist() == 0.25; }},
        {"show wp alarm dist", [](RouteManager& m) { m.setShowWpAlarmDist(false); }, [](RouteManager& m) { return !m.getShowWpAlarmDist(); }},
        {"show next wp line", [](RouteManager& m) { m.setShowNextWpLine(false); }, [](RouteManager& m) { return !m.getShowNextWpLine(); }},
        {"xte limit", [](RouteManager& m) { m.setXteLimit(1.75); }, [](RouteManager& m) { return m.getXteLimit() == 1.75; }},
        {"show xte limits", [](RouteManager& m) { m.setShowXteLimits(false); }, [](RouteManager& m) { return !m.getShowXteLimits(); }},
        {"dir / dist font", [&](RouteManager& m) { m.setDirDistLogFont(font); },
         [](RouteManager& m) { return m.getDirDistLogFont().lfHeight == -22 && std::strcmp(m.getDirDistLogFont().lfFaceName, "Liberation Serif") == 0; }},
        {"dir / dist font color", [](RouteManager& m) { m.setDirDistFontColor(RGB(10, 20, 30)); },
         [](RouteManager& m) { return m.getDirDistFontColor() == RGB(10, 20, 30); }},
        {"show route graph", [](RouteManager& m) { m.setShowRouteGraph(false); }, [](RouteManager& m) { return !m.getShowRouteGraph(); }},
        {"show eta", [](RouteManager& m) { m.setShowEta(true); }, [](RouteManager& m) { return m.getShowEta(); }},
        {"auto pilot source", [](RouteManager& m) { m.setAutoPilotSource(4); }, [](RouteManager& m) { return m.getAutoPilotSource() == 4; }},
        {"wp alarm dist line attr", [&](RouteManager& m) { m.setWpAlarmDistAttributes(wide); },
         [&](RouteManager& m) { return m.getWpAlarmDistAttributes() == wide; }},
        {"next wp line attr", [&](RouteManager& m) { m.setNextWpLineAttributes(wide); },
         [&](RouteManager& m) { return m.getNextWpLineAttributes() == wide; }},
        {"port xte limit pen attr", [&](RouteManager& m) { m.setPortXteLimitAttributes(wide); },
         [&](RouteManager& m) { return m.getPortXteLimitAttributes() == wide; }},
        {"stb xte limit pen attr", [&](RouteManager& m) { m.setStbXteLimitAttributes(wide); },
         [&](RouteManager& m) { return m.getStbXteLimitAttributes() == wide; }},
    };
    for (const Setting& setting : settings) {
        // A fresh start for each row keeps a value stored by an earlier row from reaching this
        // one.
        startFresh();
        RouteManager* m = RouteManager::getInstance();
        // Without this check a row whose test value equals the default would pass even if its
        // setter did nothing. The alarm distance, for example, goes from 0.5 to 0.25.
        ASSERT_FALSE(setting.isSet(*m)) << setting.value;
        setting.set(*m);
        ASSERT_TRUE(setting.isSet(*m)) << setting.value;
        // Written at once: a manager started from the registry (no exit save in
        // between) sees it.
        RouteManager::release();
        EXPECT_TRUE(setting.isSet(*RouteManager::getInstance())) << setting.value;
    }
    // Numbers are kept as text.
    RouteManager::getInstance()->setXteLimit(1.75);
    std::string text;
    ASSERT_TRUE(readRegistryString(RouteManager::registryKey, "xte limit", text));
    // The text is compared exactly, so the six decimals are part of the stored form: 1.75 must
    // read 1.750000.
    EXPECT_EQ(text, "1.750000");
}

TEST_F(RouteManagerTest, AStoredAutoPilotSourceOutsideOneToFiveReadsAsNone) {
    // Takes both ends of the range, 1 and 5, and values just outside it: 0 and 6, with -1 for a
    // negative number.
    const struct {
        int stored;
        int read;
    } cases[] = {{6, 0}, {-1, 0}, {0, 0}, {1, 1}, {5, 5}};
    for (const auto& c : cases) {
        // Writes past the setter to get an out-of-range number into the registry; the restart then
        // makes a manager load it.
        ASSERT_TRUE(writeRegistryInt(RouteManager::registryKey, "auto pilot source", c.stored));
        EXPECT_EQ(restartManager()->getAutoPilotSource(), c.read) << c.stored;
    }
}

TEST_F(RouteManagerTest, CachedDrawingObjectsAreRebuiltOnlyAfterTheirSettingChanges) {
    // Copies the pen, so these values do not depend on the manager's own object, which a later
    // setter may cause to be rebuilt.
    const QPen first = *manager->getPortXteLimitPen();
    EXPECT_EQ(first.style(), Qt::DashLine);
    // The width code is not the width: the default code 1 gives a pen 3 wide, and Thick below
    // gives 5.
    EXPECT_EQ(first.widthF(), 3.0);
    EXPECT_EQ(first.color().red(), 240);
    // The stored colour has alpha 255, but the pen is expected to carry the current plot alpha
    // instead.
    EXPECT_EQ(first.color().alpha(), currentPlotAlpha());
    // Compares addresses, not pens: two calls with no change between them must return the same
    // object.
    EXPECT_EQ(manager->getPortXteLimitPen(), manager->getPortXteLimitPen());

    manager->setPortXteLimitAttributes(UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Thick, ColorRGBA(0, 0, 200, 255)));
    // Fetched again after the setter, since a pointer taken before it need not refer to the
    // current pen.
    const QPen* changed = manager->getPortXteLimitPen();
    EXPECT_EQ(changed->style(), Qt::DotLine);
    EXPECT_EQ(changed->widthF(), 5.0);
    EXPECT_EQ(changed->color().blue(), 200);
    // The other pens are not touched.
    EXPECT_EQ(manager->getStbXteLimitPen()->color().green(), 196);

    EXPECT_EQ(manager->getDirDistBrush()->color(), QColor(255, 0, 0, 255));
    manager->setDirDistFontColor(RGB(0, 128, 0));
    EXPECT_EQ(manager->getDirDistBrush()->color(), QColor(0, 128, 0, 255));

    LogFont font = manager->getDirDistLogFont();
    font.lfHeight = -31;
    manager->setDirDistLogFont(font);
    // The pixel size is the height without its sign, so -31 gives 31. Only the height was changed
    // in the copied font, so the family must still be Arial.
    EXPECT_EQ(manager->getDirDistFont()->pixelSize(), 31);
    EXPECT_EQ(manager->getDirDistFont()->family(), QString("Arial"));
    font.lfHeight = 27;  // a cell height: its size counts the same
    manager->setDirDistLogFont(font);
    EXPECT_EQ(manager->getDirDistFont()->pixelSize(), 27);
}

TEST_F(RouteManagerTest, TheLinePaintingSeesTheActiveRouteAndTheSettings) {
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.0}});
    const std::int32_t other = addRoute({{57.0, 8.0}, {57.1, 8.0}});
    manager->setActiveRoute(route);
    manager->setXteLimit(0.8);
    // The painting reaches the manager through this source. It exists only while the manager does,
    // as the null check after the release shows, so users of it must expect null.
    const RouteDrawingSource* source = getRouteDrawingSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getNavigationState().activeRoute, route);
    EXPECT_DOUBLE_EQ(source->getDrawingSettings().xteLimit, 0.8);
    EXPECT_TRUE(manager->getRouteLine(route)->isActiveRoute());
    EXPECT_FALSE(manager->getRouteLine(other)->isActiveRoute());
    RouteManager::release();
    EXPECT_EQ(getRouteDrawingSource(), nullptr);
}

TEST_F(RouteManagerTest, TheActiveRouteIsPaintedWithTheManagersPens) {
    // A leg due north with the vessel sailing it.
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.0}});
    std::unique_ptr<FastLine> line = manager->getRouteLine(route);
    // Black is far from the three colours counted below, so the route's own line adds nothing to
    // the counts.
    line->setLineAttributes(UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(0, 0, 0, 255)));
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));
    manager->setActiveRoute(route);
    ASSERT_TRUE(manager->restartRouteSailing(GeoPos(56.05, 8.0), 0.0));
    manager->setXteLimit(1.0);
    manager->setShowWpNumber(false);
    // The default label colour has red 255, within 30 of the port limit's 240, so a label in it
    // would be counted as port limit.
    manager->setShowDirDist(false);
    const TestPlotView view(7.7, 56.25, 2000.0, 600, 600);
    // Counts pixels within 30 of the wanted colour in each channel; for red 240 that is 211 to
    // 255. Untouched background has alpha 0 and is skipped. ARGB32 is not premultiplied, so a
    // translucent pen on that background still reads close to its own colour.
    auto count = [](const QImage& image, int r, int g, int b) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 0 && std::abs(c.red() - r) < 30 && std::abs(c.green() - g) < 30 && std::abs(c.blue() - b) < 30) ++n;
            }
        return n;
    };
    // Loads the line anew on each call, so every picture shows the stored line with the settings
    // of that moment.
    auto paint = [&] {
        QImage image(600, 600, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        manager->getRouteLine(route)->paint(painter, view, false, true);
        // The painter must finish before the image is returned, because it would otherwise still
        // be active on the image while that is handed out.
        painter.end();
        return image;
    };
    QImage image = paint();
    EXPECT_GT(count(image, 240, 0, 0), 50) << "port limit";
    EXPECT_GT(count(image, 96, 196, 0), 50) << "starboard limit";
    EXPECT_GT(count(image, 70, 70, 255), 50) << "arrival circles";
    // Switched off, the decorations go.
    manager->setShowXteLimits(false);
    manager->setShowWpAlarmDist(false);
    image = paint();
    EXPECT_EQ(count(image, 240, 0, 0), 0);
    EXPECT_EQ(count(image, 70, 70, 255), 0);
}

TEST_F(RouteManagerTest, RoutesAreListedWithTheirNames) {
    const std::int32_t a = addRoute({{56.0, 8.0}, {56.1, 8.0}}, "Hjem");
    const std::int32_t b = addRoute({{56.0, 8.0}, {56.1, 8.1}});
    const std::int32_t c = addRoute({{56.0, 8.0}, {56.2, 8.1}}, "Ud");
    // Deleting a route in the middle checks that the list closes the gap and still shows the
    // others in the order they were added.
    ASSERT_TRUE(manager->deleteRoute(c));
    const std::int32_t d = addRoute({{56.0, 8.0}, {56.2, 8.2}}, "Æblerute");

    const std::vector<RouteEntry> routes = manager->getRoutes();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes[0].routeId, a);
    EXPECT_EQ(routes[0].routeName, "Hjem");
    EXPECT_EQ(routes[1].routeId, b);
    // The placeholder belongs to the list only: getRouteName() below returns false for the same
    // route and leaves the caller's string alone.
    EXPECT_EQ(routes[1].routeName, "-NO NAME-");
    EXPECT_EQ(routes[2].routeId, d);
    EXPECT_EQ(routes[2].routeName, "Æblerute");

    std::string name = "unchanged";
    EXPECT_FALSE(manager->getRouteName(b, name));  // no name note
    EXPECT_EQ(name, "unchanged");
    EXPECT_FALSE(manager->getRouteName(c, name));  // deleted
    EXPECT_FALSE(manager->getRouteName(-1, name));
    EXPECT_TRUE(manager->getRouteName(a, name));
    EXPECT_EQ(name, "Hjem");
    EXPECT_EQ(manager->getRouteLine(c), nullptr);
}

TEST_F(RouteManagerTest, NamingAndRenamingARoute) {
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.0}});
    ASSERT_TRUE(manager->setRouteName(route, "Første"));
    const std::int32_t noteId = manager->getRouteLine(route)->getNoteId();
    // A route without a name note has -1 here; the first naming creates the note and stores its id
    // in the line.
    ASSERT_NE(noteId, -1);
    ASSERT_TRUE(manager->setRouteName(route, "Anden"));
    // The same note is rewritten; no second note.
    EXPECT_EQ(manager->getRouteLine(route)->getNoteId(), noteId);
    std::string name;
    ASSERT_TRUE(manager->getRouteName(route, name));
    EXPECT_EQ(name, "Anden");
    EXPECT_FALSE(manager->setRouteName(route + 100, "Ingen"));
}

TEST_F(RouteManagerTest, AFailedNameIsLoggedAndReported) {
    const std::int32_t unnamed = addRoute({{56.0, 8.0}, {56.1, 8.0}});
    const std::int32_t named = addRoute({{56.0, 8.0}, {56.1, 8.1}}, "Navn");
    const std::int32_t noteId = manager->getRouteLine(named)->getNoteId();
    startLogCapture();
    // The store keeps no empty note.
    EXPECT_FALSE(manager->setRouteName(unnamed, ""));
    EXPECT_FALSE(manager->setRouteName(named, ""));
    const std::string log = readLogFile();
    EXPECT_NE(log.find("RouteManager::setRouteName"), std::string::npos);
    EXPECT_NE(log.find("error, failed to add note for route with id = " + std::to_string(unnamed)), std::string::npos);
    EXPECT_NE(log.find("error, failed to update note for route with id = " + std::to_string(named)), std::string::npos);
    // The note id stands on a continuation line, indented by 40 spaces.
    EXPECT_NE(log.find(std::string(40, ' ') + "noteId = " + std::to_string(noteId)), std::string::npos);
    std::string name;
    ASSERT_TRUE(manager->getRouteName(named, name));
    EXPECT_EQ(name, "Navn");
    EXPECT_EQ(manager->getRouteLine(unnamed)->getNoteId(), -1);

    // A name note that cannot be read: naming fails, the name reads as unchanged
    // and the list shows no name.
    std::unique_ptr<FastLine> line = manager->getRouteLine(unnamed);
    // Gives the route a note id under which no note exists, unlike -1, which means that it has
    // none.
    line->setNoteId(noteId + 40);
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));
    EXPECT_FALSE(manager->setRouteName(unnamed, "Ny"));
    EXPECT_NE(readLogFile().find("error, failed to get note for route with id = " + std::to_string(unnamed)), std::string::npos);
    name = "unchanged";
    // True although no name was read: the route has a note id, unlike the unnamed route in the
    // list test, which gives false. Callers should therefore set the string beforehand.
    EXPECT_TRUE(manager->getRouteName(unnamed, name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(manager->getRoutes()[0].routeName, "-NO NAME-");
}

TEST_F(RouteManagerTest, ADeletedActiveRouteIsClearedOnTheNextQuery) {
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.0}});
    manager->setActiveRoute(route);
    EXPECT_EQ(manager->getActiveRoute(), route);
    ASSERT_TRUE(manager->deleteRoute(route));
    // getNavigationState() hands out the state as it stands, whereas getActiveRoute() checks that
    // the route still exists and clears it if not. The order of these two lines matters.
    EXPECT_EQ(manager->getNavigationState().activeRoute, route);  // untouched until asked
    EXPECT_EQ(manager->getActiveRoute(), -1);
    EXPECT_FALSE(manager->deleteRoute(route));
    EXPECT_FALSE(manager->reverseRoute(route));
    EXPECT_FALSE(manager->updateNavigation(GeoPos(56.0, 8.0), 0.0, 5.0));
}

TEST_F(RouteManagerTest, ReversingARouteRewritesItsWaypointsInReverseOrderWithTheirNames) {
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.1}, {56.2, 8.2}}, "Tur");
    std::unique_ptr<FastLine> line = manager->getRouteLine(route);
    line->setPointName(0, "Havn");
    line->setPointName(2, "Fyr");
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));
    ASSERT_TRUE(manager->reverseRoute(route));
    // The copy loaded earlier still has the old order, so the line is read again. With three
    // waypoints, index 0 and 2 change places and index 1 stays.
    line = manager->getRouteLine(route);
    EXPECT_EQ(line->getPointName(0), "Fyr");
    EXPECT_EQ(line->getPointName(2), "Havn");
    EXPECT_DOUBLE_EQ(line->getPointPos(0).getLat(), 56.2);
    EXPECT_DOUBLE_EQ(line->getPointPos(1).getLon(), 8.1);
    std::string name;
    ASSERT_TRUE(manager->getRouteName(route, name));
    // The route's name is kept in its note, not in the waypoints, so reversing must leave it as it
    // was.
    EXPECT_EQ(name, "Tur");
}
