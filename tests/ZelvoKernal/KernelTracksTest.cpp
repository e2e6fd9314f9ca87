// Recording the own ship's track, its set-up while recording, and how tracks
// are shown.
#include "KernelTestSupport.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Tracker/TrackingSetupDialog.h"
#include "Vessel/Vessel.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/DialogTesting.h"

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
    k.getVessel()->newPosition(GeoPos(56.0, 8.0));
    k.keyDown(VK_F1, 1, 0u);
    k.keyUp(VK_F1, 1, 0u);
    EXPECT_TRUE(k.hasOwnShipTracker());
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);
    k.keyDown(VK_F1, 1, 0u);
    k.keyUp(VK_F1, 1, 0u);
    EXPECT_FALSE(k.hasOwnShipTracker());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, OwnShipTrackSetUpWhileRecordingBeginsASecondLineOnOkOnly) {
    ZelvoKernal& k = start();
    const std::string map = makeActiveMap();
    ASSERT_FALSE(map.empty());
    KernalSettings::getInstance()->setPositionFilterDistance(1);
    k.getVessel()->newPosition(GeoPos(56.0, 8.0));
    k.cmStartOwnShipTrack();
    ASSERT_TRUE(k.hasOwnShipTracker());
    ASSERT_EQ(FastPlotDB::getFastLines(map).size(), 1u);

    ScriptedDialogs script;
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) { d.sendCommand(IDCANCEL, Notify::Clicked); });
    k.doCommandByString("cmd_OWNSHIP_TRACK_SETUP");
    EXPECT_EQ(FastPlotDB::getFastLines(map).size(), 1u);

    k.getVessel()->newPosition(GeoPos(56.1, 8.1));
    script.push(TrackingSetupDialog::IDD, [](Dialog& d) { d.sendCommand(IDOK, Notify::Clicked); });
    k.doCommandByString("cmd_OWNSHIP_TRACK_SETUP");
    ASSERT_EQ(script.runs().size(), 2u);
    const std::vector<std::int32_t> lines = FastPlotDB::getFastLines(map);
    ASSERT_EQ(lines.size(), 2u);
    const std::unique_ptr<FastLine> fresh = FastPlotDB::getFastLine(map, lines.back());
    ASSERT_NE(fresh, nullptr);
    ASSERT_GE(fresh->getNumberOfPoints(), 1);
    EXPECT_NEAR(fresh->getPointPos(0).getLat(), k.getVessel()->getPosition().getLat(), 1e-6);
    EXPECT_NEAR(fresh->getPointPos(0).getLon(), k.getVessel()->getPosition().getLon(), 1e-6);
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
