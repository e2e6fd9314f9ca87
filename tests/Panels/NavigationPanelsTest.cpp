// The navigation panels: destinations, route information with its graph, the
// scale and the track timer.
#include "PanelTestSupport.h"

#include "KernalSettings/KernalSettings.h"
#include "Panels/DestinationDialog.h"
#include "Panels/DisplayCell.h"
#include "Panels/PanelTexts.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/RubberRulerDialog.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Registry/Registry.h"
#include "RouteManager/RouteManager.h"
#include "Utility/JulianDate.h"
#include "Vessel/DestinationMarker.h"

#include <QDialog>

#include <gtest/gtest.h>

using namespace panel_test;
using namespace zelvo::platform;
using testing::_;
using testing::DoAll;
using testing::Return;
using testing::SetArgReferee;

namespace {

TEST(DestinationDialog, TitlePlacementKeyAndTimeTexts) {
    Host host;
    DestinationMarker marker(3, nullptr);
    DestinationDialog panel(3, &host, &marker, nullptr);
    openPanel(panel);
    marker.addObserver(&panel);
    EXPECT_EQ(panel.caption(), "Destination 3");
    EXPECT_EQ(panel.getPlacementKey(), "SOFTWARE\\Zelvo\\Zelvo-C III\\Destination View 3");

    // With the ETA off the cell shows the remaining hours as a duration, so 2.5 becomes 02:30 and
    // a negative value becomes dashes.
    panel.setShowETA(false);
    panel.newTimeToGo(2.5);
    EXPECT_EQ(panel.getTimeCell()->getValue(), "02:30");
    panel.newTimeToGo(-1.0);
    EXPECT_EQ(panel.getTimeCell()->getValue(), "--:--");
    panel.setShowETA(true);
    panel.newTimeToGo(2.5);
    // The ETA depends on the current clock, so only the closing blank can be checked here. The
    // full text is checked below with a fixed start time.
    EXPECT_EQ(panel.getTimeCell()->getValue().back(), ' ');

    // The ETA text: weekday, day/month and the clock time, a blank at the end.
    std::tm sunday{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December.
    sunday.tm_year = 2026 - 1900;
    sunday.tm_mon = 11;
    sunday.tm_mday = 13;
    sunday.tm_hour = 10;
    EXPECT_EQ(panels::destinationEtaText(JulianDate(sunday), 2.5), "Sun 13/12 - 12:30 ");
    // 10:00 plus 14 hours is exactly midnight, which must carry over to the next weekday and date
    // and not read 24:00.
    EXPECT_EQ(panels::destinationEtaText(JulianDate(sunday), 14.0), "Mon 14/12 - 00:00 ");

    panel.newBearingAndDistance(90.0, 1.25);
    // The settings are a shared singleton, so the test sets the unit and decimals it relies on.
    // They change after the distance arrived, hence the explicit update that rebuilds the text.
    KernalSettings::getInstance()->setMapCursorDistanceUnit(4);
    KernalSettings::getInstance()->setMapCursorDistanceDecimals(-1);
    panel.updateDirectionDistance();
    // With -1 decimals the distance 1.25 is written with three, as 1.250.
    EXPECT_EQ(panel.getDirectionDistanceCell()->getValue(), "Dir: 090°0\nDist: 1.250 nm");

    // The registry is read only after the window is destroyed, when the choice made by setShowETA
    // must have been stored.
    panel.destroyWindow();
    // Starting from false makes sure that a true result comes from the registry.
    bool showEta = false;
    EXPECT_TRUE(readRegistryBool(panel.getPlacementKey(), "show eta", showEta));
    EXPECT_TRUE(showEta);
    // The marker holds a plain pointer to the panel, and the panel is destroyed before the marker,
    // so it is taken off the list first.
    marker.removeObserver(&panel);
}

TEST(DestinationDialog, FollowOwnShipTogglesOnlyItsOwnMarker) {
    Host host;
    DestinationMarker one(1, nullptr);
    DestinationMarker two(2, nullptr);
    // The panel number and its marker agree on 2. Marker 1 exists only to show that it stays
    // unchanged.
    DestinationDialog panel(2, &host, &two, nullptr);
    openPanel(panel);
    const int follow = cmd("cmd_DESTINATION_2_FOLLOW_OWNSHIP");
    // The panel carries out its own destination commands, so none of them may reach the host.
    EXPECT_CALL(host, executeCommandById(_)).Times(0);
    const auto menu = rightClick(panel, follow);
    EXPECT_NE(menu.find(cmd("cmd_DESTINATION_2_SHOW_ETA")), nullptr);
    EXPECT_EQ(menu.find(cmd("cmd_DESTINATION_1_SHOW_ETA")), nullptr);
    // The submenu is looked up by its text and not by a command id.
    EXPECT_TRUE(std::any_of(menu.items.begin(), menu.items.end(), [](const RecordedMenuItem& item) {
        return item.hasSubMenu && item.text == "dist decimaler";
    }));
    EXPECT_TRUE(two.getFollowVessel());
    EXPECT_FALSE(one.getFollowVessel());
    // This command is the counterpart of the show ETA one and switches the panel back to the
    // remaining time, again without the host.
    rightClick(panel, cmd("cmd_DESTINATION_2_SHOW_TIME_TO_ARRIVAL"));
    EXPECT_FALSE(panel.getShowETA());
    // Checks that the host has received nothing so far and drops that expectation, so the next one
    // starts fresh.
    testing::Mock::VerifyAndClearExpectations(&host);
    // Distance units are not the panel's own commands, so this one is passed on to the host.
    EXPECT_CALL(host, executeCommandById(cmd("cmd_CURSOR_DIST_UNIT_KM"))).WillOnce(Return(true));
    rightClick(panel, cmd("cmd_CURSOR_DIST_UNIT_KM"));
}

TEST(DestinationDialog, WithoutAMarkerDashesAndNoDestinationItems) {
    Host host;
    DestinationDialog panel(4, &host, nullptr, nullptr);
    openPanel(panel);
    EXPECT_EQ(panel.caption(), "Destination 4");
    // The values are real, but without a marker the panel must ignore them and keep the dashes in
    // all three cells.
    panel.newDestination(GeoPos(10, 10));
    panel.newBearingAndDistance(10, 1);
    panel.newTimeToGo(1.0);
    EXPECT_EQ(panel.getPositionCell()->getValue(), "--°--'--- N\n---°--'--- E");
    EXPECT_EQ(panel.getDirectionDistanceCell()->getValue(), "Dir: ---°-\nDist: -.-");
    EXPECT_EQ(panel.getTimeCell()->getValue(), "--:--");
    EXPECT_EQ(rightClick(panel, 0).find(cmd("cmd_DESTINATION_4_SHOW_ETA")), nullptr);
}

TEST(RouteInfoDlg, WithoutRouteDataEveryCellReadsDashAndTheGraphIsTheEmptyPicture) {
    Host host;
    RouteInfoDlg panel(&host, nullptr);
    openPanel(panel, 500, 180);
    // Even after an update the rows stay at "-", since there is no route data to fill them.
    panel.update(123.0);
    for (int row = 0; row < RouteInfoDlg::RowCount; ++row)
        EXPECT_EQ(panel.getCell(static_cast<RouteInfoDlg::Row>(row))->getValue(), "-") << row;
    EXPECT_FALSE(panel.getGraph()->isValid());
    // The text column is a fifth of the width, each row a ninth of the height.
    EXPECT_EQ(panel.getCell(RouteInfoDlg::XteRow)->geometry(), QRect(0, 20, 100, 20));
    // The graph takes what the text column leaves: 500 / 5 = 100 for the column, so 400 remain,
    // over the full height of 180.
    EXPECT_EQ(panel.getGraph()->geometry(), QRect(100, 0, 400, 180));

    RouteGraphDisplayCell* graph = panel.getGraph();
    // On a white background any pixel that is not white must have been drawn.
    graph->setBkColor(RGB(255, 255, 255));
    const QImage image = picture(graph);
    const int w = 400;
    const int h = 180;
    // The drawing area keeps a fifth of the height free at both ends, so yTop is 36 and yBottom is
    // 180 - 36 = 144.
    const int yTop = h / 5;
    const int yBottom = h - h / 5;
    // The black top line, no lanes or distance lines, and the heading line
    // straight up from the own ship at the bottom centre.
    EXPECT_EQ(image.pixel(5, yTop) & 0xFFFFFFu, 0u);
    // Row 139 would cross any lane or distance line. Columns 170 to 230 are left out because the
    // own ship and its heading line are drawn around the centre at 200.
    for (int x = 0; x < w; ++x)
        if (std::abs(x - w / 2) > 30) {
            EXPECT_EQ(image.pixel(x, yBottom - 5) & 0xFFFFFFu, 0xFFFFFFu) << x;
        }
    // At half height, row 90, only the centre column is drawn. Points 30 to the right and at a
    // quarter of the width must stay white, which rules out a slanted line.
    EXPECT_NE(image.pixel(w / 2, (yTop + yBottom) / 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(w / 2 + 30, (yTop + yBottom) / 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(w / 4, (yTop + yBottom) / 2) & 0xFFFFFFu, 0xFFFFFFu);
    // The arrow points up: its body lies above the bottom point, not below.
    EXPECT_NE(image.pixel(w / 2, yBottom - 10) & 0xFFFFFFu, 0xFFFFFFu);
    // Row 178 lies well below the bottom point at 144, where an arrow drawn upside down would
    // leave pixels.
    EXPECT_EQ(image.pixel(w / 2, h - 2) & 0xFFFFFFu, 0xFFFFFFu);

    // Hiding the graph gives the text column the whole width.
    RouteManager::getInstance()->setShowRouteGraph(false);
    // The setting belongs to the route manager and not to the panel, so the cells are laid out
    // again to take it up.
    panel.layoutCells();
    EXPECT_EQ(panel.getCell(RouteInfoDlg::XteRow)->geometry(), QRect(0, 20, 500, 20));
    // The graph cell is kept but gets no width.
    EXPECT_EQ(panel.getGraph()->geometry().width(), 0);
}

TEST(RouteInfoDlg, ItsMenuAndTheGpsPanelsPassUnknownIdsToTheHost) {
    Host host;
    RouteInfoDlg panel(&host, nullptr);
    openPanel(panel);
    const int graphCommand = cmd("cmd_SHOW_ROUTE_GRAPH");
    // The panel does not switch the graph itself: the id goes to the host exactly once.
    EXPECT_CALL(host, executeCommandById(graphCommand)).WillOnce(Return(true));
    const auto menu = rightClick(panel, graphCommand);
    // The check marks are those recorded when the menu was shown.
    EXPECT_TRUE(menu.find(graphCommand)->checked);
    EXPECT_TRUE(menu.find(cmd("cmd_SHOW_ROUTE_TIME_TO_GO"))->checked);
    EXPECT_NE(menu.find(cmd("cmd_CURSOR_DIST_AUTO")), nullptr);
}

TEST(ScaleDialog, ScaleAndRulerTexts) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    // Unit 0 with 0 decimals gives whole metres, as the ruler texts below expect.
    settings->setMapCursorDistanceUnit(0);
    settings->setMapCursorDistanceDecimals(0);
    ScaleDialog panel(&host, nullptr);
    openPanel(panel, 200, 30);
    // Taking a picture is what brings the text up to date. Further down the text changes from the
    // scale to "2000 m" with only a new host answer and a picture in between.
    picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "1 : 100000");
    // The fraction must not show up in the text.
    panel.setMapScale(25000.4);
    picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "1 : 25000");
    const QRgb bracket = qRgb(255, 32, 32);
    // The bracket belongs to ruler mode, so its colour may not appear while the scale is shown.
    EXPECT_FALSE(containsColour(picture(panel.getCell()), QRect(0, 0, 200, 30), bracket));

    // Ruler mode without a chart keeps the text; with one it states the width.
    const int length = cmd("cmd_SCALE_SHOW_LENGTH");
    // The host makes the switch by changing the setting, and the panel picks it up at its next
    // painting.
    EXPECT_CALL(host, executeCommandById(length)).WillOnce([settings](int) {
        settings->setScaleDialogShowScale(false);
        return true;
    });
    rightClick(panel, length);
    // Returning false stands for no chart, so there is no width to state and the previous text
    // remains.
    EXPECT_CALL(host, getChartMetresPerPixel(_)).WillRepeatedly(Return(false));
    picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "1 : 25000");
    // The newer expectation takes precedence over the one above. It fills the reference argument
    // with 10 metres per pixel, so a 200 pixel panel spans 2000 m.
    EXPECT_CALL(host, getChartMetresPerPixel(_)).WillRepeatedly(DoAll(SetArgReferee<0>(10.0), Return(true)));
    picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "2000 m");
    // Twice the width at the same 10 metres per pixel doubles the length, 400 * 10 = 4000 m.
    panel.window()->resize(400, 30);
    const QImage wide = picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "4000 m");
    // The bracket is looked for in the lowest five rows only, 25 to 29.
    EXPECT_TRUE(containsColour(wide, QRect(0, 25, 400, 5), bracket));
}

TEST(TrackTimerDialog, ShowsTheElapsedTimeAndRunsItsResetCommand) {
    Host host;
    TrackTimerDialog panel(&host, nullptr);
    openPanel(panel);
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a mistake in any of them shows in the
    // text.
    panel.setElapsedSeconds(90061.0);
    picture(panel.window());
    EXPECT_EQ(panel.getCell()->getValue(), "1d 01:01:01");
    const int reset = cmd("cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP");
    EXPECT_CALL(host, executeCommandById(reset)).WillOnce(Return(true));
    const auto menu = rightClick(panel, reset);
    EXPECT_TRUE(menu.find(reset)->checked);
}

} // namespace

namespace {

// A ruler that reports its ends at once, as the chart's ruler does.
class FakeRuler : public ObservedRubberRuler {
public:
    explicit FakeRuler(int rulerIndex) : index(rulerIndex) {}
    int getIndex() const override { return index; }
    // The observer is called back before this returns, so it must be fully built and ready for
    // values when it is attached.
    void attachObserver(RubberRulerObserver* observer) override {
        observers.push_back(observer);
        observer->newStartPoint(GeoPos(-33.5, -70.25));
        observer->newEndPoint(GeoPos(-33.0, -70.25));
        // The bearing comes first, despite the order in the method's name. The values fit the two
        // ends: half a degree due north on one meridian is 30 nautical miles.
        observer->newDistanceAndBearing(0.0, 30.0);
    }
    void detachObserver(RubberRulerObserver* observer) override { std::erase(observers, observer); }
    int index;
    // Plain pointers that own nothing. An observer has to detach before it is destroyed.
    std::vector<RubberRulerObserver*> observers;
};

TEST(RubberRulerDialog, ShowsBothEndsAndTheBearingAndDistanceRightAfterAttaching) {
    Host host;
    KernalSettings::getInstance()->setMapCursorDistanceUnit(4);
    KernalSettings::getInstance()->setMapCursorDistanceDecimals(1);
    // The ruler is declared outside the block so that it outlives the panel and its list can be
    // checked afterwards.
    FakeRuler ruler(1);
    {
        RubberRulerDialog panel(&host, &ruler, nullptr);
        openPanel(panel, 132, 120);
        // Constructing and opening the panel does not attach it here, so the test does. All three
        // cells have their values when this returns.
        ruler.attachObserver(&panel);
        picture(panel.window());
        // Negative latitude reads as S and negative longitude as W. The fraction becomes minutes:
        // 0.5 * 60 = 30 and 0.25 * 60 = 15.
        EXPECT_EQ(panel.getStartCell()->getValue(), "33°30'000 S\n070°15'000 W");
        EXPECT_EQ(panel.getEndCell()->getValue(), "33°00'000 S\n070°15'000 W");
        EXPECT_EQ(panel.getBearingDistanceCell()->getValue(), "Dir: 000°0\nDist: 30.0 nm");
        // Three cells share the height of 120, 40 each, so the third starts at 80.
        EXPECT_EQ(panel.getBearingDistanceCell()->geometry(), QRect(0, 80, 132, 40));
        // The ruler's index counts from 0 while the caption, registry key and commands count from
        // 1, so index 1 is ruler 2.
        EXPECT_EQ(panel.caption(), "Ruler 2");
        EXPECT_EQ(panel.getRegistryKey(), "SOFTWARE\\Zelvo\\Zelvo-C III\\RubberRuler 2 View");
        const int swap = cmd("cmd_RUBBERRULER2_SWAPPOINTS");
        EXPECT_CALL(host, executeCommandById(swap)).WillOnce(Return(true));
        const auto menu = rightClick(panel, swap);
        EXPECT_EQ(menu.find(cmd("cmd_RUBBERRULER1_SWAPPOINTS")), nullptr);
        EXPECT_FALSE(menu.find(cmd("cmd_SELECT_RUBBERRULER2_GCMODE"))->checked);
    }
    // The test never detaches the panel, so an empty list shows that the panel did so itself when
    // the block ended.
    EXPECT_TRUE(ruler.observers.empty());
}

} // namespace
