// The chart window's cursor: which tool decides it, in which order, and the
// cursor read-outs.
#include "KernelTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/ChartCursors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "Panels/CursorDialog.h"
#include "Panels/DisplayCell.h"
#include "PresLib/PresLib.h"
#include "Sar/SARExpandingSquare.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/ChartCursorChoice.h"

#include <functional>
#include <memory>

using namespace kerneltest;

namespace {

// The tools of one case, each made on the kernel's chart window.
struct Tools {
    // Only the view is set here. A tool takes part in a case only after its builder below has been
    // called, so each row states by itself which tools the choice gets to see.
    explicit Tools(MCW& window) : window(window) { choice.view = window.getPresLib(); }

    // Tools are placed and the pointer is converted through the same window, so a pixel named
    // twice in a row of the table means the same position both times.
    GeoPos at(int x, int y) const { return window.client2Geo(QPoint(x, y)); }

    // Numbers run from 1 to 4 while the arrays start at 0, so marker 3 fills slot 2; any other
    // number would index outside them. The marker is owned by destinations, and choice gets the
    // bare pointer.
    DestinationMarker& destination(int number, const QPoint& point) {
        destinations[number - 1] = std::make_unique<DestinationMarker>(number, nullptr);
        destinations[number - 1]->setDestination(at(point.x(), point.y()));
        choice.destinations[number - 1] = destinations[number - 1].get();
        return *destinations[number - 1];
    }
    // Complete when asked: spanned from (100, 100) to (200, 160).
    void rectangle(bool complete) {
        // An existing selector that has not been drawn counts as being drawn, which is why the
        // unfinished cases still create one and hand it over.
        rect = std::make_unique<RectangularAreaSelector>(&window);
        if (complete) {
            // Press and release give two opposite corners. The release point (200, 160) is the
            // corner that a row of the table later points at.
            rect->leftButtonDown(QPoint(100, 100));
            rect->leftButtonUp(QPoint(200, 160));
        }
        choice.rectangle = rect.get();
    }
    // Complete when asked: drawn through (300, 100), (360, 100), (360, 160).
    void polygon(bool complete) {
        poly = std::make_unique<PolygonalAreaSelector>(&window);
        if (complete) {
            // The press sets the first vertex, the second move passes the next one and the release
            // ends at the third, so (360, 100) is a vertex although no button changes there.
            poly->leftButtonDown(QPoint(300, 100));
            poly->mouseMove(QPoint(300, 100));
            poly->mouseMove(QPoint(360, 100));
            poly->leftButtonUp(QPoint(360, 160));
        }
        choice.polygon = poly.get();
    }
    // Complete when asked: from (100, 300) to (200, 300).
    void ruler(int index, bool complete) {
        rulers[index] = std::make_unique<RubberRuler>(&window, index);
        if (complete) {
            // Each release sets one end, so two of them complete the ruler. Ruler 0 lies at y =
            // 300 and ruler 1 at y = 350, far enough apart that a pointer on an end of one is not
            // on the other.
            rulers[index]->leftButtonUp(QPoint(100, 300 + 50 * index));
            rulers[index]->leftButtonUp(QPoint(200, 300 + 50 * index));
        }
        choice.rulers[index] = rulers[index].get();
    }
    void pattern(bool edited) {
        // The pattern is always passed to the choice; whether it decides the cursor depends on the
        // edited flag alone, which the last two rows compare.
        sar = std::make_unique<SARExpandingSquare>(at(400, 400), 0.5, 3, 0.0);
        sar->setBeingEdited(edited);
        choice.pattern = sar.get();
    }

    MCW& window;
    // Holds bare pointers into the owners declared below it, so it must not be used after this
    // Tools object has gone.
    ChartCursorTools choice;
    std::unique_ptr<DestinationMarker> destinations[4];
    std::unique_ptr<RectangularAreaSelector> rect;
    std::unique_ptr<PolygonalAreaSelector> poly;
    std::unique_ptr<RubberRuler> rulers[2];
    std::unique_ptr<SARExpandingSquare> sar;
};

} // namespace

// The rows pin the order by pairing neighbours: destination marker before ruler, rectangle before
// polygon, polygon before ruler 1, ruler 1 before ruler 2, then the pattern being edited, and last
// the map cursor type. A tool that is complete and not under the pointer passes the decision on to
// the next one.
TEST_F(KernelTest, ChartCursorIsChosenByTheFirstToolThatWantsIt) {
    ZelvoKernal& k = start();
    MCW* window = k.getActiveMCW();
    ASSERT_NE(window, nullptr);

    struct Case {
        const char* name;
        std::function<void(Tools&)> make;
        QPoint pointer;
        // Decides only when no tool wants the cursor. Rows that expect a tool's cursor therefore
        // pass whatever type they like, such as 1 for the end of ruler 2.
        int mapCursorType;
        int expected;  // -1: the pattern's own
    };
    const Case cases[] = {
        {"no tool, type 0", [](Tools&) {}, {50, 50}, 0, ChartCursor::Plain},
        {"no tool, type 1", [](Tools&) {}, {50, 50}, 1, ChartCursor::SmallIcon},
        {"no tool, type 7", [](Tools&) {}, {50, 50}, 7, ChartCursor::LargeIcon},
        {"marker beats a ruler being placed",
         [](Tools& t) { t.destination(3, {50, 50}); t.ruler(0, false); }, {50, 50}, 0, ChartCursor::Grab},
        {"marker away: the ruler being placed",
         [](Tools& t) { t.destination(3, {50, 50}); t.ruler(0, false); }, {250, 250}, 0, ChartCursor::RulerDrawing},
        {"rectangle being drawn", [](Tools& t) { t.rectangle(false); t.polygon(false); }, {250, 250}, 0,
         ChartCursor::RectangleDrawing},
        {"rectangle corner", [](Tools& t) { t.rectangle(true); t.polygon(false); }, {200, 160}, 0, ChartCursor::Grab},
        {"complete rectangle away from corners, polygon being drawn",
         [](Tools& t) { t.rectangle(true); t.polygon(false); }, {150, 130}, 0, ChartCursor::PolygonDrawing},
        {"polygon vertex", [](Tools& t) { t.polygon(true); t.ruler(0, false); }, {360, 100}, 0, ChartCursor::Grab},
        {"complete polygon, ruler 1 being placed", [](Tools& t) { t.polygon(true); t.ruler(0, false); }, {50, 50}, 0,
         ChartCursor::RulerDrawing},
        {"ruler 1 end", [](Tools& t) { t.ruler(0, true); t.ruler(1, false); }, {200, 300}, 0, ChartCursor::Grab},
        {"ruler 1 complete, ruler 2 being placed", [](Tools& t) { t.ruler(0, true); t.ruler(1, false); }, {50, 50}, 0,
         ChartCursor::RulerDrawing},
        {"ruler 2 end", [](Tools& t) { t.ruler(0, true); t.ruler(1, true); }, {100, 350}, 1, ChartCursor::Grab},
        {"complete rulers, pattern being edited", [](Tools& t) { t.ruler(0, true); t.ruler(1, true); t.pattern(true); },
         {50, 50}, 1, -1},
        {"pattern not being edited", [](Tools& t) { t.pattern(false); }, {400, 400}, 1, ChartCursor::SmallIcon},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so no marker, selector or ruler of an earlier row can influence
        // the next one.
        Tools tools(*window);
        c.make(tools);
        tools.choice.mapCursorType = c.mapCursorType;
        // The pattern's cursor id is asked from the pattern itself. sar is null unless the row
        // called pattern(), so -1 may stand only in rows that do.
        const int expected = c.expected == -1 ? tools.sar->getCursorId() : c.expected;
        EXPECT_EQ(chooseChartCursor(tools.choice, tools.at(c.pointer.x(), c.pointer.y())), expected) << c.name;
    }
}

// The same decision as above, but through the running kernel: the marker comes from its own
// command and the map cursor type from the settings.
TEST_F(KernelTest, KernelCursorFollowsItsDestinationsAndTheMapCursorType) {
    ZelvoKernal& k = start();
    MCW* window = k.getActiveMCW();
    ASSERT_NE(window, nullptr);
    const GeoPos over = window->client2Geo(QPoint(120, 80));
    const GeoPos away = window->client2Geo(QPoint(20, 20));
    // Type 1 gives the small icon, which differs from the plain cursor of type 0, so the check
    // below shows that the setting was really read.
    KernalSettings::getInstance()->setMapCursorType(1);
    EXPECT_EQ(k.getMCWCursorID(over), ChartCursor::SmallIcon);

    k.cmStartDestinationMarker(2, false);
    DestinationMarker* marker = k.getDestinationMarker(2);
    ASSERT_NE(marker, nullptr);
    // Destination and start are put on one spot, so the whole marker lies at (120, 80) and the
    // position at (20, 20) is clear of both ends.
    marker->setDestination(over);
    marker->setStartPosition(over);
    marker->resetEditState();
    EXPECT_EQ(k.getMCWCursorID(over), ChartCursor::Grab);
    EXPECT_EQ(k.getMCWCursorID(away), ChartCursor::SmallIcon);
}

TEST_F(KernelTest, CursorReadOutsReachTheCursorPanelOnlyWhileItIsOpen) {
    ZelvoKernal& k = start();
    // The command toggles the panel, and a start may already have opened it. It is given here only
    // when the panel is open, so the test begins with it closed.
    if (k.isPanelOpen(KernelPanel::Cursor)) k.cmOpenCursorDialog();
    processEvents();
    // Closed: nothing to tell, nothing breaks.
    k.updateCursorPos(GeoPos(56.0, 10.0));
    k.setDepthAtCursor(12.0);
    k.cmOpenCursorDialog();
    processEvents();
    // Gives null both when the panel is missing and when it is of another type, so the one check
    // below covers both.
    auto* panel = dynamic_cast<CursorDialog*>(k.getPanel(KernelPanel::Cursor));
    ASSERT_NE(panel, nullptr);
    // The values sent next are the same ones that were sent while the panel was closed. Had the
    // panel picked those up on opening, its texts would not change now and both checks at the end
    // would fail.
    const std::string positionBefore = panel->getPositionCell()->getValue();
    const std::string depthBefore = panel->getDepthCell()->getValue();
    k.updateCursorPos(GeoPos(56.0, 10.0));
    k.setDepthAtCursor(12.0);
    EXPECT_NE(panel->getPositionCell()->getValue(), positionBefore);
    EXPECT_NE(panel->getDepthCell()->getValue(), depthBefore);
}
