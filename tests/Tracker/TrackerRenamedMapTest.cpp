// A map renamed while a recorder records into it keeps the recorder's track
// whole: the next point goes on in the same track, under the map's new name,
// and nothing of it moves into "lines.dat" or waits for a sync of it.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastLine.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/VesselTracker.h"
#include "TrackerTestSupport.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"

#include <filesystem>
#include <functional>
#include <memory>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

class TrackerRenamedMapTest : public StoreTest {};

TEST_F(TrackerRenamedMapTest, TheRecordersTrackGoesOnWholeInTheRenamedMap) {
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Arpa arpa(nullptr, ArpaRegistryKey);
    ArpaTarget target(7, &arpa);
    GeoPos at(56.0, 8.0);
    // A recorder of each kind, and how to move what it follows.
    const struct {
        const char* name;
        std::function<std::unique_ptr<Tracker>(const std::string&)> make;
        // The recorder given a position as what it follows gives it.
        std::function<void(Tracker&, const GeoPos&)> move;
        std::function<std::string(const std::string&)> trackFile;
    } recorders[] = {
        {"own ship",
         [&](const std::string& m) { return std::make_unique<VesselTracker>(OwnShipTrackerRegistryKey, m, &vessel); },
         [&](Tracker&, const GeoPos& p) { vessel.notifyPosition(p); },
         [](const std::string& m) { return FastPlotDB::getVesselTrackFilePath(m); }},
        {"target",
         [&](const std::string& m) { return std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, m, &target); },
         [](Tracker& t, const GeoPos& p) { static_cast<ArpaTargetTracker&>(t).newPosition(p); },
         [](const std::string& m) { return FastPlotDB::getArpaTrackFilePath(m, 7); }},
    };
    int renames = 0;
    for (const auto& r : recorders) {
        SCOPED_TRACE(r.name);
        ScopedClockOverride clock(100000);
        zelvo::platform::forgetDiskFullNotices();
        const std::string before = map;
        vessel.notifyPosition(at);
        std::unique_ptr<Tracker> tracker = r.make(map);
        r.move(*tracker, at);
        for (int i = 0; i < 2; ++i) {
            clock.advance(20000);
            at = at.rhumbDestination(0.0, 0.5);
            r.move(*tracker, at);
        }
        const std::int32_t lineId = tracker->getLineId();
        ASSERT_NE(lineId, -1);

        const std::vector<std::int32_t> linesBefore = FastPlotDB::getFastLines(map);
        std::string error;
        const std::string renamed = "Omdøbt " + std::to_string(++renames);
        ASSERT_TRUE(FastPlotDB::renameMap(map, renamed, error)) << error;
        map = renamed;
        // The next position is thinned as any other of the track: it goes on.
        clock.advance(1000);
        r.move(*tracker, at.rhumbDestination(0.0, 0.001));
        EXPECT_EQ(tracker->getLineId(), lineId);
        EXPECT_EQ(tracker->getMapName(), renamed);
        clock.advance(20000);
        at = at.rhumbDestination(0.0, 0.5);
        r.move(*tracker, at);
        EXPECT_EQ(tracker->getLineId(), lineId);
        EXPECT_TRUE(std::filesystem::exists(r.trackFile(renamed)));

        // The map's lines as before: nothing moved into "lines.dat", and the
        // track being recorded has every point stored.
        EXPECT_EQ(FastPlotDB::getFastLines(renamed), linesBefore);
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(renamed, lineId);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getNumberOfPoints(), 4);
        EXPECT_NEAR(line->getPointPos(line->getNumberOfPoints() - 1).getLat(), at.getLat(), 1e-6);
        EXPECT_FALSE(FastPlotDB::mapExists(before));
        EXPECT_TRUE(zelvo::platform::takeWriteFailedNotices().empty());

        // Its end moves it into the renamed map, whole.
        tracker.reset();
        EXPECT_FALSE(std::filesystem::exists(r.trackFile(renamed)));
        const std::unique_ptr<FastLine> ended = FastPlotDB::getFastLine(renamed, lineId);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->getNumberOfPoints(), 4);
    }
}

} // namespace
