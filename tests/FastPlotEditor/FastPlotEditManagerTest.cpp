// The edit manager on a real store: its five dispatchers reach every editor,
// one kind of editor stops per call, vertex operations end a line that is too
// short, the cursor's order, the new route's name, and positions typed in the
// manual position dialog in any datum.
#include "EditorTestSupport.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "FastPlotEditor/FastLineEditor.h"
#include "FastPlotEditor/FastPlotEditManager.h"
#include "FastPlotEditor/FastPointEditor.h"
#include "Vector2D/Datum.h"
#include "Vector2D/LatLonText.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Controls.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace editor_test;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

constexpr const char* kManagerMap = "Kort";

// Stands in for the application around the manager: it supplies the window, the cursor type of the
// map, and the toolbox that is refreshed when editing stops.
class MockEditManagerHost : public EditManagerHost {
public:
    MOCK_METHOD(EditorWindow*, getEditorWindow, (), (override));
    MOCK_METHOD(void, updateDrawToolbox, (), (override));
    MOCK_METHOD(int, getMapCursorType, (), (const, override));
};

// Every test gets a new store with one empty map and a manager without editors. Mouse calls go
// through the manager, as in use, and the results are read from FastPlotDB.
class FastPlotEditManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is restarted before the map is created, so ids and counts start from nothing
        // in each test.
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kManagerMap, 0), kManagerMap);
        // Half a symbol is the reach for picking a point, here 10 pixels. The cursor test relies
        // on it when it hovers 3 pixels beside a placed point.
        UserPlotSettings::setSymbolSize(20);
        UserPlotSettings::setNewPointText("");
        UserPlotSettingsAttributes symbolOnly;
        symbolOnly.symbolActive = true;
        // Placed points take their attributes from the registry, so these are written before any
        // test clicks: a symbol and no text of its own choosing from an earlier test.
        ASSERT_TRUE(symbolOnly.writeToRegistry(UserPlotSettings::registryKey));
        ON_CALL(host, getEditorWindow()).WillByDefault(Return(&window));
    }
    // addFastLine puts the new id into the line passed to it, which is where the returned id comes
    // from.
    std::int32_t storeLine(const std::string& map, std::vector<QPoint> pixels) {
        FastLine line;
        for (const QPoint& p : pixels) line.appendPoint(window.at(p.x(), p.y()));
        EXPECT_TRUE(FastPlotDB::addFastLine(map, line));
        return line.getId();
    }
    static int linesIn(const std::string& map) { return static_cast<int>(FastPlotDB::getFastLines(map).size()); }
    // Tries ids 0 to 63 one by one; a point with a higher id would not be counted. That is enough
    // for a fresh store holding a handful of points.
    static int pointsIn(const std::string& map) {
        int n = 0;
        for (std::int32_t id = 0; id < 64; ++id) n += FastPlotDB::getFastPoint(map, id) ? 1 : 0;
        return n;
    }
    bool click(int x, int y) { return manager->leftMouseButtonClickedAt(window.at(x, y), &window); }
    bool move(int x, int y) { return manager->mouseMovingAt(window.at(x, y), &window); }

    NiceMock<MockEditorWindow> window{10.0, 56.0, 1000.0};
    NiceMock<MockEditManagerHost> host;
    // Declared last so that it is destroyed first: its editors detach from the window when they
    // go, and the window and host must still exist then. It is also built before SetUp runs, so
    // the host has no window to return during construction.
    std::unique_ptr<FastPlotEditManager> manager = std::make_unique<FastPlotEditManager>(&host);
};

TEST_F(FastPlotEditManagerTest, WithoutEditorsNothingIsTakenAndTheCursorIsTheMapCursor) {
    const GeoPos p = window.at(10, 10);
    EXPECT_FALSE(manager->mouseMovingAt(p, &window));
    EXPECT_FALSE(manager->leftMouseButtonClickedAt(p, &window));
    EXPECT_FALSE(manager->leftMouseButtonDraggedFrom(p, &window));
    EXPECT_FALSE(manager->leftMouseButtonDraggingAt(p, &window));
    EXPECT_FALSE(manager->leftMouseButtonDraggedTo(p, &window));
    EXPECT_EQ(manager->getLineEditMode(), 0);
    EXPECT_FALSE(manager->isEditing());
    // Type 0 gives 272 and type 1 gives 167; 2 and the out-of-range -1 both end at 245, the cursor
    // for everything else.
    const struct {
        int type, cursor;
    } cursors[] = {{0, 272}, {1, 167}, {2, 245}, {-1, 245}};
    for (const auto& c : cursors) {
        // A new expectation is added in each round. gMock tries the newest first, so each call
        // gets the type of its own round.
        EXPECT_CALL(host, getMapCursorType()).WillOnce(Return(c.type));
        EXPECT_EQ(manager->getCursorId(), c.cursor) << c.type;
    }
    // The odd start value shows that a failed call leaves the caller's variable alone, so the
    // result must be checked before the id is used.
    std::int32_t id = 77;
    EXPECT_FALSE(manager->getEditedLineId(id));
    EXPECT_EQ(id, 77);
}

TEST_F(FastPlotEditManagerTest, AClickReachesTheAppendingLineAndThePlacingPointEditorAlike) {
    const std::int32_t line = storeLine(kManagerMap, {{100, 100}, {200, 100}});
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, line, -1, &window));
    // In Append mode the line takes a click anywhere. The point editor started with id -1 takes it
    // as well, so one click must give the line its third point and also place a point: the manager
    // does not stop at the first editor that accepts.
    manager->setLineEditMode(FastLineEditor::Append);
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    EXPECT_TRUE(click(300, 150));
    EXPECT_EQ(FastPlotDB::getFastLine(kManagerMap, line)->getNumberOfPoints(), 3);
    std::int32_t point = -1;
    ASSERT_TRUE(manager->getEditedPointId(point));
    ASSERT_NE(point, -1);
    EXPECT_EQ(window.geo2Client(FastPlotDB::getFastPoint(kManagerMap, point)->getPosition()), QPoint(300, 150));
}

// Starting a point editor leaves the line editor open, so both exist here and two calls are needed
// to end them.
TEST_F(FastPlotEditManagerTest, StopEditingEndsOneKindPerCallLineFirstAndRefreshesTheToolbox) {
    const std::int32_t line = storeLine(kManagerMap, {{100, 100}, {200, 100}});
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, line, -1, &window));
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    // Set after both editors have started, so only the stops are counted. The third refresh
    // belongs to the last call, which finds nothing to stop and returns false but still updates
    // the toolbox.
    EXPECT_CALL(host, updateDrawToolbox()).Times(3);
    EXPECT_TRUE(manager->stopEditing());
    EXPECT_EQ(manager->getLineEditor(), nullptr);
    EXPECT_NE(manager->getPointEditor(), nullptr);
    EXPECT_TRUE(manager->stopEditing());
    EXPECT_EQ(manager->getPointEditor(), nullptr);
    EXPECT_FALSE(manager->stopEditing());
}

TEST_F(FastPlotEditManagerTest, TheCursorFollowsDeleteModeThenLineThenPointThenPicture) {
    const std::int32_t line = storeLine(kManagerMap, {{100, 100}, {200, 100}});
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, line, -1, &window));
    ASSERT_TRUE(move(100, 100));
    EXPECT_EQ(manager->getCursorId(), 181);
    manager->setDeleteObjectActive(true);
    // The pointer is still over the vertex, so 191 shows that delete mode outranks the line
    // editor's 181.
    EXPECT_EQ(manager->getCursorId(), 191);
    manager->setDeleteObjectActive(false);
    // Moving away from both vertices drops the pick. Without this the vertex cursor could hide the
    // one for Prepend.
    EXPECT_FALSE(move(400, 400));
    manager->setLineEditMode(FastLineEditor::Prepend);
    EXPECT_EQ(manager->getCursorId(), 168);
    manager->setLineEditMode(FastLineEditor::EditVertices);

    // Not over a vertex and in mode 1: the point editor decides.
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    // Before the first click the point editor has no point to hover over and shows its placing
    // cursor. After the click at (300, 300), a pointer 3 pixels away is within half of the
    // 20-pixel symbol, and the cursor turns to 181.
    EXPECT_EQ(manager->getCursorId(), 168);
    ASSERT_TRUE(click(300, 300));
    EXPECT_TRUE(move(303, 300));
    EXPECT_EQ(manager->getCursorId(), 181);
}

// Unlike -1, which opens an editor for new objects, an id that cannot be found must leave the
// manager as it was, with no editor that holds nothing.
TEST_F(FastPlotEditManagerTest, AStoredPointThatIsNotThereStartsNoEditor) {
    EXPECT_FALSE(manager->startEditFastPoint(kManagerMap, 42, &window));
    EXPECT_EQ(manager->getPointEditor(), nullptr);
    EXPECT_FALSE(manager->startEditFastBitmap(kManagerMap, 42, &window));
    EXPECT_EQ(manager->getBitmapEditor(), nullptr);
    EXPECT_FALSE(manager->isPointReadyToDelete());
}

TEST_F(FastPlotEditManagerTest, VertexOperationsEndTheLineEditorOnceFewerThanTwoPointsRemain) {
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, -1, -1, &window));
    ASSERT_NE(manager->getManuelPosDialog(), nullptr);
    ASSERT_TRUE(click(100, 100));
    ASSERT_TRUE(click(200, 100));
    std::int32_t line = -1;
    // The id is fetched while the editor exists; the delete below ends it, and the stored line can
    // then be reached only through this copy.
    ASSERT_TRUE(manager->getEditedLineId(line));
    // The line is still being appended to after the clicks, so the mode is changed before the
    // hover that picks the vertex to delete.
    manager->setLineEditMode(FastLineEditor::EditVertices);
    ASSERT_TRUE(move(200, 100));
    EXPECT_TRUE(manager->isLinePointSelected());
    ASSERT_TRUE(manager->deleteLinePoint());
    // One point is left of two, too few to go on, so the editor is gone and the mode reads 0 as it
    // does without an editor. The one-point line stays in the store, and the position dialog stays
    // open.
    EXPECT_EQ(manager->getLineEditMode(), 0);
    EXPECT_EQ(manager->getLineEditor(), nullptr);
    EXPECT_NE(manager->getManuelPosDialog(), nullptr);
    EXPECT_EQ(FastPlotDB::getFastLine(kManagerMap, line)->getNumberOfPoints(), 1);
}

TEST_F(FastPlotEditManagerTest, SplitsLeaveTwoLinesAndEditingGoesOnWhileTheEditedPartHasTwoPoints) {
    // The split is at index 1 of four. Kept, the vertex is in both parts, 2 + 3 points; dropped, 1
    // + 2. The edited id has the later part, so pointsLeft is 3 and 2. The single point split off
    // in the second case is still stored as a line, hence two lines both times.
    const struct {
        bool keep;
        int lines, pointsLeft;
    } cases[] = {{true, 2, 3}, {false, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        fastplot_test::restartStore();
        ASSERT_EQ(FastPlotDB::createNewMap(kManagerMap, 0), kManagerMap);
        const std::int32_t line = storeLine(kManagerMap, {{100, 100}, {200, 100}, {300, 100}, {400, 100}});
        ASSERT_TRUE(manager->startEditFastLine(kManagerMap, line, -1, &window));
        ASSERT_TRUE(move(200, 100));
        EXPECT_TRUE(c.keep ? manager->splitAtLinePoint() : manager->splitAndDeleteLinePoint());
        EXPECT_EQ(linesIn(kManagerMap), c.lines);
        EXPECT_EQ(FastPlotDB::getFastLine(kManagerMap, line)->getNumberOfPoints(), c.pointsLeft);
        EXPECT_NE(manager->getLineEditor(), nullptr);
        // The manager is shared by both rounds, so its editor is ended before the next round
        // replaces the store.
        manager->stopEditFastLine();
    }
}

TEST_F(FastPlotEditManagerTest, ANewRoutesNameBecomesItsLinesNoteOnlyOnceTheLineIsStored) {
    // Stopped before the first point: no note, the name is cleared.
    ASSERT_TRUE(manager->startEditFastLine(FastPlotDB::routeMapName, -1, -1, &window));
    // No click follows, so the route has no stored line that could carry the note. Stopping clears
    // the name all the same, and it cannot end up on a later route.
    manager->newRouteName = "Hjem";
    ASSERT_TRUE(manager->stopEditFastLine());
    EXPECT_EQ(manager->newRouteName, "");
    EXPECT_EQ(linesIn(FastPlotDB::routeMapName), 0);

    // In an ordinary map the name stays.
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, -1, -1, &window));
    // Stopping a line outside the route map neither uses nor clears the name. It is therefore
    // still set when the route below starts, which is why it is not set again there.
    manager->newRouteName = "Hjem";
    ASSERT_TRUE(click(100, 100));
    ASSERT_TRUE(manager->stopEditFastLine());
    EXPECT_EQ(manager->newRouteName, "Hjem");

    ASSERT_TRUE(manager->startEditFastLine(FastPlotDB::routeMapName, -1, -1, &window));
    ASSERT_TRUE(click(100, 100));
    ASSERT_TRUE(click(200, 200));
    // Fetched before the stop, since the note is attached while the editor ends and the line must
    // be found again afterwards.
    std::int32_t route = -1;
    ASSERT_TRUE(manager->getEditedLineId(route));
    ASSERT_TRUE(manager->stopEditFastLine());
    EXPECT_EQ(manager->newRouteName, "");
    const auto line = FastPlotDB::getFastLine(FastPlotDB::routeMapName, route);
    ASSERT_TRUE(line);
    std::string note;
    ASSERT_TRUE(FastPlotDB::getNote(FastPlotDB::routeMapName, line->getHeader().noteId, note));
    EXPECT_EQ(note, "Hjem");
}

// --- the manual position dialog ------------------------------------------------------------------

class ManualPositionTest : public FastPlotEditManagerTest {
protected:
    // Types the position in the dialog, chooses the datum and presses the set button.
    void typeAndSet(double lat, double lon, const std::string& datumDescription) {
        ManuelPosDialog* dialog = manager->getManuelPosDialog();
        // An ASSERT in a helper leaves only the helper, so the test itself goes on after a missing
        // dialog and fails in its own checks.
        ASSERT_NE(dialog, nullptr);
        dialog->setItemText(ManuelPosDialog::IDC_LAT, formatLatitude(lat, 8));
        dialog->setItemText(ManuelPosDialog::IDC_LON, formatLongitude(lon, 8));
        QWidget* list = dialog->item(ManuelPosDialog::IDC_DATUM);
        // Each list entry carries the index of its datum as item data. The datum is found through
        // that and not through the entry's position, which need not match the order of getDatums.
        const auto& datums = DatumsManager::getDatums();
        for (int i = 0; i < zelvo::platform::lists::count(list); ++i)
            if (datums[static_cast<std::size_t>(zelvo::platform::lists::itemData(list, i))].getDescription() ==
                datumDescription)
                zelvo::platform::lists::setCurSel(list, i);
        // The dialog hears of the new selection before the set button is pressed, so the typed
        // numbers are read in the chosen datum.
        dialog->sendCommand(ManuelPosDialog::IDC_DATUM, zelvo::platform::Notify::SelChange);
        dialog->sendCommand(ManuelPosDialog::IDC_SET, zelvo::platform::Notify::Clicked);
    }
    // The point last placed, as it is stored. If there is none, the default position is returned
    // and the comparisons in the test fail instead of a null pointer being followed.
    GeoPos placedPoint() {
        std::int32_t id = -1;
        EXPECT_TRUE(manager->getEditedPointId(id));
        const auto point = FastPlotDB::getFastPoint(kManagerMap, id);
        return point ? point->getPosition() : GeoPos();
    }
};

TEST_F(ManualPositionTest, APositionTypedInAnotherDatumIsShiftedToWGS84BeforeTheClick) {
    DatumsManager::getInstance();
    const Datum* other = nullptr;
    // Takes the first datum with a non-zero dX, so that converting to WGS84 really moves the
    // position, without tying the test to one name in the list.
    for (const Datum& d : DatumsManager::getDatums())
        if (d.dX != 0.0 && d.name != "WGS 1984") {
            other = &d;
            break;
        }
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    typeAndSet(55.5, 10.25, other->getDescription());
    DatumTransform shift;
    // The expected position is worked out separately with DatumTransform, from the other datum to
    // WGS84, and compared with what the dialog's click stored.
    ASSERT_EQ(shift.setFromTo(*other, defaultWGS84Datum()), DatumTransform::Ok);
    const GeoPos expected = shift.transform(GeoPos(55.5, 10.25));
    const GeoPos placed = placedPoint();
    EXPECT_NEAR(placed.getLat(), expected.getLat(), 1e-7);
    EXPECT_NEAR(placed.getLon(), expected.getLon(), 1e-7);
    // Guards against passing for nothing: if the shift were close to zero, an unconverted position
    // would also meet the tolerances above.
    EXPECT_GT(std::abs(placed.getLat() - 55.5) + std::abs(placed.getLon() - 10.25), 1e-5);

    // The same dialog is used again with WGS84, and the position must now arrive unchanged. Each
    // press of the set button acts as a placing click, so two points exist at the end.
    typeAndSet(55.5, 10.25, defaultWGS84Datum().getDescription());
    EXPECT_NEAR(placedPoint().getLat(), 55.5, 1e-9);
    EXPECT_NEAR(placedPoint().getLon(), 10.25, 1e-9);
    EXPECT_EQ(pointsIn(kManagerMap), 2);
}

TEST_F(ManualPositionTest, ATextThatIsNoCoordinatePlacesNothing) {
    // Answers the message box from the script, so the test does not wait for a user, and counts
    // how many were shown.
    zelvo::platform::ScriptedMessageBoxes boxes{IDOK};
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    ManuelPosDialog* dialog = manager->getManuelPosDialog();
    dialog->setItemText(ManuelPosDialog::IDC_LAT, "xx");
    // The longitude is valid; one unreadable field is enough to place nothing, and the user is
    // told once.
    dialog->setItemText(ManuelPosDialog::IDC_LON, formatLongitude(10.0, 8));
    dialog->sendCommand(ManuelPosDialog::IDC_SET, zelvo::platform::Notify::Clicked);
    EXPECT_EQ(pointsIn(kManagerMap), 0);
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(ManualPositionTest, ASetFromAForeignDialogDoesNothing) {
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    // It belongs to the same manager and has a usable position, and a point editor is waiting for
    // a click. It is refused only because it is not the dialog the manager itself opened.
    ManuelPosDialog stranger(manager.get(), ManuelPosDialog::PointMode);
    stranger.position = GeoPos(55.9, 10.1);
    EXPECT_FALSE(manager->manuelPosSet(&stranger));
    EXPECT_EQ(pointsIn(kManagerMap), 0);
}

TEST_F(ManualPositionTest, TheDialogOpensAtTheMapCentreAndClosesWithItsEditOrItsCloseBox) {
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, -1, -1, &window));
    ManuelPosDialog* dialog = manager->getManuelPosDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMode(), ManuelPosDialog::LineMode);
    EXPECT_EQ(window.geo2Client(dialog->position), QPoint(400, 300));
    // Starting points keeps the open line dialog and its mode.
    ASSERT_TRUE(manager->startEditFastPoint(kManagerMap, -1, &window));
    EXPECT_EQ(manager->getManuelPosDialog(), dialog);
    // The close box: forgotten at once, freed later (the dialog by a queued
    // call, its window by a deferred delete).
    dialog->sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked);
    EXPECT_EQ(manager->getManuelPosDialog(), nullptr);
    // No event loop runs in the test, so both steps are driven by hand. The plain call runs the
    // queued call; deferred deletes are asked for by type because the plain call passes them over
    // outside a loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the dialog did not end the line edit, so there is still an editor to stop. Starting
    // a line again opens a new dialog, and this time ending the edit closes it.
    ASSERT_TRUE(manager->stopEditFastLine());
    ASSERT_TRUE(manager->startEditFastLine(kManagerMap, -1, -1, &window));
    ASSERT_NE(manager->getManuelPosDialog(), nullptr);
    ASSERT_TRUE(manager->stopEditFastLine());
    EXPECT_EQ(manager->getManuelPosDialog(), nullptr);
}

} // namespace
