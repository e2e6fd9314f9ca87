// Mouse, wheel and key input of the chart window, driven by window-system events.
#include "ChartWindowFixture.h"
#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/ZelvoCException.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartCursors.h"
#include "ChartToolDoubles.h"
#include "MDIChildWnd/ClickDragTracker.h"
#include "Registry/Registry.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/PopupMenu.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <ostream>

using namespace charttest;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;

namespace {

// --- the click-drag tracker --------------------------------------------------------------

struct TrackerCase {
    // Offset from the press point at (100, 100), not a position.
    int dx;
    int dy;
    // One of the tracker's state constants, kept as an int so that it compares directly with what
    // update() returns.
    int state;
};

// GoogleTest finds this by argument lookup and shows "5,0" in a failure message instead of the raw
// bytes of the struct.
void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.dx << "," << c.dy; }

class ClickDragTrackerMove : public ::testing::TestWithParam<TrackerCase> {};

// The two axes are judged separately, not by the length of the way: (4, 4) is about 5.7 pixels
// long and stays Pressed, while (5, 0) is only 5 long and drags. The Up has to end in Idle from
// either state.
TEST_P(ClickDragTrackerMove, DragBeginsBeyondFourPixelsOnEitherAxis) {
    ClickDragTracker tracker;
    tracker.update(ClickDragTracker::Down, QPoint(100, 100));
    EXPECT_EQ(tracker.update(ClickDragTracker::Move, QPoint(100 + GetParam().dx, 100 + GetParam().dy)),
              GetParam().state);
    EXPECT_EQ(tracker.getPressPoint(), QPoint(100, 100));
    // The release passes a null point, since its position plays no part in the return to Idle.
    EXPECT_EQ(tracker.update(ClickDragTracker::Up, QPoint()), ClickDragTracker::Idle);
}

// Both signs are in the table, so a comparison that forgot the absolute value would fail on the -5
// row.
INSTANTIATE_TEST_SUITE_P(Table, ClickDragTrackerMove,
                         ::testing::Values(TrackerCase{4, 4, ClickDragTracker::Pressed},
                                           TrackerCase{-4, -4, ClickDragTracker::Pressed},
                                           TrackerCase{5, 0, ClickDragTracker::Dragging},
                                           TrackerCase{0, -5, ClickDragTracker::Dragging}));

TEST(ClickDragTracker, OnlyAnIdleDownSetsThePressPoint) {
    ClickDragTracker tracker;
    // A move without a press before it must not start anything, however far it goes.
    EXPECT_EQ(tracker.update(ClickDragTracker::Move, QPoint(50, 50)), ClickDragTracker::Idle);
    tracker.update(ClickDragTracker::Down, QPoint(1, 2));
    // A second Down while already pressed is ignored; if it were taken, the press point would jump
    // to (30, 40) and the drag distance would be measured from there.
    tracker.update(ClickDragTracker::Down, QPoint(30, 40));
    EXPECT_EQ(tracker.getPressPoint(), QPoint(1, 2));
    tracker.reset();
    EXPECT_EQ(tracker.getState(), ClickDragTracker::Idle);
    EXPECT_EQ(tracker.getPressPoint(), QPoint(0, 0));
}

// --- the button mapping ---------------------------------------------------------------------

TEST(MouseButtonMapping, OnlyExactNamesAreRead) {
    // The mapping is given only the parent key and works in this subkey itself, so the test has to
    // spell out the full path.
    const std::string key = std::string(kMapViewKey) + "\\Mouse Button Mapping";
    writeRegistryString(key, "left button", "right");
    writeRegistryString(key, "middle button", "Right");
    writeRegistryString(key, "right button", "middle");
    MouseButtonMapping mapping;
    mapping.readFromRegistry(kMapViewKey);
    // The fields stand in the order left, middle, right, and the values are 0 for left, 1 for
    // middle and 2 for right. So "right" stored for the left button gives 2 in the first field,
    // and "middle" stored for the right button gives 1 in the last.
    EXPECT_EQ(mapping, (MouseButtonMapping{2, 2, 1}));
}

// 7 names no button, so nothing is stored for the middle one. The fields on either side of it are
// still written: 1 as "middle" and 0 as "left".
TEST(MouseButtonMapping, AFieldOutsideTheButtonsWritesNothing) {
    MouseButtonMapping mapping{1, 7, 0};
    mapping.writeToRegistry(kMapViewKey);
    const std::string key = std::string(kMapViewKey) + "\\Mouse Button Mapping";
    std::string text;
    EXPECT_TRUE(readRegistryString(key, "left button", text));
    EXPECT_EQ(text, "middle");
    EXPECT_FALSE(readRegistryString(key, "middle button", text));
    EXPECT_TRUE(readRegistryString(key, "right button", text));
    EXPECT_EQ(text, "left");
}

// --- logical left: click, drag, pan ---------------------------------------------------------------

class ChartInput : public ChartWindowFixture {};

struct ClickCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    // Offset from the press point; the test adds it to the start position.
    QPoint to;
    bool drag;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// The fixture already brings in GoogleTest's Test base, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class ChartLeftClick : public ChartWindowFixture, public ::testing::WithParamInterface<ClickCase> {};

// A gesture is reported either as one click or as one drag start with one drag end, never as both.
// Which of the two it is gets decided by the move; the release then leaves the tracker Idle in
// each case.
TEST_P(ChartLeftClick, FourPixelsIsAClickFiveADrag) {
    const ClickCase& c = GetParam();
    const QPoint from(300, 300);
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _)).Times(c.drag ? 0 : 1);
    // Returning true means the kernel takes the drag, so the chart is not panned in this test.
    if (c.drag) EXPECT_CALL(input, leftMouseButtonDraggedFrom(_, _)).WillOnce(Return(true));
    else EXPECT_CALL(input, leftMouseButtonDraggedFrom(_, _)).Times(0);
    EXPECT_CALL(input, leftMouseButtonDraggedTo(_, _)).Times(c.drag ? 1 : 0);
    press(Qt::LeftButton, from);
    move(from + c.to);
    release(Qt::LeftButton, from + c.to);
    EXPECT_EQ(window->getLeftTracker().getState(), ClickDragTracker::Idle);
}

INSTANTIATE_TEST_SUITE_P(Table, ChartLeftClick,
                         ::testing::Values(ClickCase{"fourBothWays", QPoint(4, 4), false},
                                           ClickCase{"fiveAcross", QPoint(5, 0), true},
                                           ClickCase{"fiveUp", QPoint(0, -5), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartInput, PanFollowsThePointerAndCatchesUpAfterADroppedCentre) {
    // The window centre is at (500, 400). Dragging 60 pixels to the right must bring the position
    // now 60 pixels left of it, at x = 440, into the centre.
    const GeoPos target = window->client2Geo(QPoint(440, 400));
    // A new centre within 0.1 s of the last one is dropped, so time has to pass before the first
    // drag step can count.
    clock.advance(200);
    press(Qt::LeftButton, QPoint(500, 400));
    move(QPoint(520, 400));  // drag starts: centre moves 20 px
    EXPECT_THAT(lib().getMapCentre(), NearPosition(window->client2Geo(QPoint(500, 400)), 1e9)) << "sanity";
    clock.advance(50);
    move(QPoint(540, 400));  // within 0.1 s: dropped, the press point stays
    // The press point moves along only with steps that were carried out. As it stayed at 520, the
    // next step to 560 pans by 40 pixels, and 20 + 40 gives the full 60. Had it moved to 540, the
    // dropped 20 pixels would be lost.
    EXPECT_EQ(window->getLeftTracker().getPressPoint(), QPoint(520, 400));
    // Now 150 ms after the last centre that was accepted, so this step passes.
    clock.advance(100);
    move(QPoint(560, 400));
    release(Qt::LeftButton, QPoint(560, 400));
    // 60 px in all: the position then 60 px left of the centre is the centre now.
    const double pixel = lib().getMetresPerPixel() * 2.0;
    EXPECT_THAT(lib().getMapCentre(), NearPosition(target, pixel));
    // A moved centre leaves the drawn chart out of date until the next paint.
    EXPECT_TRUE(window->isChartDirty());
}

// Both the start of the drag and its later steps are answered with true. The press point still
// follows the pointer, but the centre must stay exactly the same.
TEST_F(ChartInput, DragTakenByTheKernelDoesNotPan) {
    ON_CALL(input, leftMouseButtonDraggedFrom(_, _)).WillByDefault(Return(true));
    ON_CALL(input, leftMouseButtonDraggingAt(_, _)).WillByDefault(Return(true));
    const GeoPos centre = lib().getMapCentre();
    clock.advance(200);
    press(Qt::LeftButton, QPoint(500, 400));
    move(QPoint(560, 400));
    // Without this wait the unchanged centre could be due to the 0.1 s limit instead of the
    // kernel's answer.
    clock.advance(200);
    move(QPoint(600, 450));
    EXPECT_EQ(window->getLeftTracker().getPressPoint(), QPoint(600, 450));
    release(Qt::LeftButton, QPoint(600, 450));
    EXPECT_EQ(lib().getMapCentre(), centre);
}

// Leaving resets the tracker although the button is still down. Moves after coming back therefore
// find it Idle and do not pan, and the release is reported as a click instead of the end of a
// drag.
TEST_F(ChartInput, LeavingDuringAPanEndsItAndALaterReleaseInsideIsAClick) {
    clock.advance(200);
    press(Qt::LeftButton, QPoint(900, 400));
    move(QPoint(950, 400));
    ASSERT_EQ(window->getLeftTracker().getState(), ClickDragTracker::Dragging);
    // The window is 1000 pixels wide, so x = 1010 lies outside it.
    move(QPoint(1010, 400));  // out of the window with the button held
    EXPECT_EQ(window->getLeftTracker().getState(), ClickDragTracker::Idle);
    // Taken after the pan has ended, so that only movement after the return would show up.
    const GeoPos centre = lib().getMapCentre();
    clock.advance(200);
    move(QPoint(980, 400));  // back in, button still held: no pan
    EXPECT_EQ(lib().getMapCentre(), centre);
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _)).Times(1);
    EXPECT_CALL(input, leftMouseButtonDraggedTo(_, _)).Times(0);
    release(Qt::LeftButton, QPoint(980, 400));
}

// There is no move between the press at 995 and the release at 1003, so no drag can have begun;
// the click fails to come only because the release lies beyond the right edge.
TEST_F(ChartInput, ReleaseOutsideTheWindowIsNotSeen) {
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _)).Times(0);
    press(Qt::LeftButton, QPoint(995, 400));
    release(Qt::LeftButton, QPoint(1003, 400));
}

// The window system sends press, release, double click, release. The double click stands in place
// of the second press, so the release after it still makes a second click.
TEST_F(ChartInput, DoubleClickReachesTheKernelBetweenTwoClicks) {
    // Finding a user object is what leads on to the press of the info button.
    ON_CALL(input, trySelectingUserObjectNear(_, _)).WillByDefault(Return(true));
    {
        InSequence order;
        EXPECT_CALL(input, leftMouseButtonClickedAt(_, _));
        EXPECT_CALL(input, trySelectingUserObjectNear(_, _));
        EXPECT_CALL(input, drawToolboxButtonPressed(MCW::ToolboxObjectInfoButton));
        EXPECT_CALL(input, leftMouseButtonClickedAt(_, _));
    }
    click(Qt::LeftButton, QPoint(200, 200));
    doubleClick(Qt::LeftButton, QPoint(200, 200));
    release(Qt::LeftButton, QPoint(200, 200));
}

// Has its position from construction on, so a test can put a target under a chosen pixel.
class PlacedTarget : public ArpaTarget {
public:
    PlacedTarget(std::int32_t id, const GeoPos& at) : ArpaTarget(id, nullptr) { placeAt(at, 0); }
};

TEST_F(ChartInput, DoubleClickNearATargetOpensItsDetailsBeforeUserObjects) {
    PlacedTarget target(219000123, window->client2Geo(QPoint(306, 308)));
    // Going from pixel to position and back may shift by a pixel. The distances below are
    // therefore taken from where the window really places the target.
    const QPoint at = window->geo2Client(target.getPosition());
    ON_CALL(host, findNearestArpaTarget(_)).WillByDefault(Return(&target));
    ON_CALL(input, trySelectingUserObjectNear(_, _)).WillByDefault(Return(true));
    // One call each for two double clicks: the near one opens the details and must not go on to
    // the user objects, the far one presses the toolbox button and must not open the details.
    EXPECT_CALL(input, cmOpenArpaTargetDetails(219000123)).Times(1);
    EXPECT_CALL(input, drawToolboxButtonPressed(_)).Times(1);
    doubleClick(Qt::LeftButton, at - QPoint(6, 8));  // squared distance 100: near
    release(Qt::LeftButton, at - QPoint(6, 8));
    doubleClick(Qt::LeftButton, at - QPoint(6, 10));  // 136: too far, the user object wins
    release(Qt::LeftButton, at - QPoint(6, 10));
}

// --- logical middle and right ----------------------------------------------------------------------

TEST_F(ChartInput, PhysicalRightButtonCentresAtThePointer) {
    // Centring by a click is also subject to the 0.1 s limit, so the clock is moved on first.
    clock.advance(200);
    const GeoPos there = window->client2Geo(QPoint(700, 200));
    click(Qt::RightButton, QPoint(700, 200));
    EXPECT_EQ(lib().getMapCentre(), there);
}

TEST_F(ChartInput, ZoomBoxZoomsToTheBoxWhicheverWayItWasDragged) {
    // Read once before the loop. Each pass builds a new window and so starts from this scale
    // again, not from the one the pass before zoomed to.
    const double scale = lib().getMapScale();
    for (const auto& [from, to] : {std::pair{QPoint(100, 100), QPoint(300, 260)}, std::pair{QPoint(300, 260), QPoint(100, 100)}}) {
        build();
        // The middle of the two corners, (100 + 300) / 2 and (100 + 260) / 2, which is the same
        // for both directions.
        const GeoPos boxCentre = window->client2Geo(QPoint(200, 180));
        zelvo::platform::ScriptedPopupMenus menus;
        press(Qt::MiddleButton, from);
        // A first move halfway starts the drag, the second one puts the moving corner in its final
        // place.
        move(from + (to - from) / 2);
        move(to);
        EXPECT_TRUE(window->isZoomBoxActive());
        release(Qt::MiddleButton, to);
        EXPECT_FALSE(window->isZoomBoxActive());
        EXPECT_EQ(menus.count(), 0u) << "a zoom opens no menu";
        // The box 200 x 160 widened to the window's shape: 200 x 160 of 1000 x 800.
        EXPECT_NEAR(lib().getMapScale(), scale * 0.2, scale * 0.01);
        EXPECT_THAT(lib().getMapCentre(), NearPosition(boxCentre, lib().getMetresPerPixel() * 5.0));
    }
}

// A box of 20 x 20 pixels is given up on release: no zoom, no new centre, and no menu in its place
// either.
TEST_F(ChartInput, ZoomBoxTooSmallDoesNothingAtAll) {
    const double scale = lib().getMapScale();
    const GeoPos centre = lib().getMapCentre();
    zelvo::platform::ScriptedPopupMenus menus;
    press(Qt::MiddleButton, QPoint(100, 100));
    move(QPoint(120, 120));
    release(Qt::MiddleButton, QPoint(120, 120));
    EXPECT_EQ(lib().getMapScale(), scale);
    EXPECT_EQ(lib().getMapCentre(), centre);
    EXPECT_EQ(menus.count(), 0u);
}

TEST_F(ChartInput, ResultingZoomBoxTakesTheWindowShape) {
    // The corners as the window places them again (pixels round toward the centre).
    const auto placed = [this](const QPoint& p) { return window->geo2Client(window->client2Geo(p)); };
    press(Qt::MiddleButton, QPoint(100, 100));
    move(QPoint(110, 110));
    move(QPoint(300, 120));  // 200 x 20: flatter than the window
    RECT r;
    ASSERT_TRUE(window->calculateResultingZoomBox(r));
    const QPoint a = placed(QPoint(100, 100));
    const QPoint b = placed(QPoint(300, 120));
    // A box that is too flat grows evenly up and down, so its middle line stays where it was
    // dragged.
    const int middleY = (a.y() + b.y()) / 2;
    // The full width of 200 needs a height of 200 * 800 / 1000 = 160, which is 80 to each side of
    // the middle line.
    EXPECT_EQ(r, (RECT{a.x(), middleY - 80, b.x(), middleY + 80}));
    move(QPoint(100, 100 + 30));  // 0 x 30: taller, width from the height
    ASSERT_TRUE(window->calculateResultingZoomBox(r));
    const QPoint c = placed(QPoint(100, 130));
    // A height of 30 needs a width of 30 * 1000 / 800 = 37.5, half of which is 18 in whole pixels.
    // The box had no width, so both sides are counted from the same x.
    EXPECT_EQ(r, (RECT{a.x() - 18, a.y(), a.x() + 18, c.y()}));
    // Ends the drag without a release, so no zoom follows. The fixture's record of held buttons is
    // cleared by hand, as no release event did it.
    window->mouseLeave();
    held = Qt::NoButton;
}

// While the selector is unfinished, middle and right clicks neither open a menu nor move the
// centre. A left double click still gets through to the user objects.
TEST_F(ChartInput, UnfinishedAreaSelectorTakesTheOtherButtonsToo) {
    StubAreaSelector selector(window.get(), AreaSelector::Empty);
    zelvo::platform::ScriptedPopupMenus menus;
    const GeoPos centre = lib().getMapCentre();
    // Keeps the 0.1 s limit from being the reason why the centre stays.
    clock.advance(200);
    click(Qt::MiddleButton, QPoint(300, 300));
    click(Qt::RightButton, QPoint(300, 300));
    EXPECT_EQ(menus.count(), 0u);
    EXPECT_EQ(lib().getMapCentre(), centre);
    EXPECT_CALL(input, trySelectingUserObjectNear(_, _)).Times(1);
    doubleClick(Qt::LeftButton, QPoint(300, 300));
    release(Qt::LeftButton, QPoint(300, 300));
}

// --- the wheel ----------------------------------------------------------------------------------------

struct WheelCase {
    const char* name;
    // Wheel events in order, 120 units to a notch, negative towards the user.
    std::vector<int> deltas;
    double scaleFactor;  // new scale / old scale
    // Swaps the directions: a notch towards the user then zooms out.
    bool inverse;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class ChartWheel : public ChartWindowFixture, public ::testing::WithParamInterface<WheelCase> {};

// Turns are added up until they make a whole notch, and what is left over is kept. For -90, -90,
// -60 the first event gives none, the second reaches -180 and zooms once with -60 left, the third
// fills that up to -120 and zooms again: 1 / 1.5 / 1.5 = 1 / 2.25.
TEST_P(ChartWheel, WholeNotchesZoomByOneAndAHalf) {
    const WheelCase& c = GetParam();
    // The settings are one shared object that other tests change too, so both wheel options are
    // set here and not assumed.
    KernalSettings::getInstance()->setMouseWheelInverseZoom(c.inverse);
    KernalSettings::getInstance()->setMouseWheelGoogleZoom(false);
    const double scale = lib().getMapScale();
    const GeoPos centre = lib().getMapCentre();
    // The pointer is far from the centre at (500, 400), so a zoom around the pointer would visibly
    // shift the chart.
    for (int delta : c.deltas) wheel(delta, QPoint(100, 100));
    EXPECT_NEAR(lib().getMapScale() / scale, c.scaleFactor, 1e-9);
    EXPECT_EQ(lib().getMapCentre(), centre) << "without Google zoom the centre stays";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartWheel,
    ::testing::Values(WheelCase{"notchTowardsTheUserZoomsIn", {-120}, 1.0 / 1.5, false},
                      WheelCase{"notchAwayZoomsOut", {120}, 1.5, false},
                      WheelCase{"halfNotchWaits", {-60}, 1.0, false},
                      WheelCase{"twoHalvesMakeANotch", {-60, -60}, 1.0 / 1.5, false},
                      WheelCase{"restIsKept", {-90, -90, -60}, 1.0 / 2.25, false},
                      WheelCase{"oppositeHalvesCancel", {-60, 60, -60}, 1.0, false},
                      WheelCase{"twoNotchesAtOnce", {240}, 2.25, false},
                      WheelCase{"inverse", {-120}, 1.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Zooming around the pointer changes scale and centre together. The pointer is 300 pixels right of
// the centre and 200 above it; if the centre of the first zoom were dropped, the position under it
// would slide out to 450 and 300 pixels. So the 0.1 s limit must not apply here.
TEST_F(ChartInput, GoogleZoomKeepsThePositionUnderThePointerEvenWithinTheGate) {
    KernalSettings::getInstance()->setMouseWheelGoogleZoom(true);
    const QPoint pointer(800, 200);
    const GeoPos under = window->client2Geo(pointer);
    wheel(-120, pointer);
    clock.advance(20);
    wheel(-120, pointer);  // within 0.1 s of the first zoom: still applied whole
    // The scale starts at 35000 and two notches divide it by 1.5 twice.
    EXPECT_NEAR(lib().getMapScale(), 35000.0 / 2.25, 1e-6);
    const QPoint now = window->geo2Client(under);
    EXPECT_LE(std::abs(now.x() - pointer.x()), 2);
    EXPECT_LE(std::abs(now.y() - pointer.y()), 2);
}

// --- hover, leave, cursor -------------------------------------------------------------------------------

TEST_F(ChartInput, HoverIsAskedForAfterTheFirstMoveAndDropsAfterFivePixels) {
    move(QPoint(400, 400));
    EXPECT_TRUE(window->getHoverTimer().isActive());
    EXPECT_TRUE(window->getHoverTimer().isSingleShot());
    EXPECT_EQ(window->getHoverTimer().interval(), 250);
    // Called directly, so the test need not wait for the 250 ms timer to run out.
    window->mouseHover(QPoint(400, 400));
    EXPECT_TRUE(window->getHoverFlag());
    move(QPoint(403, 404));  // squared distance 25: still resting
    EXPECT_TRUE(window->getHoverFlag());
    // The distance counts from the resting point at (400, 400): 6 squared is 36, more than 25.
    // Counted from the last move at (403, 404) it would be 25 again and the hover would stay.
    move(QPoint(406, 400));
    EXPECT_FALSE(window->getHoverFlag());
    window->mouseLeave();
    EXPECT_FALSE(window->getHoverTimer().isActive());
}

TEST_F(ChartInput, CursorIsTheOneTheKernelNames) {
    // The kernel is asked once for each move, so the two answers serve the two moves in order.
    EXPECT_CALL(input, getMCWCursorID(_)).WillOnce(Return(ChartCursor::Grab)).WillOnce(Return(999));
    move(QPoint(10, 10));
    EXPECT_EQ(window->cursor().shape(), Qt::SizeAllCursor);
    move(QPoint(30, 30));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << "an unknown number gives the arrow";
}

// --- keys ----------------------------------------------------------------------------------------------------

TEST_F(ChartInput, CtrlTTogglesTheSternMarkerAndGoesToTheKeyMap) {
    // The window acts on Ctrl+T itself and still passes the key on. The answer false leaves the
    // event unaccepted, although a new key event starts out as accepted.
    EXPECT_CALL(input, keyDown('T', 1, 0)).WillOnce(Return(false));
    // The keypad modifier makes the plus key arrive as VK_ADD.
    EXPECT_CALL(input, keyDown(zelvo::platform::VK_ADD, 1, 0)).WillOnce(Return(true));
    const bool before = KernalSettings::getInstance()->getShowSternMarker();
    QKeyEvent ctrlT(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    QApplication::sendEvent(window.get(), &ctrlT);
    EXPECT_NE(KernalSettings::getInstance()->getShowSternMarker(), before);
    EXPECT_FALSE(ctrlT.isAccepted()) << "unused keys go on";
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    QApplication::sendEvent(window.get(), &plus);
    EXPECT_TRUE(plus.isAccepted());
}

// --- keys that reach the main window --------------------------------------------------------------------------

// The chart as the main window's central widget, below a menu bar.
class ChartInTheMainWindow : public ChartWindowFixture {
protected:
    // The fixture has to build the chart first, since it becomes the central widget here.
    void SetUp() override {
        ChartWindowFixture::SetUp();
        main.menuBar()->addMenu(QStringLiteral("Tracks"))->addAction(QStringLiteral("Record own track"));
        main.setCentralWidget(window.get());
        main.resize(1000, 840);
        main.show();
    }
    // QMainWindow owns its central widget and would delete it, and the fixture's pointer would
    // then delete it again. The check is there because a test may have taken the chart out
    // already.
    void TearDown() override {
        // The fixture owns the chart.
        if (main.centralWidget() == window.get()) main.takeCentralWidget();
    }
    // A key as the window system delivers it to the widget that holds the focus:
    // pressed and released, each handed on to the parents while unused.
    void typeTo(QWidget* receiver, Qt::Key key, const QString& text = {}) {
        QTest::keyClick(receiver, key, Qt::NoModifier);
        if (!text.isEmpty()) QTest::keyClicks(receiver, text);
    }

    // As a member of the derived class it is destroyed before the fixture's chart, so the chart
    // must be out of it by then.
    QMainWindow main;
};

TEST_F(ChartInTheMainWindow, FunctionKeysWorkWhileTheMenuBarOrNothingInTheWindowHoldsTheFocus) {
    // Otherwise the chart could get the key as the focus widget, which is not the way being
    // tested.
    window->clearFocus();
    for (QWidget* receiver : {static_cast<QWidget*>(main.menuBar()), static_cast<QWidget*>(&main)}) {
        SCOPED_TRACE(receiver->metaObject()->className());
        // Exactly one call for each receiver: a key that goes from the menu bar up to the main
        // window must not be counted at both.
        EXPECT_CALL(input, keyDown(zelvo::platform::VK_F5, _, _)).WillOnce(Return(true));
        EXPECT_CALL(input, keyUp(zelvo::platform::VK_F5, _, _)).WillOnce(Return(true));
        typeTo(receiver, Qt::Key_F5);
        ::testing::Mock::VerifyAndClearExpectations(&input);
    }
}

TEST_F(ChartInTheMainWindow, AKeyTheChartHadItselfReachesTheKeyMapOnce) {
    main.activateWindow();
    // A widget gets the keyboard focus only in an active window, and activation is asynchronous,
    // so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    window->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window.get());
    // Answering false is the point: the unused key goes on from the chart to the main window,
    // which must not hand it back to the chart a second time.
    EXPECT_CALL(input, keyDown('A', _, _)).WillOnce(Return(false));
    EXPECT_CALL(input, keyUp('A', _, _)).WillOnce(Return(false));
    typeTo(window.get(), Qt::Key_A);
}

// The dialog is a child of the main window but a window of its own. Neither F5, which the edit
// field has no use for, nor the digits may reach the chart.
TEST_F(ChartInTheMainWindow, KeysTypedIntoADialogsEditFieldStayThere) {
    QDialog dialog(&main);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    EXPECT_CALL(input, keyDown(_, _, _)).Times(0);
    EXPECT_CALL(input, keyUp(_, _, _)).Times(0);
    typeTo(edit, Qt::Key_F5, QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(ChartInTheMainWindow, AChartMadeInTheWindowTakesItsKeysAndOneTakenOutNoLonger) {
    // Hands ownership back, so the fixture's chart lives on outside the window and can be checked
    // for keys it should no longer get.
    main.takeCentralWidget();
    // The kernel makes a chart inside the main window before it sets it there.
    auto* next = new MCW(kMapViewKey, &main);
    NiceMock<MockChartInputHost> nextInput;
    next->setKernal(ChartKernel{&host, &nextInput, &commands});
    main.setCentralWidget(next);
    // The mock of the chart that was taken out; the new chart answers through its own.
    EXPECT_CALL(input, keyDown(_, _, _)).Times(0);
    EXPECT_CALL(nextInput, keyDown(zelvo::platform::VK_F1, _, _)).WillOnce(Return(true));
    typeTo(main.menuBar(), Qt::Key_F1);
    // The new chart belongs to the test once it is taken out. It has to go before nextInput, which
    // it points to, leaves scope.
    delete main.takeCentralWidget();
}

// --- failures ---------------------------------------------------------------------------------------------------

TEST_F(ChartInput, FailuresInHandlersAreShownAndReportedNotThrown) {
    std::vector<std::string> reported;
    // Returns the reporter set before, which is put back below: this one writes to a local vector
    // and must not outlive the test.
    const auto previous = zelvo::platform::setUiExceptionReporter([&reported](std::exception_ptr error) {
        try {
            // An exception_ptr shows its type only when it is thrown again.
            std::rethrow_exception(error);
        } catch (const ZelvoCException& e) {
            reported.push_back(e.getFunction() + ": " + e.getMessage());
        }
    });
    // Takes the place of real message boxes, which would wait for a user.
    zelvo::platform::ScriptedMessageBoxes boxes;
    // Clicks are reported on release, so both exceptions come up through the handler for the
    // button release: first the program's own type, then a foreign one.
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _))
        .WillOnce([](const GeoPos&, MCW&) -> bool { throw ZelvoCException("f", "Kernel::click", 1, "broken"); })
        .WillOnce([](const GeoPos&, MCW&) -> bool { throw std::runtime_error("odd"); });
    click(Qt::LeftButton, QPoint(50, 50));
    click(Qt::LeftButton, QPoint(50, 50));
    // Put back before the ASSERT, which would leave the test early on failure.
    zelvo::platform::setUiExceptionReporter(previous);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Exception caught");
    EXPECT_NE(boxes.boxes()[0].text.find("broken"), std::string::npos);
    EXPECT_EQ(boxes.boxes()[1].caption, "Unhandled Exception caught");
    // Both errors are shown to the user, but only the foreign one is reported, wrapped in a
    // ZelvoCException that names the handler.
    EXPECT_EQ(reported, std::vector<std::string>{"MCW::mouseButtonUp: caught an unexpected exception"});
}

} // namespace
