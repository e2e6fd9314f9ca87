// The two rubber rulers started and ended with their panels, measured with
// clicks on the chart window, swapped, and carried over a change of view.
#include "KernelTestSupport.h"

#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "Panels/RubberRulerDialog.h"
#include "platform/KeyCodes.h"

#include <QPointer>
#include <QTest>

#include <algorithm>

using namespace kerneltest;
using zelvo::platform::VK_DELETE;

namespace {

// What differs between the two rulers, so that one loop can test both. The number counts from 1,
// as getRubberRuler expects, and openFlag names the stored flag that says the panel is open.
struct RulerCase {
    int number;
    void (ZelvoKernal::*start)();
    bool (ZelvoKernal::*active)() const;
    KernelPanel panel;
    const char* openFlag;
};

const RulerCase Rulers[] = {
    {1, &ZelvoKernal::cmStartRubberRuler1, &ZelvoKernal::getRubberRuler1Active, KernelPanel::RubberRuler1,
     "RubberRuler1 Dialog open"},
    {2, &ZelvoKernal::cmStartRubberRuler2, &ZelvoKernal::getRubberRuler2Active, KernelPanel::RubberRuler2,
     "RubberRuler2 Dialog open"},
};

// Counts the entries instead of just looking for one, so that a ruler registered twice shows up as
// 2. The pointer is only compared, never followed.
long registrations(MCW& window, const RubberRuler* ruler) {
    const auto& rulers = window.getRubberRulers();
    return std::count(rulers.begin(), rulers.end(), ruler);
}

// Null when the panel is closed and also when the open panel is of another type.
RubberRulerDialog* rulerPanel(ZelvoKernal& k, const RulerCase& c) {
    return dynamic_cast<RubberRulerDialog*>(k.getPanel(c.panel));
}

// A click of the real left button at the client point of the chart window.
void clickChart(MCW& window, const QPoint& point) {
    // The pointer is moved first, so that the window has seen it at the point before the button
    // goes down, as with a real mouse.
    QTest::mouseMove(&window, point);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, point);
    processEvents();
}

} // namespace

TEST_F(KernelTest, RulerStartsOnTheChartWindowWithItsPanelAndEndsWithIt) {
    ZelvoKernal& k = start();
    MCW* window = k.getActiveMCW();
    ASSERT_NE(window, nullptr);
    for (const RulerCase& c : Rulers) {
        ASSERT_FALSE((k.*c.active)()) << c.number;
        ASSERT_FALSE(k.isPanelOpen(c.panel)) << c.number;
        (k.*c.start)();
        processEvents();
        RubberRuler* ruler = k.getRubberRuler(c.number);
        ASSERT_NE(ruler, nullptr) << c.number;
        EXPECT_TRUE((k.*c.active)());
        EXPECT_TRUE(k.hasRubberRuler(c.number));
        // The index counts from 0 while the number counts from 1: ruler 1 has index 0 and ruler 2
        // has index 1.
        EXPECT_EQ(ruler->getIndex(), c.number - 1) << "the index chooses the ruler's pen";
        EXPECT_EQ(ruler->getMCW(), window);
        EXPECT_EQ(registrations(*window, ruler), 1);
        RubberRulerDialog* panel = rulerPanel(k, c);
        ASSERT_NE(panel, nullptr) << c.number;
        EXPECT_EQ(panel->getRubberRuler(), ruler);
        EXPECT_TRUE(productFlag(c.openFlag));

        (k.*c.start)();
        processEvents();
        EXPECT_FALSE((k.*c.active)()) << c.number;
        // From here on the kernel is asked by number; the pointer fetched above must not be
        // followed once the ruler has ended.
        EXPECT_EQ(k.getRubberRuler(c.number), nullptr);
        // Ruler 1 has ended before ruler 2 starts, so the window's whole list is empty at the end
        // of each round.
        EXPECT_TRUE(window->getRubberRulers().empty());
        EXPECT_FALSE(k.isPanelOpen(c.panel)) << c.number;
        EXPECT_FALSE(productFlag(c.openFlag)) << c.number;
    }
    // The numbers just below and just above the valid 1 and 2 give null.
    EXPECT_EQ(k.getRubberRuler(0), nullptr);
    EXPECT_EQ(k.getRubberRuler(3), nullptr);
}

TEST_F(KernelTest, RulerPanelOpenBeforeTheRulerShowsItAndClosingThePanelKeepsTheRuler) {
    ZelvoKernal& k = start();
    for (const RulerCase& c : Rulers) {
        k.doCommandByString(c.number == 1 ? "cmd_SHOW_RUBBERRULER1DIALOG" : "cmd_SHOW_RUBBERRULER2DIALOG");
        RubberRulerDialog* panel = rulerPanel(k, c);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getRubberRuler(), nullptr) << "no ruler yet: the panel opens unattached";

        (k.*c.start)();
        // The same pointer as before: starting the ruler attaches it to the open panel and does
        // not replace the panel.
        EXPECT_EQ(rulerPanel(k, c), panel) << "the open panel is kept";
        EXPECT_EQ(panel->getRubberRuler(), k.getRubberRuler(c.number));

        // The panel closed on its own: the ruler stays; its end then writes no flag.
        k.doCommandByString(c.number == 1 ? "cmd_SHOW_RUBBERRULER1DIALOG" : "cmd_SHOW_RUBBERRULER2DIALOG");
        processEvents();
        EXPECT_FALSE(k.isPanelOpen(c.panel));
        EXPECT_TRUE((k.*c.active)());
        // Set by hand although the panel is closed, so that a false written when the ruler ends
        // would show in the check below.
        setProductFlag(c.openFlag, true);
        (k.*c.start)();
        EXPECT_FALSE((k.*c.active)());
        EXPECT_FALSE(k.isPanelOpen(c.panel));
        EXPECT_TRUE(productFlag(c.openFlag));
    }
}

TEST_F(KernelTest, RulerMeasuresBetweenTwoClicksAndTheSwapCommandTurnsItRound) {
    ZelvoKernal& k = start();
    MCW& window = *k.getActiveMCW();
    window.getMouseButtonMapping().left = 0;
    // Both clicks, at (100, 100) and (250, 180), have to fall inside the window.
    ASSERT_GT(window.width(), 300);
    ASSERT_GT(window.height(), 200);

    // enabled starts as true, so the false expected below can only come from the call.
    bool checked = false, enabled = true, hasCheckBox = false;
    k.getCommandCheckAndEnableFlags("cmd_RUBBERRULER1_SWAPPOINTS", checked, enabled, hasCheckBox);
    EXPECT_FALSE(enabled) << "nothing to swap without the ruler";

    k.cmStartRubberRuler1();
    RubberRuler& ruler = *k.getRubberRuler(1);
    // The second point is 150 pixels to the right of the first, which is why the end must have the
    // greater longitude.
    const QPoint from(100, 100), to(250, 180);
    clickChart(window, from);
    EXPECT_EQ(ruler.getState(), RubberRuler::StartPlaced);
    clickChart(window, to);
    ASSERT_EQ(ruler.getState(), RubberRuler::Complete);
    // Copies taken before the swap; the checks after it need the old ends, which the ruler itself
    // no longer holds in that order.
    const GeoPos start = ruler.getStart(), end = ruler.getEnd();
    EXPECT_GT(ruler.getDistance(), 0.0);
    EXPECT_GT(end.getLon(), start.getLon());

    k.getCommandCheckAndEnableFlags("cmd_RUBBERRULER1_SWAPPOINTS", checked, enabled, hasCheckBox);
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(k.doCommandByString("cmd_RUBBERRULER1_SWAPPOINTS"));
    EXPECT_NEAR(ruler.getStart().getLat(), end.getLat(), 1e-12);
    EXPECT_NEAR(ruler.getStart().getLon(), end.getLon(), 1e-12);
    EXPECT_NEAR(ruler.getEnd().getLon(), start.getLon(), 1e-12);

    // Ruler 2 is not started: its swap changes nothing of ruler 1.
    k.doCommandByString("cmd_RUBBERRULER2_SWAPPOINTS");
    // Another swap would have brought back the first start, so the unchanged longitude shows that
    // ruler 1 was left alone.
    EXPECT_NEAR(ruler.getStart().getLon(), end.getLon(), 1e-12);
}

TEST_F(KernelTest, ActiveRulersFollowAChangeOfViewRegisteredOnceOnTheNewWindow) {
    ZelvoKernal& k = start();
    k.cmStartRubberRuler1();
    k.cmStartRubberRuler2();
    // A QPointer turns null when its window is destroyed. A plain pointer would dangle, and a new
    // window could even get the same address.
    const QPointer<MCW> old = k.getActiveMCW();
    ASSERT_TRUE(k.doCommandByString("cmd_MAPVIEW_TYPE_MERCATOR"));
    processEvents();
    MCW* window = k.getActiveMCW();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(old.isNull()) << "a fresh window replaced the old one";
    for (const RulerCase& c : Rulers) {
        RubberRuler* ruler = k.getRubberRuler(c.number);
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->getMCW(), window) << c.number;
        // Exactly one entry: 0 would mean the ruler was left behind, 2 that it was added again by
        // a second path.
        EXPECT_EQ(registrations(*window, ruler), 1) << c.number;
    }
    // A ruler still works on the new window.
    window->getMouseButtonMapping().left = 0;
    clickChart(*window, QPoint(120, 90));
    EXPECT_EQ(k.getRubberRuler(1)->getState(), RubberRuler::StartPlaced);
}

// Where the pointer can be placed (the run on a private X server), Delete held
// and released over the chart window is one click of its left button there: a
// new ruler fixes its start under the pointer.
TEST_F(KernelTest, DeleteKeyOverTheChartWindowClicksLikeItsLeftButton) {
    ZelvoKernal& k = start();
    // The pointer is placed on the real screen, so the main window has to be visible first.
    frame.show();
    processEvents();
    MCW& window = *k.getActiveMCW();
    window.getMouseButtonMapping().left = 0;
    k.cmStartRubberRuler1();
    processEvents();
    // A point of the chart that no window of the program covers (the ruler's
    // panel opens centred over the main window).
    QPoint point(window.width() / 2, window.height() / 2);
    // Tries the centre, then a point lower down, then one towards the upper left, and takes the
    // first that is not covered. In a window of 900 x 600 these are (450, 300), (450, 450) and
    // (300, 200). If all are covered, the centre stays.
    for (const QPoint candidate : {point, QPoint(window.width() / 2, window.height() * 3 / 4),
                                   QPoint(window.width() / 3, window.height() / 3)})
        if (!k.isScreenPtBehindAWindow(window.mapToGlobal(candidate))) {
            point = candidate;
            break;
        }
    // Without a pointer to place, the test fails only where the run demands one; elsewhere it is
    // skipped.
    if (!placePointerOver(window, point)) {
        if (pointerRequired()) FAIL() << "the pointer could not be placed over the chart window";
        GTEST_SKIP() << "this platform has no pointer to place";
    }
    // Three key downs without a key up between them, as a held key repeats. If each clicked, the
    // second would fix the ruler's end and the state would be Complete.
    for (int repeat = 0; repeat < 3; ++repeat) k.keyDown(VK_DELETE, 1, 0u);
    k.keyUp(VK_DELETE, 1, 0u);
    processEvents();
    const RubberRuler& ruler = *k.getRubberRuler(1);
    ASSERT_EQ(ruler.getState(), RubberRuler::StartPlaced) << "one click, not a double click";
    const QPoint placed = window.geo2Client(ruler.getStart());
    // The start goes from pixel to position and back, so a small rounding error is allowed: |dx| +
    // |dy| may be 2, as with (1, 1), but not 3.
    EXPECT_LE((placed - point).manhattanLength(), 2);
}
