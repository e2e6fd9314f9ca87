// The route details dialog: the waypoint table, arrival times, renaming a
// waypoint and copying the table.
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteDialogs/RouteEditorDlg.h"
#include "RouteDialogsTestSupport.h"
#include "RouteManager/RouteManager.h"
#include "RouteManager/RouteTestSupport.h"
#include "Utility/JulianDate.h"
#include "Utility/StringUtility.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/Units.h"
#include "ZelvoDialog/CListCtrlEx.h"
#include "ZelvoDialog/SimpleInputDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace route_test;
using namespace zelvo::platform;

namespace {

// The route dialog with the clock set by the test.
class ClockedEditor : public RouteEditorDlg {
public:
    // The clock is set after the base class is built and stays public, so a test can move it while
    // the dialog is open.
    ClockedEditor(const RouteDialogKernel* kernel, double julianDay) : RouteEditorDlg(nullptr, kernel), now(julianDay) {}
    double now;

protected:
    double currentJulianDay() const override { return now; }
};

// Hours become a fraction of a day: 22.0 adds about 0.917. A whole number stands for midnight
// here, which sameDayText relies on when it turns the fraction back into a time of day.
double at(int day, int month, int year, double hours) { return JulianDate(day, month, year).getJulianDay() + hours / 24.0; }

// Waypoints due north of 56 N 8 E at the given arc minutes.
std::vector<std::pair<double, double>> meridianRoute(const std::vector<double>& minutes) {
    // One minute of latitude is about one nautical mile, so the leg lengths can be read from the
    // arguments: 5 minutes at 10 knots take about half an hour.
    std::vector<std::pair<double, double>> points;
    for (const double m : minutes) points.emplace_back(56.0 + m / 60.0, 8.0);
    return points;
}

double legLength(std::int32_t route, int from, int to) {
    return RouteManager::getInstance()->getRouteLine(route)->getLength(from, to);
}

// The same-day arrival text for a distance at a speed from a moment.
std::string sameDayText(double now, double distance, double speed) {
    // Distance over speed gives hours, and dividing by 24 gives days. Ten miles at 10 knots from
    // 08:00 come out as about 09:00. The date is dropped, so this suits nothing that arrives after
    // midnight.
    const double arrival = now + distance / speed / 24.0;
    return formatHoursMinutes((arrival - std::floor(arrival)) * 24.0);
}

std::vector<std::string> column(const CListCtrlEx& list, int c) {
    std::vector<std::string> texts;
    // Goes by displayed rows, which stop matching the waypoint order once the table is sorted.
    for (int row = 0; row < list.getItemCount(); ++row) texts.push_back(list.getItemText(row, c));
    return texts;
}

class RouteEditorDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        startFresh();
        // These settings are shared by the whole process and one test changes them, so each test
        // starts by setting them again. Unit 4 is shown as "nm" and unit 3 as "km".
        KernalSettings::getInstance()->setMapCursorDistanceUnit(4);
        KernalSettings::getInstance()->setMapCursorDistanceDecimals(-1);
    }
};

} // namespace

TEST_F(RouteEditorDlgTest, ShowsTheWaypointsLegsNameAndLength) {
    const std::int32_t route = addRoute({{56.0, 8.0}, {56.1, 8.1}, {55.95, 8.3}}, "Tur");
    // The line is kept after the rename as the source of the expected lengths and courses below.
    std::unique_ptr<FastLine> line = RouteManager::getInstance()->getRouteLine(route);
    line->setPointName(1, "Bøje 7");
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));

    TestKernel kernel;  // no vessel: no speed
    RouteEditorDlg dialog(nullptr, &kernel);
    dialog.setRouteId(route);
    const int result = runDialog(dialog, [&] {
        EXPECT_EQ(dialog.caption(), "Route Editor");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_NAME_STATIC), "Route name:");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_WP_LIST_STATIC), "Waypoint list:");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_TOTAL_LENGTH_STATIC), "Total length:");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_NAME), "Tur");
        // The distance is converted from the unit in the second argument to the one in the third.
        // Lengths come in unit 4, so here nothing changes but the format.
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_TOTAL_LENGTH), formatDistance(line->getTotalLength(), 4, 4, -1));
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_UNIT_STATIC), "nm");
        CListCtrlEx& list = *dialog.list();
        ASSERT_EQ(list.getColumnCount(), 7);
        const std::vector<std::string> headers = {"No.", "Name", "Latitude", "Longitude", "Course", "Distance [nm]", "ETA"};
        for (int c = 0; c < 7; ++c) EXPECT_EQ(list.columnHeading(c), headers[static_cast<std::size_t>(c)]);
        ASSERT_EQ(list.getItemCount(), 3);
        EXPECT_EQ(column(list, 0), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(column(list, 1), (std::vector<std::string>{"", "Bøje 7", ""}));
        EXPECT_EQ(list.getItemText(1, 2), formatLatitude(56.1, 8, 'N', 'S'));
        EXPECT_EQ(list.getItemText(2, 3), formatLongitude(8.3, 8, 'E', 'W'));
        // A row describes the leg that leaves its waypoint, so two rows have a course and a
        // distance and the last one has dashes.
        for (int i = 0; i < 2; ++i) {
            double course = 0.0;
            double distance = 0.0;
            line->getPointPos(i).rhumbCourseDistanceTo(line->getPointPos(i + 1), course, distance);
            EXPECT_EQ(list.getItemText(i, 4), formatBearing(course, 1));
            EXPECT_EQ(list.getItemText(i, 5), formatDistance(distance, 4, 4, -1));
            EXPECT_EQ(list.getItemText(i, 6), "-");  // no speed
        }
        EXPECT_EQ(list.getItemText(2, 4), "-");
        EXPECT_EQ(list.getItemText(2, 5), "-");
        // The last row's arrival is empty instead of a dash, because no leg starts there; a dash
        // in the rows above means that no time can be given.
        EXPECT_EQ(list.getItemText(2, 6), "");
        // The item data holds the waypoint's index and moves with the row, which is how a sorted
        // table still finds its waypoint.
        for (int row = 0; row < 3; ++row) EXPECT_EQ(list.getItemData(row), row);
        // Ends the modal loop; until this runs, doModal does not return.
        dialog.endDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(RouteEditorDlgTest, DistancesFollowTheMapCursorUnit) {
    KernalSettings::getInstance()->setMapCursorDistanceUnit(3);
    KernalSettings::getInstance()->setMapCursorDistanceDecimals(2);
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0}));
    // The dialog also works without a kernel and then shows the route without arrival times.
    RouteEditorDlg dialog(nullptr, nullptr);
    dialog.setRouteId(route);
    runDialog(dialog, [&] {
        const double nm = legLength(route, 0, 1);
        EXPECT_EQ(dialog.list()->columnHeading(5), "Distance [km]");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_UNIT_STATIC), "km");
        // The route has a single leg, so its total and the distance in row 0 must be the same
        // text.
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_TOTAL_LENGTH), formatDistance(nm, 4, 3, 2));
        EXPECT_EQ(dialog.list()->getItemText(0, 5), formatDistance(nm, 4, 3, 2));
        // Without a route name the field says so.
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_NAME), "-no name-");
        dialog.endDialog(IDCANCEL);
    });
}

TEST_F(RouteEditorDlgTest, OneWaypointAndMissingRoutes) {
    const std::int32_t single = addRoute({{56.0, 8.0}}, "Punkt");
    // A speed is given, so the missing arrival comes from the missing leg and not from a missing
    // vessel.
    TestKernel kernel(10.0);
    RouteEditorDlg dialog(nullptr, &kernel);
    dialog.setRouteId(single);
    runDialog(dialog, [&] {
        CListCtrlEx& list = *dialog.list();
        ASSERT_EQ(list.getItemCount(), 1);
        EXPECT_EQ(list.getItemText(0, 4), "-");
        EXPECT_EQ(list.getItemText(0, 5), "-");
        EXPECT_EQ(list.getItemText(0, 6), "");
        // A route of one point still has a length, formatted as zero; a missing route leaves the
        // field empty.
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_TOTAL_LENGTH), formatDistance(0.0, 4, 4, -1));
        // A route that does not exist: an empty dialog, and the refresh does nothing.
        dialog.setRouteId(single + 50);
        EXPECT_EQ(list.getItemCount(), 0);
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_NAME), "");
        EXPECT_EQ(dialog.itemText(RouteEditorDlg::IDC_TOTAL_LENGTH), "");
        dialog.refresh();
        EXPECT_EQ(list.getItemCount(), 0);
        // Setting the id refills the open dialog at once, so the same list can be checked without
        // running the dialog again.
        dialog.setRouteId(-1);
        EXPECT_EQ(list.getItemCount(), 0);
        dialog.endDialog(IDOK);
    });
}

TEST_F(RouteEditorDlgTest, ArrivalsLaterTodayShowTheTimeAndAfterMidnightTheDate) {
    // Legs of 5 and 20 arc minutes at 10 knots from 22:00.
    const std::int32_t route = addRoute(meridianRoute({0.0, 5.0, 25.0}));
    TestKernel kernel(10.0);
    ClockedEditor dialog(&kernel, at(15, 6, 2024, 22.0));
    dialog.setRouteId(route);
    runDialog(dialog, [&] {
        CListCtrlEx& list = *dialog.list();
        // The table as filled gives the arrival at the end of the leg that starts in the row: 5
        // miles at 10 knots take 30 minutes, so row 0 shows 22:30.
        EXPECT_EQ(list.getItemText(0, 6), "22:30");
        const std::string tomorrow = list.getItemText(1, 6);
        // 25 miles take two and a half hours and end at 00:30 the next day. The seconds are left
        // open, because a minute of latitude is not exactly one nautical mile.
        EXPECT_EQ(tomorrow.rfind("16/6-2024 00:30:", 0), 0u) << tomorrow;
        EXPECT_EQ(list.getItemText(2, 6), "");
        // A negative speed (going astern) counts by its size.
        kernel.vessel->notifySpeedMadeGood(-10.0);
        // The table is filled by hand, so the new speed shows without waiting for the timer.
        dialog.fillTable();
        EXPECT_EQ(list.getItemText(0, 6), "22:30");
        // A speed of zero would have to be divided by, so rows with a leg show a dash and the last
        // row stays empty.
        kernel.vessel->notifySpeedMadeGood(0.0);
        dialog.fillTable();
        EXPECT_EQ(column(list, 6), (std::vector<std::string>{"-", "-", ""}));
        dialog.endDialog(IDOK);
    });
}

TEST_F(RouteEditorDlgTest, TheRefreshTimesTheRouteBeingSailedFromItsNextWaypoint) {
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0, 20.0, 30.0}));
    RouteManager* manager = RouteManager::getInstance();
    manager->setActiveRoute(route);
    // Minute 16 lies between waypoint 1 at 10 and waypoint 2 at 20. Heading north, the next
    // waypoint is therefore 2.
    const GeoPos vessel(56.0 + 16.0 / 60.0, 8.0);
    // The order matters: the route is made active, the restart finds the place on it, and the
    // update works out the distance that the navigation state then reports.
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 10.0));
    const RouteNavigationState state = manager->getNavigationState();
    ASSERT_EQ(state.nextWp, 2);

    TestKernel kernel(10.0);
    const double now = at(3, 3, 2023, 8.0);
    ClockedEditor dialog(&kernel, now);
    dialog.setRouteId(route);
    runDialog(dialog, [&] {
        CListCtrlEx& list = *dialog.list();
        // Until a refresh the table shows times for the whole route from its first waypoint, not
        // from the vessel.
        dialog.refresh();
        // Passed waypoints have no arrival; the rest are counted from the vessel.
        EXPECT_EQ(list.getItemText(0, 6), "-");
        EXPECT_EQ(list.getItemText(1, 6), "-");
        // For the route being sailed, a row shows the arrival at its own waypoint, not at the end
        // of its leg. About 4 miles remain at 10 knots, so row 2 is near 08:24, and row 3 follows
        // an hour later with 10 miles more.
        EXPECT_EQ(list.getItemText(2, 6), sameDayText(now, state.distanceToNextWp, 10.0));
        EXPECT_EQ(list.getItemText(3, 6), sameDayText(now, state.distanceToNextWp + legLength(route, 2, 3), 10.0));
        // The last waypoint now has an arrival but still no leg leaving it, so its course stays a
        // dash.
        EXPECT_EQ(list.getItemText(3, 4), "-");

        // Sailing backwards from waypoint 1 the route ends at waypoint 0.
        manager->setSailBackwards(true);
        // From minute 12 heading south, waypoint 1 at minute 10 comes next, about 2 miles or 12
        // minutes away. Waypoints 2 and 3 now count as passed and the times grow towards row 0.
        ASSERT_TRUE(manager->restartRouteSailing(GeoPos(56.0 + 12.0 / 60.0, 8.0), 180.0));
        ASSERT_TRUE(manager->updateNavigation(GeoPos(56.0 + 12.0 / 60.0, 8.0), 180.0, 10.0));
        const RouteNavigationState back = manager->getNavigationState();
        ASSERT_EQ(back.nextWp, 1);
        dialog.refresh();
        EXPECT_EQ(list.getItemText(3, 6), "-");
        EXPECT_EQ(list.getItemText(2, 6), "-");
        EXPECT_EQ(list.getItemText(1, 6), sameDayText(now, back.distanceToNextWp, 10.0));
        EXPECT_EQ(list.getItemText(0, 6), sameDayText(now, back.distanceToNextWp + legLength(route, 0, 1), 10.0));
        dialog.endDialog(IDOK);
    });
}

TEST_F(RouteEditorDlgTest, AnotherRouteIsTimedOnItsOwnWhileOneIsSailed) {
    const std::int32_t sailed = addRoute(meridianRoute({0.0, 10.0, 20.0, 30.0}));
    // Legs of 6 minutes at 12 knots take about half an hour, so the arrivals lie near 08:30 and
    // 09:00. The sailed route has other legs and the vessel is elsewhere, so a mix-up of the two
    // would change the times.
    const std::int32_t shown = addRoute({{57.0, 9.0}, {57.0 + 6.0 / 60.0, 9.0}, {57.0 + 12.0 / 60.0, 9.0}});
    RouteManager* manager = RouteManager::getInstance();
    manager->setActiveRoute(sailed);
    const GeoPos vessel(56.0 + 17.0 / 60.0, 8.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 10.0));
    ASSERT_EQ(manager->getNavigationState().nextWp, 2);

    TestKernel kernel(12.0);
    const double now = at(3, 3, 2023, 8.0);
    ClockedEditor dialog(&kernel, now);
    dialog.setRouteId(shown);
    runDialog(dialog, [&] {
        CListCtrlEx& list = *dialog.list();
        const std::vector<std::string> filled = column(list, 6);
        const std::vector<std::string> expected = {sameDayText(now, legLength(shown, 0, 1), 12.0),
                                                   sameDayText(now, legLength(shown, 0, 2), 12.0), ""};
        EXPECT_EQ(filled, expected);
        // A refresh of a route that is not being sailed keeps the layout of the first fill, with
        // arrivals at the end of each leg and an empty last row.
        dialog.refresh();
        EXPECT_EQ(column(list, 6), expected);
        // The clock moves on: the times move with it.
        dialog.now += 1.0 / 24.0;
        dialog.refresh();
        EXPECT_EQ(list.getItemText(0, 6), sameDayText(dialog.now, legLength(shown, 0, 1), 12.0));
        dialog.endDialog(IDOK);
    });
}

TEST_F(RouteEditorDlgTest, TheTimerRefreshesEverySecond) {
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0, 20.0}));
    RouteManager* manager = RouteManager::getInstance();
    manager->setActiveRoute(route);
    const GeoPos vessel(56.0 + 8.0 / 60.0, 8.0);
    ASSERT_TRUE(manager->restartRouteSailing(vessel, 0.0));
    ASSERT_TRUE(manager->updateNavigation(vessel, 0.0, 10.0));
    TestKernel kernel(10.0);
    // This dialog runs on the real clock, so the test asks whether there is a time and not which
    // one.
    RouteEditorDlg dialog(nullptr, &kernel);
    dialog.setRouteId(route);
    runDialog(dialog, [&] {
        CListCtrlEx& list = *dialog.list();
        // The first fill times all legs, including the one the vessel is already on.
        EXPECT_NE(list.getItemText(0, 6), "-");
        // A little over one second while events are processed, enough for the timer to fire once
        // without a direct call to refresh.
        processEventsFor(1300);
        EXPECT_EQ(list.getItemText(0, 6), "-");  // waypoint 0 lies behind
        dialog.endDialog(IDOK);
    });
}

TEST_F(RouteEditorDlgTest, ADoubleClickOnANameRenamesThatWaypoint) {
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0, 20.0}), "Tur");
    RouteEditorDlg dialog(nullptr, nullptr);
    dialog.setRouteId(route);
    std::string offered = "?";
    int limit = 0;
    std::string longOffered;
    runDialog(
        dialog,
        [&] {
            // The answers at the end are used in order, so a dialog opened by this double click
            // would take "Sundet" and leave the wrong answer for the next one.
            CListCtrlEx& list = *dialog.list();
            // A double click elsewhere than on the name does nothing.
            emit list.itemDoubleClicked(list.topLevelItem(1), RouteEditorDlg::ColLat);
            // On the name of row 1 the input dialog opens for waypoint 2.
            dialog.onListDoubleClicked(1, RouteEditorDlg::ColName);
            EXPECT_EQ(list.getItemText(1, 1), "Sundet");
            // Sorted by the name column the rows change places; the rename still
            // goes to the waypoint the row shows.
            QHeaderView* header = list.header();
            // A point a few pixels inside the name heading, in the coordinates of the header's
            // viewport, which is the widget that receives the mouse events.
            const QPoint at(header->sectionViewportPosition(RouteEditorDlg::ColName) + 4, 4);
            // A click: pressed and released on the heading.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(header->viewport()->mapToGlobal(at)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(header->viewport()->mapToGlobal(at)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &release);
            int row = -1;
            // Finds waypoint 2 by its item data, as its row number has changed with the sorting.
            for (int r = 0; r < list.getItemCount(); ++r)
                if (list.getItemData(r) == 2) row = r;
            ASSERT_NE(row, -1);
            // If the row still equalled the index, the rename below would not show which of the
            // two the dialog uses.
            ASSERT_NE(row, 2) << "the rows were sorted by name";
            // The table's own double click.
            emit list.itemDoubleClicked(list.topLevelItem(row), RouteEditorDlg::ColName);
            dialog.endDialog(IDOK);
        },
        {inputAnswer("Sundet", &offered, &limit), inputAnswer("Et meget langt navn til", &longOffered)});
    // The waypoint had no name, so the dialog offered an empty text; the start value "?" shows
    // that the answer really ran.
    EXPECT_EQ(offered, "");
    EXPECT_EQ(limit, 16);
    std::unique_ptr<FastLine> line = RouteManager::getInstance()->getRouteLine(route);
    EXPECT_EQ(line->getPointName(1), "Sundet");
    // The edit takes no more than 16 characters.
    EXPECT_EQ(line->getPointName(2), "Et meget langt n");
    EXPECT_EQ(line->getPointName(0), "");
}

TEST_F(RouteEditorDlgTest, CancellingTheRenameKeepsTheName) {
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0}));
    std::unique_ptr<FastLine> line = RouteManager::getInstance()->getRouteLine(route);
    line->setPointName(0, "Havn");
    ASSERT_TRUE(FastPlotDB::updateFastLine(FastPlotDB::routeMapName, *line));
    RouteEditorDlg dialog(nullptr, nullptr);
    dialog.setRouteId(route);
    std::string offered;
    runDialog(
        dialog,
        [&] {
            // Takes the waypoint's index directly, without going through a double click.
            dialog.editWPName(0);
            EXPECT_EQ(dialog.list()->getItemText(0, 1), "Havn");
            dialog.endDialog(IDCANCEL);
        },
        {inputAnswer(nullptr, &offered)});
    EXPECT_EQ(offered, "Havn");
    // Reads the route again, because the line held above was fetched before the dialog ran and
    // would not show a change.
    EXPECT_EQ(RouteManager::getInstance()->getRouteLine(route)->getPointName(0), "Havn");
}

TEST_F(RouteEditorDlgTest, TheCopyButtonPutsTheTableOnTheClipboard) {
    const std::int32_t route = addRoute(meridianRoute({0.0, 10.0}), "Tur");
    RouteEditorDlg dialog(nullptr, nullptr);
    dialog.setRouteId(route);
    runDialog(dialog, [&] {
        auto* button = dialog.itemAs<QPushButton>(RouteEditorDlg::IDC_COPY);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        // The button shows an icon alone, so its text must be empty.
        EXPECT_EQ(button->text(), QString());
        dialog.sendCommand(RouteEditorDlg::IDC_COPY, Notify::Clicked);
        const CListCtrlEx& list = *dialog.list();
        // Each cell is followed by a tab, the last one included, so a line ends with a tab before
        // the line break.
        std::string expected = "No.\tName\tLatitude\tLongitude\tCourse\tDistance [nm]\tETA\t\r\n";
        for (int row = 0; row < 2; ++row) {
            // Builds the expected text from the cells on display, so the copy has to match what
            // the user sees.
            for (int c = 0; c < 7; ++c) expected += list.getItemText(row, c) + "\t";
            expected += "\r\n";
        }
        EXPECT_EQ(getClipboardText(), expected);
        EXPECT_EQ(list.getItemText(1, 6), "");
        // The two dashes are the missing course and distance; the empty arrival adds a tab of its
        // own, which gives two tabs in a row before the line break.
        EXPECT_NE(expected.find("\t-\t-\t\t\r\n"), std::string::npos);  // the last waypoint's row
        dialog.endDialog(IDOK);
    });
}
