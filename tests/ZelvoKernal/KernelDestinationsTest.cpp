// Destinations started and ended with their panels, kept across a restart and
// across a change of the active GPS.
#include "KernelTestSupport.h"

#include "Panels/DestinationDialog.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"

using namespace kerneltest;

namespace {

// Numbers run from 1 to 4, so 1 gives index 0. Nothing is checked, and callers must stay within
// that range.
KernelPanel destinationPanel(int number) {
    const KernelPanel panels[] = {KernelPanel::Destination1, KernelPanel::Destination2, KernelPanel::Destination3,
                                  KernelPanel::Destination4};
    return panels[number - 1];
}

// The name of the stored flag that tells whether the panel is open; number 2 gives "Destination 2
// Dialog open".
std::string openFlag(int number) { return "Destination " + std::to_string(number) + " Dialog open"; }

} // namespace

TEST_F(KernelTest, DestinationStartsAtTheOwnShipWithItsPanelAndEndsWithIt) {
    ZelvoKernal& k = start();
    ASSERT_NE(k.getVessel(), nullptr);
    // The ship gets a position before any destination is started, because the start position is
    // compared with the last known one.
    giveFix(k, GeoPos(56.25, 9.5));
    for (int n = 1; n <= 4; ++n) {
        // Each number must be inactive at first, since the same command ends a destination that is
        // already running.
        ASSERT_FALSE(k.getDestinationActive(n));
        k.cmStartDestinationMarker(n, true);
        // Lets the queued window events run, so that the panel has settled before it is looked up.
        processEvents();
        ASSERT_TRUE(k.getDestinationActive(n)) << n;
        DestinationMarker* marker = k.getDestinationMarker(n);
        ASSERT_NE(marker, nullptr);
        EXPECT_NEAR(marker->getStartPosition().getLat(), k.getVessel()->getOwnPosition().lastKnown().getLat(), 1e-9) << n;
        EXPECT_NEAR(marker->getStartPosition().getLon(), k.getVessel()->getOwnPosition().lastKnown().getLon(), 1e-9) << n;
        auto* panel = dynamic_cast<DestinationDialog*>(k.getPanel(destinationPanel(n)));
        ASSERT_NE(panel, nullptr) << n;
        // The panel has to show the very marker the kernel holds, so the pointers are compared and
        // not the positions.
        EXPECT_EQ(panel->getDestinationMarker(), marker);
        EXPECT_TRUE(productFlag(openFlag(n)));

        // The same call a second time ends the destination. The marker pointer taken above must
        // not be used after this.
        k.cmStartDestinationMarker(n, true);
        processEvents();
        EXPECT_FALSE(k.getDestinationActive(n)) << n;
        EXPECT_EQ(k.getDestinationMarker(n), nullptr);
        EXPECT_FALSE(k.isPanelOpen(destinationPanel(n))) << n;
        EXPECT_FALSE(productFlag(openFlag(n))) << n;
    }
}

TEST_F(KernelTest, DestinationPanelAlreadyOpenShowsTheNewMarkerAndClosingItKeepsTheDestination) {
    ZelvoKernal& k = start();
    // The panel is opened while there is no destination, so it has to take over the marker when
    // that is made later.
    k.cmOpenDestinationDialog(2);
    processEvents();
    auto* panel = dynamic_cast<DestinationDialog*>(k.getPanel(KernelPanel::Destination2));
    ASSERT_NE(panel, nullptr);
    k.cmStartDestinationMarker(2, false);
    // The same object as before: starting the destination must reuse the open panel and not
    // replace it.
    EXPECT_EQ(k.getPanel(KernelPanel::Destination2), panel);
    EXPECT_EQ(panel->getDestinationMarker(), k.getDestinationMarker(2));

    // The panel's own toggle closes it; the destination stays.
    k.cmOpenDestinationDialog(2);
    processEvents();
    EXPECT_FALSE(k.isPanelOpen(KernelPanel::Destination2));
    EXPECT_TRUE(k.getDestinationActive(2));
}

TEST_F(KernelTest, DestinationNumbersOutsideOneToFourDoNothing) {
    ZelvoKernal& k = start();
    // 0 and 5 lie just outside the range on either side, and -1 checks a negative number.
    for (const int n : {0, 5, -1}) {
        k.cmStartDestinationMarker(n, true);
        EXPECT_EQ(k.getDestinationMarker(n), nullptr) << n;
        EXPECT_FALSE(k.getDestinationActive(n)) << n;
    }
}

TEST_F(KernelTest, ActiveDestinationsComeBackAfterARestartAndAGpsChange) {
    {
        // The inner block keeps this reference from being used after stop(), when the first kernel
        // is gone.
        ZelvoKernal& k = start();
        k.cmStartDestinationMarker(1, false);
        k.cmStartDestinationMarker(3, false);
        // Set away from where the marker started, so a marker merely started anew after the
        // restart would not pass for the stored one.
        k.getDestinationMarker(3)->setDestination(GeoPos(57.0, 11.0));
        stop();
    }
    ZelvoKernal& k = start();
    // Index n - 1 belongs to destination n, so 1 and 3 are expected. The same table serves for the
    // restart and for the GPS change.
    const bool expected[] = {true, false, true, false};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(k.getDestinationActive(n), expected[n - 1]) << n;
        EXPECT_EQ(k.isPanelOpen(destinationPanel(n)), expected[n - 1]) << n;
    }
    ASSERT_NE(k.getDestinationMarker(3), nullptr);
    EXPECT_NEAR(k.getDestinationMarker(3)->getDestination().getLat(), 57.0, 1e-9);
    // A restored marker must be at rest and not wait for the mouse as one that is being placed.
    EXPECT_EQ(k.getDestinationMarker(3)->getEditState(), DestinationMarker::Idle);

    int kind = 1;
    // Changing the GPS must leave destinations and panels as they were, including those that are
    // not active.
    k.createActiveGPS(kind, true);
    processEvents();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(k.getDestinationActive(n), expected[n - 1]) << n;
        EXPECT_EQ(k.isPanelOpen(destinationPanel(n)), expected[n - 1]) << n;
    }
    // The marker is fetched again instead of keeping a pointer from before, so the check holds
    // even if the change made a new one.
    EXPECT_NEAR(k.getDestinationMarker(3)->getDestination().getLat(), 57.0, 1e-9);
}
