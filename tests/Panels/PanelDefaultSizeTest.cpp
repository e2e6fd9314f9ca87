// The panels at their default sizes, in each shipped language, showing the
// widest figures they show at sea: no cell is cut; a panel made smaller still
// cuts its texts with "...", and a panel with nothing stored opens at its
// default size.
#include "PanelTestSupport.h"

#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Panels/CursorDialog.h"
#include "Vessel/Vessel.h"
#include "Panels/DisplayCell.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelTexts.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Panels/WeatherStationDlg.h"
#include "Instrument/WeatherStationValues.h"
#include "Registry/Registry.h"
#include "RouteManager/RouteManager.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPos.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace panel_test;

namespace {

// Two latitude digits, three longitude digits and values close to the limits of 90 and 180 give
// the position text its long form, on the north and west side.
const GeoPos FarNorthWest(88.8888, -178.8888);

// The panel as the first start lays it out: the default look, then its default size.
void openAtDefaultSize(DisplayCellDialog& panel) {
    // The panel is open before the defaults are applied, and its default size is read only after
    // that, so the size belongs to the default look and not to whatever look it opened with.
    openPanel(panel);
    panel.resetToDefaults();
    int width = 0, height = 0;
    panel.getDefaultSize(width, height);
    // A failed ASSERT leaves only this function, which is why it returns void; the case that
    // called it goes on and fills the panel anyway.
    ASSERT_EQ(panel.window()->size(), QSize(width, height));
}

// Gathers caption and value of each cut cell in quotes, so a failing check names the cells: a cut
// cell "Speed" showing 88.8 adds "Speed 88.8". An empty result means that no visible cell is cut.
// Hidden cells are passed over, since their texts are not on the screen.
std::string cutCells(const DisplayCellDialog& panel) {
    std::string cut;
    for (const DisplayCell* cell : panel.getCells())
        if (cell->isVisible() && cell->isCut()) cut += "\"" + cell->getCaption() + " " + cell->getValue() + "\" ";
    return cut;
}

// The panel is made on a Host that the caller owns, so the Host has to outlive the panel that open
// returns.
struct PanelCase {
    const char* name;
    // Makes the panel, opens it at its default size and gives it its widest texts.
    std::function<std::unique_ptr<DisplayCellDialog>(Host&)> open;
};

// Each case keeps the same order: settings first, then the panel at its default size, then the
// wide texts. The size is thus fixed before the texts arrive and cannot owe anything to them. A
// panel added here is tested in every language of the suite.
const PanelCase Panels[] = {
    {"GPS",
     [](Host& host) {
         auto panel = std::make_unique<GPSDialog>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         panel->newPosition(FarNorthWest);
         // Speed comes first, then the course; 358.8 has the three whole digits of a course just
         // below 360.
         panel->newSpeedAndCourse(88.8, 358.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"cursor",
     [](Host& host) {
         // Both optional figures are switched on before the panel is made, so that it opens with
         // the time and the depth among its cells.
         KernalSettings::getInstance()->setMapCursorShowTime(true);
         KernalSettings::getInstance()->setMapCursorShowDepth(true);
         auto panel = std::make_unique<CursorDialog>(&host, nullptr);
         openAtDefaultSize(*panel);
         // The texts stay when the own ship is gone.
         Vessel ownShip(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         // From the equator to the cursor the latitude alone differs by 88.8888 degrees, or
         // 88.8888 x 60 = about 5333 nautical miles. The distance therefore needs four digits, and
         // at 9 knots the time to the cursor passes 590 hours.
         ownShip.notifyPosition(GeoPos(0.0, 0.0));
         ownShip.notifySpeedMadeGood(9.0);
         panel->setVessel(&ownShip);
         panel->updateCursorPos(FarNorthWest);
         // The vessel announced its speed before setVessel() tied it to the panel, so that call
         // could not reach the panel; the same speed is handed in directly.
         panel->newSpeedMadeGood(9.0);
         panel->setDepthAtCursor(8888.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"gyro",
     [](Host& host) {
         auto panel = std::make_unique<GyroDialog>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         panel->newHeading(358.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"echo sounder",
     [](Host& host) {
         auto panel = std::make_unique<EchoSounderDialog>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         panel->newDepth(8888.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"scale",
     [](Host& host) {
         auto panel = std::make_unique<ScaleDialog>(&host, nullptr);
         openAtDefaultSize(*panel);
         panel->setMapScale(25000000.0);
         // cutCells() looks at the cells as soon as the case returns, with no event loop in
         // between, so the texts are brought up to date here.
         panel->prepareCellValues();
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"track timer",
     [](Host& host) {
         auto panel = std::make_unique<TrackTimerDialog>(&host, nullptr);
         openAtDefaultSize(*panel);
         // 123 days and 23 hours need a day count of three digits in front of the clock;
         // trackTimerText() writes such a time as "123d 23:00:00".
         panel->setElapsedSeconds(123 * 86400.0 + 23 * 3600.0);
         panel->prepareCellValues();
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"weather station",
     [](Host& host) {
         // Has to come before the panel is made, so that the cells for the meteorological figures
         // below are part of what is tested.
         KernalSettings::getInstance()->setWeatherStationShowTempAtmHum(true);
         auto panel = std::make_unique<WeatherStationDlg>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         // The wind calls take the angle first and the speed second, the other way round from
         // newSpeedAndCourse().
         panel->newTrueWind(358.8, 88.8);
         panel->newRelativeWind(358.8, 88.8);
         WeatherStationValues values;
         values.pressure = NullValue<double>(1088.8);
         // The minus sign makes -38.8 wider than 38.8, so the air temperature and the dew point
         // are given below zero.
         values.airTemperature = NullValue<double>(-38.8);
         values.waterTemperature = NullValue<double>(38.8);
         values.relativeHumidity = NullValue<double>(88.8);
         values.absoluteHumidity = NullValue<double>(88.8);
         values.dewPoint = NullValue<double>(-38.8);
         panel->newMeteorologicalData(values);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"autopilot",
     [](Host& host) {
         auto panel = std::make_unique<AutoPilotDialog>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         panel->newHeading(358.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"trawl sensors",
     [](Host& host) {
         auto panel = std::make_unique<PISensorDlg>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         // The first argument picks the sensor; both get a reading, so that neither cell is tested
         // without its figure.
         panel->newMeasurement(1, 888.8);
         panel->newMeasurement(2, 888.8);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"modem",
     [](Host& host) {
         auto panel = std::make_unique<RUVEKDlg>(&host, nullptr, nullptr);
         openAtDefaultSize(*panel);
         panel->setRuVekValues(88888.0, 88888.0, 88888.0);
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
    {"route",
     [](Host& host) {
         // Switched on before the panel is made, so that the cells are tested with the graph
         // taking its share of the panel.
         RouteManager::getInstance()->setShowRouteGraph(true);
         auto panel = std::make_unique<RouteInfoDlg>(&host, nullptr);
         openAtDefaultSize(*panel);
         // The texts update() gives a route far from its end, far off its track to starboard.
         using panels::languageText;
         // No route is active here. The texts go straight into the cells, but through the shared
         // distance, bearing and language functions, so that their units and words follow the
         // settings and the language under test.
         const std::string distance = panels::distanceText(8888.8);
         panel->getCell(RouteInfoDlg::WaypointRow)->setValue("888");
         panel->getCell(RouteInfoDlg::XteRow)
             ->setValue(languageText("str_ROUTEINFODLG_XTE_STARBORD") + " " + panels::distanceText(888.8));
         panel->getCell(RouteInfoDlg::DirectionRow)->setValue(formatBearing(358.8, 1));
         panel->getCell(RouteInfoDlg::DistanceRow)->setValue(distance);
         panel->getCell(RouteInfoDlg::NominalCourseRow)->setValue(formatBearing(358.8, 1));
         panel->getCell(RouteInfoDlg::NextNominalCourseRow)->setValue(formatBearing(358.8, 1));
         panel->getCell(RouteInfoDlg::NextTimeRow)->setValue(formatTimeStamp(TimeStamp()));
         panel->getCell(RouteInfoDlg::DistanceToEndRow)->setValue(distance);
         panel->getCell(RouteInfoDlg::EndTimeRow)->setValue(formatHoursMinutesSeconds(888.8));
         return std::unique_ptr<DisplayCellDialog>(std::move(panel));
     }},
};

// The parameter is a language code. These tests run as Languages/PanelDefaultSize, apart from the
// plain TEST at the end, which has the same suite name without the prefix.
class PanelDefaultSize : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(PanelDefaultSize, EveryFigureShowsWholeInEveryPanel) {
    // Made before any panel and held to the end of the test, so that captions and values alike are
    // built in this language.
    const LanguageManager::LanguageOverride language(GetParam());
    for (const PanelCase& c : Panels) {
        SCOPED_TRACE(c.name);
        Host host;
        const std::unique_ptr<DisplayCellDialog> panel = c.open(host);
        EXPECT_EQ(cutCells(*panel), "") << "at " << panel->window()->width() << " x " << panel->window()->height();
        // Made smaller by the navigator, the panel cuts its texts.
        panel->window()->resize(panel->window()->width() / 3, panel->window()->height());
        // Guards the check above: if isCut() never reported anything, that one would pass without
        // proving a thing. Only the width shrinks, to a third, and one cut cell is enough.
        EXPECT_NE(cutCells(*panel), "");
    }
}

// The route graph's lane labels at the panel's default size: a label by the
// graph's left or right edge shows whole, whatever the cross-track limit sets
// the scale to, in every distance unit, on either side of the track.
TEST_P(PanelDefaultSize, TheRouteGraphsLaneLabelsShowWholeAtEveryScale) {
    const LanguageManager::LanguageOverride language(GetParam());
    RouteManager* routes = RouteManager::getInstance();
    KernalSettings* settings = KernalSettings::getInstance();
    // The route manager and the settings are shared by all tests in the process, so the values the
    // loop changes are kept here and put back at the end.
    const double limitBefore = routes->getXteLimit();
    const int unitBefore = settings->getMapCursorDistanceUnit();
    const int decimalsBefore = settings->getMapCursorDistanceDecimals();
    routes->setShowRouteGraph(true);
    Host host;
    RouteInfoDlg panel(&host, nullptr);
    openAtDefaultSize(panel);
    RouteGraphDisplayCell* graph = panel.getGraph();
    // Labels in a colour nothing else of the graph has.
    graph->setBkColor(RGB(255, 255, 255));
    graph->setTextColor(RGB(0, 0, 255));
    graph->distanceToWaypoint = 0.8;
    // Blue has to lead both red and green by more than 60. White (255, 255, 255) and greys fail,
    // while a smoothed label edge such as (128, 128, 255) still counts as ink.
    const auto isLabel = [](QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60 && qBlue(pixel) > qGreen(pixel) + 60; };

    for (const double limit : {0.01, 0.025, 0.08, 0.15, 0.33, 0.5, 1.0, 2.5, 5.0, 10.0})
        for (const int unit : {0, 1, 2, 3, 4})
            for (const int decimals : {-1, 2})
                for (const double side : {0.0, -0.61, 1.7}) {
                    routes->setXteLimit(limit);
                    settings->setMapCursorDistanceUnit(unit);
                    settings->setMapCursorDistanceDecimals(decimals);
                    // The error grows with the limit: on the track, inside the limit on one side,
                    // and beyond it on the other. With a limit of 0.5 the last is 1.7 x 0.5 = 0.85
                    // nm.
                    graph->crossTrackError = side * limit;
                    graph->setValid(true);
                    const QImage image = picture(graph);
                    const int w = image.width(), h = image.height();
                    // The labels stand in the lowest fifth, in whole pixels: at a height of 103
                    // the line is 103 - 20 = 83, and rows 84 to 102 are searched.
                    const int yBottom = h - h / 5;
                    bool any = false;
                    std::string cut;
                    for (int y = yBottom + 1; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            // Reading a row as QRgb needs an image of 32 bits per pixel, so
                            // picture() must go on returning one.
                            if (!isLabel(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x])) continue;
                            any = true;
                            // A label that shows whole leaves the outermost pixels free, so ink in
                            // the first or last column or in the bottom row counts as cut. The
                            // last such pixel found is the one reported.
                            if (x == 0 || x == w - 1 || y == h - 1)
                                cut = "label ink at " + std::to_string(x) + "," + std::to_string(y);
                        }
                    // Both halves are needed: a graph without labels has no ink at its edges
                    // either.
                    EXPECT_TRUE(any && cut.empty()) << (any ? cut : "no label") << ": limit " << limit << " nm, unit " << unit << ", decimals " << decimals
                                       << ", cross-track error " << side * limit << " nm, graph " << w << " x " << h;
                }
    // Reached after failures too, since the loop uses EXPECT, which does not leave the test.
    routes->setXteLimit(limitBefore);
    settings->setMapCursorDistanceUnit(unitBefore);
    settings->setMapCursorDistanceDecimals(decimalsBefore);
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelDefaultSize, testing::Values("DK", "UK", "NO", "ES", "KRO"));

// A panel with nothing stored opens at its default size; a stored size holds.
TEST(PanelDefaultSize, APanelWithNothingStoredOpensAtItsDefaultSize) {
    Host host;
    {
        GPSDialog panel(&host, nullptr, nullptr);
        // No resetToDefaults() here, unlike openAtDefaultSize(): the size must come from opening
        // alone, which needs a registry without a stored GPS panel.
        openPanel(panel);
        int width = 0, height = 0;
        panel.getDefaultSize(width, height);
        EXPECT_EQ(panel.window()->size(), QSize(width, height));
    }
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\GPS View";
    // The registry holds edges, not a size: 400 - 300 = 100 wide and 260 - 200 = 60 high.
    ASSERT_TRUE(writeRegistryInt(key, "left", 300));
    ASSERT_TRUE(writeRegistryInt(key, "top", 200));
    ASSERT_TRUE(writeRegistryInt(key, "right", 400));
    ASSERT_TRUE(writeRegistryInt(key, "bottom", 260));
    GPSDialog stored(&host, nullptr, nullptr);
    openPanel(stored);
    // The stored rectangle is that of the whole window with its frame, hence frameGeometry() and
    // not size() as above.
    EXPECT_EQ(stored.window()->frameGeometry().size(), QSize(100, 60));
}
