// The point editor on a real store: placing points click by click with the
// next-point attributes, dragging within half a symbol, deleting, new
// attributes, and what is stored when the editor goes.
#include "EditorTestSupport.h"
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/FastNote.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/FastPointEditor.h"

#include <gtest/gtest.h>

using namespace editor_test;
using ::testing::_;
using ::testing::NiceMock;

namespace {

constexpr const char* kPointMap = "Kort";

// The editor is driven directly, without a manager. What it holds in memory and what is in the
// store are checked apart, since many of the rules here are about when the one is written to the
// other.
class FastPointEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kPointMap, 0), kPointMap);
        UserPlotSettings::setSymbolSize(20); // half a symbol: 10 pixels
        // Text and attributes for the next point are reset for each test, so a point placed
        // without further setup has neither note nor leftovers from the test before.
        UserPlotSettings::setNewPointText("");
        writeAttributes(UserPlotSettingsAttributes());
    }
    static void writeAttributes(const UserPlotSettingsAttributes& attributes) {
        ASSERT_TRUE(attributes.writeToRegistry(UserPlotSettings::registryKey));
    }
    // Reads a new copy on each call and gives null for an id that is not there, so it shows the
    // store as it is now and not what the editor holds.
    static std::unique_ptr<FastPoint> stored(std::int32_t id) { return FastPlotDB::getFastPoint(kPointMap, id); }
    // A point stored at a client pixel; the editor's own copy of it.
    std::unique_ptr<FastPoint> storedPointAt(int x, int y) {
        // addFastPoint puts the new id into p, and the copy handed back carries it. An editor
        // given that copy can then update the stored point instead of adding another.
        FastPoint p;
        p.attributes.symbolActive = true;
        p.setPosition(window.at(x, y));
        EXPECT_TRUE(FastPlotDB::addFastPoint(kPointMap, p));
        return std::make_unique<FastPoint>(p);
    }

    NiceMock<MockEditorWindow> window{10.0, 56.0, 1000.0};
};

TEST_F(FastPointEditorTest, AttachesToItsWindowAndDetachesWithARepaintWhenItGoes) {
    // Detaching must name the same editor that was attached, so the pointer is caught at
    // construction and used in the later expectation. The window would otherwise keep a pointer to
    // an editor that no longer exists.
    MockEditorWindow strict(10.0, 56.0, 1000.0);
    FastPlotEditor* attached = nullptr;
    EXPECT_CALL(strict, attachFastPlotEditor(_)).WillOnce(::testing::SaveArg<0>(&attached));
    auto editor = std::make_unique<FastPointEditor>(nullptr, nullptr, kPointMap, &strict, 0);
    EXPECT_EQ(attached, editor.get());
    EXPECT_CALL(strict, forceRepaintOfAllObjects());
    EXPECT_CALL(strict, detachFastPlotEditor(attached));
    editor.reset();
}

TEST_F(FastPointEditorTest, PlacingStoresEachPointOnTheNextClickAndPaintsItAtOnce) {
    // One immediate paint per placing click. The drag in between must not add any through this
    // overload.
    EXPECT_CALL(window, paintImmediately(::testing::An<const FastPoint&>())).Times(2);
    FastPointEditor editor(nullptr, nullptr, kPointMap, &window, 0);
    EXPECT_EQ(editor.getObjectId(), -1);

    // The first click has nothing before it to store: exactly one point exists.
    ASSERT_TRUE(editor.leftMouseButtonClickedAt(window.at(100, 100), window));
    const std::int32_t first = editor.getObjectId();
    ASSERT_NE(first, -1);
    EXPECT_NE(stored(first), nullptr);
    // Ids are handed out in sequence in a fresh store, so nothing at first + 1 means that the
    // click stored one point and not two.
    EXPECT_EQ(stored(first + 1), nullptr);

    // Moving the held point, then clicking: the move is stored with the first point.
    ASSERT_TRUE(editor.mouseMovingAt(window.at(100, 100), window));
    // The press is 2 pixels beside the centre, but the point follows the pointer itself: after the
    // move to (150, 120) it is stored there and not at (148, 120).
    ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(window.at(102, 100), window));
    ASSERT_TRUE(editor.leftMouseButtonDraggingAt(window.at(150, 120), window));
    // No release comes before this click. The click itself ends the drag, stores the first point
    // where it was last dragged, and only then goes on to a new point, so the move is not lost.
    ASSERT_TRUE(editor.leftMouseButtonClickedAt(window.at(300, 300), window));
    const std::int32_t second = editor.getObjectId();
    EXPECT_NE(second, first);
    EXPECT_FALSE(editor.isDragging());
    EXPECT_EQ(window.geo2Client(stored(first)->getPosition()), QPoint(150, 120));
    EXPECT_EQ(window.geo2Client(stored(second)->getPosition()), QPoint(300, 300));
    EXPECT_EQ(stored(second + 1), nullptr);
}

TEST_F(FastPointEditorTest, AClickOnAStoredPointsEditorIsNotTaken) {
    auto point = storedPointAt(50, 50);
    // Read before the point is moved into the editor, after which the local pointer is null.
    const std::int32_t id = point->getId();
    FastPointEditor editor(nullptr, std::move(point), kPointMap, &window, 1);
    EXPECT_FALSE(editor.leftMouseButtonClickedAt(window.at(200, 200), window));
    EXPECT_EQ(editor.getObjectId(), id);
    EXPECT_EQ(stored(id + 1), nullptr);
    EXPECT_EQ(window.geo2Client(stored(id)->getPosition()), QPoint(50, 50));
}

TEST_F(FastPointEditorTest, ADragIsTakenOnlyWithinHalfASymbolAndStoresThePointWhereItIsDropped) {
    struct Case {
        QPoint start;
        bool taken;
    };
    // The reach is a circle of 10 pixels, edge included: (56, 58) is 6 and 8 away, exactly 10, and
    // is taken; (57, 58) is about 10.6 away and is not, although neither offset alone exceeds 10.
    const Case cases[] = {
        {{50, 50}, true},  {{60, 50}, true},  {{61, 50}, false}, {{56, 58}, true},
        {{57, 58}, false}, {{50, 40}, true},  {{39, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x() << "," << c.start.y());
        auto point = storedPointAt(50, 50);
        const std::int32_t id = point->getId();
        FastPointEditor editor(nullptr, std::move(point), kPointMap, &window, 1);
        EXPECT_EQ(editor.mouseMovingAt(window.at(c.start.x(), c.start.y()), window), c.taken);
        EXPECT_EQ(editor.leftMouseButtonDraggedFrom(window.at(c.start.x(), c.start.y()), window), c.taken);
        // When the press was refused, the later steps of the same drag are refused too, and the
        // stored point stays at (50, 50).
        EXPECT_EQ(editor.leftMouseButtonDraggingAt(window.at(200, 210), window), c.taken);
        EXPECT_EQ(editor.leftMouseButtonDraggedTo(window.at(220, 230), window), c.taken);
        EXPECT_EQ(window.geo2Client(stored(id)->getPosition()), c.taken ? QPoint(220, 230) : QPoint(50, 50));
    }
}

TEST_F(FastPointEditorTest, NewPointsTakeTheNextPointAttributes) {
    struct Case {
        const char* name;
        bool symbol, text, depth;
        std::string textValue, depthValue;
        bool depthExpected;
        double depthStored;
        std::string textStored;
    };
    const std::string forty(40, 'x');
    // Both comma and point work as the decimal sign. A depth that cannot be read turns the depth
    // off rather than storing a 0 that looks like a sounding. In the first case text and depth are
    // filled in but switched off, and neither reaches the point.
    const Case cases[] = {
        {"nothing active", false, false, false, "Bøje", "3", false, 0.0, ""},
        {"comma depth", false, false, true, "", "12,5", true, 12.5, ""},
        {"point depth", false, false, true, "", "7.25", true, 7.25, ""},
        {"depth that is no number", false, false, true, "", "abc", false, 0.0, ""},
        {"long text cut", true, true, false, forty, "0", false, 0.0, std::string(32, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field gets a value of its own, also in the cases where its part is off, so a value
        // copied to the wrong place shows.
        UserPlotSettingsAttributes next;
        next.symbolActive = c.symbol;
        next.symbol = 'K';
        next.symbolColor = ColorRGBA(1, 2, 3, 4);
        next.textActive = c.text;
        next.text = c.textValue;
        next.textSize = 2;
        next.textHorizontalAlign = 2;
        next.textVerticalAlign = 3;
        next.textColor = ColorRGBA(5, 6, 7, 8);
        next.depthActive = c.depth;
        next.depth = c.depthValue;
        next.depthColor = ColorRGBA(9, 10, 11, 12);
        // Written before the click, since the new point takes its attributes from the registry.
        writeAttributes(next);

        FastPointEditor editor(nullptr, nullptr, kPointMap, &window, 0);
        ASSERT_TRUE(editor.leftMouseButtonClickedAt(window.at(10, 10), window));
        const auto p = stored(editor.getObjectId());
        ASSERT_NE(p, nullptr);
        const FastPointAttributes& a = p->attributes;
        EXPECT_EQ(a.symbolActive, c.symbol);
        if (c.symbol) {
            EXPECT_EQ(a.symbol, 'K');
            EXPECT_EQ(a.symbolColor, ColorRGBA(1, 2, 3, 4));
        }
        EXPECT_EQ(a.textActive, c.text);
        // Forty characters go in and 32 are kept; the rest is cut off without the click being
        // refused.
        EXPECT_EQ(a.getText(), c.textStored);
        // The alignment comes along with the text off too: text switched on
        // later stands where the defaults say, not over the symbol.
        EXPECT_EQ(a.horizontalAlignment, 2);
        EXPECT_EQ(a.verticalAlignment, 3);
        if (c.text) {
            EXPECT_EQ(a.textSize, 2);
            EXPECT_EQ(a.textColor, ColorRGBA(5, 6, 7, 8));
        }
        EXPECT_EQ(a.depthActive, c.depthExpected);
        if (c.depthExpected) {
            EXPECT_DOUBLE_EQ(a.depth, c.depthStored);
            EXPECT_EQ(a.depthColor, ColorRGBA(9, 10, 11, 12));
        }
    }
}

TEST_F(FastPointEditorTest, TheNextPointTextBecomesANoteOnlyWhenThereIsOne) {
    for (const std::string text : {"", "Vrag 1944"}) {
        SCOPED_TRACE(text);
        // This text is separate from the short text in the attributes: it becomes a note in the
        // map, and the point keeps only the note's id. Without a text no empty note is made and
        // the id stays -1.
        UserPlotSettings::setNewPointText(text);
        FastPointEditor editor(nullptr, nullptr, kPointMap, &window, 0);
        ASSERT_TRUE(editor.leftMouseButtonClickedAt(window.at(10, 10), window));
        const std::int32_t noteId = stored(editor.getObjectId())->attributes.noteId;
        if (text.empty()) {
            EXPECT_EQ(noteId, -1);
        } else {
            ASSERT_NE(noteId, -1);
            std::string noteText;
            ASSERT_TRUE(FastPlotDB::getNote(kPointMap, noteId, noteText));
            EXPECT_EQ(noteText, text);
        }
    }
}

TEST_F(FastPointEditorTest, APointDeletedIsGoneAndNotStoredAgainWhenTheEditorGoes) {
    auto point = storedPointAt(50, 50);
    const std::int32_t id = point->getId();
    {
        // The inner block makes the editor go before the store is checked. An editor stores the
        // point it holds when it goes, so a deleted point has to be let go of, or it would come
        // back under its old id or a new one; both are checked.
        FastPointEditor editor(nullptr, std::move(point), kPointMap, &window, 1);
        ASSERT_TRUE(editor.deleteFastPoint());
        EXPECT_EQ(editor.getObjectId(), -1);
        EXPECT_FALSE(editor.deleteFastPoint());
        EXPECT_FALSE(editor.mouseMovingAt(window.at(50, 50), window));
    }
    EXPECT_EQ(stored(id), nullptr);
    EXPECT_EQ(stored(id + 1), nullptr);
}

TEST_F(FastPointEditorTest, NewAttributesReplaceTheHeldPointAndAreStoredWithTheNote) {
    // With no point held there is nothing to change, and the call returns false.
    FastPointEditor empty(nullptr, nullptr, kPointMap, &window, 0);
    EXPECT_FALSE(empty.updateFastPointAttributes(kPointMap, FastPointAttributes(), FastPoint(), std::nullopt));

    auto point = storedPointAt(50, 50);
    const std::int32_t id = point->getId();
    // The editor gets a copy because the original is still needed as the base for the changed
    // point.
    FastPointEditor editor(nullptr, std::make_unique<FastPoint>(*point), kPointMap, &window, 1);
    FastPoint changed = *point;
    changed.setPosition(window.at(70, 80));
    FastPointAttributes attributes;
    attributes.textActive = true;
    attributes.setText("Ny");
    // Position and attributes come in separately: the position from the changed point, the text
    // from the attributes. The note text is stored in the map and its id ends up in the stored
    // point's attributes.
    ASSERT_TRUE(editor.updateFastPointAttributes(kPointMap, attributes, changed, std::string("Note")));
    const auto p = stored(id);
    EXPECT_EQ(window.geo2Client(p->getPosition()), QPoint(70, 80));
    EXPECT_TRUE(p->attributes.textActive);
    EXPECT_EQ(p->attributes.getText(), "Ny");
    std::string noteText;
    ASSERT_TRUE(FastPlotDB::getNote(kPointMap, p->attributes.noteId, noteText));
    EXPECT_EQ(noteText, "Note");
}

TEST_F(FastPointEditorTest, APointTheMapRefusesIsLoggedKeptUnstoredAndNotPainted) {
    zelvo::test::startLogCapture();
    EXPECT_CALL(window, paintImmediately(::testing::An<const FastPoint&>())).Times(0);
    // No map of this name has been created, so adding the point fails.
    FastPointEditor editor(nullptr, nullptr, "Ukendt", &window, 0);
    EXPECT_FALSE(editor.leftMouseButtonClickedAt(window.at(10, 10), window));
    EXPECT_EQ(editor.getObjectId(), -1);
    // The point stays in the editor although it could not be stored. Its id of -1 marks it as not
    // in any map, and the refused click paints nothing.
    ASSERT_NE(editor.getPoint(), nullptr);
    EXPECT_NE(zelvo::test::readLogFile().find("error, could not add point to map: Ukendt"), std::string::npos);
}

TEST_F(FastPointEditorTest, TheEditorStoresTheHeldPointWhenItGoes) {
    auto point = storedPointAt(50, 50);
    const std::int32_t id = point->getId();
    {
        // The drag is never finished with a release. The end of the block destroys the editor, and
        // that alone must write the last dragged position, (90, 95), to the store.
        FastPointEditor editor(nullptr, std::move(point), kPointMap, &window, 1);
        ASSERT_TRUE(editor.mouseMovingAt(window.at(50, 50), window));
        ASSERT_TRUE(editor.leftMouseButtonDraggedFrom(window.at(50, 50), window));
        ASSERT_TRUE(editor.leftMouseButtonDraggingAt(window.at(90, 95), window));
        EXPECT_EQ(window.geo2Client(stored(id)->getPosition()), QPoint(50, 50)); // memory only while dragging
    }
    EXPECT_EQ(window.geo2Client(stored(id)->getPosition()), QPoint(90, 95));
}

} // namespace
