// What reaches the screen: a new reading makes every cell of its panel paint
// again from the event loop, and a page change of the on-screen menu repaints
// every button with its new label. Counted from the paint events the widgets
// really get, not from pictures painted on request.
#include "PanelTestSupport.h"

#include "Panels/DestinationDialog.h"
#include "Panels/DisplayCell.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/CursorDialog.h"
#include "Panels/MenuDisplayCell.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/RubberRulerDialog.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Panels/ZelvoMenuDialog.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/DialogTesting.h"
#include "platform/dialogs/PopupMenu.h"

#include <QDialog>
#include <QMenu>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace panel_test;

namespace {

std::vector<QWidget*> visibleCells(const DisplayCellDialog& panel) {
    std::vector<QWidget*> shown;
    for (DisplayCell* cell : panel.getCells())
        if (cell->isVisible()) shown.push_back(cell);
    return shown;
}

std::vector<std::string> values(const DisplayCellDialog& panel) {
    std::vector<std::string> texts;
    for (DisplayCell* cell : panel.getCells()) texts.push_back(cell->getValue());
    return texts;
}

struct ReadingCase {
    const char* what;
    std::function<std::unique_ptr<DisplayCellDialog>(Host&)> make;
    // The new reading as the instrument, the chart or the kernel hands it in.
    std::function<void(DisplayCellDialog&)> change;
};

template <class Panel>
Panel& as(DisplayCellDialog& panel) {
    return dynamic_cast<Panel&>(panel);
}

const ReadingCase readingCases[] = {
    {"GPS course and speed", [](Host& h) { return std::make_unique<GPSDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) { as<GPSDialog>(p).newSpeedAndCourse(12.0, 45.0); }},
    {"GPS position", [](Host& h) { return std::make_unique<GPSDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) { as<GPSDialog>(p).newPosition(GeoPos(55.5, 11.25)); }},
    {"cursor", [](Host& h) { return std::make_unique<CursorDialog>(&h, nullptr); },
     [](DisplayCellDialog& p) { as<CursorDialog>(p).updateCursorPos(GeoPos(55.5, 11.25)); }},
    {"gyro", [](Host& h) { return std::make_unique<GyroDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) { as<GyroDialog>(p).newHeading(45.0); }},
    {"echo sounder", [](Host& h) { return std::make_unique<EchoSounderDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) { as<EchoSounderDialog>(p).newDepth(12.3); }},
    {"autopilot", [](Host& h) { return std::make_unique<AutoPilotDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) { as<AutoPilotDialog>(p).newHeading(45.0); }},
    {"scale", [](Host& h) { return std::make_unique<ScaleDialog>(&h, nullptr); },
     [](DisplayCellDialog& p) { as<ScaleDialog>(p).setMapScale(10000.0); }},
    {"track timer (the kernel's quarter-second step)",
     [](Host& h) { return std::make_unique<TrackTimerDialog>(&h, nullptr); },
     [](DisplayCellDialog& p) {
         as<TrackTimerDialog>(p).setElapsedSeconds(3661.0);
         p.invalidate();
     }},
    {"route information (the kernel's half-second step)",
     [](Host& h) { return std::make_unique<RouteInfoDlg>(&h, nullptr); },
     [](DisplayCellDialog& p) {
         as<RouteInfoDlg>(p).update(0.0);
         p.invalidate();
     }},
    {"rubber ruler", [](Host& h) { return std::make_unique<RubberRulerDialog>(&h, nullptr, nullptr); },
     [](DisplayCellDialog& p) {
         RubberRulerObserver& ruler = as<RubberRulerDialog>(p);
         ruler.newStartPoint(GeoPos(55.5, 11.25));
         ruler.newEndPoint(GeoPos(55.0, 11.0));
         ruler.newDistanceAndBearing(45.0, 12.0);
     }},
};

TEST(PanelRepaint, ANewReadingRepaintsEveryCellOfItsPanel) {
    for (const ReadingCase& c : readingCases) {
        SCOPED_TRACE(c.what);
        Host host;
        std::unique_ptr<DisplayCellDialog> panel = c.make(host);
        openPanel(*panel, 200, 120);
        ASSERT_FALSE(visibleCells(*panel).empty());
        const std::vector<std::string> before = values(*panel);

        const auto counters = countPaints(visibleCells(*panel));
        c.change(*panel);
        EXPECT_TRUE(waitForPaints(counters));
        // What the cells painted is the new reading.
        EXPECT_NE(values(*panel), before);
    }
}

// The own ship moves under a pointer that stays where it is: the vessel's fix
// and speed repaint the direction, distance and time to the cursor at once, as
// the GPS panel repaints, not half a second later with the kernel's step.
TEST(PanelRepaint, TheCursorPanelRepaintsWhenTheOwnShipMovesUnderAStillPointer) {
    const struct {
        const char* what;
        std::function<void(Vessel&)> change;
        bool shipMoves;
    } cases[] = {
        {"a new fix", [](Vessel& v) { v.notifyPosition(GeoPos(55.455, 11.105)); }, true},
        {"a new speed", [](Vessel& v) { v.notifySpeedMadeGood(12.0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        CursorDialog panel(&host, nullptr);
        openPanel(panel, 200, 120);
        Vessel ownShip(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        panel.setVessel(&ownShip);
        ownShip.notifyPosition(GeoPos(55.45, 11.1));
        ownShip.notifySpeedMadeGood(6.0);
        panel.updateCursorPos(GeoPos(55.5, 11.25));
        zelvo::platform::processEventsUntilIdle(200);
        const std::string directionDistance = panel.getDirectionDistanceCell()->getValue();
        const std::string time = panel.getTimeCell()->getValue();

        const auto counters = countPaints(visibleCells(panel));
        c.change(ownShip);
        EXPECT_TRUE(waitForPaints(counters));
        // What the cells painted: the time to the cursor, and where the own ship
        // moved, its direction and distance too.
        EXPECT_NE(panel.getTimeCell()->getValue(), time);
        EXPECT_EQ(panel.getDirectionDistanceCell()->getValue() != directionDistance, c.shipMoves);
    }
}

TEST(PanelRepaint, TheDestinationPanelRepaintsWhenItsMarkerMoves) {
    Host host;
    DestinationMarker marker(1, nullptr);
    DestinationDialog panel(1, &host, &marker, nullptr);
    openPanel(panel, 200, 120);
    marker.addObserver(&panel);
    zelvo::platform::processEventsUntilIdle(200);
    const std::vector<std::string> before = values(panel);
    const auto counters = countPaints(visibleCells(panel));
    panel.newDestination(GeoPos(55.5, 11.25));
    EXPECT_TRUE(waitForPaints(counters));
    EXPECT_NE(values(panel), before);
}

// A top menu of five commands with a submenu of three at index 1.
std::unique_ptr<QMenu> menuWithSubmenu() {
    auto menu = std::make_unique<QMenu>();
    for (int i = 0; i < 5; ++i) {
        const QString text = QStringLiteral("Item %1").arg(i);
        if (i == 1) {
            QMenu* sub = menu->addMenu(text);
            for (int k = 0; k < 3; ++k)
                zelvo::platform::setMenuCommandId(sub->addAction(QStringLiteral("Sub %1").arg(k)), 1100 + k);
        } else {
            zelvo::platform::setMenuCommandId(menu->addAction(text), 1025 + i);
        }
    }
    return menu;
}

TEST(PanelRepaint, EveryMenuButtonRepaintsWithItsNewLabelAfterASubmenuOpensAndCloses) {
    Host host;
    ZelvoMenuDialog panel(&host, nullptr);
    openPanel(panel, 264, 480);
    const auto menu = menuWithSubmenu();
    panel.setMenu(menu.get());
    zelvo::platform::processEventsUntilIdle(200);

    std::vector<QWidget*> buttons;
    for (int k = 0; k < ZelvoMenuDialog::PageSize; ++k) buttons.push_back(panel.getItemButton(k));
    buttons.push_back(panel.getMoreButton());
    buttons.push_back(panel.getBackButton());

    auto counters = countPaints(buttons);
    panel.cellClicked(panel.getItemButton(1));
    EXPECT_TRUE(waitForPaints(counters));
    // The labels the buttons painted: the submenu's, and nothing of the top menu.
    EXPECT_EQ(panel.getItemButton(0)->getValue(), "Sub 0");
    EXPECT_EQ(panel.getItemButton(1)->getValue(), "Sub 1");
    EXPECT_EQ(panel.getItemButton(2)->getValue(), "Sub 2");
    EXPECT_EQ(panel.getItemButton(3)->getValue(), "");
    EXPECT_EQ(panel.getBackButton()->getValue(), "tilbage");

    counters = countPaints(buttons);
    panel.cellClicked(panel.getBackButton());
    EXPECT_TRUE(waitForPaints(counters));
    EXPECT_EQ(panel.getItemButton(1)->getValue(), "Item 1");
    EXPECT_EQ(panel.getItemButton(4)->getValue(), "Item 4");
    EXPECT_EQ(panel.getBackButton()->getValue(), "Afslut");
}

} // namespace
