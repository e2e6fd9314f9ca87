// A chart window with the kernel's facets as doubles through a short watch:
// three shown user maps painted in over three steps, a ruler placed with two
// clicks and read by its panel, and an area marked with the rectangle selector.
#include "ChartLayerSourceDouble.h"
#include "ChartWindowFixture.h"
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FreshStore.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/RubberRuler.h"

#include <QImage>

#include <fstream>

using namespace charttest;

namespace {

// Leaves its ruler when it goes first, as the ruler panels do.
class PanelDouble : public RubberRulerObserver {
public:
    // Only hands the ruler to the base class; the test still has to call attachObserver before any
    // news arrives.
    explicit PanelDouble(ObservedRubberRuler* observed) : RubberRulerObserver(observed) {}
    ~PanelDouble() override {
        // Without this, a ruler that outlives the panel would go on notifying a destroyed object.
        if (ruler) ruler->detachObserver(this);
    }
    void newStartPoint(const GeoPos&) override {}
    void newEndPoint(const GeoPos&) override {}
    // The bearing comes first and the distance second; both are doubles, so the compiler would not
    // notice a swap.
    void newDistanceAndBearing(double b, double d) override {
        bearing = b;
        distance = d;
    }
    // Neither start value can pass the checks (a bearing near 90, a distance above 1), so a panel
    // that is never told fails the test.
    double bearing = -1.0;
    double distance = -1.0;
};

class ChartWatch : public ChartWindowFixture {
protected:
    // Left empty so that the fixture's own SetUp does not run: a test can first fill the store and
    // then call start() to build the window.
    void SetUp() override {}
    void start() {
        build();
        // Needs the window from build(). The layers double belongs to this class, the other three
        // to the fixture.
        window->setKernal(ChartKernel{&host, &input, &commands, &layers});
        KernalSettings::getInstance()->setMapCursorLineType(0);
    }
    // A map with one thick line of the colour along the parallel.
    static std::string mapWithALine(const char* name, double latitude, const ColorRGBA& colour) {
        // Later calls identify the map by this returned string, not by the name passed in.
        const std::string map = FastPlotDB::createNewMap(name, 0);
        FastLine line;
        // Summing 0.05 in floating point may just miss 8.1, giving four points or five; either way
        // the line crosses 8.0, the meridian chartAt samples.
        for (double lon = 7.9; lon <= 8.1; lon += 0.05) line.appendPoint(GeoPos(latitude, lon));
        line.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, colour));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        return map;
    }
    // Reads the chart bitmap, not a grab of the window, so it shows what has been painted into the
    // chart itself.
    QColor chartAt(double latitude) const { return window->getChartBitmap().pixelColor(window->geo2Client(latitude, 8.0)); }

    NiceMock<MockChartLayerSource> layers;
};

TEST_F(ChartWatch, MapsRulerAndSelectorThroughOneWatch) {
    fastplot_test::restartStore();
    const std::string a = mapWithALine("North", 56.01, ColorRGBA(255, 0, 0));
    const std::string b = mapWithALine("Middle", 56.0, ColorRGBA(0, 160, 0));
    const std::string c = mapWithALine("South", 55.99, ColorRGBA(0, 0, 255));
    FastPlotDB::setShowMaps({a, b, c});
    // The active map is deliberately the second of those shown, so its move to the front of the
    // queue is visible.
    FastPlotDB::setActiveMap(b);
    start();

    // The maps: the active one first, one a step.
    window->grab();
    // The grab has filled the queue: the active map, then the others in the order shown. The steps
    // below depend on this order, hence ASSERT.
    ASSERT_EQ(window->getPaintQueue(), (std::vector<std::string>{b, a, c}));
    // No line runs along 56.02, so this is the bare chart colour and stands for "not painted yet"
    // below.
    const QColor chart = chartAt(56.02);
    EXPECT_TRUE(window->singleStep());
    EXPECT_EQ(chartAt(56.0), QColor(0, 160, 0));
    EXPECT_EQ(chartAt(56.01), chart);
    EXPECT_TRUE(window->singleStep());
    EXPECT_EQ(chartAt(56.01), QColor(255, 0, 0));
    EXPECT_EQ(chartAt(55.99), chart);
    // False means that nothing is left after this step, not that nothing was done: the last map is
    // painted in this very call.
    EXPECT_FALSE(window->singleStep());
    EXPECT_EQ(chartAt(55.99), QColor(0, 0, 255));

    // A ruler placed with two clicks tells its panel and shows its line.
    RubberRuler ruler(window.get(), 0);
    // Declared after the ruler and so destroyed before it, which takes the path where the panel
    // detaches itself.
    PanelDouble panel(&ruler);
    ruler.attachObserver(&panel);
    // Taken once all three maps are in, so that they do not show up as differences in the later
    // comparison.
    const QImage before = window->grab().toImage();
    move(QPoint(200, 600));
    click(Qt::LeftButton, QPoint(200, 600));
    move(QPoint(800, 600));
    click(Qt::LeftButton, QPoint(800, 600));
    // Both clicks are at the same height, the second to the right, so the ruler runs due east.
    EXPECT_NEAR(panel.bearing, 90.0, 0.01);
    EXPECT_DOUBLE_EQ(panel.distance, ruler.getDistance());
    EXPECT_GT(panel.distance, 1.0);
    const QImage withRuler = window->grab().toImage();
    int drawn = 0;
    // Uses the ruler's stored start, projected back, so the row follows the rounding between pixel
    // and position.
    const int y = window->geo2Client(ruler.getStart()).y();
    // From 250 to 740 in steps of 10 makes 50 samples, kept 50 pixels away from either click. Each
    // adds one if its pixel or the one above it changed, so a line lying one row higher still
    // counts.
    for (int x = 250; x < 750; x += 10)
        drawn += withRuler.pixel(x, y) != before.pixel(x, y) || withRuler.pixel(x, y - 1) != before.pixel(x, y - 1);
    EXPECT_EQ(drawn, 50) << "the ruler's line along its whole length";

    // An area marked with the rectangle selector, the pointer leaving before
    // the release.
    RectangularAreaSelector selector(window.get());
    press(Qt::LeftButton, QPoint(300, 200));
    move(QPoint(500, 350));
    // The drag ends here without a release, and the selector must complete with the last point the
    // pointer reached.
    window->mouseLeave();
    // No release was sent, so the fixture's note of the held button is cleared by hand.
    held = Qt::NoButton;
    ASSERT_EQ(selector.getState(), AreaSelector::Complete);
    GeoPosPolygon area;
    ASSERT_TRUE(selector.getArea(area));
    // The corners are indexed up to 3 below, so a wrong count has to stop the test.
    ASSERT_EQ(area.size(), 4u);
    const std::vector<GeoPos>& corners = area.getPoints();
    const QPoint a0 = window->geo2Client(corners[0]);
    const QPoint b0 = window->geo2Client(corners[2]);
    // Corners 0 and 2 are opposite: (300, 200) and (500, 350). Corner 1 is then near (300, 350)
    // and corner 3 near (500, 200). The few pixels allowed cover rounding from pixel to position
    // and back.
    EXPECT_LE((a0 - QPoint(300, 200)).manhattanLength(), 2) << "A";
    EXPECT_LE((b0 - QPoint(500, 350)).manhattanLength(), 4) << "B";
    EXPECT_LE((window->geo2Client(corners[1]) - QPoint(a0.x(), b0.y())).manhattanLength(), 2) << "C";
    EXPECT_LE((window->geo2Client(corners[3]) - QPoint(b0.x(), a0.y())).manhattanLength(), 2) << "D";
}

TEST_F(ChartWatch, MapWithAnUnreadableLinesFileStillGetsItsPointsAndTheFailureIsLogged) {
    fastplot_test::restartStore();
    const std::string map = mapWithALine("Broken", 56.0, ColorRGBA(0, 160, 0));
    FastPoint point;
    // Slightly north of the line's parallel, so that symbol and line can be checked at separate
    // places.
    point.setPosition(GeoPos(56.005, 8.0));
    point.attributes.symbolActive = true;
    point.setSymbolColor(ColorRGBA(255, 0, 0));
    ASSERT_TRUE(FastPlotDB::addFastPoint(map, point));
    // The temporary stream closes at the end of this statement, so the two bytes are on disk
    // before the window reads the file.
    std::ofstream(FastPlotDB::getLinesFilePath(map), std::ios::binary | std::ios::trunc) << "xx";
    FastPlotDB::setShowMaps({map});
    start();
    zelvo::test::startLogCapture();
    window->grab();
    // A copy of the chart while the map is still queued; painting into the window's bitmap later
    // does not alter it.
    const QImage chartBefore = window->getChartBitmap();
    // The only map queued, so false would come back after a good read too; the failure shows in
    // the log, not here.
    EXPECT_FALSE(window->singleStep());
    EXPECT_TRUE(window->getPaintQueue().empty()) << "dropped, not retried";
    const QPoint p = window->geo2Client(56.005, 8.0);
    int changed = 0;
    // A square of 13 by 13 pixels, 169 in all, around the point.
    for (int y = p.y() - 6; y <= p.y() + 6; ++y)
        for (int x = p.x() - 6; x <= p.x() + 6; ++x)
            changed += window->getChartBitmap().pixel(x, y) != chartBefore.pixel(x, y);
    EXPECT_GT(changed, 10) << "the point's symbol";
    EXPECT_EQ(chartAt(56.0), chartBefore.pixelColor(window->geo2Client(56.0, 8.0))) << "no line";
    // The log names the map's lines file.
    EXPECT_NE(zelvo::test::readLogFile().find(FastPlotDB::getLinesFilePath(map)), std::string::npos);
}

TEST_F(ChartWatch, ObjectsPaintedAtOnceGoIntoTheChartAndAnUnstoredLineDoesNot) {
    start();
    window->grab();
    const QImage chartBefore = window->getChartBitmap();
    FastLine line;
    line.appendPoint(GeoPos(56.0, 7.95));
    line.appendPoint(GeoPos(56.0, 8.05));
    line.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, ColorRGBA(0, 0, 255)));
    window->paintImmediately(line);
    EXPECT_EQ(window->getChartBitmap(), chartBefore) << "id -1: not stored, not drawn";
    // An id is all it takes to be drawn. The line is still in no map, which is why the next full
    // redraw loses it.
    line.setId(12);
    window->paintImmediately(line);
    EXPECT_EQ(chartAt(56.0), QColor(0, 0, 255));
    // The bitmap is looked at only after the grab, which makes the window paint.
    window->forceRepaintOfAllObjects();
    window->grab();
    EXPECT_EQ(chartAt(56.0), chartBefore.pixelColor(window->geo2Client(56.0, 8.0))) << "gone at the next redraw";
}

} // namespace
