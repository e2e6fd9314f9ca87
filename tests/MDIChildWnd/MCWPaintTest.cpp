// The chart window's images: the background the library draws on, the layer
// order, what a rebuild costs, and the window's life around the kernel.
#include "ChartWindowFixture.h"
#include "MDIChildWnd/ChartLayers.h"

#include <QCloseEvent>
#include <QPainter>

#include <vector>

using namespace charttest;

namespace {

// A Mercator view that counts its drawings and can turn (head up).
class CountingLibrary : public Mercator {
public:
    CountingLibrary(PresLibHost* host, bool rotates)
        : Mercator(kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm), rotates(rotates) {}
    // Draws nothing, so the background and the layers stay visible and only the count matters.
    void draw(QPainter&) override { ++draws; }
    // Mode 0 is supported in both variants, mode 1 only when the library was built to rotate.
    bool isPresentationModeSupported(int mode) const override { return mode == 0 || (rotates && mode == 1); }
    int draws = 0;
    bool rotates;
};

// Fills a square in a colour and counts its paints into the window's images
// (not the runs that only note what it would paint).
class SquareLayer : public ChartLayer {
public:
    SquareLayer(QRect square, QColor colour) : square(square), colour(colour) {}
    void paint(const ChartCanvas& target, MCW&) override {
        CanvasPainter painter(target);
        painter.fillRect(square, colour);
        // A QImage reports this device type. Other paint devices still receive the fill but leave
        // the count alone.
        if (target.device().devType() == QInternal::Image) ++paints;
    }
    QRect square;
    QColor colour;
    int paints = 0;
};

class ChartPaint : public ChartWindowFixture {
protected:
    // The window takes ownership. The returned pointer is for reading the counters and holds only
    // until the window gets another library.
    CountingLibrary* useCountingLibrary(bool rotates = false) {
        auto library = std::make_unique<CountingLibrary>(&host, rotates);
        CountingLibrary* raw = library.get();
        window->setPresLib(std::move(library));
        return raw;
    }
    // The window's layers own the square, and the pointer returned serves to read its paint count.
    SquareLayer* layer(ChartLayerSlot slot, QRect square, QColor colour) {
        auto owned = std::make_unique<SquareLayer>(square, colour);
        SquareLayer* raw = owned.get();
        window->getLayers().set(slot, std::move(owned));
        return raw;
    }
    // Runs a whole paint of the window and returns what it shows, so each call counts as one paint
    // in the tests below.
    QImage frame() { return window->grab().toImage(); }
};

TEST_F(ChartPaint, ChartLiesOnTheKernelBackgroundInsideABlackFrame) {
    const QImage shown = frame();
    ASSERT_EQ(shown.size(), QSize(1000, 800));
    EXPECT_EQ(shown.pixelColor(500, 400), QColor(200, 220, 240));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    // Column 999 and row 799 are the last ones of a 1000 by 800 window, where the frame has to
    // lie.
    EXPECT_EQ(shown.pixelColor(999, 400), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(500, 799), QColor(Qt::black));
    EXPECT_EQ(window->getChartBitmap().pixelColor(500, 400), QColor(200, 220, 240));
}

// The squares overlap on purpose. (120, 120) lies in the green one alone, (175, 175) in green and
// red, and (242, 242) in red, blue and magenta, so the colour seen at each point tells which layer
// came last.
TEST_F(ChartPaint, LayersPaintInTheirOrderAndTheChartLayersOnlyAtARebuild) {
    SquareLayer* chart = layer(ChartLayerSlot::DepthDatabase, QRect(0, 0, 50, 50), Qt::yellow);
    SquareLayer* sectors = layer(ChartLayerSlot::LightSectors, QRect(100, 100, 100, 100), Qt::green);
    layer(ChartLayerSlot::Grid, QRect(150, 150, 100, 100), Qt::red);
    layer(ChartLayerSlot::SafetyNavInfo, QRect(225, 225, 100, 100), Qt::blue);
    layer(ChartLayerSlot::Vessels, QRect(240, 240, 5, 5), Qt::magenta);
    const QImage shown = frame();
    EXPECT_EQ(shown.pixelColor(120, 120), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(175, 175), QColor(Qt::red)) << "the grid lies over the light sectors";
    EXPECT_EQ(shown.pixelColor(242, 242), QColor(Qt::blue)) << "the safety layer is the last";
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::yellow));
    EXPECT_EQ(window->getChartBitmap().pixelColor(20, 20), QColor(Qt::yellow)) << "painted into the chart";
    EXPECT_EQ(window->getChartBitmap().pixelColor(120, 120), QColor(200, 220, 240)) << "layers stay off the chart";
    // Nothing has changed since the first frame, so the depth layer, kept in the chart bitmap, is
    // not painted again. The light sectors lie outside that bitmap and are painted once for each
    // frame.
    frame();
    EXPECT_EQ(chart->paints, 1);
    EXPECT_EQ(sectors->paints, 2);
}

TEST_F(ChartPaint, ForcedRepaintWaitsForThePaint) {
    CountingLibrary* library = useCountingLibrary();
    frame();
    // A newly set library leaves the chart to be built, so the first frame draws it once.
    ASSERT_EQ(library->draws, 1);
    frame();
    EXPECT_EQ(library->draws, 1) << "a clean chart is not drawn again";
    window->forceRepaintOfAllObjects();
    // The call only marks the chart; the drawing itself comes with the next frame.
    EXPECT_EQ(library->draws, 1);
    frame();
    EXPECT_EQ(library->draws, 2);
}

TEST_F(ChartPaint, PaletteWithoutLibraryChangesNothing) {
    MCW bare(kMapViewKey);
    // Clears the dirty mark a new window starts with. Otherwise the check after setPalette could
    // not tell who set it.
    bare.repaintChartBitmap();
    ASSERT_FALSE(bare.isChartDirty());
    bare.setPalette(2);
    EXPECT_FALSE(bare.isChartDirty());
    CountingLibrary* library = useCountingLibrary();
    frame();
    window->setPalette(3);
    EXPECT_TRUE(window->isChartDirty());
    frame();
    EXPECT_EQ(library->draws, 2);
}

TEST_F(ChartPaint, HeadUpTurnsFromTenDegreesOn) {
    CountingLibrary* library = useCountingLibrary(true);
    ASSERT_TRUE(library->setPresentationMode(1));
    // Rebuilds the chart so that it is clean, and a dirty mark seen later can only come from
    // newHeading.
    window->repaintChartBitmap();
    window->newHeading(9.9);
    EXPECT_EQ(library->getUpDir(), 0.0);
    EXPECT_FALSE(window->isChartDirty());
    // The difference is taken the short way round the compass: from 0 to 350 it is 10 degrees, not
    // 350. Ten is enough to turn the view, while 9.9 above was not.
    window->newHeading(350.0);
    EXPECT_EQ(library->getUpDir(), 350.0) << "ten degrees the other way";
    EXPECT_TRUE(window->isChartDirty());
}

TEST_F(ChartPaint, StepBeforeTheFirstSizeDoesNothing) {
    MCW fresh(kMapViewKey);
    // The window has its kernel but no size yet, so there is no image a step could work on.
    fresh.setKernal(ChartKernel{&host, &input, &commands});
    EXPECT_FALSE(fresh.singleStep());
    EXPECT_TRUE(fresh.getChartBitmap().isNull());
}

TEST_F(ChartPaint, MinimisedWindowKeepsNoImages) {
    window->resize(0, 0);
    // The handler is called directly with the new size first and the old one second, so the test
    // does not depend on when the platform delivers the event.
    QResizeEvent event(QSize(0, 0), QSize(1000, 800));
    QApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(window->getChartBitmap().isNull());
    EXPECT_FALSE(window->singleStep());
    // The result is not looked at; asking for a frame without images only has to return.
    frame();
}

// A window that changes size within the screen draws on the memory its images
// had: memory new to the process costs a fault for each page written, and a
// resize draws all three images at once while the navigator waits. What it
// shows is the chart at the new size all the same.
TEST_F(ChartPaint, AResizeWithinTheScreenDrawsOnTheImagesMemory) {
    frame();
    // constBits reads the address without detaching the image. The non-const bits could copy
    // shared pixels to new memory and so change the very address being compared.
    const auto pixels = [&] {
        return std::vector<const uchar*>{window->getLibraryBitmap().constBits(), window->getChartBitmap().constBits(),
                                         window->getClientBitmap().constBits()};
    };
    const std::vector<const uchar*> before = pixels();
    // Grows, then shrinks, then returns to the first size, so both directions must keep the
    // memory.
    for (const QSize size : {QSize(1200, 900), QSize(640, 480), QSize(1000, 800)}) {
        SCOPED_TRACE(size.width());
        const QSize old = window->size();
        window->resize(size);
        QResizeEvent event(size, old);
        QApplication::sendEvent(window.get(), &event);
        // Compared before the frame is taken, so it is the resize itself that must leave the three
        // addresses as they were.
        EXPECT_EQ(pixels(), before);
        const QImage shown = frame();
        ASSERT_EQ(shown.size(), size);
        EXPECT_EQ(shown.pixelColor(size.width() / 2, size.height() / 2), QColor(200, 220, 240));
        // The pixel next to the corner still shows the background and the last column and row are
        // black, so the frame is one pixel wide and has followed the new size.
        EXPECT_EQ(shown.pixelColor(size.width() - 2, size.height() - 2), QColor(200, 220, 240));
        EXPECT_EQ(shown.pixelColor(size.width() - 1, size.height() / 2), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(size.width() / 2, size.height() - 1), QColor(Qt::black));
    }
}

TEST_F(ChartPaint, CloseLeavesTheWindowOpen) {
    // QWidget::close returns false when the close event is refused, and the window then stays
    // visible.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
