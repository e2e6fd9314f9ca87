// Painting a line while one of its vertices is dragged: every step, and the
// picture after the release, is pixel for pixel the picture of the moved line
// painted from scratch over the chart, whatever changed beneath it or in the
// view between steps.
#include "LineMapFixture.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "PresLib/PresLibTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace editor_test;
using ::testing::NiceMock;

namespace {

// Compares, pixel by pixel, what a FastLineEditor paints during and after a vertex drag with a
// direct painting of the same line. A test stores a line, hovers over and grabs a vertex, and
// moves it through the editor's mouse calls. It then paints twice over copies of one chart image:
// once by the editor, once by the line itself. The first two tests use the fixture's window
// double, whose view can be changed in mid-drag. The last one puts a real Mercator view behind
// LibraryWindow to get pans smaller than a pixel.
class LineDragPaintingTest : public LineMapFixture {
protected:
    // The base call comes first because it restarts the store and creates the map. Note markers
    // are forced on so that the case with a note id does not depend on the setting found here.
    void SetUp() override {
        LineMapFixture::SetUp();
        transparency = UserPlotSettings::getTransparencyPercent();
        notesShown = UserPlotSettings::isUserPlotTypeShown(UPT_NOTE_MARKERS);
        UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, true);
    }
    // Puts back both settings, since the cases change the transparency as they go. LineMapFixture
    // defines no TearDown, so there is no base call to keep.
    void TearDown() override {
        UserPlotSettings::setTransparencyPercent(transparency);
        UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, notesShown);
    }

    // A chart with a different colour in every pixel, so that every blend
    // shows, and a vessel-sized square that is somewhere else at every step.
    static QImage chart(int step, int shade = 0) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            // The format holds 32 bits a pixel, so a scan line can be written as QRgb. qRgb gives
            // alpha 255, for which premultiplied and plain values are the same.
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Red and green wrap at 256, so neighbouring pixels differ, though the pattern repeats
            // every 256 pixels. A shade of 90 turns the red of pixel (0, 0) from 0 into 90 and
            // shifts every other red likewise.
            for (int x = 0; x < image.width(); ++x) row[x] = qRgb((x * 7 + shade) & 255, (y * 5) & 255, 180);
        }
        QPainter painter(&image);
        // Step 0 puts the square at (250, 140) and step 5 at (550, 340), still inside the image.
        // Chart pixels kept from an earlier step would therefore show up as a difference.
        painter.fillRect(QRect(250 + 60 * step, 140 + 40 * step, 40, 40), QColor(20, 120, 20));
        return image;
    }

    // The deep copy keeps beneath untouched, so the same chart can serve as the ground for the
    // reference picture.
    QImage editorPicture(FastLineEditor& editor, const QImage& beneath) const {
        QImage image = beneath.copy();
        QPainter painter(&image);
        editor.paintOn(painter, window, nullptr);
        return image;
    }

    // The selected line painted from scratch, with the frame on a vertex.
    QImage freshPicture(const FastLine& line, int selectedIndex, const QImage& beneath) const {
        QImage image = beneath.copy();
        QPainter painter(&image);
        line.paint(painter, window, true, true);
        if (selectedIndex >= 0) {
            // The frame is painted separately, after the line, and only if the vertex falls inside
            // the client area. An index of -1 means no frame at all.
            const QPoint pixel = window.geo2Client(line.getPointPos(selectedIndex));
            if (window.getClientRect().contains(pixel)) UserPlotSettings::paintSelectionFrameAt(painter, pixel, true);
        }
        return image;
    }

    // Takes its bounds from a alone, so b must be at least as large; here both are copies of one
    // chart. A count instead of a yes or no lets a failure show how far the pictures differ.
    static int differingPixels(const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return count;
    }

    int transparency = 0;
    bool notesShown = true;
};

// Integer division moves x on by 3 pixels for every 5 points, while y runs from 100 to 480 and
// starts again after 20 points. Point 600 is thus at (370, 100), and point 710 at (436, 300).
Pixels zigzag(int count) {
    Pixels pixels;
    for (int i = 0; i < count; ++i) pixels.emplace_back(10 + i * 3 / 5, 100 + (i % 20) * 20);
    return pixels;
}

TEST_F(LineDragPaintingTest, EveryDragStepAndTheReleaseShowTheMovedLineAsPaintedFromScratch) {
    struct Case {
        std::string name;
        Pixels pixels;
        QPoint grabbed;  // a vertex, or a point on a segment: a vertex inserted there
        // Index of the vertex that carries the frame, or -1 for none. It is independent of the
        // grabbed point.
        int selected;
        int transparencyPercent;
        std::function<void(FastLine&)> dress;
    };
    const Pixels loop{{100, 300}, {400, 300}, {400, 150}, {250, 150}, {250, 450}, {500, 450}, {500, 200}};
    // In loop, (250, 150) is vertex 3, so that case drags the framed vertex itself, while the
    // last-vertex case drags vertex 6 with the frame on vertex 1. The point (400, 220) lies
    // between (400, 300) and (400, 150) and is no vertex beforehand.
    const Case cases[] = {
        // 1500 points running out of the window on the right.
        {"long zigzag", zigzag(1500), QPoint(436, 300), -1, 0, {}},
        {"thick translucent loop, framed vertex dragged", loop, QPoint(250, 150), 3, 30,
         [](FastLine& l) { l.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 200, 120))); }},
        {"first vertex of a line with a note, frame elsewhere", {{60, 40}, {-50, 300}, {600, 500}, {700, 450}},
         QPoint(60, 40), 2, 0, [](FastLine& l) { l.setNoteId(4); }},
        {"last vertex", loop, QPoint(500, 200), 1, 0, {}},
        {"vertex inserted on a segment", loop, QPoint(400, 220), -1, 0, {}},
        {"dashed line", loop, QPoint(400, 150), -1, 0,
         [](FastLine& l) { l.setLineAttributes(UserLineAttributes(1, 1, ColorRGBA(200, 0, 0, 255))); }},
        {"closed line", loop, QPoint(400, 150), -1, 0, [](FastLine& l) { l.setCloseLine(true); }},
    };
    // Offsets from the grabbed point, not from the previous step. From (60, 40) the fourth one
    // leads to (-70, -55), outside the window, and the fifth brings the vertex back in.
    const std::vector<QPoint> steps{{6, 4}, {30, -12}, {75, 50}, {-130, -95}, {-30, 60}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserPlotSettings::setTransparencyPercent(c.transparencyPercent);
        const std::int32_t id = storeLine(c.pixels, c.dress);
        FastLineEditor editor(nullptr, id, c.selected, kMap, &window, FastLineEditor::EditVertices);
        editor.mouseMovingAt(window.at(c.grabbed.x(), c.grabbed.y()), window);
        ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(window.at(c.grabbed.x(), c.grabbed.y()), window));
        QPoint pointer = c.grabbed;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(k);
            pointer = c.grabbed + steps[k];
            ASSERT_TRUE(editor.leftMouseButtonDraggingAt(window.at(pointer.x(), pointer.y()), window));
            const QImage beneath = chart(static_cast<int>(k));
            // The reference is the editor's own line as it stands in mid-drag, including an
            // inserted vertex. This checks the painting, not where the vertex ended up.
            EXPECT_EQ(differingPixels(editorPicture(editor, beneath),
                                      freshPicture(*editor.getLine(), c.selected, beneath)),
                      0);
        }
        ASSERT_TRUE(editor.leftMouseButtonDraggedTo(window.at(pointer.x(), pointer.y()), window));
        // From here on the reference is read back from the store, so a release that did not save
        // the moved line would fail.
        const auto stored = FastPlotDB::getFastLine(kMap, id);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->getNumberOfPoints(), editor.getLine()->getNumberOfPoints());
        const QImage beneath = chart(0);
        EXPECT_EQ(differingPixels(editorPicture(editor, beneath), freshPicture(*stored, c.selected, beneath)), 0);
    }
}

// One drag is held through several views and charts, then released and viewed once more.
TEST_F(LineDragPaintingTest, APanOrZoomOrANewChartDuringOrAfterADragShowsTheLineAtItsNewPlace) {
    const std::int32_t id = storeLine(zigzag(1200));
    FastLineEditor editor(nullptr, id, 600, kMap, &window, FastLineEditor::EditVertices);
    // Point 600 of the zigzag, the same vertex that carries the frame.
    const QPoint grabbed(370, 100);
    editor.mouseMovingAt(window.at(grabbed.x(), grabbed.y()), window);
    ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(window.at(grabbed.x(), grabbed.y()), window));
    // Converted once, in the starting view. The position then stays fixed on the map, while its
    // pixel changes with each later view.
    const GeoPos moved = window.at(400, 160);
    ASSERT_TRUE(editor.leftMouseButtonDraggingAt(moved, window));
    auto expectFresh = [&](const QImage& beneath, const FastLine& line) {
        EXPECT_EQ(differingPixels(editorPicture(editor, beneath), freshPicture(line, 600, beneath)), 0);
    };
    expectFresh(chart(0), *editor.getLine());

    // Each change comes with no move of the vertex: only the view or the chart differs.
    struct Change {
        const char* name;
        std::function<void()> apply;
        int shade;
    };
    // The entries build on each other within the same drag. The third returns from the zoom to the
    // fixture's starting view, the one in which the first picture was painted.
    const Change changes[] = {
        {"pan", [&] { window.setView(10.0 - 37 / 1000.0, 56.0 + 23 / 1000.0, 1000.0); }, 0},
        {"zoom", [&] { window.setView(10.05, 55.98, 1300.0); }, 0},
        {"the same view again", [&] { window.setView(10.0, 56.0, 1000.0); }, 0},
        {"a new chart in the same view", [] {}, 90},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        ASSERT_TRUE(editor.leftMouseButtonDraggingAt(moved, window));
        expectFresh(chart(1, change.shade), *editor.getLine());
    }

    ASSERT_TRUE(editor.leftMouseButtonDraggedTo(moved, window));
    window.setView(9.9, 56.05, 800.0);
    const auto stored = FastPlotDB::getFastLine(kMap, id);
    ASSERT_NE(stored, nullptr);
    // Compared as pixels of the new view, which leaves room for tiny differences in the stored
    // coordinates.
    EXPECT_EQ(window.geo2Client(stored->getPointPos(600)), window.geo2Client(moved));
    expectFresh(chart(2), *stored);
}

// The editors' face of a chart view: the view itself.
class LibraryWindow : public NiceMock<MockEditorWindow> {
public:
    // The base gets a placeholder view, since the overrides answer from library. The base's at()
    // is not redirected, so positions must come from library.client2Geo.
    explicit LibraryWindow(const PresLib& library) : NiceMock<MockEditorWindow>(0.0, 0.0, 1.0), library(library) {}
    QPoint geo2Client(const GeoPos& p) const override { return library.geo2Client(p); }
    QRect getClientRect() const override { return library.getClientRect(); }
    bool intersectsView(const GeoPosRect& r) const override { return library.intersectsView(r); }
    GeoPos getMapCentre() const override { return library.getMapCentre(); }

private:
    // Only referred to, so the chart view must outlive this window.
    const PresLib& library;
};

TEST_F(LineDragPaintingTest, APanOfLessThanAPixelDuringADragInTheChartViewShowsTheLineAtItsNewPlace) {
    preslibtest::MercatorFixture view(800, 600);
    Mercator& library = *view.library;
    library.setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    LibraryWindow face(library);
    // On a Mercator chart longitude is linear in x, so the width of one pixel measured here holds
    // across the whole view.
    const double degreesPerPixel = library.client2Geo(QPoint(1, 0)).getLon() - library.client2Geo(QPoint(0, 0)).getLon();
    // Points between pixels, each a different fraction east of one: a small
    // pan moves some of them a pixel and leaves others.
    FastLine stored;
    // Shifts point i east by i % 10 tenths of a pixel: point 13 by 0.3 pixels, point 600 by none.
    int i = 0;
    for (const QPoint& p : zigzag(1200)) {
        const GeoPos at = library.client2Geo(p);
        stored.appendPoint(GeoPos(at.getLat(), at.getLon() + (i++ % 10) * 0.1 * degreesPerPixel));
    }
    ASSERT_TRUE(FastPlotDB::addFastLine(kMap, stored));
    FastLineEditor editor(nullptr, stored.getId(), -1, kMap, nullptr, FastLineEditor::EditVertices);
    const GeoPos grabbed = stored.getPointPos(600);
    ASSERT_TRUE(editor.mouseMovingAt(grabbed, face));
    ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(grabbed, face));

    // Taken before the loop, so each pan is measured from the same centre and rounding does not
    // add up. Step 5 is 1.5 pixels from the start, but 0.3 from step 4.
    const GeoPos centre = library.getMapCentre();
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        // Each step pans the chart by 0.3 pixels and moves the vertex.
        library.setMapScaleAndCentre(35000.0, GeoPos(centre.getLat(), centre.getLon() + 0.3 * step * degreesPerPixel));
        // The pointer is converted after the pan, so it lies at the intended pixel of the new
        // view.
        ASSERT_TRUE(editor.leftMouseButtonDraggingAt(library.client2Geo(QPoint(380 + 5 * step, 140)), face));
        const QImage beneath = chart(0);
        QImage image = beneath.copy();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&image);
            editor.paint(painter, library, grabbed);
        }
        QImage fresh = beneath.copy();
        {
            QPainter painter(&fresh);
            editor.getLine()->paint(painter, library, true, true);
        }
        EXPECT_EQ(differingPixels(image, fresh), 0);
    }
}

} // namespace
