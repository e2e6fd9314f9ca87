// Recording the own ship's track and target tracks, their set-up while recording,
// and how tracks are shown.
#include "KernelTestSupport.h"

#include "../FastPlot/FileCallObserver.h"
#include "AISReceiver/Arpa.h"
#include "ComPort/ComPort.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotEditor/DrawToolboxDialog.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Panels/TrackTimerDialog.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackingSetupDialog.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/ReadOnlyFolder.h"

#include <QEvent>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <thread>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

std::string makeActiveMap() {
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    if (!map.empty()) FastPlotDB::setActiveMap(map);
    return map;
}

} // namespace

TEST_F(KernelTest, OwnShipTrackNeedsAnActiveMapAndF1StartsAndStopsIt) {
    ZelvoKernal& k = start();
    FastPlotDB::setActiveMap("");
    k.cmStartOwnShipTrack();
    EXPECT_FALSE(k.hasOwnShipTracker());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_OS_START_TRACKING_ERROR"));

    boxes.clear();
    const std::string map = makeActiveMap();
    ASSERT_FALSE(map.empty());
    k.getVessel()->getGPS()->setPosition(GeoPos(56.0, 8.0));
    k.keyDown(VK_F1, 1, 0u);
    k.keyUp(VK_F1, 1, 0u);
    EXPECT_TRUE(k.hasOwnShipTracker());
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
    k.keyDown(VK_F1, 1, 0u);
    k.keyUp(VK_F1, 1, 0u);
    EXPECT_FALSE(k.hasOwnShipTracker());
    EXPECT_EQ(boxes.count(), 0u);
}

// The chart's keys work whenever its main window is active: F1 typed while the
// menu bar holds the keyboard (a menu was left with Escape) still starts the track.
TEST_F(KernelTest, FOneStartsTheTrackWhileTheMenuBarHoldsTheKeyboard) {
    ZelvoKernal& k = start();
    ASSERT_FALSE(makeActiveMap().empty());
    k.getVessel()->getGPS()->setPosition(GeoPos(56.0, 8.0));
    ASSERT_EQ(frame.centralWidget(), k.getActiveMCW());
    QTest::keyClick(frame.menuBar(), Qt::Key_F1);
    EXPECT_TRUE(k.hasOwnShipTracker());
}

// However the track starts or ends (F1, the menu's command), the toolbox's record
// button shows it: it is lit or not, and it is painted again.
TEST_F(KernelTest, TheToolboxRecordButtonFollowsTheTrackWhateverStartsIt) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    ZelvoKernal& k = start();
    ASSERT_FALSE(makeActiveMap().empty());
    k.getVessel()->getGPS()->setPosition(GeoPos(56.0, 8.0));
    if (!k.getDrawToolbox()) {
        ASSERT_TRUE(k.doCommandByString("cmd_SHOW_DRAW_TOOLBOX"));
    }
    DrawToolboxDialog* toolbox = k.getDrawToolbox();
    ASSERT_NE(toolbox, nullptr);
    auto* record = toolbox->itemAs<ToolboxButton>(1053);
    ASSERT_NE(record, nullptr);
    processEvents();
    record->installEventFilter(&counter);
    const std::function<void()> starts[] = {
        [&] {
            k.keyDown(VK_F1, 1, 0u);
            k.keyUp(VK_F1, 1, 0u);
        },
        [&] { k.doCommandByString("cmd_START_OWNSHIP_TRACK"); },
    };
    for (const auto& toggle : starts) {
        for (const bool on : {true, false}) {
            const int before = counter.paints;
            toggle();
            processEvents();
            ASSERT_EQ(k.hasOwnShipTracker(), on);
            EXPECT_EQ(record->getColor(CButtonST::BTNST_COLOR_BK_OUT) == DrawToolboxDialog::LitColor, on) << on;
            EXPECT_GT(counter.paints, before) << "the button is painted again";
        }
    }
}

TEST_F(KernelTest, OwnShipTrackSetUpWhileRecordingBeginsASecondLineOnOkOnly) {
    ZelvoKernal& k = start();
    const std::string map = makeActiveMap();
    ASSERT_FALSE(map.empty());
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    k.getVessel()->getGPS()->setPosition(GeoPos(56.0, 8.0));
    k.cmStartOwnShipTrack();
    ASSERT_TRUE(k.hasOwnShipTracker());
    ASSERT_EQ(FastPlotDB::getFastLines(map).size(), 1u);

    ScriptedDialogs script;
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) { d.sendCommand(IDCANCEL, Notify::Clicked); });
    k.doCommandByString("cmd_OWNSHIP_TRACK_SETUP");
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);

    k.getVessel()->getGPS()->setPosition(GeoPos(56.1, 8.1));
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) { d.sendCommand(IDOK, Notify::Clicked); });
    k.doCommandByString("cmd_OWNSHIP_TRACK_SETUP");
    ASSERT_EQ(script.runs().size(), 2u);
    const std::vector<std::int32_t> lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), 2u);
    const std::unique_ptr<FastLine> fresh = FastPlotDB::getFastLine(map, lines.back());
    ASSERT_NE(fresh, nullptr);
    ASSERT_GE(fresh->getNumberOfPoints(), 1);
    EXPECT_NEAR(fresh->getPointPos(0).getLat(), k.getVessel()->getOwnPosition().lastKnown().getLat(), 1e-6);
    EXPECT_NEAR(fresh->getPointPos(0).getLon(), k.getVessel()->getOwnPosition().lastKnown().getLon(), 1e-6);
    EXPECT_TRUE(k.hasOwnShipTracker());
}

TEST_F(KernelTest, TrackDisplayCommandsAndTrackPointMovingAsksOnlyToAllow) {
    ZelvoKernal& k = start();
    const std::pair<const char*, int> modes[] = {
        {"cmd_TRACK_COLOR_BY_SPEED", 1}, {"cmd_TRACK_COLOR_BY_SOUNDING", 2}, {"cmd_TRACK_COLOR_NORMAL", 0}};
    for (const auto& [command, mode] : modes) {
        ASSERT_TRUE(k.doCommandByString(command));
        EXPECT_EQ(UserPlotSettings::getTrackColorMode(), mode) << command;
    }
    const std::pair<const char*, int> units[] = {
        {"cmd_DEPTHMODE_FEET", 1}, {"cmd_DEPTHMODE_FATHOMS", 2}, {"cmd_DEPTHMODE_METERS", 0}};
    for (const auto& [command, unit] : units) {
        ASSERT_TRUE(k.doCommandByString(command));
        EXPECT_EQ(UserPlotSettings::getDepthDisplayUnit(), unit) << command;
    }

    UserPlotSettings::setAllowMovingTrackPoints(false);
    boxes.push(IDNO);
    k.cmAllowTrackPointMoving();
    EXPECT_FALSE(UserPlotSettings::getAllowMovingTrackPoints());
    boxes.push(IDYES);
    k.cmAllowTrackPointMoving();
    EXPECT_TRUE(UserPlotSettings::getAllowMovingTrackPoints());
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Advarsel");
    k.cmAllowTrackPointMoving();
    EXPECT_FALSE(UserPlotSettings::getAllowMovingTrackPoints());
    EXPECT_EQ(boxes.count(), 2u);  // switching off never asks
}

// --- target tracks ------------------------------------------------------------------------------------

namespace {

const GeoPos TargetsOwnShip(55.0, 10.5);

// The own ship placed and every target kept whatever its distance.
void prepareTargets(ZelvoKernal& k, bool autoTrack) {
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(autoTrack);
    k.getVessel()->getGPS()->setPosition(TargetsOwnShip);
    k.getArpa()->newPosition(TargetsOwnShip);
}

// An AIS ship this many nautical miles north of the own ship.
void aisShipAt(ZelvoKernal& k, int mmsi, double miles) {
    k.getArpa()->handleSentence(
        target_test::classAReport(mmsi, TargetsOwnShip.getLat() + miles / 60.0, TargetsOwnShip.getLon(), 0, 0));
}

std::string makeArpaMap() {
    const std::string map = FastPlotDB::createNewMap("Targets", 0);
    if (!map.empty()) FastPlotDB::setARPAMap(map);
    return map;
}

} // namespace

TEST_F(KernelTest, TargetTracksStartSilentlyForTheInstrumentAndWithTheirBoxesForTheNavigator) {
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    FastPlotDB::setARPAMap("");

    // No ARPA map: a new target of the instrument gets its recorder, which
    // waits for a map, and nothing is said; the navigator is asked to choose
    // a map first.
    aisShipAt(k, 219000001, 1.0);
    ASSERT_NE(k.findArpaTarget(219000001), nullptr);
    EXPECT_NE(k.findArpaTargetTracker(219000001), nullptr);
    EXPECT_EQ(boxes.count(), 0u);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    aisShipAt(k, 219000009, 1.0);
    ASSERT_EQ(k.findArpaTargetTracker(219000009), nullptr);
    k.cmStartArpaTargetTrack(219000009, true);
    EXPECT_EQ(k.findArpaTargetTracker(219000009), nullptr);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, LanguageManager::getStr("str_KERNAL_ARPA_START_TRACKING_ERROR"));
    KernalSettings::getInstance()->setArpaTargetAutoTrack(true);

    // With the map a new target is recorded, silently.
    boxes.clear();
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    aisShipAt(k, 219000002, 1.0);
    ASSERT_NE(k.findArpaTargetTracker(219000002), nullptr);
    EXPECT_EQ(boxes.count(), 0u);

    // A target the instrument does not hold: a box only when asked interactively.
    k.cmStartArpaTargetTrack(4711, false);
    EXPECT_EQ(boxes.count(), 0u);
    k.cmStartArpaTargetTrack(4711, true);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "arpaTarget eksisterer ikke?");
    EXPECT_EQ(boxes.boxes()[0].caption, "fejl");
    EXPECT_EQ(k.findArpaTargetTracker(4711), nullptr);

    // A target recorded already: nothing, not even a box.
    ArpaTargetTracker* running = k.findArpaTargetTracker(219000002);
    k.cmStartArpaTargetTrack(219000002, true);
    EXPECT_EQ(k.findArpaTargetTracker(219000002), running);
    EXPECT_EQ(boxes.count(), 1u);

    k.cmStopArpaTargetTrack(219000002);
    EXPECT_EQ(k.findArpaTargetTracker(219000002), nullptr);
}

// A recorder that is not ended when its target goes is left without a target:
// its track file would stay open in the map until the program ends.
TEST_F(KernelTest, TargetRecordersEndWithoutAnArpaMapAndWhenThePortsAreMadeAnew) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    const std::string trackFile = FastPlotDB::getArpaTrackFilePath(map, 219000003);
    aisShipAt(k, 219000003, 1.0);
    clock.advance(20000);
    aisShipAt(k, 219000003, 1.5);
    ASSERT_NE(k.findArpaTargetTracker(219000003), nullptr);
    ASSERT_TRUE(std::filesystem::exists(trackFile));

    // Stopped while no ARPA map is chosen: the track ends in its own map.
    FastPlotDB::setARPAMap("");
    k.cmStopArpaTargetTrack(219000003);
    EXPECT_EQ(k.findArpaTargetTracker(219000003), nullptr);
    EXPECT_FALSE(std::filesystem::exists(trackFile));
    ASSERT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
    EXPECT_EQ(FastPlotDB::getFastLine(map, FastPlotDB::getFastLines(map)[0])->getNumberOfPoints(), 2);

    // The ports and instruments made anew: the old targets go, their tracks end.
    FastPlotDB::setARPAMap(map);
    const std::string secondFile = FastPlotDB::getArpaTrackFilePath(map, 219000004);
    aisShipAt(k, 219000004, 2.0);
    clock.advance(20000);
    aisShipAt(k, 219000004, 2.5);
    ASSERT_NE(k.findArpaTargetTracker(219000004), nullptr);
    ASSERT_TRUE(std::filesystem::exists(secondFile));
    k.recreateCommPortsAndInstruments();
    EXPECT_EQ(k.findArpaTarget(219000004), nullptr);
    EXPECT_EQ(k.findArpaTargetTracker(219000004), nullptr);
    EXPECT_EQ(k.findArpaTargetTracker(-1), nullptr) << "a recorder left without its target";
    EXPECT_FALSE(std::filesystem::exists(secondFile));
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 2u);
}

// The ARPA and AIS rows of the port assignment may name one port (a multiplexer
// that carries the radar's and the transponder's sentences). Each report then
// still gives its target's track one point, whatever least time and distance
// the settings store gives the recorders.
TEST_F(KernelTest, ATargetsTrackTakesOnePointAReportWhenItsRadarAndAisShareAPort) {
    constexpr int Mmsi = 219000005;
    constexpr int Reports = 5;
    writeRegistryInt(ArpaTrackerRegistryKey, "seconds", 0);
    writeRegistryInt(ArpaTrackerRegistryKey, "fathoms", 0);
    writeRegistryInt(ArpaRegistryKey, "com port no", ComPortSettings::SimulatedPortNo);
    writeRegistryInt(ArpaRegistryKey, "com port2 no", ComPortSettings::SimulatedPortNo);
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    ASSERT_EQ(k.getOpenComPorts().size(), 1u);
    ComPort* port = k.getOpenComPorts().front();

    for (int i = 0; i < Reports; ++i) {
        port->notifyInstruments(joinStrings(
            target_test::classAReport(Mmsi, TargetsOwnShip.getLat() + (1.0 + 0.1 * i) / 60.0, TargetsOwnShip.getLon(), 6, 0),
            ','));
        clock.advance(1000);
    }
    const ArpaTargetTracker* tracker = k.findArpaTargetTracker(Mmsi);
    ASSERT_NE(tracker, nullptr);
    ASSERT_TRUE(std::filesystem::exists(FastPlotDB::getArpaTrackFilePath(map, Mmsi)));
    const std::unique_ptr<FastLine> track = FastPlotDB::getFastLine(map, tracker->getLineId());
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->getNumberOfPoints(), Reports);
    for (int i = 1; i < Reports; ++i) EXPECT_GT(track->getPointPos(i).getLat(), track->getPointPos(i - 1).getLat()) << i;
}

// Targets coming into range start their tracks with the pen the tracks have
// already: nothing is synced on the GUI thread, the store's own thread puts the
// new track files on the disk.
TEST_F(KernelTest, NewTargetTracksAreSyncedOffTheGuiThread) {
    constexpr int Targets = 20;
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    fastplot_test::FileCallObserver::startRecording();
    for (const double miles : {1.0, 1.5}) {
        for (int i = 0; i < Targets; ++i) aisShipAt(k, 219200000 + i, miles + i * 0.01);
        clock.advance(20000);
    }
    FastPlotDB::syncTrackFiles(true);
    fastplot_test::FileCallObserver::stopRecording();
    EXPECT_EQ(fastplot_test::FileCallObserver::syncCountOn(std::this_thread::get_id()), 0);
    const std::vector<std::string> tracks = FastPlotDB::getTrackFilePaths(map);
    ASSERT_EQ(tracks.size(), static_cast<std::size_t>(Targets));
    for (const std::string& track : tracks) EXPECT_TRUE(fastplot_test::FileCallObserver::syncedAsItIs(track)) << track;
}

// A harbour full of tracked targets going at once: the program's close, the
// ports made anew (OK in the port assignment or a port's set-up), the receiver
// silent for the targets' time-out. Their tracks end together, with one sync of the map's lines file and a
// few opens of it rather than some of each per target; every point arrives there,
// once, and what the chart shows of the finished tracks is painted on it.
struct HarbourEnding {
    const char* name;
    void (*end)(std::unique_ptr<ZelvoKernal>& kernel, ScopedClockOverride& clock);
    // The chart stays to show the finished tracks.
    bool chartStays;
};

class HarbourTracksTest : public KernelTest, public testing::WithParamInterface<HarbourEnding> {};

TEST_P(HarbourTracksTest, EndWithOneSyncOfTheLinesFile) {
    constexpr int Targets = 60;
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    StaticMovingObjectSettings::getInstance()->setAisTimeout(600);
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    // The targets sail north-east in a row (a line of no width in longitude is
    // never painted: its bounding box meets nothing).
    for (const double miles : {1.0, 1.5}) {
        for (int i = 0; i < Targets; ++i)
            k.getArpa()->handleSentence(target_test::classAReport(
                219100000 + i, TargetsOwnShip.getLat() + miles / 60.0,
                TargetsOwnShip.getLon() + (i - Targets / 2) * 0.002 + miles / 60.0, 0, 0));
        clock.advance(20000);
    }
    ASSERT_EQ(FastPlotDB::getTrackFilePaths(map).size(), static_cast<std::size_t>(Targets));
    FastPlotDB::syncTrackFiles(true);
    const std::filesystem::path lines = FastPlotDB::getLinesFilePath(map);
    // The chart on the targets, its image made by the first paint; halfway along
    // each track nothing of it is painted there yet.
    MCW* chart = k.getActiveMCW();
    ASSERT_NE(chart, nullptr);
    k.setMapCentre(k.findArpaTarget(219100000 + Targets / 2)->getPosition());
    chart->grab();
    std::vector<QPoint> halfways;
    for (int i = 0; i < Targets; ++i) {
        const std::unique_ptr<FastLine> track =
            FastPlotDB::getFastLine(map, k.findArpaTargetTracker(219100000 + i)->getLineId());
        ASSERT_TRUE(track && track->getNumberOfPoints() == 2);
        halfways.push_back((chart->geo2Client(track->getPointPos(0)) + chart->geo2Client(track->getPointPos(1))) / 2);
    }
    const QImage before = chart->getChartBitmap().copy();

    fastplot_test::FileCallObserver::startRecording();
    GetParam().end(kernel, clock);
    fastplot_test::FileCallObserver::stopRecording();
    EXPECT_EQ(fastplot_test::FileCallObserver::syncCountOf(lines), 1);
    EXPECT_LE(fastplot_test::FileCallObserver::openCount(
                  [&](const std::string& path) { return std::filesystem::path(path) == lines; }),
              4);
    EXPECT_TRUE(FastPlotDB::getTrackFilePaths(map).empty());
    const std::vector<std::int32_t> ids = FastPlotDB::getFastLines(map);
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(Targets));
    for (const std::int32_t id : ids) EXPECT_EQ(FastPlotDB::getFastLine(map, id)->getNumberOfPoints(), 2) << id;

    if (!GetParam().chartStays) return;
    const QImage after = chart->getChartBitmap();
    int painted = 0;
    for (const QPoint& halfway : halfways) {
        bool changed = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = halfway + QPoint(dx, dy);
                changed = changed || (after.valid(p) && after.pixel(p) != before.pixel(p));
            }
        painted += changed;
    }
    EXPECT_EQ(painted, Targets) << "tracks painted on the chart";
}

INSTANTIATE_TEST_SUITE_P(
    KernelTest, HarbourTracksTest,
    testing::Values(
        HarbourEnding{"TheClose", [](std::unique_ptr<ZelvoKernal>& kernel, ScopedClockOverride&) { kernel.reset(); }, false},
        HarbourEnding{"ThePortsMadeAnew",
                      [](std::unique_ptr<ZelvoKernal>& kernel, ScopedClockOverride&) {
                          kernel->recreateCommPortsAndInstruments();
                          EXPECT_EQ(kernel->findArpaTarget(219100000), nullptr);
                          EXPECT_EQ(kernel->findArpaTargetTracker(219100000), nullptr);
                      },
                      true},
        HarbourEnding{"TheReceiverSilent",
                      [](std::unique_ptr<ZelvoKernal>& kernel, ScopedClockOverride& clock) {
                          clock.advance(600 * 1000);
                          kernel->getArpa()->removeExpiredTargets();
                          EXPECT_EQ(kernel->findArpaTarget(219100000), nullptr);
                          EXPECT_EQ(kernel->findArpaTargetTracker(219100000), nullptr);
                      },
                      true}),
    [](const testing::TestParamInfo<HarbourEnding>& info) { return std::string(info.param.name); });

TEST_F(KernelTest, TargetTrackSetUpWhileRecordingBeginsASecondLineWhereTheFirstEndedOnOkOnly) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, false);
    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    const int mmsi = 219000005;
    aisShipAt(k, mmsi, 1.0);
    k.cmStartArpaTargetTrack(mmsi, true);
    ASSERT_NE(k.findArpaTargetTracker(mmsi), nullptr);
    for (const double miles : {1.5, 2.0}) {
        clock.advance(20000);
        aisShipAt(k, mmsi, miles);
    }
    std::vector<std::int32_t> lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), 1u);
    const std::unique_ptr<FastLine> old = FastPlotDB::getFastLine(map, lines[0]);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->getNumberOfPoints(), 2);
    const GeoPos oldEnd = old->getPointPos(1);

    ScriptedDialogs script;
    ArpaTargetTracker* running = k.findArpaTargetTracker(mmsi);
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) { d.sendCommand(IDCANCEL, Notify::Clicked); });
    k.cmArpaTrackSetup(mmsi);
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
    EXPECT_EQ(k.findArpaTargetTracker(mmsi), running) << "Cancel leaves the recorder alone";

    std::string title;
    script.push(TrackingSetupDialog::IDD, [&](Dialog& d) {
        title = d.caption();
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.cmArpaTrackSetup(mmsi);
    ASSERT_EQ(script.runs().size(), 2u);
    EXPECT_NE(title.find(std::to_string(mmsi)), std::string::npos) << title;
    lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), 2u);
    const std::unique_ptr<FastLine> fresh = FastPlotDB::getFastLine(map, lines.back());
    ASSERT_NE(fresh, nullptr);
    ASSERT_GE(fresh->getNumberOfPoints(), 1);
    EXPECT_NEAR(fresh->getPointPos(0).getLat(), oldEnd.getLat(), 1e-6);
    EXPECT_NEAR(fresh->getPointPos(0).getLon(), oldEnd.getLon(), 1e-6);
    EXPECT_NE(k.findArpaTargetTracker(mmsi), nullptr);
}

// A target tracked on its own while no ARPA map is chosen waits for one: set up
// in the meantime, it takes the new settings without a word and goes on
// waiting, and its track begins in the map chosen next.
TEST_F(KernelTest, ATargetWaitingForAnArpaMapTakesItsNewTrackSettingsAndKeepsWaiting) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    prepareTargets(k, true);
    FastPlotDB::setARPAMap("");
    const int mmsi = 219000006;
    aisShipAt(k, mmsi, 1.0);
    ArpaTargetTracker* waiting = k.findArpaTargetTracker(mmsi);
    ASSERT_NE(waiting, nullptr);

    // A least time of 30 s, the sixth choice.
    ScriptedDialogs script;
    script.push(TrackingSetupDialog::IDD, [&](Dialog& d) {
        lists::setCurSel(d.item(TrackingSetupDialog::IDC_MINTIME), 5);
        d.sendCommand(TrackingSetupDialog::IDC_MINTIME, Notify::SelChange);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    k.cmArpaTrackSetup(mmsi);
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_EQ(k.findArpaTargetTracker(mmsi), waiting) << "still recorded";
    EXPECT_EQ(waiting->getLineSettings().getSeconds(), 30);

    const std::string map = makeArpaMap();
    ASSERT_FALSE(map.empty());
    clock.advance(20000);
    aisShipAt(k, mmsi, 1.5);
    EXPECT_NE(waiting->getLineId(), -1);
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
}

// A map folder that cannot be written (a memory card the system made read-only
// after an error): the own-ship track is not recorded meanwhile, and the track
// timer does not show it as recorded. It counts from when the track reached
// the map, and a gap in the recording does not end the track.
TEST_F(KernelTest, TheTrackTimerCountsOnlyWhileTheTrackIsRecorded) {
    ScopedClockOverride clock(1000);
    ZelvoKernal& k = start();
    const std::string map = makeActiveMap();
    ASSERT_FALSE(map.empty());
    zelvo::test::ReadOnlyFolder readOnly(std::filesystem::path(FastPlotDB::getBaseFolder()) / map);
    if (!readOnly.ok()) GTEST_SKIP() << readOnly.error();
    forgetDiskFullNotices();
    if (!k.getPanel(KernelPanel::TrackTimer)) k.cmShowTrackTimerDialog();
    auto* timer = dynamic_cast<TrackTimerDialog*>(k.getPanel(KernelPanel::TrackTimer));
    ASSERT_NE(timer, nullptr);
    const GeoPos at = k.getVessel()->getOwnPosition().lastKnown();
    double latitude = at.getLat();
    k.cmStartOwnShipTrack();
    ASSERT_TRUE(k.hasOwnShipTracker());
    // The ship sails on past the recorder's least time and distance, and the kernel steps.
    const auto sail = [&] {
        clock.advance(11000);
        latitude += 0.002;
        k.getVessel()->getGPS()->setPosition(GeoPos(latitude, at.getLon()));
        k.singleStep();
        return timer->getElapsedSeconds();
    };
    EXPECT_EQ(sail(), 0.0) << "no track in the map";
    EXPECT_EQ(sail(), 0.0) << "no track in the map";
    EXPECT_EQ(takeWriteFailedNotices().size(), 1u);

    ASSERT_TRUE(readOnly.makeWritable());
    EXPECT_EQ(sail(), 0.0) << "the track has just reached the map";
    EXPECT_EQ(sail(), 11.0);
    ASSERT_TRUE(readOnly.makeReadOnly());
    EXPECT_EQ(sail(), 0.0) << "the point was not stored";
    ASSERT_TRUE(readOnly.makeWritable());
    EXPECT_EQ(sail(), 33.0);
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u) << "one track, with a gap";
    forgetDiskFullNotices();
}
