// The depth-database layers of the chart window: edit crosses, circles and
// coverage in the chart image, the active sounding over the frame, and the
// warning of a capped list of editable soundings.
#include "ChartExtrasFixture.h"
#include "ColorGrades/ColorGradient.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCWDepthDBLayers.h"
#include "MDIChildWnd/MCWDepthLayers.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/DialogTesting.h"

#include <QApplication>
#include <QPalette>

using namespace charttest;
using namespace chartextras;

namespace {

// Checks the depth-database layers by their pixels. A test stores soundings, switches on just the
// layers it needs, has the window painted and reads colours from the chart image, the client image
// or a grabbed frame. The library's image serves as the picture without layers, so a chart pixel
// that differs from it was painted by a layer. The database switches are static, which is why the
// tests set them again after placing their soundings.
const QColor kBackground(200, 220, 240);
const QColor kBlue(0, 0, 255);
const QColor kCyan(0, 255, 255);
const QColor kRed(255, 0, 0);

class DepthDBLayers : public ChartWindowFixture {
protected:
    void SetUp() override {
        ChartWindowFixture::SetUp();
        // The window has to exist first, so this follows the base class's SetUp.
        installDepthDBLayers(*window);
    }
    // A sounding at the client point; returns where it is drawn.
    QPoint soundingAt(const QPoint& point, double depth) {
        // Going from pixel to position and back can round to a neighbouring pixel. Tests must
        // therefore measure from the returned point, not from the one they passed in.
        const GeoPos position = window->client2Geo(point);
        startDepthDB({DepthRecord(position.getLat(), position.getLon(), depth)});
        return window->geo2Client(position);
    }
    // Also switches the database on, so a test that wants it inactive has to say so after this
    // call. Marks and values stay off to keep their pixels out of the comparisons.
    void showOnly(bool coverage, bool circles, bool edit) {
        DepthDB::setActive(true);
        DepthDB::setShowCoverage(coverage);
        DepthDB::setShowDepthCircles(circles);
        DepthDB::setShowDepthMarks(false);
        DepthDB::setShowDepthValues(false);
        DepthDB::setEditDepthDB(edit);
    }
    // The chart rebuilt with the depth caches built afresh.
    const QImage& paintedChart() {
        window->resetTriangleAPI();
        window->forceRepaintOfAllObjects();
        // The grab paints before it returns, so the image handed back is finished. It is a
        // reference to the window's own bitmap, not a copy taken for the caller.
        window->grab();
        return window->getChartBitmap();
    }
    int changedPixels() {
        // Painting comes first, so that both images belong to the same state of the chart.
        const QImage& chart = paintedChart();
        const QImage& library = window->getLibraryBitmap();
        int changed = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x)
                if (chart.pixel(x, y) != library.pixel(x, y)) ++changed;
        return changed;
    }
};

TEST_F(DepthDBLayers, EditCrossIsBlueThreePixelsUnderCyanOne) {
    const QPoint p = soundingAt(QPoint(300, 200), 12.0);
    showOnly(false, false, true);
    const QImage& chart = paintedChart();
    // The cyan line is one dot wide and the blue one below it three, so blue shows one dot to
    // either side of cyan, as at (2, 1). The point (2, 2) lies outside both bars of the cross, and
    // (7, 0) beyond the end of its arm.
    EXPECT_EQ(chart.pixelColor(p), kCyan);
    EXPECT_EQ(chart.pixelColor(p + QPoint(2, 0)), kCyan);
    EXPECT_EQ(chart.pixelColor(p + QPoint(-2, 0)), kCyan);
    EXPECT_EQ(chart.pixelColor(p + QPoint(0, 2)), kCyan);
    EXPECT_EQ(chart.pixelColor(p + QPoint(0, -2)), kCyan);
    EXPECT_EQ(chart.pixelColor(p + QPoint(2, 1)), kBlue);
    EXPECT_EQ(chart.pixelColor(p + QPoint(-2, -1)), kBlue);
    EXPECT_EQ(chart.pixelColor(p + QPoint(1, 2)), kBlue);
    EXPECT_EQ(chart.pixelColor(p + QPoint(-1, -2)), kBlue);
    EXPECT_EQ(chart.pixelColor(p + QPoint(2, 2)), kBackground);
    EXPECT_EQ(chart.pixelColor(p + QPoint(7, 0)), kBackground);
}

TEST_F(DepthDBLayers, NothingIsPaintedWithoutWhatTheLayerNeeds) {
    struct Case {
        const char* what;
        bool active;
        bool edit;
        bool soundingInView;
    } cases[] = {
        {"inactive database", false, true, true},
        {"edit mode off", true, false, true},
        {"no sounding in view", true, true, false},
    };
    for (const Case& c : cases) {
        // Drops the soundings of the row before; otherwise the last row would still have one in
        // view.
        DepthDB::nukeInstance();
        // The other branch uses (-500, -500), which is outside the 1000 x 800 window.
        if (c.soundingInView) soundingAt(QPoint(300, 200), 12.0);
        else soundingAt(QPoint(-500, -500), 12.0);
        showOnly(false, false, c.edit);
        // Must come after showOnly, which has just switched the database on.
        DepthDB::setActive(c.active);
        EXPECT_EQ(changedPixels(), 0) << c.what;
        if (c.active) {
            EXPECT_FALSE(window->getPresLib()->hasTooManyDepthDBEditInfos()) << c.what;
        }
    }
    // Refers to the last row, whose only sounding is out of view.
    EXPECT_TRUE(window->getPresLib()->getDepthDBEditInfos().empty());
}

TEST_F(DepthDBLayers, CircleOfFiftyMetresLiesBetweenRedAndGreen) {
    const QPoint p = soundingAt(QPoint(400, 300), 50.0);
    showOnly(false, true, false);
    // Six dots beside the sounding is still on its circle. The bounds that follow accept a mixture
    // of red and green and rule out the pure end colours.
    const QColor circle = paintedChart().pixelColor(p + QPoint(6, 0));
    EXPECT_GT(circle.red(), 64);
    EXPECT_GT(circle.green(), 64);
    EXPECT_LT(circle.red(), 192);
    EXPECT_EQ(circle.blue(), 0);

    ColorGradient gradient = DepthDBLayer::depthCircleGradient();
    // Depths outside the scale take the colour at its nearer end: -5 gives the red of the shallow
    // end and 550 the blue of the deep end.
    EXPECT_EQ(gradient.getColor(-5.0f), RGB(255, 0, 0)) << "above the surface";
    EXPECT_EQ(gradient.getColor(550.0f), RGB(0, 0, 255)) << "beyond 400 m";
}

TEST_F(DepthDBLayers, CoverageFollowsItsSwitch) {
    soundingAt(QPoint(400, 300), 20.0);
    showOnly(true, false, false);
    EXPECT_GT(changedPixels(), 100);
    // No repaint is asked for here because changedPixels rebuilds the chart itself.
    DepthDB::setShowCoverage(false);
    EXPECT_EQ(changedPixels(), 0);
}

// Counts the paint events a widget really gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on to the widget, so counting does not keep it from
        // painting.
        return false;
    }
    int paints = 0;
};

TEST_F(DepthDBLayers, TheLayerIsBackOnScreenWhenADragOfTheChartEnds) {
    MCWDepthLayers depthViews(*window);
    const QPoint p = soundingAt(QPoint(400, 300), 50.0);
    showOnly(false, true, false);
    // Reads the client image, which is what the user sees, six dots beside the sounding where its
    // circle covers the background.
    const auto circleAt = [&](const QPoint& sounding) {
        return window->getClientBitmap().pixelColor(sounding + QPoint(6, 0)) != kBackground;
    };
    window->forceRepaintOfAllObjects();
    window->repaint();
    ASSERT_TRUE(circleAt(p));

    // While the chart follows the pointer the layer waits.
    clock.advance(200);
    press(Qt::LeftButton, QPoint(500, 400));
    clock.advance(200);
    move(QPoint(600, 400));
    window->repaint();
    // The drag runs from x = 500 to x = 600, so the sounding moves 100 dots to the right with the
    // chart.
    const QPoint moved = p + QPoint(100, 0);
    ASSERT_FALSE(circleAt(moved));

    // Installed only now, so that paints from the drag itself are not counted.
    PaintCounter counter(*window);
    release(Qt::LeftButton, QPoint(600, 400));
    // Delivers queued events, so a paint that the release merely requested takes place before the
    // checks.
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "the window is painted again";
    EXPECT_TRUE(circleAt(moved)) << "the circle where the sounding now lies";
    EXPECT_FALSE(circleAt(p));
}

TEST_F(DepthDBLayers, ActiveSoundingKeepsItsSquareAndShowsItsDepthOnlyWhileThePointerIsInside) {
    const QPoint p = soundingAt(QPoint(400, 300), 7.5);
    showOnly(false, false, true);
    move(p);
    window->mouseHover(p);
    ASSERT_NE(window->getActiveDepthDBEntry(), nullptr);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    // Begins 15 dots right of and below the sounding, clear of the red square, whose sides lie 5
    // dots from it.
    const QRect textBox(p.x() + 15, p.y() + 15, 40, 20);

    QImage frame = window->grab().toImage();
    EXPECT_EQ(frame.pixelColor(p + QPoint(-5, 0)), kRed);
    EXPECT_EQ(frame.pixelColor(p + QPoint(5, 3)), kRed);
    EXPECT_EQ(frame.pixelColor(p + QPoint(2, -5)), kRed);
    EXPECT_GT(pixelsOf(frame, textBox, tip, 0), 100);

    // Sent as the window system would when the pointer goes; the sounding stays active, and only
    // the pointer counts as outside.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    ASSERT_FALSE(window->isPointerInside());
    frame = window->grab().toImage();
    EXPECT_EQ(frame.pixelColor(p + QPoint(-5, 0)), kRed) << "the square stays";
    EXPECT_EQ(pixelsOf(frame, textBox, tip, 0), 0) << "the depth goes";
}

TEST_F(DepthDBLayers, CappedListWarnsOnceAfterThePaintAboveOneToTwentyThousand) {
    // 40,001 soundings within a few hundred metres of the centre.
    const GeoPos centre = lib().getMapCentre();
    std::vector<DepthRecord> soundings;
    // The end value is included, which makes 40,001. The remainder i % 201 runs from 0 to 200 and
    // spreads the latitude by up to 0.002 degrees either way; i / 201 runs from 0 to 199 and
    // spreads the longitude from -0.003 to +0.00297 degrees.
    for (int i = 0; i <= 40000; ++i)
        soundings.emplace_back(centre.getLat() + 0.002 * (i % 201 - 100) / 100.0,
                               centre.getLon() + 0.003 * (i / 201 - 100) / 100.0, 5.0 + i % 30);
    startDepthDB(soundings);
    showOnly(false, false, true);
    // Records the message boxes, so the test can count them and read their texts.
    zelvo::platform::ScriptedMessageBoxes boxes;
    // The chart rebuilt as after any view change the window makes.
    const auto paintAndSettle = [&] {
        window->forceRepaintOfAllObjects();
        window->grab();
        // Counted before the event loop runs, so this is the number of boxes up to the end of the
        // paint itself.
        return boxes.count();
    };

    lib().setMapScaleAndCentre(20000.0, centre);
    EXPECT_EQ(paintAndSettle(), 0u);
    zelvo::platform::processEventsUntilIdle();
    EXPECT_EQ(boxes.count(), 0u) << "no warning at 1 : 20,000";
    // The list is cut to the cap and flagged even at this scale; only the warning is held back.
    EXPECT_EQ(lib().getDepthDBEditInfos().size(), PresLib::MaxDepthDBEditInfos);
    EXPECT_TRUE(lib().hasTooManyDepthDBEditInfos());

    lib().setMapScaleAndCentre(50000.0, centre);
    EXPECT_EQ(paintAndSettle(), 0u) << "never from inside the paint";
    // The warning waits for the event loop, so it appears here and not during the grab.
    zelvo::platform::processEventsUntilIdle();
    ASSERT_EQ(boxes.count(), 1u);
    LanguageManager::getInstance();
    EXPECT_EQ(boxes.boxes()[0].caption, LanguageManager::getStr("str_WARNING_MSG_TITLE"));
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_WARNING_TOO_MANY_DEPTHDB_ENTRIES"));
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONEXCLAMATION, static_cast<unsigned>(MB_ICONEXCLAMATION));

    // Neither the scale nor the soundings have changed, so this paint must not lead to another
    // warning.
    paintAndSettle();
    zelvo::platform::processEventsUntilIdle();
    EXPECT_EQ(boxes.count(), 1u) << "the list stands: no second box";

    // A new scale means a new list, which is capped again and so warns again.
    lib().setMapScaleAndCentre(60000.0, centre);
    paintAndSettle();
    zelvo::platform::processEventsUntilIdle();
    EXPECT_EQ(boxes.count(), 2u) << "one box per list built";
}

} // namespace
