// A chart window through a whole working session: built as the kernel builds
// it on a stored view, zoomed with the wheel and panned with a drag, the user
// maps painted in over single steps, then written back and destroyed.
#include "ChartWindowFixture.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <QImage>

#include <filesystem>

using namespace charttest;

namespace {

class ChartSession : public ChartWindowFixture {
protected:
    // The stored view comes first: the window is built on it in the test.
    void SetUp() override {}

    // A map holding one thick red line along the parallel of 57.5 N.
    std::string userMapWithALine() {
        fastplot_test::restartStore();
        const std::string map = FastPlotDB::createNewMap("Session", 0);
        FastLine line;
        for (double lon = 9.0; lon <= 11.5; lon += 0.5) line.appendPoint(GeoPos(57.5, lon));
        line.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, ColorRGBA(255, 0, 0)));
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        FastPlotDB::setShowMaps({map});
        FastPlotDB::setActiveMap(map);
        return map;
    }

    static double stored(const char* name) {
        double value = 0.0;
        EXPECT_TRUE(readRegistryDouble(kMapViewKey, name, value)) << name;
        return value;
    }
};

TEST_F(ChartSession, StoredViewIsRestoredAndTheNewViewAndChartAreKept) {
    writeRegistryDouble(kMapViewKey, "map centre lat", 57.5);
    writeRegistryDouble(kMapViewKey, "map centre lon", 10.25);
    writeRegistryDouble(kMapViewKey, "map scale", 200000.0);
    writeRegistryString(std::string(kMapViewKey) + "\\Mouse Button Mapping", "right button", "right");
    userMapWithALine();
    KernalSettings::getInstance()->setMouseWheelGoogleZoom(false);

    build(true);  // restored right after the library was made
    EXPECT_EQ(lib().getMapCentre().getLat(), 57.5);
    EXPECT_EQ(lib().getMapCentre().getLon(), 10.25);
    EXPECT_EQ(lib().getMapScale(), 200000.0);
    EXPECT_EQ(window->getMouseButtonMapping().right, 2);

    // Two notches towards the user, one away: one zoom in by 1.5 in the end.
    wheel(-120, QPoint(500, 400));
    wheel(-120, QPoint(500, 400));
    wheel(120, QPoint(500, 400));
    EXPECT_NEAR(lib().getMapScale(), 200000.0 / 1.5, 1e-6);

    // Drag the chart 100 pixels down: the centre moves north.
    const GeoPos north = window->client2Geo(QPoint(500, 300));
    clock.advance(200);
    press(Qt::LeftButton, QPoint(500, 300));
    clock.advance(200);
    move(QPoint(500, 400));
    release(Qt::LeftButton, QPoint(500, 400));
    EXPECT_THAT(lib().getMapCentre(), NearPosition(north, lib().getMetresPerPixel() * 2.0));

    window->grab();  // the chart is rebuilt and the map queued
    ASSERT_EQ(window->getPaintQueue(), std::vector<std::string>{"Session"});
    EXPECT_FALSE(window->singleStep()) << "one map: painted in one step";
    const QPoint onTheLine = window->geo2Client(57.5, 10.25);
    EXPECT_EQ(window->getChartBitmap().pixelColor(onTheLine), QColor(255, 0, 0));

    const GeoPos centre = lib().getMapCentre();
    const double scale = lib().getMapScale();
    window->writeSettingsToRegistry();
    window.reset();

    EXPECT_EQ(stored("map centre lat"), std::stod(std::to_string(centre.getLat())));
    EXPECT_EQ(stored("map centre lon"), std::stod(std::to_string(centre.getLon())));
    EXPECT_EQ(stored("map scale"), std::stod(std::to_string(scale)));
    std::string folder;
    ASSERT_TRUE(getSystemPath(folder));
    const QImage saved(QString::fromStdString(folder + "chart.png"));
    ASSERT_EQ(saved.size(), QSize(1000, 800));
    EXPECT_EQ(saved.pixelColor(onTheLine), QColor(255, 0, 0)) << "the user map is in the saved chart";
    EXPECT_EQ(saved.pixelColor(500, 100), QColor(200, 220, 240)) << "no layers in the saved chart";
}

TEST_F(ChartSession, ShownMapsArePaintedOneAStepTheActiveOneFirst) {
    fastplot_test::restartStore();
    const std::string a = FastPlotDB::createNewMap("A", 0);
    const std::string b = FastPlotDB::createNewMap("B", 0);
    const std::string c = FastPlotDB::createNewMap("C", 0);
    FastPlotDB::setShowMaps({a, b, c});
    FastPlotDB::setActiveMap(c);
    build();
    window->grab();
    EXPECT_EQ(window->getPaintQueue(), (std::vector<std::string>{c, a, b}));
    EXPECT_TRUE(window->singleStep());
    EXPECT_TRUE(window->singleStep());
    EXPECT_FALSE(window->singleStep());
    EXPECT_TRUE(window->getPaintQueue().empty());
}

} // namespace
