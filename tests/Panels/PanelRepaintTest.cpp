// What reaches the screen: a new reading makes the cells it changes paint
// again from the event loop, and only those; a page change of the on-screen
// menu repaints every button whose label it changes. Counted from the paint
// events the widgets really get, not from pictures painted on request.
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

// The visible cells whose value differs from the one before, and the others.
struct CellSplit {
    std::vector<QWidget*> changed;
    std::vector<QWidget*> kept;
};

CellSplit splitCells(const DisplayCellDialog& panel, const std::vector<std::string>& before) {
    CellSplit split;
    const std::vector<DisplayCell*>& cells = panel.getCells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]->isVisible()) continue;
        (cells[i]->getValue() != before[i] ? split.changed : split.kept).push_back(cells[i]);
    }
    return split;
}

bool nonePainted(const std::vector<std::unique_ptr<PaintCounter>>& counters) {
    for (const auto& counter : counters)
        if (counter->count() != 0) return false;
    return true;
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

// The case's panel, open on the screen with its first paints done.
struct OpenPanel {
    explicit OpenPanel(const ReadingCase& c) : panel(c.make(host)) {
        openPanel(*panel, 200, 120);
        zelvo::platform::processEventsUntilIdle(200);
    }
    Host host;
    std::unique_ptr<DisplayCellDialog> panel;
};

TEST(PanelRepaint, ANewReadingRepaintsTheCellsItChangesAndNoOther) {
    for (const ReadingCase& c : readingCases) {
        SCOPED_TRACE(c.what);
        OpenPanel open(c);
        DisplayCellDialog* panel = open.panel.get();
        ASSERT_FALSE(visibleCells(*panel).empty());
        const std::vector<std::string> before = values(*panel);

        // Paints come from the event loop, after the change has set the values.
        c.change(*panel);
        const CellSplit cells = splitCells(*panel, before);
        ASSERT_FALSE(cells.changed.empty()) << "the reading shows";
        const auto changed = countPaints(cells.changed);
        const auto kept = countPaints(cells.kept);
        EXPECT_TRUE(waitForPaints(changed));
        zelvo::platform::processEventsUntilIdle(200);
        EXPECT_TRUE(nonePainted(kept)) << "a cell showing what it showed before is painted again";
    }
}

TEST(PanelRepaint, AHeartbeatThatChangesNothingRepaintsNothing) {
    // The kernel invalidates every panel twice a second: with nothing new,
    // neither the panel nor a cell is painted again.
    for (const ReadingCase& c : readingCases) {
        SCOPED_TRACE(c.what);
        OpenPanel open(c);
        DisplayCellDialog* panel = open.panel.get();
        c.change(*panel);
        zelvo::platform::processEventsUntilIdle(200);
        std::vector<QWidget*> shown = visibleCells(*panel);
        shown.push_back(panel->window());
        const auto counters = countPaints(shown);
        for (int beat = 0; beat < 3; ++beat) {
            panel->invalidate();
            zelvo::platform::processEventsUntilIdle(50);
        }
        EXPECT_TRUE(nonePainted(counters));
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

        const std::vector<std::string> before = values(panel);
        c.change(ownShip);
        EXPECT_TRUE(waitForPaints(countPaints(splitCells(panel, before).changed)));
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
    panel.newDestination(GeoPos(55.5, 11.25));
    const CellSplit cells = splitCells(panel, before);
    ASSERT_FALSE(cells.changed.empty());
    EXPECT_TRUE(waitForPaints(countPaints(cells.changed)));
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

TEST(PanelRepaint, EveryMenuButtonWithANewLabelRepaintsAfterASubmenuOpensAndCloses) {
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

    const auto labels = [&] {
        std::vector<std::string> texts;
        for (QWidget* button : buttons) texts.push_back(static_cast<DisplayCell*>(button)->getValue());
        return texts;
    };
    // Once the event loop has run: every button that shows a new label has
    // painted it.
    const auto relabelledPainted = [&](const std::vector<std::string>& before,
                                       const std::vector<std::unique_ptr<PaintCounter>>& counters) {
        zelvo::platform::processEventsUntilIdle(200);
        const std::vector<std::string> after = labels();
        int relabelled = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (after[i] == before[i]) continue;
            ++relabelled;
            EXPECT_GT(counters[i]->count(), 0) << "the button now showing \"" << after[i] << "\"";
        }
        return relabelled;
    };
    std::vector<std::string> before = labels();
    auto counters = countPaints(buttons);
    panel.cellClicked(panel.getItemButton(1));
    EXPECT_GE(relabelledPainted(before, counters), 4);
    // The labels the buttons painted: the submenu's, and nothing of the top menu.
    EXPECT_EQ(panel.getItemButton(0)->getValue(), "Sub 0");
    EXPECT_EQ(panel.getItemButton(1)->getValue(), "Sub 1");
    EXPECT_EQ(panel.getItemButton(2)->getValue(), "Sub 2");
    EXPECT_EQ(panel.getItemButton(3)->getValue(), "");
    EXPECT_EQ(panel.getBackButton()->getValue(), "tilbage");

    before = labels();
    counters = countPaints(buttons);
    panel.cellClicked(panel.getBackButton());
    EXPECT_GE(relabelledPainted(before, counters), 4);
    EXPECT_EQ(panel.getItemButton(1)->getValue(), "Item 1");
    EXPECT_EQ(panel.getItemButton(4)->getValue(), "Item 4");
    EXPECT_EQ(panel.getBackButton()->getValue(), "Afslut");
}

} // namespace
