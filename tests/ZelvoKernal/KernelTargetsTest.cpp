// The AIS watch-list alarm, renaming radar targets, AIS text messages and the
// places of the target details windows.
#include "KernelTestSupport.h"

#include "AISReceiver/ArpaTarget.h"
#include "GuiUtility/APIUtility.h"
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
    if (k.getVessel()) k.getVessel()->newPosition(ArpaOwnShip);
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
