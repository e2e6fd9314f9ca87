// Sailing the active route, the route dialogs and the route information panel
// with its graph.
#include "KernelTestSupport.h"

#include "../RouteManager/RouteTestSupport.h"
#include "FastPlot/FastLine.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/RouteInfoDlg.h"
#include "RouteDialogs/RouteEditorDlg.h"
#include "RouteDialogs/RouteSettingsDlg.h"
#include "RouteDialogs/RouteSetupDlg.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// Called through these pointers, the handlers run even where doCommandByString turns the command
// down as disabled, so a test can reach what each handler does by itself when no route is active.
void (ZelvoKernal::*const SailingCommands[])() = {&ZelvoKernal::cmRestartRouteSailing, &ZelvoKernal::cmSelectNextWP,
                                                  &ZelvoKernal::cmSelectPrevWP, &ZelvoKernal::cmSailBackwards,
                                                  &ZelvoKernal::cmReverseRoute};

// The own ship at the position, taken as it comes.
void shipAt(ZelvoKernal& k, const GeoPos& position) {
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    giveFix(k, position);
}

// Copies the route's points out of its line, which is freed when the if statement ends. A route id
// without a line gives an empty vector, on which front() and back() must not be called.
std::vector<GeoPos> waypoints(std::int32_t route) {
    std::vector<GeoPos> points;
    if (std::unique_ptr<FastLine> line = RouteManager::getInstance()->getRouteLine(route))
        for (int i = 0; i < static_cast<int>(line->getPoints().size()); ++i) points.push_back(line->getPointPos(i));
    return points;
}

// Outer width of the panel's window. The panel has to be open, as its pointer goes to windowRect
// without a check.
int routePanelWidth(const ZelvoKernal& k) {
    const RECT rect = windowRect(k.getPanel(KernelPanel::RouteInfo));
    return rect.right - rect.left;
}

} // namespace

TEST_F(KernelTest, SailingCommandsWithoutAnActiveRouteChangeNothing) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    shipAt(k, GeoPos(56.0, 8.0));
    const std::int32_t route = route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.0}});
    RouteManager* routes = RouteManager::getInstance();
    ASSERT_EQ(routes->getActiveRoute(), -1);
    const std::vector<GeoPos> before = waypoints(route);
    // The state is checked after each command and not once at the end, because a later command
    // could hide a change: a step forward followed by a step back would leave no trace.
    for (const auto command : SailingCommands) {
        (k.*command)();
        EXPECT_FALSE(routes->getSailBackwards());
        EXPECT_EQ(routes->getNavigationState().nextWp, -1);
    }
    // The menu shows them disabled.
    EXPECT_FALSE(k.doCommandByString("cmd_SAIL_BACKWARDS"));
    // The points are read again from the store. A reversal would put 56.2 where 56.0 was, so
    // comparing the first latitude is enough to show that cmReverseRoute left the route alone.
    const std::vector<GeoPos> after = waypoints(route);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_DOUBLE_EQ(after.front().getLat(), before.front().getLat());
}

TEST_F(KernelTest, SailingCommandsSteerTheActiveRouteFromTheVessel) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    shipAt(k, GeoPos(55.95, 8.0));
    const std::int32_t route = route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.0}, {56.3, 8.0}});
    RouteManager* routes = RouteManager::getInstance();
    routes->setActiveRoute(route);

    ASSERT_TRUE(k.doCommandByString("cmd_RESTART_ROUTESAILING"));
    // The test does not fix which waypoint the restart picks, only that there is one; the steps
    // below are measured from it.
    const int first = routes->getNavigationState().nextWp;
    ASSERT_GE(first, 0);
    ASSERT_TRUE(k.doCommandByString("cmd_SELECT_NEXT_WP"));
    // The step wraps over the four waypoints: from index 0 it goes to 1, from index 3 it goes to
    // (3 + 1) % 4 = 0.
    EXPECT_EQ(routes->getNavigationState().nextWp, (first + 1) % 4);
    ASSERT_TRUE(k.doCommandByString("cmd_SELECT_PREV_WP"));
    EXPECT_EQ(routes->getNavigationState().nextWp, first);

    // The command is a toggle. Running it twice shows both directions and leaves the route sailing
    // forwards before it is reversed.
    ASSERT_TRUE(k.doCommandByString("cmd_SAIL_BACKWARDS"));
    EXPECT_TRUE(routes->getSailBackwards());
    ASSERT_TRUE(k.doCommandByString("cmd_SAIL_BACKWARDS"));
    EXPECT_FALSE(routes->getSailBackwards());

    ASSERT_TRUE(k.doCommandByString("cmd_REVERSE_ROUTE"));
    // Reversing rewrites the waypoints under the same route id, so 56.0 to 56.3 must now read 56.3
    // to 56.0.
    const std::vector<GeoPos> reversed = waypoints(route);
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_NEAR(reversed.front().getLat(), 56.3, 1e-9);
    EXPECT_NEAR(reversed.back().getLat(), 56.0, 1e-9);
}

// Without a current own position the commands never take the place the ship
// was last seen at: a restart chooses the next waypoint at the first current
// position, from there; a step leaves the leg to run from the waypoint before.
TEST_F(KernelTest, SailingCommandsWithoutACurrentPositionWaitForOneOrStartNoLegAtTheShip) {
    // The override is in place before the kernel starts, so the fix and its age are both taken
    // from the test's clock.
    ScopedClockOverride clock(100000);
    route_test::startFresh();
    ZelvoKernal& k = start();
    // Last seen south of the route; then the fix goes stale.
    shipAt(k, GeoPos(55.95, 8.0));
    // Advancing by exactly the lifetime is enough: a fix of that age no longer counts as current.
    clock.advance(Vessel::FixLifetimeMs);
    ASSERT_FALSE(k.getVessel()->getOwnPosition().isCurrent());
    RouteManager* routes = RouteManager::getInstance();
    // Activated only once the fix is stale, so no sailing state can stem from a time when the
    // position was still current.
    routes->setActiveRoute(route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}, {56.2, 8.0}, {56.3, 8.0}}));

    ASSERT_TRUE(k.doCommandByString("cmd_RESTART_ROUTESAILING"));
    EXPECT_EQ(routes->getNavigationState().nextWp, -1) << "chosen from where the ship was last seen";
    ASSERT_TRUE(k.doCommandByString("cmd_SELECT_NEXT_WP"));
    EXPECT_FALSE(routes->getNavigationState().useGhostPos) << "a leg from where the ship was last seen";
    ASSERT_TRUE(k.doCommandByString("cmd_SELECT_PREV_WP"));
    EXPECT_FALSE(routes->getNavigationState().useGhostPos);

    // The restart again, and the first fix: the ship is between the second and
    // the third waypoint, heading north.
    ASSERT_TRUE(k.doCommandByString("cmd_RESTART_ROUTESAILING"));
    giveFix(k, GeoPos(56.14, 8.0));
    clock.advance(600);
    k.singleStep();
    // 56.14 is 0.04 degrees from index 1 (56.1) and 0.06 from index 2 (56.2), so index 1 wins
    // although it lies behind a ship going north. From the old position 55.95 the nearest would be
    // index 0, so the result also shows which position was used.
    EXPECT_EQ(routes->getNavigationState().nextWp, 1) << "the waypoint nearest the ship";
}

// --- the route information panel and its graph --------------------------------------------------

TEST_F(KernelTest, RouteInfoPanelTogglesAndRemembersItIsOpen) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    RouteManager::getInstance()->setActiveRoute(route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}}));
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_ROUTEINFODIALOG"));
    processEvents();
    // The cast gives null both for a closed panel and for a panel of another type, so one
    // assertion covers the two.
    ASSERT_NE(dynamic_cast<RouteInfoDlg*>(k.getPanel(KernelPanel::RouteInfo)), nullptr);
    EXPECT_TRUE(productFlag("Route Info open"));
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_ROUTEINFODIALOG"));
    processEvents();
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RouteInfo));
    EXPECT_FALSE(productFlag("Route Info open"));
}

TEST_F(KernelTest, RouteGraphWidensAndNarrowsTheOpenPanelByFive) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    RouteManager* routes = RouteManager::getInstance();
    // The width set by hand and the graph setting before the first toggle, then the widths
    // expected after the first and the second toggle.
    struct Case {
        int width;
        bool graphShown;
        int firstWidth;
        int secondWidth;
    };
    // Showing the graph multiplies the width by five and hiding it divides in whole pixels. 101
    // becomes 505 and returns to 101; 103 / 5 gives 20, and 20 * 5 gives 100, so the remainder of
    // 3 is lost for good.
    for (const Case c : {Case{101, false, 505, 101}, Case{103, true, 20, 100}}) {
        routes->setShowRouteGraph(c.graphShown);
        k.cmShowRouteInfoDialog();
        processEvents();
        DisplayCellDialog* panel = k.getPanel(KernelPanel::RouteInfo);
        ASSERT_NE(panel, nullptr);
        RECT rect = windowRect(panel);
        // Only the right edge is moved, which gives a known width whatever size the panel opened
        // with.
        rect.right = rect.left + c.width;
        panel->setWindowRect(rect);
        processEvents();
        const RECT start = windowRect(panel);
        // The expected widths follow from this one, so the test stops here if the window did not
        // take it.
        ASSERT_EQ(routePanelWidth(k), c.width);

        k.cmShowRouteGraph();
        processEvents();
        EXPECT_EQ(routes->getShowRouteGraph(), !c.graphShown);
        EXPECT_EQ(routePanelWidth(k), c.firstWidth) << c.width;
        // In the second case the panel has in fact become narrower. In both, the top left corner
        // and the height must stay, so the right edge alone moves.
        const RECT widened = windowRect(panel);
        EXPECT_EQ(widened.left, start.left);
        EXPECT_EQ(widened.top, start.top);
        EXPECT_EQ(widened.bottom - widened.top, start.bottom - start.top);

        k.cmShowRouteGraph();
        processEvents();
        EXPECT_EQ(routePanelWidth(k), c.secondWidth) << c.width;
        // The command is a toggle: the panel must be closed here, or the next case would close it
        // instead of opening it.
        k.cmShowRouteInfoDialog();
        processEvents();
    }
    // With the panel closed only the setting flips.
    const bool shown = routes->getShowRouteGraph();
    k.cmShowRouteGraph();
    EXPECT_EQ(routes->getShowRouteGraph(), !shown);
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RouteInfo));
}

// --- the route dialogs ------------------------------------------------------------------------------

TEST_F(KernelTest, RouteSetupOpensThePanelForANewActiveRouteAndClosesItWhenNoneIsLeft) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    shipAt(k, GeoPos(55.95, 8.0));
    const std::int32_t a = route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}});
    const std::int32_t b = route_test::addRoute({{57.0, 8.0}, {57.1, 8.0}});
    RouteManager* routes = RouteManager::getInstance();
    ScriptedDialogs script;
    // Queues one run of the setup dialog that activates the route and then leaves with Cancel; the
    // kernel must go by the active route it finds afterwards, not by the dialog's result. The
    // inner lambda copies the route because it runs after this call has returned.
    const auto activate = [&](std::int32_t route) {
        script.push(RouteSetupDlg::IDD, [=](Dialog& d) {
            RouteManager::getInstance()->setActiveRoute(route);
            d.endDialog(IDCANCEL);
        });
    };

    // One visit to the dialog: the route made active there, -1 for none, and whether the panel is
    // open afterwards. Going to a opens it, a to b keeps it open, b to -1 closes it, and -1 to b
    // opens it again.
    struct Step {
        std::int32_t active;
        bool panelOpen;
    };
    // The panel is closed by hand between b and b again: the same route leaves it closed.
    for (const Step step : {Step{a, true}, Step{b, true}, Step{-1, false}, Step{b, true}}) {
        // Queued before the command, since the dialog runs inside it.
        activate(step.active);
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_ROUTESETUPDIALOG"));
        processEvents();
        EXPECT_EQ(routes->getActiveRoute(), step.active);
        EXPECT_EQ(k.isPanelOpen(KernelPanel::RouteInfo), step.panelOpen) << step.active;
        EXPECT_EQ(productFlag("Route Info open"), step.panelOpen) << step.active;
        // A newly active route must already have a next waypoint when the dialog is done; without
        // a route there is none to expect.
        if (step.active != -1) {
            EXPECT_NE(routes->getNavigationState().nextWp, -1) << step.active;
        }
    }
    // The last step left the panel open, so this toggle closes it.
    k.cmShowRouteInfoDialog();
    activate(b);
    k.cmShowRouteSetupDialog();
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::RouteInfo));
    // Four steps and the repeated visit to b, each using up one queued run.
    EXPECT_EQ(script.runs().size(), 5u);
}

TEST_F(KernelTest, RouteDetailsShowTheActiveRouteAndSettingsRunModally) {
    route_test::startFresh();
    ZelvoKernal& k = start();
    const std::int32_t route = route_test::addRoute({{56.0, 8.0}, {56.1, 8.0}});
    ScriptedDialogs script;
    // Neither -1 nor a route id, so a later -1 proves that the dialog really ran and had no route.
    std::int32_t shown = -2;
    ASSERT_FALSE(k.doCommandByString("cmd_EDIT_ROUTE_DETAILS"));  // no active route: disabled
    const auto details = [&](Dialog& d) {
        shown = dynamic_cast<RouteEditorDlg&>(d).getRouteId();
        d.endDialog(IDCANCEL);
    };
    script.push(RouteEditorDlg::IDD, details);
    // Called directly, the handler still opens the dialog without an active route, and the editor
    // then holds route -1.
    k.cmShowEditRouteDetailsDlg();
    EXPECT_EQ(shown, -1);
    RouteManager::getInstance()->setActiveRoute(route);
    // Each push serves a single run, so the same handler is queued again.
    script.push(RouteEditorDlg::IDD, details);
    ASSERT_TRUE(k.doCommandByString("cmd_EDIT_ROUTE_DETAILS"));
    EXPECT_EQ(shown, route);

    script.push(RouteSettingsDlg::IDD, [](Dialog& d) { d.endDialog(IDOK); });
    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_ROUTESETTINGSDIALOG"));
    ASSERT_EQ(script.runs().size(), 3u);
    for (const auto& run : script.runs()) EXPECT_TRUE(run.scripted);
}
