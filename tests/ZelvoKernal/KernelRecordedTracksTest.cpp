// What the track recorders leave in the map files, read back by a store started
// anew: every point fed across a change of the active or the ARPA map made in
// the user-map manager while it stays open, the ARPA map taken away and given
// back in later sessions, a rename with many targets, the own track only from
// fixes, and radar targets placed only from where the own ship stood when the
// radar reported.
#include "KernelTestSupport.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TargetWindows/TargetWindowsTestSupport.h"
#include "UserMapDialog/UserMapDialog.h"
#include "UserMapDialog/UserMapListCtrl.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "Vessel/TrackLineSettings.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"
#include "platform/KeyCodes.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/ListClicks.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kerneltest;
using namespace zelvo::platform;

namespace {

// The points of the map's lines of the type, as the store reads them from the
// map's files after a restart, in the order of the lines and their points.
std::vector<GeoPos> storedTrackPoints(const std::string& map, std::int32_t lineType) {
    std::vector<GeoPos> points;
    for (const std::int32_t id : FastPlotDB::getFastLines(map)) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id);
        if (!line || line->getLineType() != lineType) continue;
        for (int i = 0; i < line->getNumberOfPoints(); ++i) points.push_back(line->getPointPos(i));
    }
    return points;
}

// The same points, whatever the order: each is fed once, so equal lists are
// the fed points stored once each.
void expectSamePoints(std::vector<GeoPos> stored, std::vector<GeoPos> fed, const std::string& what) {
    const auto byPlace = [](const GeoPos& a, const GeoPos& b) {
        return a.getLat() != b.getLat() ? a.getLat() < b.getLat() : a.getLon() < b.getLon();
    };
    std::sort(stored.begin(), stored.end(), byPlace);
    std::sort(fed.begin(), fed.end(), byPlace);
    ASSERT_EQ(stored.size(), fed.size()) << what;
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_NEAR(stored[i].getLat(), fed[i].getLat(), 2e-6) << what << " point " << i;
        EXPECT_NEAR(stored[i].getLon(), fed[i].getLon(), 2e-6) << what << " point " << i;
    }
}

// Starts the store anew on its folder: what it reads then is what the map
// files hold.
void reopenStore(const std::string& baseFolder) {
    ASSERT_FALSE(baseFolder.empty());
    FastPlotDB::release();
    setFastPlotPath(baseFolder);
    FastPlotDB::getInstance();
}

// Every report a point, whatever the least time and distance would thin.
void recordEveryPoint() {
    for (const char* key : {FastPlotDB::ownShipTrackerKey, ArpaTrackerRegistryKey}) {
        writeRegistryInt(key, "seconds", 0);
        writeRegistryInt(key, "fathoms", 0);
    }
}

// Every target tracked and each report a point, the store on its folder as the
// program starts it, and a new map as the ARPA map; its name.
std::string recordTargetsInto(const std::string& name) {
    recordEveryPoint();
    FastPlotDB::getInstance();
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(true);
    const std::string map = FastPlotDB::createNewMap(name, 0);
    FastPlotDB::setARPAMap(map);
    return map;
}

// The own ship's fix as the GPS gives it.
void fixAt(ZelvoKernal& k, const GeoPos& position) {
    ASSERT_NE(k.getVessel(), nullptr);
    ASSERT_NE(k.getVessel()->getGPS(), nullptr);
    k.getVessel()->getGPS()->setPosition(position);
}

// The row of the map in the manager's list; -1 when it is not listed.
int rowOf(UserMapListCtrl& list, const std::string& name) {
    for (int r = 0; r < list.getItemCount(); ++r)
        if (list.getItemText(r, UserMapListCtrl::ColName) == name) return r;
    return -1;
}

// One session of the user-map manager, opened by its command: the action works
// in it, then it is closed with OK. Dialogs the action opens take the further
// actions, in turn.
void inUserMapManager(ZelvoKernal& k, const std::function<void(UserMapDialog&, UserMapListCtrl&)>& action,
                      const std::vector<ScriptedDialogs::Action>& further = {}) {
    ScriptedDialogs script;
    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        auto& dialog = static_cast<UserMapDialog&>(d);
        action(dialog, *dialog.list());
        d.sendCommand(IDOK, Notify::Clicked);
    });
    for (const ScriptedDialogs::Action& next : further) script.push(next);
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    EXPECT_EQ(script.runs().size(), 1 + further.size());
}

// Selects the map's row alone.
void selectMap(UserMapListCtrl& list, const std::string& name) {
    for (int r = 0; r < list.getItemCount(); ++r) list.setItemSelected(r, r == rowOf(list, name));
}

// --- a map change with the manager open ------------------------------------------------------------

struct MapChange {
    const char* name;
    int column;   // the list's column clicked: UserMapListCtrl::ColActive or ColArpa
    bool active;  // the active map changes, else the ARPA map
};

class MapChangeTracksTest : public KernelTest, public testing::WithParamInterface<MapChange> {};

constexpr int Targets = 3;
constexpr int StepsBefore = 3;     // before the manager opens
constexpr int StepsOpenBefore = 2; // in the manager, before the click
constexpr int StepsOpenAfter = 5;  // in the manager, after the click
constexpr int StepsAfter = 3;      // after the manager closed

// The own ship sails north, each target north of it a little further on.
GeoPos ownShipAt(int step) { return GeoPos(55.0 + 0.001 * step, 10.5); }
GeoPos targetAt(int target, int step) { return GeoPos(55.02 + 0.1 * target + 0.001 * step, 10.51 + 0.002 * target); }
int mmsiOf(int target) { return 219300000 + target; }

TEST_P(MapChangeTracksTest, EveryPointAfterTheChangeGoesIntoTheNewMapAndTheDiskIsNotBlamed) {
    recordEveryPoint();
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    // The store on its folder, as the program starts it.
    FastPlotDB::getInstance();
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(true);
    const std::string ownFirst = FastPlotDB::createNewMap("Own1", 0);
    const std::string ownSecond = FastPlotDB::createNewMap("Own2", 0);
    const std::string arpaFirst = FastPlotDB::createNewMap("Test1", 0);
    const std::string arpaSecond = FastPlotDB::createNewMap("Test2", 0);
    FastPlotDB::setActiveMap(ownFirst);
    FastPlotDB::setARPAMap(arpaFirst);
    forgetDiskFullNotices();

    std::vector<GeoPos> ownFed;
    std::vector<GeoPos> targetsFed;
    int step = 0;
    const auto feed = [&](int steps) {
        for (int i = 0; i < steps; ++i, ++step) {
            fixAt(k, ownShipAt(step));
            ownFed.push_back(ownShipAt(step));
            for (int t = 0; t < Targets; ++t) {
                const GeoPos at = targetAt(t, step);
                k.getArpa()->handleSentence(target_test::classAReport(mmsiOf(t), at.getLat(), at.getLon(), 6, 0));
                targetsFed.push_back(at);
            }
            clock.advance(1000);
        }
    };
    // The ship is where the test puts it, as when its position is set by hand.
    k.getVessel()->clearPositionFilter();
    fixAt(k, ownShipAt(-1));
    k.cmStartOwnShipTrack();
    ASSERT_TRUE(k.hasOwnShipTracker());
    ownFed.push_back(ownShipAt(-1));
    feed(StepsBefore);

    std::size_t ownFedAtClick = 0;
    std::size_t targetsFedAtClick = 0;
    ScriptedDialogs script;
    script.push(UserMapDialog::IDD, [&](Dialog& d) {
        UserMapListCtrl& list = *static_cast<UserMapDialog&>(d).list();
        feed(StepsOpenBefore);
        const int row = rowOf(list, GetParam().active ? ownSecond : arpaSecond);
        ASSERT_NE(row, -1);
        boxes.push(IDYES);
        zelvo::test::clickListCell(list, row, GetParam().column);
        ownFedAtClick = ownFed.size();
        targetsFedAtClick = targetsFed.size();
        feed(StepsOpenAfter);
        d.sendCommand(IDOK, Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_USERMAP_SETUP"));
    ASSERT_EQ(script.runs().size(), 1u);
    std::string changed;
    GetParam().active ? FastPlotDB::getActiveMap(changed) : FastPlotDB::getARPAMap(changed);
    ASSERT_EQ(changed, GetParam().active ? ownSecond : arpaSecond);
    feed(StepsAfter);

    // Only the question was asked; nothing was told of the disk.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(takeWriteFailedNotices().empty());
    EXPECT_TRUE(takeDiskFullNotices().empty());

    // The tracks end with the program.
    const std::string base = FastPlotDB::getBaseFolder();
    stop();
    reopenStore(base);
    for (const std::string& map : {ownFirst, ownSecond, arpaFirst, arpaSecond})
        EXPECT_TRUE(FastPlotDB::getTrackFilePaths(map).empty()) << map;

    const auto before = [](const std::vector<GeoPos>& fed, std::size_t n) {
        return std::vector<GeoPos>(fed.begin(), fed.begin() + static_cast<std::ptrdiff_t>(n));
    };
    const auto after = [](const std::vector<GeoPos>& fed, std::size_t n) {
        return std::vector<GeoPos>(fed.begin() + static_cast<std::ptrdiff_t>(n), fed.end());
    };
    if (GetParam().active) {
        expectSamePoints(storedTrackPoints(ownFirst, LINE_TYPE_TRACK), before(ownFed, ownFedAtClick), "own ship, old map");
        expectSamePoints(storedTrackPoints(ownSecond, LINE_TYPE_TRACK), after(ownFed, ownFedAtClick), "own ship, new map");
        expectSamePoints(storedTrackPoints(arpaFirst, LINE_TYPE_AIS_TRACK), targetsFed, "targets, unchanged map");
    } else {
        expectSamePoints(storedTrackPoints(arpaFirst, LINE_TYPE_AIS_TRACK), before(targetsFed, targetsFedAtClick),
                         "targets, old map");
        expectSamePoints(storedTrackPoints(arpaSecond, LINE_TYPE_AIS_TRACK), after(targetsFed, targetsFedAtClick),
                         "targets, new map");
        expectSamePoints(storedTrackPoints(ownFirst, LINE_TYPE_TRACK), ownFed, "own ship, unchanged map");
    }
    // One track a recorder in each map it recorded into.
    const std::string oldMap = GetParam().active ? ownFirst : arpaFirst;
    const std::string newMap = GetParam().active ? ownSecond : arpaSecond;
    const std::size_t recorders = GetParam().active ? 1u : static_cast<std::size_t>(Targets);
    EXPECT_EQ(FastPlotDB::getFastLines(oldMap).size(), recorders);
    EXPECT_EQ(FastPlotDB::getFastLines(newMap).size(), recorders);
}

INSTANTIATE_TEST_SUITE_P(KernelTest, MapChangeTracksTest,
                         testing::Values(MapChange{"ActiveMap", UserMapListCtrl::ColActive, true},
                                         MapChange{"ArpaMap", UserMapListCtrl::ColArpa, false}),
                         [](const testing::TestParamInfo<MapChange>& info) { return std::string(info.param.name); });

// --- the ARPA map chosen again ----------------------------------------------------------------------------

// However the ARPA map comes to be chosen again, in a later session of the
// manager than the one that took it away, every target whose track is being
// recorded (by auto track here) is recorded into it from its next report:
// those seen before, and those first seen while there was no ARPA map.
struct ArpaMapAgain {
    const char* name;
    bool deleted;    // the recorded map deleted in the first session, another chosen in the second
    bool newcomers;  // targets first seen between the sessions
};

class ArpaMapAgainTest : public KernelTest, public testing::WithParamInterface<ArpaMapAgain> {};

TEST_P(ArpaMapAgainTest, EveryTrackedTargetIsRecordedIntoItFromItsNextReport) {
    constexpr int Seen = 6;
    constexpr int Newcomers = 3;
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    const std::string first = recordTargetsInto("Test1");
    const std::string second = FastPlotDB::createNewMap("Test2", 0);

    std::vector<GeoPos> recorded; // the reports that are to be in the map chosen last
    int step = 0;
    int targets = Seen;
    const auto feed = [&](int steps, bool stored) {
        for (int i = 0; i < steps; ++i, ++step) {
            for (int t = 0; t < targets; ++t) {
                const GeoPos at = targetAt(t, step);
                k.getArpa()->handleSentence(target_test::classAReport(mmsiOf(t), at.getLat(), at.getLon(), 6, 0));
                if (stored) recorded.push_back(at);
            }
            clock.advance(1000);
        }
    };
    feed(3, !GetParam().deleted);

    // The first session takes the ARPA map away: deleted, or its mark cleared.
    inUserMapManager(k, [&](UserMapDialog& dialog, UserMapListCtrl& list) {
        if (GetParam().deleted) {
            selectMap(list, first);
            boxes.push(IDYES);
            dialog.sendCommand(UserMapDialog::IDC_DELETE, Notify::Clicked);
        } else {
            zelvo::test::clickListCell(list, rowOf(list, first), UserMapListCtrl::ColArpa);
        }
    });
    std::string arpa = "x";
    FastPlotDB::getARPAMap(arpa);
    ASSERT_EQ(arpa, "");
    if (GetParam().newcomers) targets += Newcomers;
    feed(3, false);

    // A later session gives one back.
    const std::string chosen = GetParam().deleted ? second : first;
    inUserMapManager(k, [&](UserMapDialog&, UserMapListCtrl& list) {
        zelvo::test::clickListCell(list, rowOf(list, chosen), UserMapListCtrl::ColArpa);
    });
    FastPlotDB::getARPAMap(arpa);
    ASSERT_EQ(arpa, chosen);
    feed(4, true);
    EXPECT_TRUE(takeWriteFailedNotices().empty());
    EXPECT_TRUE(takeDiskFullNotices().empty());

    const std::string base = FastPlotDB::getBaseFolder();
    stop();
    reopenStore(base);
    expectSamePoints(storedTrackPoints(chosen, LINE_TYPE_AIS_TRACK), recorded, "the ARPA map chosen again");
}

INSTANTIATE_TEST_SUITE_P(KernelTest, ArpaMapAgainTest,
                         testing::Values(ArpaMapAgain{"TakenAwayAndGivenBack", false, false},
                                         ArpaMapAgain{"DeletedAndAnotherChosen", true, false},
                                         ArpaMapAgain{"TargetsFirstSeenWithoutAMap", false, true}),
                         [](const testing::TestParamInfo<ArpaMapAgain>& info) { return std::string(info.param.name); });

// --- a rename with many targets ----------------------------------------------------------------------------

// The ARPA map renamed in the manager while many targets are recorded into it,
// reports coming in before, while it is open and after: every report is in
// the renamed map, each target's track whole, one line.
TEST_F(KernelTest, ARenameWithManyRecordedTargetsKeepsEveryPointAndEachTrackWhole) {
    constexpr int Many = 150;
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    const std::string map = recordTargetsInto("Havn");

    std::vector<GeoPos> fed;
    int step = 0;
    const auto feed = [&](int steps) {
        for (int i = 0; i < steps; ++i, ++step) {
            for (int t = 0; t < Many; ++t) {
                const GeoPos at(54.0 + 0.01 * (t % 30) + 0.0002 * step, 10.0 + 0.01 * (t / 30));
                k.getArpa()->handleSentence(target_test::classAReport(mmsiOf(t), at.getLat(), at.getLon(), 6, 0));
                fed.push_back(at);
            }
            clock.advance(1000);
        }
    };
    feed(2);
    inUserMapManager(
        k,
        [&](UserMapDialog& dialog, UserMapListCtrl& list) {
            feed(1);
            selectMap(list, map);
            dialog.sendCommand(UserMapDialog::IDC_RENAME, Notify::Clicked);
            feed(2);
        },
        {[](Dialog& input) {
            ASSERT_EQ(input.templateId(), SimpleInputDialog::IDD);
            input.setItemText(SimpleInputDialog::IDC_VALUE, "Havnen");
            input.sendCommand(IDOK, Notify::Clicked);
        }});
    ASSERT_TRUE(FastPlotDB::mapExists("Havnen"));
    feed(2);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(takeWriteFailedNotices().empty());

    const std::string base = FastPlotDB::getBaseFolder();
    stop();
    reopenStore(base);
    EXPECT_FALSE(FastPlotDB::mapExists(map));
    EXPECT_EQ(FastPlotDB::getFastLines("Havnen").size(), static_cast<std::size_t>(Many)) << "one line a target";
    expectSamePoints(storedTrackPoints("Havnen", LINE_TYPE_AIS_TRACK), fed, "the renamed map");
}

// --- the own track and the first fix -------------------------------------------------------------------

// The own track switched on with F1 before the GPS has given a fix, the active
// map changed in the manager before the fix or not: the track's first point is
// the first fix, none lies where the GPS started from.
TEST_F(KernelTest, TheOwnTrackSwitchedOnBeforeTheFirstFixBeginsWithIt) {
    for (const bool changedBeforeTheFix : {false, true}) {
        SCOPED_TRACE(changedBeforeTheFix ? "the active map changed before the fix" : "switched on before the fix");
        recordEveryPoint();
        ScopedClockOverride clock(100000);
        ZelvoKernal& k = start();
        FastPlotDB::getInstance();
        const std::string firstMap = FastPlotDB::createNewMap("Own1", 0);
        const std::string secondMap = FastPlotDB::createNewMap("Own2", 0);
        FastPlotDB::setActiveMap(firstMap);

        k.keyDown(VK_F1, 1, 0u);
        k.keyUp(VK_F1, 1, 0u);
        ASSERT_TRUE(k.hasOwnShipTracker());
        clock.advance(1000);
        if (changedBeforeTheFix) {
            inUserMapManager(k, [&](UserMapDialog&, UserMapListCtrl& list) {
                boxes.push(IDYES);
                zelvo::test::clickListCell(list, rowOf(list, secondMap), UserMapListCtrl::ColActive);
            });
            ASSERT_TRUE(k.hasOwnShipTracker());
        }
        std::vector<GeoPos> fixes;
        for (int i = 0; i < 4; ++i) {
            fixes.push_back(ownShipAt(i));
            fixAt(k, fixes.back());
            clock.advance(1000);
        }
        k.keyDown(VK_F1, 1, 0u);
        k.keyUp(VK_F1, 1, 0u);
        EXPECT_FALSE(k.hasOwnShipTracker());

        const std::string base = FastPlotDB::getBaseFolder();
        stop();
        reopenStore(base);
        const std::string recorded = changedBeforeTheFix ? secondMap : firstMap;
        const std::vector<GeoPos> stored = storedTrackPoints(recorded, LINE_TYPE_TRACK);
        ASSERT_EQ(stored.size(), fixes.size());
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_NEAR(stored[i].getLat(), fixes[i].getLat(), 1e-6) << "point " << i;
            EXPECT_NEAR(stored[i].getLon(), fixes[i].getLon(), 1e-6) << "point " << i;
        }
        EXPECT_TRUE(storedTrackPoints(changedBeforeTheFix ? firstMap : secondMap, LINE_TYPE_TRACK).empty());
        FastPlotDB::deleteMap(firstMap);
        FastPlotDB::deleteMap(secondMap);
    }
}

// --- radar targets and the own ship's fix ---------------------------------------------------------------

// A radar target at bearing 045 drawing nearer by a cable a report.
constexpr int RadarTarget = 7;
double rangeAt(int report) { return 2.0 - 0.05 * report; }
std::vector<std::string> ttm(int report) {
    return {"RATTM", "07", std::to_string(rangeAt(report)), "045.0", "T", "10.0", "090.0", "T", "", "", "N", "", "T", "",
            ""};
}

// Far from where the GPS starts (56.7 N 8.22 E) and from where the vessel does.
GeoPos shipAt(int report) { return GeoPos(55.5 + 0.0005 * report, 11.25); }

// The radar reports before the GPS gives a fix: the target is listed with the
// radar's range at once, but has no place and nothing is stored. Once the fixes
// come, each report is placed where the radar puts it from where the ship stood
// when it reported, as soon as the next fix shows that the ship's position was
// current through it, and stored then. A report the GPS's silence leaves without
// a fix after it in time is not placed, nor are those while the fix is stale.
TEST_F(KernelTest, RadarTargetsArePlacedFromWhereTheShipStoodAtEachReportAndOnlyThenStored) {
    ScopedClockOverride clock(100000);
    ZelvoKernal& k = start();
    const std::string map = recordTargetsInto("Radar");

    const auto where = [](int report) { return shipAt(report).greatCircleDestination(45.0, rangeAt(report)); };
    std::vector<GeoPos> placed;
    int report = 0;
    // The radar reports once a second, the GPS giving a fix just before each report or not.
    const auto reports = [&](int count, bool withFix) {
        for (int i = 0; i < count; ++i, ++report) {
            if (withFix) fixAt(k, shipAt(report));
            k.getArpa()->handleSentence(ttm(report));
            clock.advance(1000);
        }
    };

    // Before the first fix: listed from the radar's figures, not placed, nothing stored.
    reports(5, false);
    const ArpaTarget* target = k.findArpaTarget(RadarTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_NEAR(target->getRange(), rangeAt(4), 1e-9);
    EXPECT_DOUBLE_EQ(target->getBearing(), 45.0);
    EXPECT_FALSE(target->hasPlace());
    EXPECT_FALSE(std::filesystem::exists(FastPlotDB::getArpaTrackFilePath(map, RadarTarget)));

    // Reports 5 to 10 with fixes: each placed at the next fix, the last still waiting.
    reports(6, true);
    for (int i = 5; i < 10; ++i) placed.push_back(where(i));
    ASSERT_TRUE(target->hasPlace());
    EXPECT_NEAR(target->getPosition().getLat(), placed.back().getLat(), 1e-6);
    EXPECT_NEAR(target->getPosition().getLon(), placed.back().getLon(), 1e-6);

    // The GPS falls silent: its fix goes stale after 15 s, and the reports then
    // change the radar's figures, not the place.
    clock.advance(15000);
    reports(3, false);
    EXPECT_NEAR(target->getRange(), rangeAt(13), 1e-9);
    EXPECT_NEAR(target->getPosition().getLat(), placed.back().getLat(), 1e-6) << "stays where report 9 put it";

    // The fix is back: reports 14 to 17, the first three placed.
    reports(4, true);
    for (int i = 14; i < 17; ++i) placed.push_back(where(i));
    const std::string base = FastPlotDB::getBaseFolder();
    stop();
    reopenStore(base);
    const std::vector<GeoPos> stored = storedTrackPoints(map, LINE_TYPE_ARPA_TRACK);
    ASSERT_EQ(stored.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(stored[i].getLat(), placed[i].getLat(), 1e-6) << "point " << i;
        EXPECT_NEAR(stored[i].getLon(), placed[i].getLon(), 1e-6) << "point " << i;
    }
}

} // namespace
