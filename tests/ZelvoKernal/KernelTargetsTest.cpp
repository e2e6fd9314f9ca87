// The AIS watch-list alarm, renaming radar targets, AIS text messages and the
// places of the target details windows.
#include "KernelTestSupport.h"

#include "AISReceiver/ArpaTarget.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCellDialog.h"
#include "Registry/SettingsPaths.h"
#include "LanguageManager/LanguageManager.h"
#include "TargetWindows/TargetInfoDlg.h"
#include "Vessel/Vessel.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "platform/dialogs/DialogTesting.h"

#include <QDialog>
#include <QScreen>

#include <cmath>
#include <numbers>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

const GeoPos ArpaOwnShip(55.0, 10.5939);

class CountingSound : public AlarmSoundPlayer {
public:
    void play() override { ++plays; }
    int plays = 0;
};

// An AIS ship this many nautical miles north of the own ship.
void arpaShipAt(Arpa& arpa, int mmsi, double miles) {
    arpa.handleSentence(target_test::classAReport(mmsi, ArpaOwnShip.getLat() + miles / 60.0, ArpaOwnShip.getLon(), 0, 0));
}

void prepareInstrument(ZelvoKernal& k) {
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    // The own ship's fix, from the GPS: radar targets are placed from it.
    if (k.getVessel() && k.getVessel()->getGPS())
        k.getVessel()->getGPS()->setPosition(ArpaOwnShip);
    else if (k.getVessel())
        giveFix(k, ArpaOwnShip);
    k.getArpa()->newPosition(ArpaOwnShip);
}

} // namespace

TEST_F(KernelTest, WatchListAlarmsListedShipsInRangeEveryTwoSecondsUntilAcknowledged) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareInstrument(k);
    CountingSound sound;
    k.setAisAlarmSound(sound);
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    settings.setAisAlarmActive(true);
    settings.setAisAlarmDist(2);
    settings.setAisAlarmMmsi("219000001, 219000002 ,219000003");
    const struct {
        int mmsi;
        double miles;
        int state;
    } ships[] = {
        {219000001, 1.0, 1},   // listed, inside
        {219000002, 1.5, 1},   // listed with blanks around it
        {219000003, 2.5, 0},   // listed, beyond the distance
        {219000004, 0.5, 0},   // not listed
    };
    for (const auto& s : ships) arpaShipAt(*k.getArpa(), s.mmsi, s.miles);
    k.getArpa()->handleSentence({"RATTM", "07", "0.1", "045", "T", "10.0", "090", "T", "0.5", "12.0", "N", "RADAR",
                                 "T", "", ""});
    if (k.getArpaDialog()) k.cmOpenArpaDialog();
    processEvents();
    ASSERT_FALSE(k.isDialogOpen(KernelDialog::TargetList));

    clock.advance(2000);
    k.updateAisMMSIAlarmState();
    for (const auto& s : ships) {
        ArpaTarget* target = k.findArpaTarget(s.mmsi);
        ASSERT_NE(target, nullptr) << s.mmsi;
        EXPECT_EQ(target->aisWatchState, s.state) << s.mmsi;
    }
    EXPECT_EQ(k.findArpaTarget(7)->aisWatchState, 0);
    EXPECT_TRUE(k.isDialogOpen(KernelDialog::TargetList));
    EXPECT_EQ(sound.plays, 1);

    // Half-second steps: the sound comes again once two seconds have passed.
    const struct {
        long advanceMs;
        int plays;
    } steps[] = {{500, 1}, {500, 1}, {500, 1}, {500, 2}, {1000, 2}, {1000, 3}};
    for (const auto& s : steps) {
        clock.advance(s.advanceMs);
        k.updateAisMMSIAlarmState();
        EXPECT_EQ(sound.plays, s.plays);
    }

    // Acknowledged: quiet, and the ship stays acknowledged while in range.
    for (const auto& s : ships)
        if (k.findArpaTarget(s.mmsi)->aisWatchState == 1) k.findArpaTarget(s.mmsi)->aisWatchState = 2;
    clock.advance(3000);
    k.updateAisMMSIAlarmState();
    EXPECT_EQ(sound.plays, 3);
    EXPECT_EQ(k.findArpaTarget(219000001)->aisWatchState, 2);

    // Off: nothing changes and nothing sounds.
    k.findArpaTarget(219000001)->aisWatchState = 1;
    settings.setAisAlarmActive(false);
    clock.advance(3000);
    k.updateAisMMSIAlarmState();
    EXPECT_EQ(sound.plays, 3);
    EXPECT_EQ(k.findArpaTarget(219000001)->aisWatchState, 1);
}

// A watch-listed ship heard before the own ship has a position of this run lies
// at no known distance, however near it is to where the ship starts: no watch
// alarm until a fix measures it.
TEST_F(KernelTest, WatchListAlarmsWaitForTheOwnShipsFirstPosition) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    ASSERT_NE(k.getVessel(), nullptr);
    ASSERT_FALSE(k.getVessel()->getOwnPosition().lastFixAgeSeconds().has_value());
    CountingSound sound;
    k.setAisAlarmSound(sound);
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    settings.setAisAlarmActive(true);
    settings.setAisAlarmDist(2);
    settings.setAisAlarmMmsi("219000001");
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    const GeoPos start = k.getVessel()->getOwnPosition().lastKnown();
    const double mileNorth = start.getLat() + 1.0 / 60.0;
    k.getArpa()->handleSentence(target_test::classAReport(219000001, mileNorth, start.getLon(), 0, 0));
    clock.advance(2000);
    k.updateAisMMSIAlarmState();
    ArpaTarget* ship = k.findArpaTarget(219000001);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->aisWatchState, 0) << "a mile from where the ship starts";
    EXPECT_EQ(sound.plays, 0);

    // The fix: the ship is far from the start, and the listed one a mile off it.
    prepareInstrument(k);
    arpaShipAt(*k.getArpa(), 219000001, 1.0);
    clock.advance(2000);
    k.updateAisMMSIAlarmState();
    EXPECT_EQ(ship->aisWatchState, 1);
    EXPECT_EQ(sound.plays, 1);
}

TEST_F(KernelTest, RadarTargetsAreRenamedAndAnEmptyNameLetsTheRadarNameThrough) {
    ZelvoKernal& k = start();
    prepareInstrument(k);
    Arpa& arpa = *k.getArpa();
    arpa.handleSentence({"RATTM", "07", "1.0", "045", "T", "10.0", "090", "T", "0.5", "12.0", "N", "HAVFRUE", "T", "", ""});
    arpaShipAt(arpa, 219000009, 1.0);
    ArpaTarget* radar = k.findArpaTarget(7);
    ASSERT_NE(radar, nullptr);

    ScriptedDialogs script;
    std::string shown;
    script.push(SimpleInputDialog::IDD, [&](Dialog& d) {
        shown = d.itemText(SimpleInputDialog::IDC_VALUE);
        d.setItemText(SimpleInputDialog::IDC_VALUE, "PILOT");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.cmModifyArpaTargetName(7);
    EXPECT_EQ(shown, "HAVFRUE");
    EXPECT_EQ(radar->getName(), "PILOT");
    radar->setName("FROM RADAR");
    EXPECT_EQ(radar->getName(), "PILOT");

    script.push(SimpleInputDialog::IDD, [](Dialog& d) {
        d.setItemText(SimpleInputDialog::IDC_VALUE, "");
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.cmModifyArpaTargetName(7);
    radar->setName("FROM RADAR");
    EXPECT_EQ(radar->getName(), "FROM RADAR");

    // AIS names are the ships' own; an unknown id shows nothing.
    k.cmModifyArpaTargetName(219000009);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_AISTARGETNAME_ERROR"));
    k.cmModifyArpaTargetName(99);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(script.runs().size(), 2u);
}

// The CPA and TCPA a radar sends in its TTM stand through the kernel's
// half-second steps, and so does the collision alarm they raise.
TEST_F(KernelTest, RadarApproachOfTheTtmStandsThroughTheHalfSecondSteps) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    StaticMovingObjectSettings::getInstance()->setCpaLimit(1.0);
    StaticMovingObjectSettings::getInstance()->setTcpaLimit(900);
    ZelvoKernal& k = start();
    prepareInstrument(k);
    k.getVessel()->newSpeedAndCourse(10.0, 0.0);
    // 5 nm dead ahead and still: the own computation would give CPA 0 in 30 minutes.
    k.getArpa()->handleSentence({"RATTM", "11", "5.0", "000", "T", "0.0", "180", "T", "0.8", "12.0", "N", "", "T", "", ""});
    ArpaTarget* target = k.findArpaTarget(11);
    ASSERT_NE(target, nullptr);
    auto collisionAlarms = [] {
        int count = 0;
        for (const AlarmEntry& alarm : KernalSettings::getInstance()->getAlarms())
            if (alarm.kind == AlarmKindCollision && alarm.id == 11) ++count;
        return count;
    };
    ASSERT_TRUE(target->collisionAlarm);
    for (int step = 0; step < 4; ++step) {
        clock.advance(600);
        k.singleStep();
        EXPECT_NEAR(std::fabs(target->getCPA()), 0.8, 1e-12) << step;
        EXPECT_NEAR(target->getTCPA(), 0.2, 1e-12) << step;
        EXPECT_TRUE(target->collisionAlarm) << step;
        EXPECT_EQ(collisionAlarms(), 1) << step;
    }
    // A TTM without the approach hands it to the own computation.
    k.getArpa()->handleSentence({"RATTM", "11", "5.0", "000", "T", "0.0", "180", "T", "", "", "N", "", "T", "", ""});
    clock.advance(600);
    k.singleStep();
    EXPECT_NEAR(target->getCPA(), 0.0, 1e-6);
    EXPECT_NEAR(target->getTCPA(), 0.5, 1e-6);
    EXPECT_FALSE(target->collisionAlarm);
}

TEST_F(KernelTest, EmptyAisMessageIsRefusedWithItsReason) {
    ZelvoKernal& k = start();
    std::string error;
    EXPECT_FALSE(k.sendAISMessage("", 219000001, error));
    EXPECT_EQ(error, "can not send empty message");
}

TEST_F(KernelTest, DetailsWindowsToggleAndASecondOneIsPlacedBesideTheFirst) {
    ZelvoKernal& k = start();
    prepareInstrument(k);
    arpaShipAt(*k.getArpa(), 219000001, 1.0);
    arpaShipAt(*k.getArpa(), 219000002, 1.5);
    k.cmOpenArpaTargetDetails(219000001);
    processEvents();
    TargetInfoDlg* first = k.findTargetInfoDialog(219000001);
    ASSERT_NE(first, nullptr);
    const RECT a = APIUtility::windowRect(first->window());

    // Where the first one stands is taken: the second goes right of it (or, when
    // that is off the screen, to the next free side).
    const RECT placed = k.suggestTargetInfoDlgPlacement(a);
    const int width = a.right - a.left, height = a.bottom - a.top;
    const RECT right{a.left + width, a.top, a.right + width, a.bottom};
    const RECT below{a.left, a.top + height, a.right, a.bottom + height};
    const RECT left{a.left - width, a.top, a.right - width, a.bottom};
    const RECT above{a.left, a.top - height, a.right, a.bottom - height};
    const bool besideFirst = placed == right || placed == below || placed == left || placed == above;
    const bool nowhere = placed == a;
    EXPECT_TRUE(besideFirst || nowhere);
    EXPECT_FALSE(k.doesScreenRectOverlapWindow(placed) && besideFirst);

    k.cmOpenArpaTargetDetails(219000001);
    processEvents();
    EXPECT_EQ(k.findTargetInfoDialog(219000001), nullptr);
}

TEST_F(KernelTest, WatchListAlarmsAShipExactlyAtTheDistanceButNotOneJustBeyond) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareInstrument(k);
    CountingSound sound;
    k.setAisAlarmSound(sound);
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    settings.setAisAlarmActive(true);
    settings.setAisAlarmDist(2);
    settings.setAisAlarmMmsi("219000011,219000012");
    const std::pair<int, double> ranges[] = {{219000011, 2.0}, {219000012, 2.001}};
    for (const auto& [mmsi, range] : ranges) {
        arpaShipAt(*k.getArpa(), mmsi, 1.0);
        ArpaTarget* target = k.findArpaTarget(mmsi);
        ASSERT_NE(target, nullptr);
        target->setBearingAndRange(0.0, range);
        ASSERT_EQ(target->getRange(), range);
    }
    clock.advance(2000);
    k.updateAisMMSIAlarmState();
    EXPECT_EQ(k.findArpaTarget(219000011)->aisWatchState, 1) << "at the distance";
    EXPECT_EQ(k.findArpaTarget(219000012)->aisWatchState, 0) << "just beyond it";
    EXPECT_EQ(sound.plays, 1);
}

TEST_F(KernelTest, DetailsWindowGoesRightBelowLeftOrAboveTheFirstWhicheverIsFreeElseWhereItWas) {
    setDialogsAutolayoutPerformed();
    ZelvoKernal& k = start();
    // Nothing else open near the middle of the screen, where a window without a
    // stored place opens (an earlier test may have left an active route, whose
    // panel opens at the start).
    if (k.isPanelOpen(KernelPanel::RouteInfo)) k.cmShowRouteInfoDialog();
    prepareInstrument(k);
    arpaShipAt(*k.getArpa(), 219000001, 1.0);
    k.cmOpenArpaTargetDetails(219000001);
    processEvents();
    TargetInfoDlg* first = k.findTargetInfoDialog(219000001);
    ASSERT_NE(first, nullptr);
    // The first window in the middle of the screen, with room on every side.
    const QRect screen = first->window()->screen()->geometry();
    first->window()->resize(screen.width() / 4, screen.height() / 4);
    processEvents();
    const QSize size = first->window()->frameGeometry().size();
    ASSERT_LE(3 * size.width(), screen.width());
    ASSERT_LE(3 * size.height(), screen.height());
    first->window()->move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    processEvents();
    const RECT a = APIUtility::windowRect(first->window());
    const int width = a.right - a.left, height = a.bottom - a.top;
    const auto shifted = [&](int dx, int dy) { return RECT{a.left + dx, a.top + dy, a.right + dx, a.bottom + dy}; };

    // One small panel after the other covers the place that would be chosen next.
    const struct {
        const char* what;
        RECT expected;
        const char* blocker;
        KernelPanel panel;
    } steps[] = {
        {"right", shifted(width, 0), "cmd_SHOW_GPSDIALOG", KernelPanel::Gps},
        {"below", shifted(0, height), "cmd_SHOW_CURSORDIALOG", KernelPanel::Cursor},
        {"left", shifted(-width, 0), "cmd_SHOW_GYRODIALOG", KernelPanel::Gyro},
        {"above", shifted(0, -height), "cmd_SHOW_SCALEDIALOG", KernelPanel::Scale},
        {"none free: where it was", a, nullptr, KernelPanel::Gps},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(k.suggestTargetInfoDlgPlacement(a), step.expected) << step.what;
        if (!step.blocker) break;
        ASSERT_TRUE(k.doCommandByString(step.blocker));
        processEvents();
        DisplayCellDialog* panel = k.getPanel(step.panel);
        ASSERT_NE(panel, nullptr) << step.blocker;
        const RECT& place = step.expected;
        const QPoint centre((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        panel->window()->setGeometry(QRect(centre - QPoint(10, 10), QSize(20, 20)));
        processEvents();
    }
}

namespace {

// Flat-earth nautical miles north and east from one position to another: the
// check of the great-circle figures over a few miles.
void offsetBetween(const GeoPos& from, const GeoPos& to, double& north, double& east) {
    north = (to.getLat() - from.getLat()) * 60.0;
    east = (to.getLon() - from.getLon()) * 60.0 * std::cos(from.getLat() * std::numbers::pi / 180.0);
}

// Collision alarms on, for targets within 0.5 nm in the next 10 minutes.
void useCollisionLimits() {
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    StaticMovingObjectSettings::getInstance()->setCpaLimit(0.5);
    StaticMovingObjectSettings::getInstance()->setTcpaLimit(600);
}

double bearingOf(double north, double east) {
    const double degrees = std::atan2(east, north) * 180.0 / std::numbers::pi;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

} // namespace

// An aid to navigation reports every 3 minutes: between its reports its range and
// bearing follow the own ship, up to the own ship on top of it and past it.
TEST_F(KernelTest, AnAidToNavigationIsMeasuredFromWhereTheOwnShipIsNow) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareInstrument(k);
    // Aid to navigation 992191234 at 55.01 N 10.58 E, reported once.
    k.getArpa()->handleSentence(
        {"AIVDM", "1", "1", "", "A", "E>j>S0c;Rab@1Pa24W0V0000000@H=kP?g@n000000g000", "4"});
    ArpaTarget* aid = k.findArpaTarget(992191234);
    ASSERT_NE(aid, nullptr);
    const GeoPos aidPosition(55.01, 10.58);
    const GeoPos ownPositions[] = {
        ArpaOwnShip,
        GeoPos(55.005, 10.585),
        aidPosition,                                  // on top of it
        GeoPos(55.01 + 0.2 / 60.0, 10.58),            // 0.2 nm past it to the north
    };
    for (const GeoPos& own : ownPositions) {
        clock.advance(14000);
        giveFix(k, own);
        k.singleStep();
        double north = 0.0, east = 0.0;
        offsetBetween(own, aidPosition, north, east);
        const double range = std::hypot(north, east);
        EXPECT_NEAR(aid->getRange(), range, 1e-4) << own.getLat();
        if (range > 0.01) {
            EXPECT_NEAR(std::remainder(aid->getBearing() - bearingOf(north, east), 360.0), 0.0, 0.05) << own.getLat();
        }
        // The aid stays where it was reported.
        EXPECT_NEAR(aid->getPosition().getLat(), 55.01, 1e-6);
        EXPECT_NEAR(aid->getPosition().getLon(), 10.58, 1e-6);
    }
    EXPECT_NEAR(aid->getBearing(), 180.0, 0.05);
}

// A ship 2 nm north coming south at 12 kn, heard once: a minute later it is 1.8 nm
// off, closing head-on with the own ship at rest (no course of its own): closest
// 1.8 / 12 h from then.
TEST_F(KernelTest, AShipIsDeadReckonedFromItsLastReportBetweenReports) {
    ScopedClockOverride clock(100000);
    useCollisionLimits();
    ZelvoKernal& k = start();
    prepareInstrument(k);
    k.getArpa()->handleSentence(
        target_test::classAReport(219000001, ArpaOwnShip.getLat() + 2.0 / 60.0, ArpaOwnShip.getLon(), 12.0, 180.0));
    ArpaTarget* ship = k.findArpaTarget(219000001);
    ASSERT_NE(ship, nullptr);
    for (int step = 1; step <= 100; ++step) {
        clock.advance(600);
        // The own ship lies at rest, its GPS reporting.
        if (step % 2 == 0) giveFix(k, ArpaOwnShip);
        k.singleStep();
        const double hours = step * 0.6 / 3600.0;
        const double range = 2.0 - 12.0 * hours;
        EXPECT_NEAR(ship->getRange(), range, 1e-6) << step;
        EXPECT_NEAR(std::remainder(ship->getBearing(), 360.0), 0.0, 1e-6) << step; // dead ahead
        EXPECT_NEAR(ship->getPosition().getLat(), ArpaOwnShip.getLat() + range / 60.0, 1e-7) << step;
        ASSERT_TRUE(ship->isTCPAValid()) << step;
        EXPECT_NEAR(ship->getTCPA(), range / 12.0, 1e-6) << step;
        EXPECT_NEAR(ship->getCPA(), 0.0, 1e-6) << step;
    }
    // 1.8 nm off after 60 s, closest in 9 minutes, inside the 10 of the limit: the alarm.
    EXPECT_NEAR(ship->getRange(), 1.8, 1e-6);
    EXPECT_TRUE(ship->collisionAlarm);
    // A new report puts it where it says, and the reckoning goes on from there.
    k.getArpa()->handleSentence(
        target_test::classAReport(219000001, ArpaOwnShip.getLat() + 1.9 / 60.0, ArpaOwnShip.getLon(), 12.0, 180.0));
    clock.advance(30000);
    giveFix(k, ArpaOwnShip);
    k.singleStep();
    EXPECT_NEAR(ship->getRange(), 1.9 - 12.0 * 30.0 / 3600.0, 1e-6);
}

// Same course and speed as the own ship, 0.3 nm abeam: the range never changes,
// the approach never comes: no time to it and no alarm, although the ship lies
// inside the CPA limit.
TEST_F(KernelTest, AShipKeepingStationRaisesNoAlarmHoweverClose) {
    ScopedClockOverride clock(100000);
    useCollisionLimits();
    ZelvoKernal& k = start();
    prepareInstrument(k);
    k.getVessel()->newSpeedAndCourse(10.0, 0.0);
    const double lonPerMile = 1.0 / (60.0 * std::cos(ArpaOwnShip.getLat() * std::numbers::pi / 180.0));
    k.getArpa()->handleSentence(target_test::classAReport(219000001, ArpaOwnShip.getLat(),
                                                          ArpaOwnShip.getLon() + 0.3 * lonPerMile, 10.0, 0.0));
    k.getArpa()->handleSentence(target_test::classAReport(219000002, ArpaOwnShip.getLat(),
                                                          ArpaOwnShip.getLon() - 0.7 * lonPerMile, 10.0, 0.0));
    clock.advance(600);
    k.singleStep();
    ArpaTarget* close = k.findArpaTarget(219000001);
    ArpaTarget* far = k.findArpaTarget(219000002);
    EXPECT_FALSE(close->isTCPAValid());
    EXPECT_NEAR(close->getCPA(), 0.3, 1e-3); // starboard
    EXPECT_FALSE(close->collisionAlarm);
    EXPECT_FALSE(far->isTCPAValid());
    EXPECT_NEAR(far->getCPA(), -0.7, 1e-3);  // port
    EXPECT_FALSE(far->collisionAlarm);
    for (const AlarmEntry& alarm : KernalSettings::getInstance()->getAlarms())
        EXPECT_NE(alarm.kind, AlarmKindCollision) << alarm.text;
}

// The GPS stops giving a course (RMC with a speed and no course): the approach is
// no longer steered by the last one. Without a heading the own ship is taken as
// at rest, so a ship at rest 2 nm ahead stays 2 nm off.
TEST_F(KernelTest, TheApproachIsNotSteeredByACourseTheGpsNoLongerGives) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareInstrument(k);
    // The heading the gyro kept from the last run steers nothing.
    GPS* gps = k.getActiveGPS();
    ASSERT_NE(gps, nullptr);
    gps->setPosType(GPS::PosTypeRMC);
    gps->handleSentence({"GPRMC", "120000", "A", "5500.000", "N", "01035.634", "E", "6.0", "000.0", "230394"});
    k.getArpa()->handleSentence(
        target_test::classAReport(219000001, ArpaOwnShip.getLat() + 2.0 / 60.0, ArpaOwnShip.getLon(), 0.0, 0.0));
    ArpaTarget* ship = k.findArpaTarget(219000001);
    ASSERT_NE(ship, nullptr);
    clock.advance(600);
    k.singleStep();
    EXPECT_NEAR(ship->getTCPA(), 2.0 / 6.0, 1e-3);

    gps->handleSentence({"GPRMC", "120001", "A", "5500.000", "N", "01035.634", "E", "6.0", "", "230394"});
    clock.advance(600);
    k.singleStep();
    EXPECT_FALSE(ship->isTCPAValid());
    EXPECT_NEAR(std::fabs(ship->getCPA()), 2.0, 1e-3);

    // A heading from the gyro steers it again: 6 kn on 000.
    ASSERT_NE(k.getGyro(), nullptr);
    k.getGyro()->setHeading(0.0);
    clock.advance(600);
    k.singleStep();
    EXPECT_NEAR(ship->getTCPA(), 2.0 / 6.0, 1e-3);
}
