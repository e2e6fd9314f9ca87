// The line editor on a real store: new lines click by click, picking vertices
// within 10 pixels, inserting from a segment, dropping onto a neighbour, vertex
// and line deletion, splits, and the rubber band and selection frame it paints.
#include "LineMapFixture.h"
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/LineSettingsDialog.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace editor_test;
using ::testing::NiceMock;

namespace {

// Geometry is checked by reading it back from the store as client pixels, so an expectation holds
// for what was saved and not merely for the copy an editor keeps.
class FastLineEditorTest : public LineMapFixture {
protected:
    // An id without a stored line gives an empty list instead of a failure, so callers compare
    // against the pixels they expect. Going back through geo2Client gives whole pixels, which can
    // be compared exactly where the stored degrees could not.
    Pixels pixelsOf(std::int32_t id) const {
        Pixels out;
        const auto line = FastPlotDB::getFastLine(kMap, id);
        if (!line) return out;
        for (int i = 0; i < line->getNumberOfPoints(); ++i) out.push_back(window.geo2Client(line->getPointPos(i)));
        return out;
    }
    // Every line of the map but the one given.
    std::vector<Pixels> otherLines(std::int32_t id) const {
        // Only ids 0 to 31 are looked at, in rising order, so a line with a higher id would go
        // unnoticed. The split test restarts the store for each case, which keeps the ids low and
        // the list free of lines from earlier cases.
        std::vector<Pixels> out;
        for (std::int32_t other = 0; other < 32; ++other)
            if (other != id && FastPlotDB::getFastLine(kMap, other)) out.push_back(pixelsOf(other));
        return out;
    }
};

// An editor opened with id -1 holds no line until the first click creates one. The defaults go
// into the registry before that, and the stored line must carry them: closed, with the pen and the
// brush written here.
TEST_F(FastLineEditorTest, ANewLineIsStoredAtItsFirstClickWithTheNewLineDefaultsAndGrowsAtEitherEnd) {
    LineSettingsDialog defaults(true, -1, 0, "", nullptr, false);
    defaults.closeLine = 1;
    defaults.lineAttributes = UserLineAttributes(3, 2, ColorRGBA(0, 128, 0, 200));
    defaults.brushAttributes = UserLineBrushAttributes(4, ColorRGBA(1, 2, 3, 4), ColorRGBA(5, 6, 7, 8));
    ASSERT_TRUE(defaults.writeToRegistry(LineSettingsDialog::UserLineSettingsKey));

    FastLineEditor editor(nullptr, -1, -1, kMap, &window, FastLineEditor::EditVertices);
    // With no line yet there is no vertex to hover over and no segment to drag from, so all four
    // handlers decline the mouse and leave it to others.
    EXPECT_FALSE(editor.mouseMovingAt(at(10, 10), window));
    EXPECT_FALSE(editor.leftMouseButtonDraggedFrom(at(10, 10), window));
    EXPECT_FALSE(editor.leftMouseButtonDraggingAt(at(10, 10), window));
    EXPECT_FALSE(editor.leftMouseButtonDraggedTo(at(10, 10), window));

    ASSERT_TRUE(editor.leftMouseButtonClickedAt(at(100, 100), window));
    const std::int32_t id = editor.getObjectId();
    ASSERT_NE(id, -1);
    // The editor was opened in EditVertices; the click that creates the line switches it to
    // Append. That is why the click at (200, 100) below adds a point at the end without a call to
    // setMode.
    EXPECT_EQ(editor.getMode(), FastLineEditor::Append);
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}}));
    const auto stored = FastPlotDB::getFastLine(kMap, id);
    EXPECT_EQ(stored->getLineType(), LINE_TYPE_LINE);
    EXPECT_TRUE(stored->isClosed());
    EXPECT_EQ(stored->getHeader().lineAttributes, defaults.lineAttributes);
    EXPECT_EQ(stored->getHeader().brushAttributes, defaults.brushAttributes);

    ASSERT_TRUE(editor.leftMouseButtonClickedAt(at(200, 100), window));
    // Prepend puts the click before index 0, so the point clicked last, (50, 50), comes first in
    // the stored order.
    editor.setMode(FastLineEditor::Prepend);
    ASSERT_TRUE(editor.leftMouseButtonClickedAt(at(50, 50), window));
    EXPECT_EQ(pixelsOf(id), (Pixels{{50, 50}, {100, 100}, {200, 100}}));
    EXPECT_EQ(editor.getNLinePoints(), 3);
}

TEST_F(FastLineEditorTest, AVertexIsPickedWithinTenPixelsTheLowerIndexOnATie) {
    struct Case {
        QPoint mouse;
        int picked;
    };
    // The nearest vertex wins, not the first one in reach: (106, 108) is exactly 10 pixels from
    // vertex 0 but about 8.9 from vertex 1, so 1 is picked. (105, 100) is 5 from both and goes to
    // the lower index. Ten pixels still count, as (300, 110) shows, and 11 do not. (200, 100) lies
    // on the line but 90 pixels from the nearest vertex, so a segment is no pick.
    const Case cases[] = {
        {{90, 100}, 0},  {{89, 100}, -1}, {{106, 108}, 1}, {{105, 100}, 0},
        {{106, 100}, 1}, {{300, 110}, 2}, {{300, 111}, -1}, {{200, 100}, -1},
    };
    const std::int32_t id = storeLine({{100, 100}, {110, 100}, {300, 100}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse.x() << "," << c.mouse.y());
        // Each case gets a new editor because the pick and the selection live in the editor and
        // would carry over from the case before.
        FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
        EXPECT_EQ(editor.mouseMovingAt(at(c.mouse.x(), c.mouse.y()), window), c.picked != -1);
        EXPECT_EQ(editor.getPickedPointIndex(), c.picked);
        // A click selects what is under the pointer; a miss is not taken and leaves the selection
        // at -1.
        EXPECT_EQ(editor.leftMouseButtonClickedAt(at(c.mouse.x(), c.mouse.y()), window), c.picked != -1);
        EXPECT_EQ(editor.getSelectedPointIndex(), c.picked);
    }
}

TEST_F(FastLineEditorTest, ADroppedVertexMergesIntoANeighbourWithinTenPixels) {
    struct Case {
        int vertex;
        QPoint drop;
        Pixels expected;
    };
    // A merge removes the dragged vertex and leaves the neighbour where it was. The limit is a
    // distance and includes 10: dropping at (292, 106) is 8 across and 6 down from (300, 100),
    // exactly 10, and merges, while (111, 100) is 11 from vertex 0 and stays a vertex of its own.
    const Case cases[] = {
        {1, {110, 100}, {{100, 100}, {300, 100}}},
        {1, {111, 100}, {{100, 100}, {111, 100}, {300, 100}}},
        {1, {292, 106}, {{100, 100}, {300, 100}}},
        {1, {200, 150}, {{100, 100}, {200, 150}, {300, 100}}},
        {0, {195, 100}, {{200, 100}, {300, 100}}},
        {0, {305, 100}, {{305, 100}, {200, 100}, {300, 100}}},  // only its successor counts
        {2, {105, 100}, {{100, 100}, {200, 100}, {105, 100}}},  // only its predecessor counts
        {2, {205, 100}, {{100, 100}, {200, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertex << " to " << c.drop.x() << "," << c.drop.y());
        const Pixels line{{100, 100}, {200, 100}, {300, 100}};
        const std::int32_t id = storeLine(line);
        FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
        const QPoint& from = line[static_cast<std::size_t>(c.vertex)];
        // The mouse calls come in the order of a real drag: hover, press, move, release. The stop
        // at (250, 250) is far from the drop position, so a store during the drag would show up in
        // the check that follows it.
        ASSERT_TRUE(editor.mouseMovingAt(at(from.x(), from.y()), window));
        ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(at(from.x(), from.y()), window));
        ASSERT_TRUE(editor.leftMouseButtonDraggingAt(at(250, 250), window));
        EXPECT_EQ(pixelsOf(id), line); // drag steps are not stored
        ASSERT_TRUE(editor.leftMouseButtonDraggedTo(at(c.drop.x(), c.drop.y()), window));
        EXPECT_EQ(pixelsOf(id), c.expected);
        // The drop lets go of the pick whether or not the vertex was merged, so no index is left
        // pointing at a vertex that may have gone.
        EXPECT_EQ(editor.getPickedPointIndex(), -1);
    }
}

TEST_F(FastLineEditorTest, ADragNearASegmentInsertsAVertexStoredAtOnce) {
    const std::int32_t id = storeLine({{100, 100}, {200, 100}, {300, 100}});
    FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
    // The nearest vertex is about 50 pixels away, so hovering picks nothing. The segment from
    // (200, 100) to (300, 100) is only 5 pixels away, though, and pressing there inserts a vertex
    // between its ends, at index 2, which then becomes the picked one.
    EXPECT_FALSE(editor.mouseMovingAt(at(250, 105), window));
    ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(at(250, 105), window));
    EXPECT_EQ(editor.getPickedPointIndex(), 2);
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}, {200, 100}, {250, 105}, {300, 100}}));
    ASSERT_TRUE(editor.leftMouseButtonDraggingAt(at(250, 180), window));
    // The drop is about 112 pixels from either neighbour, well outside the merge distance, so the
    // new vertex survives.
    ASSERT_TRUE(editor.leftMouseButtonDraggedTo(at(250, 200), window));
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}, {200, 100}, {250, 200}, {300, 100}}));

    // (150, 111) is 11 pixels from the first segment, one too many for an insertion. The press is
    // refused and the line keeps its four points.
    FastLineEditor far(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
    EXPECT_FALSE(far.leftMouseButtonDraggedFrom(at(150, 111), window));
    EXPECT_EQ(pixelsOf(id).size(), 4u);
}

// The stored line changed after the editor read it (points pasted in the
// line-point list): an inserted vertex goes into the line as it is stored now,
// and a reload shows the new points and lets go of a selection the line lost.
TEST_F(FastLineEditorTest, AnInsertedVertexGoesIntoTheLineAsItIsStoredNow) {
    const std::int32_t id = storeLine({{100, 100}, {200, 100}, {300, 100}});
    FastLineEditor editor(nullptr, id, 2, kMap, &window, FastLineEditor::EditVertices);
    // The change is made on a second copy and written straight to the store, so the editor still
    // holds three points while the stored line has four. Vertex 2 was selected when the editor
    // opened.
    auto changed = FastPlotDB::getFastLine(kMap, id);
    changed->appendPoint(at(400, 150));
    ASSERT_TRUE(FastPlotDB::updateFastLine(kMap, *changed));

    ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(at(150, 104), window));
    ASSERT_TRUE(editor.leftMouseButtonDraggedTo(at(150, 60), window));
    // Had the editor written its own old copy back, the point at (400, 150) would be lost here.
    // The vertex goes in at index 1, since (150, 104) is 4 pixels from the first segment.
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}, {150, 60}, {200, 100}, {300, 100}, {400, 150}}));

    changed = FastPlotDB::getFastLine(kMap, id);
    // Deleting from the highest index down keeps the lower ones valid: of five points, taking 4, 3
    // and 2 leaves 0 and 1. The vertex selected at the start then no longer exists.
    changed->deletePoint(4);
    changed->deletePoint(3);
    changed->deletePoint(2);
    ASSERT_TRUE(FastPlotDB::updateFastLine(kMap, *changed));
    ASSERT_TRUE(editor.reloadLine());
    ASSERT_NE(editor.getLine(), nullptr);
    EXPECT_EQ(editor.getLine()->getNumberOfPoints(), 2);
    EXPECT_EQ(editor.getSelectedPointIndex(), -1);
}

TEST_F(FastLineEditorTest, SplitsKeepOrDropThePickedVertexAndRefuseTheEnds) {
    const Pixels six{{100, 100}, {150, 100}, {200, 100}, {250, 100}, {300, 100}, {350, 100}};
    struct Case {
        bool keep;
        int vertex;
        bool done;
        Pixels before, after;
    };
    // The edited id keeps the part after the split and the part before it goes to a new line.
    // Keeping vertex 3 puts it in both, 4 + 3 points out of six; dropping it puts it in neither, 3
    // + 2. At index 0 or 5 one side would have no segment, so the split is refused and the line
    // stays whole.
    const Case cases[] = {
        {true, 3, true, {six[0], six[1], six[2], six[3]}, {six[3], six[4], six[5]}},
        {false, 3, true, {six[0], six[1], six[2]}, {six[4], six[5]}},
        {true, 0, false, {}, six},
        {true, 5, false, {}, six},
        {false, 0, false, {}, six},
        {false, 5, false, {}, six},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keep << " at " << c.vertex);
        // otherLines collects every other line of the map, so the parts left by an earlier case
        // must be gone before the next one counts them.
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kMap, 0), kMap);
        const std::int32_t id = storeLine(six);
        FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
        const QPoint& v = six[static_cast<std::size_t>(c.vertex)];
        ASSERT_TRUE(editor.mouseMovingAt(at(v.x(), v.y()), window));
        EXPECT_EQ(c.keep ? editor.splitAtLinePoint() : editor.splitAndDeleteLinePoint(), c.done);
        EXPECT_EQ(pixelsOf(id), c.after);
        const std::vector<Pixels> others = otherLines(id);
        if (c.done) EXPECT_EQ(others, std::vector<Pixels>{c.before});
        else EXPECT_TRUE(others.empty());
    }
}

TEST_F(FastLineEditorTest, DeletingAVertexNeedsAPickedOneAndDeletingTheLineLeavesNoCopy) {
    // Capturing must begin before the refused call, whose only trace besides the false result is a
    // line in the log.
    zelvo::test::startLogCapture();
    const std::int32_t id = storeLine({{100, 100}, {200, 100}, {300, 100}});
    FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
    // Nothing has been hovered over yet, so there is no picked vertex to delete. The hover below
    // supplies it.
    EXPECT_FALSE(editor.deleteLinePoint());
    EXPECT_NE(zelvo::test::readLogFile().find("invalid lineid or point index, bailing out"), std::string::npos);
    ASSERT_TRUE(editor.mouseMovingAt(at(200, 100), window));
    ASSERT_TRUE(editor.deleteLinePoint());
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}, {300, 100}}));
    EXPECT_EQ(editor.getPickedPointIndex(), -1);

    // Once the line is gone the editor lets go of both id and copy. A second delete then has
    // nothing to work on and returns false, and the point count is 0 rather than an error.
    ASSERT_TRUE(editor.deleteLine());
    EXPECT_EQ(FastPlotDB::getFastLine(kMap, id), nullptr);
    EXPECT_EQ(editor.getObjectId(), -1);
    EXPECT_EQ(editor.getLine(), nullptr);
    EXPECT_FALSE(editor.deleteLine());
    EXPECT_EQ(editor.getNLinePoints(), 0);
}

TEST_F(FastLineEditorTest, TheRubberBandRunsToThePointerOnlyWhileAppendingOrPrepending) {
    const std::int32_t id = storeLine({{100, 100}, {200, 100}});
    struct Case {
        int mode;
        bool toEnd, toStart;
    };
    // All three modes get the same pointer, so the band depends on the mode alone: from the last
    // point when appending, from the first when prepending, none when editing vertices.
    const Case cases[] = {{FastLineEditor::EditVertices, false, false},
                          {FastLineEditor::Append, true, false},
                          {FastLineEditor::Prepend, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FastLineEditor editor(nullptr, id, -1, kMap, &window, c.mode);
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        const GeoPos pointer = at(400, 300);
        {
            // The painter has a block of its own so that painting has ended before the pixels are
            // read.
            QPainter painter(&image);
            editor.paintOn(painter, window, &pointer);
        }
        // Half way from each end of the line to the pointer.
        EXPECT_EQ(image.pixel(300, 200) != qRgb(255, 255, 255), c.toEnd);
        // From the start (100, 100) to the pointer (400, 300) the middle is (250, 200); from the
        // end (200, 100) it is (300, 200). The pixel at (150, 100) lies on the line itself and
        // must be painted in every mode, which shows that painting took place at all.
        EXPECT_EQ(image.pixel(250, 200) != qRgb(255, 255, 255), c.toStart);
        EXPECT_NE(image.pixel(150, 100), qRgb(255, 255, 255));
    }
}

TEST_F(FastLineEditorTest, TheSelectedVertexGetsASmallFrame) {
    const std::int32_t id = storeLine({{100, 100}, {200, 100}});
    // The same line is painted with and without a selection, so everything the two pictures share
    // cancels out and only the frame is left in the comparison.
    auto paintWith = [&](int selected) {
        FastLineEditor editor(nullptr, id, selected, kMap, &window, FastLineEditor::EditVertices);
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        editor.paintOn(painter, window, nullptr);
        return image;
    };
    const QImage plain = paintWith(-1);
    const QImage marked = paintWith(1);
    // Starts as a null rectangle; uniting it with the first differing pixel gives that pixel, and
    // it then grows to the bounds of all differences.
    QRect frame;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) frame |= QRect(x, y, 1, 1);
    // The 12 x 12 outline in the 3-pixel selection pen covers 15 x 15 pixels.
    EXPECT_EQ(frame.size(), QSize(15, 15));
    // Fifteen pixels around 200 and 100 are columns 193 to 207 and rows 93 to 107. The odd size
    // gives the frame an exact centre pixel, the vertex itself.
    EXPECT_EQ(frame.center(), QPoint(200, 100));
}

TEST_F(FastLineEditorTest, NewAttributesAreStoredAndReadBackIntoTheCopy) {
    const std::int32_t id = storeLine({{100, 100}, {200, 100}, {200, 200}});
    FastLineEditor editor(nullptr, id, -1, kMap, &window, FastLineEditor::EditVertices);
    const UserLineAttributes pen(1, 2, ColorRGBA(9, 9, 9, 90));
    const UserLineBrushAttributes fill(6, ColorRGBA(1, 1, 1, 10), ColorRGBA(2, 2, 2, 20));
    ASSERT_TRUE(editor.updateFastLineAttributes("Fiskegrund", true, 7.25, true, pen, fill));
    // Read from the editor's own copy, not from the store, to show that the copy follows the
    // change.
    const FastLineHeader& header = editor.getLine()->getHeader();
    EXPECT_EQ(header.depthActive, 1);
    EXPECT_DOUBLE_EQ(header.depth, 7.25);
    EXPECT_EQ(header.closeLine, 1);
    EXPECT_EQ(header.lineAttributes, pen);
    EXPECT_EQ(header.brushAttributes, fill);
    std::string note;
    // The line carries only the id of its note; the text is stored apart and has to be looked up
    // in the same map.
    ASSERT_TRUE(FastPlotDB::getNote(kMap, header.noteId, note));
    EXPECT_EQ(note, "Fiskegrund");
    EXPECT_EQ(pixelsOf(id), (Pixels{{100, 100}, {200, 100}, {200, 200}}));

    // Without a line there is nothing to give the attributes to, and the call reports that by
    // returning false.
    FastLineEditor none(nullptr, -1, -1, kMap, &window, FastLineEditor::EditVertices);
    EXPECT_FALSE(none.updateFastLineAttributes("", false, 0.0, false, pen, fill));
}

TEST_F(FastLineEditorTest, SmoothingDropsPointsOnTheChordAndClearsThePicks) {
    // The points lie about a metre off the straight line from end to end, 62 m apart:
    // extra smoothing within 20 m keeps the ends; normal smoothing also keeps
    // every point farther than 20 m from the last kept one.
    const std::pair<int, int> cases[] = {{1, 2}, {0, 11}};
    for (const auto& [mode, left] : cases) {
        SCOPED_TRACE(mode);
        FastLine line;
        for (int i = 0; i <= 10; ++i) line.appendPoint(GeoPos(56.0 + (i % 2) * 0.00001, 10.0 + i * 0.001));
        ASSERT_TRUE(FastPlotDB::addFastLine(kMap, line));
        // The limit of 20 m lies between the sideways steps of about a metre and the 62 m between
        // points, which is what makes the two modes give different counts.
        UserPlotSettings::setLineSmoothingDistance(20.0);
        FastLineEditor editor(nullptr, line.getId(), 3, kMap, &window, FastLineEditor::EditVertices);
        ASSERT_TRUE(editor.smoothenCurrentLine(mode));
        // Vertex 3 was selected at the start. In mode 0 all 11 points remain and index 3 would
        // still be valid, yet the selection is dropped there too.
        EXPECT_EQ(editor.getSelectedPointIndex(), -1);
        EXPECT_EQ(editor.getNLinePoints(), left);
    }
}

} // namespace
