// The instrument panels: what they show of their instruments, their status
// strips and their menus.
#include "PanelTestSupport.h"

#include "FastPlot/UserPlotSettings.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/CursorDialog.h"
#include "Panels/DisplayCell.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/PanelTexts.h"
#include "Panels/StatusBitmaps.h"
#include "Panels/WeatherStationDlg.h"
#include "platform/Clock.h"
#include "platform/dialogs/BitmapResources.h"
#include "Utility/StringUtility.h"
#include "Vector2D/UTM.h"
#include "Vessel/Vessel.h"

#include <QPainter>

#include <QDialog>

#include <gtest/gtest.h>

using namespace panel_test;
using namespace zelvo::platform;
using testing::_;
using testing::Return;

namespace {

// The three ball colours are searched for as exact values in painted strips, so a ball drawn
// scaled or blended would not be found.
const QRgb kGreen = qRgb(0, 170, 0);
const QRgb kYellow = qRgb(240, 210, 0);
const QRgb kRed = qRgb(220, 0, 0);

TEST(StatusBitmaps, BallsOnPureBlueAreRegisteredAndDrawnSeeThrough) {
    // The bitmaps must be registered before loadBitmapResource can find them by number.
    panels::registerStatusBitmaps();
    const std::pair<int, QRgb> balls[] = {{207, kGreen}, {208, kYellow}, {209, kRed}};
    for (const auto& [id, colour] : balls) {
        const QImage image = loadBitmapResource(id);
        // The size is asserted because the pixel reads below would otherwise leave the image.
        ASSERT_EQ(image.size(), QSize(16, 16)) << id;
        // Pure blue marks the see-through ground. The alpha byte is masked off, so only the colour
        // counts.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, 0x0000FFu) << id;
        EXPECT_EQ(image.pixel(9, 10) & 0xFFFFFFu, colour & 0xFFFFFFu) << id;
    }
    EXPECT_EQ(panels::statusBallBitmap(2), 207);
    EXPECT_EQ(panels::statusBallBitmap(1), 208);
    EXPECT_EQ(panels::statusBallBitmap(0), 209);
    // A status outside 0 to 2 gets the red ball, so an unknown state never looks good.
    EXPECT_EQ(panels::statusBallBitmap(7), 209);
    EXPECT_FALSE(loadBitmapResource(210).isNull());
    EXPECT_FALSE(loadBitmapResource(211).isNull());
    EXPECT_NE(loadBitmapResource(210), loadBitmapResource(211));

    // In the strip the blue ground shows the panel's background colour.
    QImage strip(16, 30, QImage::Format_ARGB32);
    // White differs from the strip's background, so the check at the corner proves that the strip
    // paints its own ground.
    strip.fill(Qt::white);
    QPainter painter(&strip);
    // The pair is the bitmap and the top of the ball. Drawn at y = 7, its pixel (9, 10) appears at
    // (9, 17) and its blue corner at (0, 7), the two points read below.
    panels::paintStatusStrip(painter, 30, RGB(10, 20, 30), {{207, 7}});
    // Painting has to be finished before the image is read.
    painter.end();
    EXPECT_EQ(strip.pixel(0, 0) & 0xFFFFFFu, qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(strip.pixel(0, 7) & 0xFFFFFFu, qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(strip.pixel(9, 17) & 0xFFFFFFu, kGreen & 0xFFFFFFu);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_NE(strip.pixel(x, y) & 0xFFFFFFu, 0x0000FFu) << x << "," << y;
}

TEST(GPSDialog, AGpsFedAnRmcSentenceShowsTheFixAndAGreenBall) {
    // The clock stands still unless the test advances it, so the age of a reading is exactly what
    // the test makes it.
    ScopedClockOverride clock(500000);
    Host host;
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    GPSDialog panel(&host, &gps, nullptr);
    openPanel(panel, 132, 90);
    gps.attachObserver(&panel);
    // The degrees are split off ahead of the two minute digits, and the decimal point becomes the
    // mark shown: 4807.038 turns into 48°07'038. The course 084.4 likewise becomes 084°4.
    gps.handleSentence({"GPRMC", "123519", "A", "4807.038", "N", "01131.000", "E", "022.4", "084.4", "230394", "003.1",
                        "W"});
    EXPECT_EQ(panel.getPositionCell()->getValue(), "48°07'038 N\n011°31'000 E");
    EXPECT_EQ(panel.getCourseSpeedCell()->getValue(), "Course: 084°4\nSpeed: 22.4 kn");
    EXPECT_EQ(panel.caption(), "Primary GPS");
    // The cells sit right of the strip, half the height each.
    EXPECT_EQ(panel.getPositionCell()->geometry(), QRect(16, 0, 132 - 16, 45));
    // The strip takes 16 px of the 132, which leaves 116 for each cell; half of the height of 90
    // is 45.
    EXPECT_EQ(panel.getCourseSpeedCell()->geometry(), QRect(16, 45, 132 - 16, 45));

    const QImage image = picture(panel.window());
    const int third = 90 / 3;
    // The strip has three sections of 30 px, with a 16 px ball centred in each: 15 - 8 = 7 for the
    // first, and 7 + 60 = 67 for the third.
    const int top = 90 / 6 - 8;
    EXPECT_TRUE(containsColour(image, QRect(0, top, 16, 16), kGreen));
    EXPECT_TRUE(containsColour(image, QRect(0, top + 2 * third, 16, 16), kGreen));
    // The search covers the whole strip, so a red ball in any section would be seen.
    EXPECT_FALSE(containsColour(image, QRect(0, 0, 16, 90), kRed));

    // 16 seconds later both inputs are missing.
    clock.advance(16000);
    // No sentence and no notification came in between: the age is judged when the panel paints,
    // and a repaint alone turns the balls red.
    const QImage late = picture(panel.window());
    EXPECT_TRUE(containsColour(late, QRect(0, top, 16, 16), kRed));
    EXPECT_TRUE(containsColour(late, QRect(0, top + 2 * third, 16, 16), kRed));
}

// The receiver's fix is fresh, but what the vessel made of it decides the
// position's ball: green only for a fix it took, yellow for the navigator's
// reckoning, red for a fix held back or refused as replayed, which the
// panel names in place of its figures.
TEST(GPSDialog, AFixTheVesselDidNotTakeShowsAsSuchNotAsGood) {
    ScopedClockOverride clock(500000);
    Host host;
    GPS gps(0);
    GPSDialog panel(&host, &gps, nullptr);
    openPanel(panel, 132, 90);
    gps.attachObserver(&panel);
    gps.handleSentence({"GPGLL", "4807.038", "N", "01131.000", "E", "123519", "A", "A"});
    // The same place as in the sentence, in degrees: 48 + 7.038 / 60 = 48.1173 and 11 + 31 / 60 =
    // 11.5167.
    const GeoPos at(48.1173, 11.5167);
    const std::string figures = "48°07'038 N\n011°31'000 E";
    // The rows run in order on one panel, each starting from what the last one left. The receiver
    // sends nothing further, so the figures have to return from what the panel kept, and the
    // closing row shows that neither a refusal text nor a red ball sticks.
    const struct {
        const char* name;
        OwnPosition own;
        QRgb ball;
        std::string shown;
    } cases[] = {
        {"a fix taken", OwnPosition(PositionQuality::Fix, at, at, 0.0), kGreen, figures},
        {"held back", OwnPosition::notCurrent(NotCurrentReason::HeldBack, at, 1.0, 1.5), kRed, "held back"},
        {"replayed", OwnPosition::notCurrent(NotCurrentReason::Replayed, at, 1.0), kRed, "refused: older"},
        {"dead reckoning", OwnPosition(PositionQuality::DeadReckoning, at, at, 40.0), kYellow, figures},
        {"no fix lately", OwnPosition::notCurrent(NotCurrentReason::NoFixLately, at, 20.0), kRed, figures},
        {"taken again", OwnPosition(PositionQuality::Fix, at, at, 0.0), kGreen, figures},
    };
    const int top = 90 / 6 - 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.showOwnPosition(c.own);
        const QImage image = picture(panel.window());
        // Only the first ball is looked at, since that is the position's; the course and speed
        // ball has a state of its own.
        EXPECT_TRUE(containsColour(image, QRect(0, top, 16, 16), c.ball));
        const DisplayCell* position = panel.getPositionCell();
        // The receiver's own figures, unless the vessel did not take them;
        // nothing squeezed beside them.
        EXPECT_EQ(position->getValue(), c.shown);
        // The cell must hold the whole text: a reason cut short would be as misleading as the
        // figures it replaces.
        EXPECT_FALSE(position->isCut());
    }
}

// RMC sentences with a speed and an empty course after one with 045: the panel
// shows no course and a yellow ball, not the last course on a green one.
TEST(GPSDialog, ASpeedWithoutACourseShowsNoCourseOnAYellowBall) {
    ScopedClockOverride clock(500000);
    Host host;
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    GPSDialog panel(&host, &gps, nullptr);
    openPanel(panel, 132, 90);
    gps.attachObserver(&panel);
    // A new GPS reports speed 0.0 but no course, so the missing course has to be told apart from a
    // course of zero.
    EXPECT_EQ(panel.getCourseSpeedCell()->getValue(), "Course: n/a\nSpeed: 0.0 kn") << "a new GPS has no course";
    gps.handleSentence({"GPRMC", "120000", "A", "5500.000", "N", "01030.000", "E", "6.0", "045.0", "230394"});
    EXPECT_EQ(panel.getCourseSpeedCell()->getValue(), "Course: 045°0\nSpeed: 6.0 kn");
    const int third = 90 / 3;
    const int top = 90 / 6 - 8;
    // The ball for course and speed is the third one, with its top at 7 + 60 = 67.
    const QRect courseSpeedBall(0, top + 2 * third, 16, 16);
    EXPECT_TRUE(containsColour(picture(panel.window()), courseSpeedBall, kGreen));
    // The sentences come a second apart and are checked one by one. The course has to go with the
    // first empty field and not after some time without one, and the speed, still fresh, keeps the
    // ball from turning red.
    for (const char* time : {"120001", "120002", "120003", "120004"}) {
        clock.advance(1000);
        gps.handleSentence({"GPRMC", time, "A", "5500.000", "N", "01030.000", "E", "6.0", "", "230394"});
        EXPECT_EQ(panel.getCourseSpeedCell()->getValue(), "Course: n/a\nSpeed: 6.0 kn") << time;
        const QImage image = picture(panel.window());
        EXPECT_TRUE(containsColour(image, courseSpeedBall, kYellow)) << time;
        // Finding yellow alone would not rule out a green rest in the same square.
        EXPECT_FALSE(containsColour(image, courseSpeedBall, kGreen)) << time;
    }
    // The course back: shown at once, green again.
    gps.handleSentence({"GPRMC", "120005", "A", "5500.000", "N", "01030.000", "E", "6.0", "050.0", "230394"});
    EXPECT_EQ(panel.getCourseSpeedCell()->getValue(), "Course: 050°0\nSpeed: 6.0 kn");
    EXPECT_TRUE(containsColour(picture(panel.window()), courseSpeedBall, kGreen));
}

TEST(GPSDialog, ThePositionTypeMenuSetsTheGpsAndShowsItsChoice) {
    Host host;
    GPS gps(0);
    GPSDialog panel(&host, &gps, nullptr);
    openPanel(panel);
    // Choosing an item runs it, and the menu returned is the one shown before that. The check mark
    // therefore has to be looked up in a menu opened afresh.
    auto menu = rightClick(panel, GPSDialog::MenuRMC);
    EXPECT_EQ(gps.getPosType(), 3);
    menu = rightClick(panel, 0);
    const RecordedMenuItem* rmc = menu.find(GPSDialog::MenuRMC);
    // The item is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(rmc, nullptr);
    EXPECT_TRUE(rmc->checked);
    EXPECT_FALSE(menu.find(GPSDialog::MenuGLL)->checked);
    // A position can be entered by hand only under dead reckoning; with RMC chosen the item is
    // there but disabled.
    EXPECT_FALSE(menu.find(cmd("cmd_GPS_MANUELPOSITION"))->enabled);
    EXPECT_NE(menu.find(cmd("cmd_CHOOSE_PRIMARY_GPS_DATUM")), nullptr);

    // Dead reckoning: the manual items work and the middle picture changes.
    rightClick(panel, GPSDialog::MenuDeadReckoning);
    EXPECT_EQ(gps.getPosType(), 4);
    menu = rightClick(panel, 0);
    EXPECT_TRUE(menu.find(cmd("cmd_GPS_MANUELPOSITION"))->enabled);
    EXPECT_TRUE(menu.find(cmd("cmd_GPS_MANUELCOURSESPEED"))->enabled);

    // The command items reach the host; a dismissed menu runs nothing.
    EXPECT_CALL(host, executeCommandById(cmd("cmd_GPS_MANUELPOSITION"))).WillOnce(Return(true));
    rightClick(panel, cmd("cmd_GPS_MANUELPOSITION"));
    // The newest matching expectation is tried first, so from here on a command of any kind fails
    // the test, and choosing 0 must send none.
    EXPECT_CALL(host, executeCommandById(_)).Times(0);
    rightClick(panel, 0);
}

TEST(GPSDialog, WithPositionsAsUtmTheTextIsTheUtmOfTheWgs84Position) {
    Host host;
    // The settings object is shared by the whole process, so the switch has to be turned back
    // before the test ends. The checks in between are EXPECTs, which let the test run on to that
    // point even when one fails.
    KernalSettings::getInstance()->setShowPositionsAsUTM(true);
    GPSDialog panel(&host, nullptr, nullptr);
    openPanel(panel);
    // The position is handed in directly, as an observer would receive it; the panel needs no GPS
    // to show one.
    panel.newPosition(GeoPos(55.5, 12.5));
    double northing = 0.0;
    double easting = 0.0;
    std::string zone;
    latLonToUTM(kUtmWGS84, 55.5, 12.5, northing, easting, zone);
    // Zones are 6 degrees wide from 180 west: (12.5 + 180) / 6 is 32.08, which makes it the 33rd.
    // Band U spans latitudes 48 to 56.
    EXPECT_EQ(zone, "33U");
    EXPECT_EQ(panel.getPositionCell()->getValue(),
              "33U N:" + formatDouble(northing, 0, 0, ' ') + "\nE:" + formatDouble(easting, 0, 0, ' '));
    KernalSettings::getInstance()->setShowPositionsAsUTM(false);
    // The announcement makes the panel write its stored position again in the new form; no new
    // position is sent.
    panel.systemDatumChanged();
    EXPECT_EQ(panel.getPositionCell()->getValue(), "55°30'000 N\n012°30'000 E");
}

TEST(GPSDialog, ASecondaryGpsPanelOffersTheSecondaryDatumAndNoGpsShowsRedBalls) {
    Host host;
    // The number given to the GPS decides the wording: 0 was the primary one above, and 1 makes
    // this the secondary, with its own datum command in the menu.
    GPS secondary(1);
    GPSDialog panel(&host, &secondary, nullptr);
    openPanel(panel);
    EXPECT_EQ(panel.caption(), "Secondary GPS");
    EXPECT_NE(rightClick(panel, 0).find(cmd("cmd_CHOOSE_SECONDARY_GPS_DATUM")), nullptr);

    GPSDialog none(&host, nullptr, nullptr);
    openPanel(none, 132, 90);
    EXPECT_EQ(none.caption(), "GPS");
    const QImage image = picture(none.window());
    EXPECT_TRUE(containsColour(image, QRect(0, 0, 16, 90), kRed));
    EXPECT_FALSE(containsColour(image, QRect(0, 0, 16, 90), kGreen));
    rightClick(none, GPSDialog::MenuRMC);  // does nothing without a GPS
}

TEST(CursorDialog, TheDepthItemReLaysThePanelOutFromFourToFiveRows) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    // The settings outlast a single test, so the three optional rows are switched off explicitly.
    // What remains is four rows of 50 px, two for the position and two for direction and distance.
    settings->setMapCursorShowTime(false);
    settings->setMapCursorShowETA(false);
    settings->setMapCursorShowDepth(false);
    CursorDialog panel(&host, nullptr);
    openPanel(panel, 100, 200);
    EXPECT_EQ(panel.getPositionCell()->geometry(), QRect(0, 0, 100, 100));
    // isVisibleTo asks whether the cell itself is hidden within the panel, whatever the state of
    // the window on the screen.
    EXPECT_FALSE(panel.getDepthCell()->isVisibleTo(panel.window()));

    const int depthId = cmd("cmd_CURSOR_DEPTH_AT_CURSOR");
    // The host stands in for the program: it changes only the setting. Laying the panel out again
    // after the command is the panel's own work.
    EXPECT_CALL(host, executeCommandById(depthId)).WillOnce([settings](int) {
        settings->setMapCursorShowDepth(true);
        return true;
    });
    const auto menu = rightClick(panel, depthId);
    // This menu was built before the command ran, so the item is still unchecked in it.
    EXPECT_FALSE(menu.find(depthId)->checked);
    // Five rows of 40 px: the position takes 0 to 80, direction and distance 80 to 160, and the
    // depth 160 to 200.
    const int row = 200 / 5;
    EXPECT_EQ(panel.getPositionCell()->geometry(), QRect(0, 0, 100, 2 * row));
    EXPECT_EQ(panel.getDirectionDistanceCell()->geometry(), QRect(0, 2 * row, 100, 2 * row));
    EXPECT_TRUE(panel.getDepthCell()->isVisibleTo(panel.window()));
    EXPECT_EQ(panel.getDepthCell()->geometry(), QRect(0, 4 * row, 100, row));
}

TEST(CursorDialog, DirectionDistanceAndTimeToTheCursor) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setMapCursorDistanceUnit(4);
    settings->setMapCursorDistanceDecimals(1);
    settings->setMapCursorShowTime(true);
    CursorDialog panel(&host, nullptr);
    openPanel(panel);
    Vessel ownShip(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ownShip.notifyPosition(GeoPos(56.0, 10.0));
    panel.setVessel(&ownShip);
    // Half a minute of latitude due north is half a nautical mile, so the bearing is 0 and the
    // distance is known without computing it.
    panel.updateCursorPos(GeoPos(56.0 + 0.5 / 60.0, 10.0));
    EXPECT_EQ(panel.getDirectionDistanceCell()->getValue(), "Dir: 000°0\nDist: 0.5 nm");
    // Without a speed there is no time to the cursor, and the cell shows a dash where a division
    // by zero would stand.
    EXPECT_EQ(panel.getTimeCell()->getValue(), "-");
    // The speed alone must refresh the time; the cursor has not moved since.
    ownShip.notifySpeedMadeGood(2.0);
    EXPECT_NEAR(panel.getDistance(), 0.5, 0.002);
    EXPECT_EQ(panel.getTimeCell()->getValue(), formatHoursMinutesSeconds(panel.getDistance() / 2.0));
    // 0.5 nm at 2 knots takes a quarter of an hour. The distance may be off by 0.002 nm, which is
    // 3.6 seconds, so the text may read 00:14:5x or 00:15:0x; only the part common to both is
    // compared.
    EXPECT_EQ(panel.getTimeCell()->getValue().substr(0, 4), "00:1");
    // The opposite sense turns the bearing round; the distance stays.
    settings->setMapCursorOwnshipToCursor(false);
    // The sense is applied when a cursor position comes in, so the same position is sent once
    // more.
    panel.updateCursorPos(GeoPos(56.0 + 0.5 / 60.0, 10.0));
    EXPECT_EQ(panel.getDirectionDistanceCell()->getValue(), "Dir: 180°0\nDist: 0.5 nm");
}

// Before the pointer has been over the chart there is no cursor: a fix, a speed
// or a change of datum measures nothing to it.
TEST(CursorDialog, NoDirectionDistanceOrTimeBeforeThereIsACursor) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setMapCursorShowTime(true);
    CursorDialog panel(&host, nullptr);
    openPanel(panel);
    Vessel ownShip(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    panel.setVessel(&ownShip);
    // Position, speed and datum each give the panel a reason to recompute. None of them may
    // produce a value, and the cells keep the text of a fresh cell.
    ownShip.notifyPosition(GeoPos(56.7, 8.2));
    ownShip.notifySpeedMadeGood(6.0);
    panel.systemDatumChanged();
    EXPECT_EQ(panel.getPositionCell()->getValue(), "-?-");
    EXPECT_EQ(panel.getDirectionDistanceCell()->getValue(), "-?-");
    EXPECT_EQ(panel.getTimeCell()->getValue(), "-?-");
    // The first cursor position is enough: the vessel's position, received earlier, was kept for
    // it.
    panel.updateCursorPos(GeoPos(56.7 + 0.5 / 60.0, 8.2));
    EXPECT_NE(panel.getDirectionDistanceCell()->getValue(), "-?-");
    EXPECT_NEAR(panel.getDistance(), 0.5, 0.002);
}

// One row pairs a speed unit and a pressure unit with the texts expected for the same fixed
// readings.
struct WeatherCase {
    int speedUnit;
    int pressureUnit;
    const char* wind;
    const char* pressure;
};

class WeatherUnits : public testing::TestWithParam<WeatherCase> {};

// Wind in knots and pressure in hectopascals, as the instrument delivers them.
TEST_P(WeatherUnits, ReadingsShowInTheChosenUnits) {
    const WeatherCase& c = GetParam();
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    // The units are set before the panel gets its readings, because the cell texts are written in
    // the units valid at that moment.
    settings->setWeatherStationSpeedUnit(c.speedUnit);
    settings->setAirPressureUnit(c.pressureUnit);
    WeatherStationDlg panel(&host, nullptr, nullptr);
    openPanel(panel);
    panel.newTrueWind(270.0, 10.0);
    WeatherStationValues values;
    // One standard atmosphere, so the converted values are round: 1.0 atm and 760.0 mmHg. In
    // hectopascals the 1013.25 is expected as 1013.2; the half is not rounded up.
    values.pressure = 1013.25;
    values.relativeHumidity = 63.27;
    values.airTemperature = 20.0;
    panel.newMeteorologicalData(values);
    EXPECT_EQ(panel.getCell(WeatherStationDlg::TrueWindCell)->getValue(), c.wind);
    EXPECT_EQ(panel.getCell(WeatherStationDlg::PressureCell)->getValue(), c.pressure);
    EXPECT_EQ(panel.getCell(WeatherStationDlg::RelativeHumidityCell)->getValue(), "63.3 %");
    EXPECT_EQ(panel.getCell(WeatherStationDlg::AirTemperatureCell)->getValue(), "20.0 °C");
    // The dew point was left unset in the values, and a missing reading shows as a dash with its
    // unit, not as zero.
    EXPECT_EQ(panel.getCell(WeatherStationDlg::DewPointCell)->getValue(), " -  °C");
}

// Both units advance together, so four rows cover four settings of each. 10 knots are 5.14 m/s,
// 18.52 km/h and 11.51 mi/h.
INSTANTIATE_TEST_SUITE_P(Table, WeatherUnits,
                         testing::Values(WeatherCase{0, 0, "270°0    5.1 m/s", "1013.2 hPa"},
                                         WeatherCase{1, 1, "270°0    18.5 km/h", "1.0 atm"},
                                         WeatherCase{2, 2, "270°0    10.0 kn", "760.0 mmHg"},
                                         WeatherCase{3, 3, "270°0    11.5 mi/h", "1013.2 mBar"}));

TEST(WeatherStationDlg, BeforeAnyDataAUnitChangeShowsDashesAndTheMenuRunsTheCommands) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    WeatherStationDlg panel(&host, nullptr, nullptr);
    openPanel(panel);
    const int hpa = cmd("cmd_WEATHERSTATION_PRESSURE_UNIT_HPA");
    // Here the host's side also calls the refresh after changing the unit, so the cell is
    // rewritten although no reading has ever come in.
    EXPECT_CALL(host, executeCommandById(hpa)).WillOnce([&](int) {
        settings->setAirPressureUnit(0);
        panel.refreshMeteorologicalCells();
        return true;
    });
    const auto menu = rightClick(panel, hpa);
    // The menu dates from before the command, so it still marks atmospheres, while the cell below
    // already carries the new unit.
    EXPECT_TRUE(menu.find(cmd("cmd_WEATHERSTATION_PRESSURE_UNIT_ATM"))->checked);
    EXPECT_EQ(menu.find(cmd("cmd_WEATHERSTATION_SPEED_UNIT_KNOT"))->text, "kn");
    EXPECT_EQ(panel.getCell(WeatherStationDlg::PressureCell)->getValue(), " -  hPa");
}

TEST(WeatherStationDlg, WithoutTemperatureAndPressureTheWindFillsThePanelAndTheSixCellsHide) {
    Host host;
    KernalSettings* settings = KernalSettings::getInstance();
    WeatherStationDlg panel(&host, nullptr, nullptr);
    openPanel(panel, 136, 90);
    // Of the 136 px the strip takes 16. The remaining 120 are halved for the wind and cut into
    // three columns of 40 for the lower rows; the three rows are 30 px high.
    EXPECT_EQ(panel.getCell(WeatherStationDlg::TrueWindCell)->geometry(), QRect(16, 0, 60, 30));
    EXPECT_EQ(panel.getCell(WeatherStationDlg::DewPointCell)->geometry(), QRect(16 + 80, 60, 40, 30));
    QImage image = picture(panel.window());
    // Two balls, each centred in its half of the height: 45 / 2 is 22 in whole numbers, so their
    // tops lie at 14 and, measured from the bottom, at 60.
    EXPECT_TRUE(containsColour(image, QRect(0, 45 / 2 - 8, 16, 16), kRed));
    EXPECT_TRUE(containsColour(image, QRect(0, 90 - 45 / 2 - 8, 16, 16), kRed));

    const int toggle = cmd("cmd_WEATHERSTATION_SHOW_TEMP_ATM_HUM");
    EXPECT_CALL(host, executeCommandById(toggle)).WillOnce([settings](int) {
        settings->setWeatherStationShowTempAtmHum(false);
        return true;
    });
    rightClick(panel, toggle);
    // The wind keeps its width of 60 and grows from one row to all three.
    EXPECT_EQ(panel.getCell(WeatherStationDlg::TrueWindCell)->geometry(), QRect(16, 0, 60, 90));
    // The loop relies on the order of the enum: the cells to hide run from PressureCell to the
    // end, with the wind ahead of them.
    for (int i = WeatherStationDlg::PressureCell; i < WeatherStationDlg::CellCount; ++i)
        EXPECT_FALSE(panel.getCell(static_cast<WeatherStationDlg::Cell>(i))->isVisibleTo(panel.window())) << i;
    image = picture(panel.window());
    EXPECT_TRUE(containsColour(image, QRect(0, 90 / 2 - 8, 16, 16), kRed));
    // The single ball now starts at 45 - 8 = 37. The upper one of the former pair began at 14, so
    // a leftover of it would show within these 20 rows.
    EXPECT_FALSE(containsColour(image, QRect(0, 0, 16, 20), kRed));
}

TEST(GyroAndEchoSounder, BallRowCellPlacementAndMenus) {
    ScopedClockOverride clock(100000);
    Host host;
    Gyro gyro;
    GyroDialog panel(&host, &gyro, nullptr);
    openPanel(panel, 132, 30);
    gyro.attachObserver(&panel);
    gyro.setHeading(45.44);
    EXPECT_EQ(panel.getHeadingCell()->getValue(), "045°4");
    EXPECT_EQ(panel.getHeadingCell()->geometry(), QRect(16, 0, 116, 30));
    QImage image = picture(panel.window());
    EXPECT_TRUE(containsColour(image, QRect(0, 7, 16, 16), kGreen));
    // In a height of 30 the ball starts at 15 - 8 = 7, so the rows above it must be free of it.
    EXPECT_FALSE(containsColour(image, QRect(0, 0, 16, 6), kGreen));
    rightClick(panel, GyroDialog::MenuHDG);
    EXPECT_EQ(gyro.getHeadingType(), 3);
    EXPECT_TRUE(rightClick(panel, 0).find(GyroDialog::MenuHDG)->checked);
    clock.advance(3000);
    // Three seconds without a heading are enough for yellow. As with the GPS, painting alone
    // brings the change.
    EXPECT_TRUE(containsColour(picture(panel.window()), QRect(0, 7, 16, 16), kYellow));

    EchoSounder sounder;
    EchoSounderDialog echo(&host, &sounder, nullptr);
    openPanel(echo, 132, 30);
    sounder.attachObserver(&echo);
    sounder.setDepth(12.345);
    // The picture is thrown away; painting is what counts, because the depth text is brought up to
    // date there. Without it the check below would read the cell too early.
    picture(echo.window());
    EXPECT_EQ(echo.getDepthCell()->getValue(), "12.3 m");
    const auto menu = rightClick(echo, 0);
    // The two items are reached by index, so the length has to be certain first.
    ASSERT_GE(menu.items.size(), 8u);
    // The five shared items fill places 0 to 4. The shared separator follows at 5, and the panel's
    // own part begins with another at 6.
    EXPECT_TRUE(menu.items[5].separator);
    EXPECT_TRUE(menu.items[6].separator);
    // The unit command changes the whole program's unit; the panel follows at
    // its next paint without a new depth.
    const int feet = cmd("cmd_DEPTHMODE_FEET");
    EXPECT_CALL(host, executeCommandById(feet)).WillOnce([](int) {
        UserPlotSettings::setDepthDisplayUnit(1);
        return true;
    });
    rightClick(echo, feet);
    picture(echo.window());
    // The feet come from the stored 12.345 m, which is 40.50; converting the displayed 12.3 would
    // give 40.4.
    EXPECT_EQ(echo.getDepthCell()->getValue(), "40.5 f");
}

TEST(InstrumentStatusPanels, TrawlSensorAndModemValues) {
    Host host;
    PISensorDlg sensors(&host, nullptr, nullptr);
    openPanel(sensors, 132, 31);
    // A sensor number below 1 is dropped altogether; the count of two further down shows that it
    // was not stored either.
    sensors.newMeasurement(-1, 5.0);
    EXPECT_EQ(sensors.getCell(0)->getValue(), "-?-");
    sensors.newMeasurement(2, 17.26);
    // Sensors count from 1 and cells from 0, so sensor 2 fills cell 1. Sensor 3 has no cell here,
    // yet its value is kept among the measurements.
    sensors.newMeasurement(3, 4.0);
    EXPECT_EQ(sensors.getCell(1)->getValue(), "17.3 m");
    EXPECT_EQ(sensors.getCell(0)->getValue(), "-?-");
    EXPECT_EQ(sensors.getMeasurements().size(), 2u);
    // Half of 31 is 15 in whole numbers, so the cells end at 30 and the last pixel row stays free.
    EXPECT_EQ(sensors.getCell(1)->geometry(), QRect(16, 15, 116, 15));
    // Five items are just the shared ones, without a separator: this panel adds none of its own.
    EXPECT_TRUE(rightClick(sensors, 0).items.size() == 5u);
    // With an odd height the ball sits a pixel lower than the autopilot's.
    EXPECT_TRUE(containsColour(picture(sensors.window()), QRect(0, 31 - 15 - 8, 16, 16), kRed));

    RUVEKDlg modem(&host, nullptr, nullptr);
    openPanel(modem, 132, 60);
    // The values are rounded to the nearest whole number and not cut off: 12.6 gives 13 and -3.4
    // gives -3, while 0.49 stays just under the half and gives 0.
    modem.setRuVekValues(12.6, -3.4, 0.49);
    EXPECT_EQ(modem.getCell(0)->getValue(), "13");
    EXPECT_EQ(modem.getCell(1)->getValue(), "-3");
    EXPECT_EQ(modem.getCell(2)->getValue(), "0");
    // Three cells share the height of 60, so the third starts at 40.
    EXPECT_EQ(modem.getCell(2)->geometry(), QRect(16, 40, 116, 20));
    EXPECT_EQ(modem.caption(), "Modem");
}

} // namespace
