// The search pattern as the kernel keeps it: made from the chart and the own
// ship, switched on and off with its values kept, edited in its dialog and by
// dragging its handles, and turned into the active route.
#include "KernelTestSupport.h"

#include "FastPlot/FreshStore.h"
#include "MDIChildWnd/MCW.h"
#include "PointSettingsDialog/EditSARPatternDlg.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "RouteManager/RouteManager.h"
#include "Sar/SARExpandingSquare.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/Dialog.h"

#include <QDialog>

#include <memory>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// The presentation library of the active chart window, which must exist. It belongs to that
// window, so it is fetched anew on each use and not kept.
PresLib& library(ZelvoKernal& k) { return *k.getActiveMCW()->getPresLib(); }

// The cast is unchecked and the pointer is followed, so a pattern must be active. Do not keep the
// reference over a command: the kernel may put another pattern in its place.
SARExpandingSquare& pattern(ZelvoKernal& k) { return static_cast<SARExpandingSquare&>(*k.getActiveSARPattern()); }

// A view of the size in pixels at the metres per pixel; the own ship far out of it.
void setView(ZelvoKernal& k, int width, int height, double metresPerPixel, const GeoPos& centre) {
    PresLib& view = library(k);
    view.setClientRect(RECT{0, 0, width, height});
    // Metres per pixel grow in step with the map scale, so the scale is multiplied by wanted over
    // present: from 25 m a pixel to 10 m it becomes 0.4 times as large. The present value is read
    // after the new client size is set.
    view.setMapScaleAndCentre(view.getMapScale() * metresPerPixel / view.getMetresPerPixel(), centre);
}

void expectAt(const GeoPos& actual, const GeoPos& expected, const char* what) {
    // 1e-7 degrees of latitude is about a centimetre on the ground.
    EXPECT_NEAR(actual.getLat(), expected.getLat(), 1e-7) << what;
    EXPECT_NEAR(actual.getLon(), expected.getLon(), 1e-7) << what;
}

// Gives the checked flag or, with wantChecked false, the enabled flag of the command. Both start
// as false, so a flag the kernel does not set reads as off.
bool flagOf(ZelvoKernal& k, const char* command, bool wantChecked) {
    bool checked = false, enabled = false, hasCheckBox = false;
    k.getCommandCheckAndEnableFlags(std::string(command), checked, enabled, hasCheckBox);
    return wantChecked ? checked : enabled;
}

// The routes that carry the search pattern's name, as copies. The list does not follow later
// changes, so the tests call this again after each conversion.
std::vector<RouteEntry> sarRoutes() {
    std::vector<RouteEntry> found;
    for (const RouteEntry& route : RouteManager::getInstance()->getRoutes())
        if (route.routeName == SARPattern::routeName) found.push_back(route);
    return found;
}

const GeoPos FarAway(40.0, -30.0);

} // namespace

TEST_F(KernelTest, NewPatternTakesASixthOfTheShorterViewSideAndTheShipsCourse) {
    ZelvoKernal& k = start();
    // An unusual course, so that the new pattern's approach course can only have come from the
    // ship.
    k.getVessel()->notifyCourseMadeGood(123.0);
    const GeoPos ship = k.getVessel()->getOwnPosition().lastKnown();

    // 800 x 600 pixels at 10 m a pixel, the ship out of view: the chart's centre.
    setView(k, 800, 600, 10.0, FarAway);
    ASSERT_NEAR(library(k).getMetresPerPixel(), 10.0, 1e-9);
    // The caller owns the new pattern: the kernel does not make it the active one, and each reset
    // below deletes the one before.
    std::unique_ptr<SARExpandingSquare> made(k.createNewSARExpandingSquare());
    // The shorter side is 600 pixels, or 6000 m, and a sixth of it is 1000 m, given here in the
    // unit of the track spacing. The narrow tolerance pins the conversion factor as well.
    EXPECT_NEAR(made->getTrackSpacing(), 0.5399999568, 1e-8);
    expectAt(made->getDatum(), library(k).getMapCentre(), "datum at the chart's centre");
    EXPECT_DOUBLE_EQ(made->getApproachCourse(), 123.0);
    EXPECT_EQ(made->getLoops(), 2u);

    // The ship in view before any fix: where it is is not known, and the
    // datum is the chart's centre; with a fix the datum is the ship.
    setView(k, 800, 600, 10.0, GeoPos(ship.getLat() + 0.001, ship.getLon() + 0.001));
    made.reset(k.createNewSARExpandingSquare());
    expectAt(made->getDatum(), library(k).getMapCentre(), "datum at a ship with no current position");
    // The fix is at the very position last known, so the only thing that changes is that the
    // position is now current.
    giveFix(k, ship);
    made.reset(k.createNewSARExpandingSquare());
    expectAt(made->getDatum(), ship, "datum at the ship");
    EXPECT_DOUBLE_EQ(made->getApproachCourse(), 123.0);
}

TEST_F(KernelTest, ActivateTwiceStoresThePatternAndAThirdBringsItBack) {
    ZelvoKernal& k = start();
    EXPECT_FALSE(flagOf(k, "cmd_ACTIVE_SAR_TO_ROUTE", false));
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVATE_SAR"));
    ASSERT_TRUE(k.hasActiveSARPattern());
    EXPECT_TRUE(flagOf(k, "cmd_ACTIVATE_SAR", true));
    EXPECT_TRUE(flagOf(k, "cmd_ACTIVE_SAR_TO_ROUTE", false));

    const GeoPos moved(55.25, 11.5);
    // Values that differ from those of a new pattern, which has 2 loops, so that a restored
    // pattern cannot be mistaken for a fresh one.
    k.activateSARExpandingSquare(moved, 45.0, 0.8, 3);
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVATE_SAR"));
    EXPECT_FALSE(k.hasActiveSARPattern());
    EXPECT_FALSE(flagOf(k, "cmd_ACTIVATE_SAR", true));

    // Moves the chart while the pattern is off. A newly made pattern would get its datum here, so
    // finding the old datum proves it was restored.
    setView(k, 800, 600, 10.0, FarAway);
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVATE_SAR"));
    ASSERT_TRUE(k.hasActiveSARPattern());
    expectAt(pattern(k).getDatum(), moved, "the stored datum");
    EXPECT_DOUBLE_EQ(pattern(k).getApproachCourse(), 45.0);
    EXPECT_DOUBLE_EQ(pattern(k).getTrackSpacing(), 0.8);
    EXPECT_EQ(pattern(k).getLoops(), 3u);
}

TEST_F(KernelTest, CreateNewStoresTheOldPatternAndStartsAtTheChartCentre) {
    ZelvoKernal& k = start();
    setView(k, 800, 600, 10.0, FarAway);
    ASSERT_TRUE(k.doCommandByString("cmd_CREATE_NEW_SAR"));
    ASSERT_TRUE(k.hasActiveSARPattern());
    // Half a degree from the chart's centre in both directions, which keeps the old and the new
    // datum apart.
    const GeoPos moved(40.5, -29.5);
    k.activateSARExpandingSquare(moved, 90.0, 0.3, 4);

    ASSERT_TRUE(k.doCommandByString("cmd_CREATE_NEW_SAR"));
    expectAt(pattern(k).getDatum(), library(k).getMapCentre(), "the new pattern at the chart's centre");
    EXPECT_EQ(pattern(k).getLoops(), 2u);

    // The moved pattern's values were stored.
    double latitude = 0.0, longitude = 0.0, spacing = 0.0;
    DWORD loops = 0;
    // Each read has to succeed by itself, otherwise the zeros set above would be compared as if
    // they had been stored.
    ASSERT_TRUE(readRegistryDouble(SARExpandingSquare::registryKey, "lat", latitude));
    ASSERT_TRUE(readRegistryDouble(SARExpandingSquare::registryKey, "lon", longitude));
    ASSERT_TRUE(readRegistryDouble(SARExpandingSquare::registryKey, "track spacing", spacing));
    ASSERT_TRUE(readRegistryDword(SARExpandingSquare::registryKey, "loops", loops));
    expectAt(GeoPos(latitude, longitude), moved, "the stored datum");
    EXPECT_DOUBLE_EQ(spacing, 0.3);
    EXPECT_EQ(loops, 4u);
}

TEST_F(KernelTest, ConvertingTwiceLeavesOneSearchRouteTheNewerActive) {
    // Done before the kernel starts, so that no search route from an earlier test is counted.
    fastplot_test::restartStore();
    ZelvoKernal& k = start();
    // Called directly, as the command is disabled without a pattern; the handler itself must then
    // do nothing.
    k.cmConvertActiveSARToRoute();
    EXPECT_TRUE(sarRoutes().empty()) << "no pattern, no route";

    setView(k, 800, 600, 10.0, FarAway);
    ASSERT_TRUE(k.doCommandByString("cmd_CREATE_NEW_SAR"));
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVE_SAR_TO_ROUTE"));
    EXPECT_FALSE(k.hasActiveSARPattern());
    ASSERT_EQ(sarRoutes().size(), 1u);
    // The id is copied, because the second conversion removes this route.
    const std::int32_t first = sarRoutes()[0].routeId;

    ASSERT_TRUE(k.doCommandByString("cmd_CREATE_NEW_SAR"));
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVE_SAR_TO_ROUTE"));
    ASSERT_EQ(sarRoutes().size(), 1u);
    // A new id shows that the first route was replaced by another one and not rewritten in place.
    EXPECT_NE(sarRoutes()[0].routeId, first);
    EXPECT_EQ(RouteManager::getInstance()->getActiveRoute(), sarRoutes()[0].routeId);
}

TEST_F(KernelTest, PatternDialogTogglesMarksThePatternAndApplyKeepsItEdited) {
    ZelvoKernal& k = start();
    setView(k, 800, 600, 10.0, FarAway);
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    EditSARPatternDlg* dialog = k.getEditSARPatternDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->window()->isVisible());
    EXPECT_TRUE(flagOf(k, "cmd_OPEN_EDITSARPATTERDLG", true));
    ASSERT_TRUE(k.hasActiveSARPattern()) << "a pattern is made for the dialog";
    EXPECT_TRUE(pattern(k).isBeingEdited());

    // Loops 0 is applied as 1; the new pattern is still the one being edited.
    dialog->setItemText(EditSARPatternDlg::IDC_LOOPS, "0");
    dialog->setItemText(EditSARPatternDlg::IDC_SPACING, "0.75");
    dialog->sendCommand(EditSARPatternDlg::IDC_APPLY, Notify::Clicked);
    EXPECT_EQ(pattern(k).getLoops(), 1u);
    EXPECT_DOUBLE_EQ(pattern(k).getTrackSpacing(), 0.75);
    // Applying puts in a pattern with the new values, and the mark has to be carried over to it,
    // or its handles would take no drag while the dialog is open.
    EXPECT_TRUE(pattern(k).isBeingEdited());

    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    EXPECT_EQ(k.getEditSARPatternDialog(), nullptr);
    EXPECT_FALSE(pattern(k).isBeingEdited());
    EXPECT_TRUE(k.hasActiveSARPattern());

    // Its own Close button: the kernel forgets it.
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    // Fetched again, since the dialog opened first is gone.
    k.getEditSARPatternDialog()->sendCommand(EditSARPatternDlg::IDC_CLOSE, Notify::Clicked);
    EXPECT_EQ(k.getEditSARPatternDialog(), nullptr);
    EXPECT_FALSE(pattern(k).isBeingEdited());
    processEvents();

    // Switching the pattern off closes an open dialog.
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    ASSERT_TRUE(k.doCommandByString("cmd_ACTIVATE_SAR"));
    EXPECT_FALSE(k.hasActiveSARPattern());
    EXPECT_EQ(k.getEditSARPatternDialog(), nullptr);

    // An open dialog goes with the kernel.
    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    // Ends the kernel with the dialog still open. The test passes by getting through this, and k
    // must not be used afterwards.
    stop();
}

TEST_F(KernelTest, DraggingTheDatumMovesThePatternAndRefreshesItsDialog) {
    ZelvoKernal& k = start();
    setView(k, 800, 600, 10.0, FarAway);
    MCW& chart = *k.getActiveMCW();
    ASSERT_TRUE(k.doCommandByString("cmd_CREATE_NEW_SAR"));
    const GeoPos datum = pattern(k).getDatum();
    // The target is 60 pixels right of and 40 below the datum, worked out through the view's own
    // conversion so that it matches what a pointer there would give.
    const GeoPos target = library(k).client2Geo(library(k).geo2Client(datum) + QPoint(60, 40));

    // Not being edited: the pattern takes no drag.
    k.mouseMovingAt(datum, chart);
    EXPECT_FALSE(k.leftMouseButtonDraggedFrom(datum, chart));

    ASSERT_TRUE(k.doCommandByString("cmd_OPEN_EDITSARPATTERDLG"));
    // The move comes before the press because hovering is what selects the handle; the drag then
    // acts on the handle under the pointer. Each drag call returns true when the pattern has taken
    // the event.
    k.mouseMovingAt(datum, chart);
    EXPECT_EQ(pattern(k).getHandle(), SARExpandingSquare::HandleDatum);
    EXPECT_TRUE(k.leftMouseButtonDraggedFrom(datum, chart));
    EXPECT_TRUE(k.leftMouseButtonDraggingAt(target, chart));
    EXPECT_TRUE(k.leftMouseButtonDraggedTo(target, chart));
    expectAt(pattern(k).getDatum(), target, "the dragged datum");
    // The dialog must show the new datum too, as a later Apply takes its values from the dialog's
    // fields.
    expectAt(k.getEditSARPatternDialog()->getDatum(), target, "the dialog follows");
}
