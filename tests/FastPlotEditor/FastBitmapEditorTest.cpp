// The picture editor on a real store: dragging the corner handles re-anchors
// the picture, every drag end and the editor's end store it, a deleted picture
// is gone for good.
#include "EditorTestSupport.h"
#include "FastPlot/FastBitmap.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "FastPlotEditor/FastBitmapEditor.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace editor_test;
using ::testing::NiceMock;

namespace {

// Runs FastBitmapEditor on pictures kept in a real FastPlotDB map, with a mocked window that turns
// client pixels into positions and back. Each picture test stores a picture, opens an editor on
// it, moves the mouse over a handle and then sends drag calls. Results are read from the store
// again, not from the editor, so they show what was really written. The editor also writes when it
// is destroyed, which is why some tests reset it before looking.
constexpr const char* kPictureMap = "Billeder";

class FastBitmapEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fastplot_test::restartStore();
        // Pictures are added to this map and their files saved in its folder, so it must exist
        // before storePicture() runs.
        ASSERT_EQ(FastPlotDB::createNewMap(kPictureMap, 0), kPictureMap);
    }
    // A w x h picture stored with its corners at the client pixels tl and br.
    std::int32_t storePicture(int w, int h, QPoint tl, QPoint br) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The name depends on the width alone: a second picture of the same width in one test
        // would overwrite the first one's file.
        const std::string name = "p" + std::to_string(w) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(
            (std::filesystem::path(FastPlotDB::getMapFolderPath(kPictureMap)) / name).string())));
        FastBitmap bitmap;
        bitmap.setFileName(name);
        bitmap.setAnchorPoint1({window.at(tl.x(), tl.y()), 0, 0});
        // Anchors name pixels counted from 0, so the last one of a 640 x 480 picture is 639, 479.
        bitmap.setAnchorPoint2({window.at(br.x(), br.y()), w - 1, h - 1});
        EXPECT_TRUE(FastPlotDB::addFastBitmap(kPictureMap, bitmap));
        // The id is read only after adding, as the store sets it in the bitmap passed to it.
        return bitmap.getId();
    }
    // The editor owns the object fetched here, apart from those stored() fetches later, so editor
    // and store can differ until the editor writes.
    std::unique_ptr<FastBitmapEditor> editorOn(std::int32_t id) {
        return std::make_unique<FastBitmapEditor>(nullptr, FastPlotDB::getFastBitmap(kPictureMap, id), kPictureMap, &window);
    }
    static std::unique_ptr<FastBitmap> stored(std::int32_t id) { return FastPlotDB::getFastBitmap(kPictureMap, id); }
    QPoint pixelOf(const GeoPos& p) const { return window.geo2Client(p); }

    // One pixel is a thousandth of a degree: client pixel 100, 100 is longitude 10.1, latitude
    // 55.9.
    NiceMock<MockEditorWindow> window{10.0, 56.0, 1000.0};
};

TEST_F(FastBitmapEditorTest, DraggingTheBottomRightHandleAnchorsTheLastPixelAtTheDrop) {
    const std::int32_t id = storePicture(640, 480, {100, 100}, {300, 250});
    auto editor = editorOn(id);
    // Taken from the picture's own corner, which need not fall on the anchor's pixel 300, 250.
    const QPoint br = pixelOf(editor->getPicture()->getBottomRightCorner());
    ASSERT_TRUE(editor->mouseMovingAt(window.at(br.x() + 3, br.y() + 4), window)); // 5 px: inside
    EXPECT_TRUE(editor->isCursorOverBottomRight());
    EXPECT_FALSE(editor->isCursorOverTopLeft());
    ASSERT_TRUE(editor->leftMouseButtonDraggedFrom(window.at(br.x(), br.y()), window));
    ASSERT_TRUE(editor->leftMouseButtonDraggingAt(window.at(350, 280), window));
    ASSERT_TRUE(editor->leftMouseButtonDraggedTo(window.at(400, 300), window));

    const auto after = stored(id);
    ASSERT_TRUE(after);
    // The drag moves the anchor's position but keeps its picture pixel, and the opposite anchor
    // stays where it was.
    EXPECT_EQ(after->getAnchorPoint2().x, 639);
    EXPECT_EQ(after->getAnchorPoint2().y, 479);
    EXPECT_EQ(pixelOf(after->getAnchorPoint2().position), QPoint(400, 300));
    EXPECT_EQ(pixelOf(after->getAnchorPoint1().position), QPoint(100, 100));
    EXPECT_EQ(after->getAnchorPoint1().x, 0);
}

TEST_F(FastBitmapEditorTest, HandlesArePickedWithinFivePixelsOnly) {
    const std::int32_t id = storePicture(640, 480, {100, 100}, {300, 250});
    auto editor = editorOn(id);
    const QPoint tl = pixelOf(editor->getPicture()->getTopLeftCorner());
    const struct {
        // The reach is a circle, not a square: 3, 4 is exactly 5 pixels away and counts, 4, 4 is
        // about 5.7 and does not.
        QPoint offset;
        bool over;
    } cases[] = {{{0, 0}, true}, {{5, 0}, true}, {{3, 4}, true}, {{6, 0}, false}, {{4, 4}, false}};
    for (const auto& c : cases) {
        // Labels a failure with the offset as one number, 34 for 3, 4.
        SCOPED_TRACE(c.offset.x() * 10 + c.offset.y());
        // Subtracting the offset puts the cursor left of and above the corner, so the handle also
        // reaches outside the picture.
        EXPECT_EQ(editor->mouseMovingAt(window.at(tl.x() - c.offset.x(), tl.y() - c.offset.y()), window), c.over);
        EXPECT_EQ(editor->isCursorOverTopLeft(), c.over);
    }
}

TEST_F(FastBitmapEditorTest, ADragAwayFromTheHandlesIsNotTakenButItsEndStillStoresThePicture) {
    const std::int32_t id = storePicture(640, 480, {100, 100}, {300, 250});
    auto editor = editorOn(id);
    EXPECT_FALSE(editor->mouseMovingAt(window.at(200, 180), window));
    EXPECT_FALSE(editor->leftMouseButtonDraggedFrom(window.at(200, 180), window));
    EXPECT_FALSE(editor->leftMouseButtonDraggingAt(window.at(220, 190), window));
    // The store's record is rewritten: a change behind the editor's back is undone.
    auto changed = stored(id);
    // The store now has the corner at 10, 10 while the editor still holds 100, 100; the end of the
    // drag must write the editor's version although it returns false.
    changed->setAnchorPoint1({window.at(10, 10), 0, 0});
    ASSERT_TRUE(FastPlotDB::updateFastBitmap(kPictureMap, *changed));
    EXPECT_FALSE(editor->leftMouseButtonDraggedTo(window.at(230, 200), window));
    const auto after = stored(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(pixelOf(after->getAnchorPoint1().position), QPoint(100, 100));
    EXPECT_FALSE(editor->leftMouseButtonClickedAt(window.at(200, 180), window));
}

TEST_F(FastBitmapEditorTest, OnATinyPictureTheTopLeftHandleWins) {
    const std::int32_t id = storePicture(4, 4, {100, 100}, {103, 103});
    auto editor = editorOn(id);
    // 101, 101 is about 1.4 pixels from one corner and 2.8 from the other, so both handles report
    // the cursor.
    ASSERT_TRUE(editor->mouseMovingAt(window.at(101, 101), window));
    EXPECT_TRUE(editor->isCursorOverTopLeft());
    EXPECT_TRUE(editor->isCursorOverBottomRight());
    ASSERT_TRUE(editor->leftMouseButtonDraggedFrom(window.at(101, 101), window));
    ASSERT_TRUE(editor->leftMouseButtonDraggedTo(window.at(50, 60), window));
    const auto after = stored(id);
    // Only the top left anchor follows the drop; the other stays at 103, 103 although its handle
    // was under the cursor too.
    EXPECT_EQ(pixelOf(after->getAnchorPoint1().position), QPoint(50, 60));
    EXPECT_EQ(pixelOf(after->getAnchorPoint2().position), QPoint(103, 103));
}

TEST_F(FastBitmapEditorTest, TheEditorsEndStoresADragInProgressAndRepaints) {
    const std::int32_t id = storePicture(640, 480, {100, 100}, {300, 250});
    auto editor = editorOn(id);
    ASSERT_TRUE(editor->mouseMovingAt(window.at(100, 100), window));
    ASSERT_TRUE(editor->leftMouseButtonDraggedFrom(window.at(100, 100), window));
    // No leftMouseButtonDraggedTo() follows, so only the destructor can store this last position,
    // 80, 90.
    ASSERT_TRUE(editor->leftMouseButtonDraggingAt(window.at(80, 90), window));
    // Set before the reset, because the repaint comes from the editor's destructor.
    EXPECT_CALL(window, forceRepaintOfAllObjects());
    editor.reset();
    EXPECT_EQ(pixelOf(stored(id)->getAnchorPoint1().position), QPoint(80, 90));
}

TEST_F(FastBitmapEditorTest, ADeletedPictureIsGoneAndNothingBringsItBack) {
    const std::int32_t id = storePicture(640, 480, {100, 100}, {300, 250});
    auto editor = editorOn(id);
    ASSERT_TRUE(editor->deleteFastBitmap());
    // After deletion the editor has no object: its id is -1, a second deletion fails and mouse
    // calls are refused.
    EXPECT_EQ(editor->getObjectId(), -1);
    EXPECT_FALSE(editor->deleteFastBitmap());
    EXPECT_FALSE(editor->mouseMovingAt(window.at(100, 100), window));
    EXPECT_FALSE(editor->leftMouseButtonDraggedFrom(window.at(100, 100), window));
    EXPECT_FALSE(editor->leftMouseButtonDraggedTo(window.at(100, 100), window));
    // The destructor normally stores the picture; here it must not write the deleted one back.
    editor.reset();
    EXPECT_EQ(stored(id), nullptr);
}

TEST_F(FastBitmapEditorTest, AnEditorWithoutAPictureTakesNothing) {
    // Built without a picture, the editor must refuse every mouse call instead of using the null
    // pointer.
    FastBitmapEditor editor(nullptr, nullptr, kPictureMap, &window);
    EXPECT_EQ(editor.getObjectId(), -1);
    for (bool taken : {editor.mouseMovingAt(window.at(0, 0), window),
                       editor.leftMouseButtonClickedAt(window.at(0, 0), window),
                       editor.leftMouseButtonDraggedFrom(window.at(0, 0), window),
                       editor.leftMouseButtonDraggingAt(window.at(0, 0), window),
                       editor.leftMouseButtonDraggedTo(window.at(0, 0), window)})
        EXPECT_FALSE(taken);
}

} // namespace
