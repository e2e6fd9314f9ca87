/*
 * Drives a tracker through a target whose bearing and range are set by hand, then checks what came
 * of it in the FastPlotDB store and in the log. The tracker is built on the target, which from
 * then on passes it positions and AIS details. The first position starts a line, kept in a track
 * file of its own until the tracker is destroyed, which moves the line into the map. The
 * overridden clock decides whether a later position is stored or comes too soon.
 */
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastLine.h"
#include "Tracker/ArpaTargetTracker.h"
#include "TrackerTestSupport.h"
#include "platform/Clock.h"

#include <filesystem>
#include <memory>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

class ArpaTargetTrackerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Targets take a raw pointer to this object, so it has to outlive them; those made in a
        // test body are gone before the fixture is.
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(56.0, 8.0));
    }
    std::unique_ptr<Arpa> arpa;
};

TEST_F(ArpaTargetTrackerTest, TrackStartsWhenTheTargetMovesWithItsKindsLineType) {
    const struct {
        int targetType;
        std::int32_t lineType;
    } cases[] = {{ArpaTarget::RadarTarget, LINE_TYPE_ARPA_TRACK}, {ArpaTarget::AISTarget, LINE_TYPE_AIS_TRACK}};
    // The number goes up with each case, 7 and then 8, so the second case starts a track file of
    // its own.
    int number = 7;
    for (const auto& c : cases) {
        ScopedClockOverride clock(100000);
        ArpaTarget target(number, arpa.get());
        target.targetType = c.targetType;
        ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, &target);
        EXPECT_EQ(tracker.getTargetId(), number);
        EXPECT_EQ(tracker.getLineId(), -1) << "nothing before the target moves";

        target.setCourseAndSpeed(90.0, 12.0);
        target.setBearingAndRange(90.0, 2.0);
        clock.advance(15000);
        // 15 s after the first point this one is stored as point 1, which leaves the line with two
        // points once the next position is dropped.
        target.setBearingAndRange(90.0, 2.2);
        clock.advance(5000);
        target.setBearingAndRange(90.0, 3.0); // 5 s: too soon

        ASSERT_NE(tracker.getLineId(), -1);
        EXPECT_TRUE(std::filesystem::exists(FastPlotDB::getArpaTrackFilePath(map, number)));
        const auto line = FastPlotDB::getFastLine(map, tracker.getLineId());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getLineType(), c.lineType);
        ASSERT_EQ(line->getNumberOfPoints(), 2);
        EXPECT_EQ(line->getPointData(1).getSpeed(), 12.0);
        EXPECT_EQ(line->getPointData(1).getDepth(), 0.0);
        ++number;
    }
    // The last 11 characters are the file name: the number 7 is padded to three digits.
    EXPECT_EQ(FastPlotDB::getArpaTrackFilePath(map, 7).substr(FastPlotDB::getArpaTrackFilePath(map, 7).size() - 11),
              "arpa007.trk");
}

TEST_F(ArpaTargetTrackerTest, AisDetailsGoIntoTheTracksNote) {
    ScopedClockOverride clock(100000);
    ArpaTarget target(219000001, arpa.get());
    target.targetType = ArpaTarget::AISTarget;
    ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, &target);

    target.notifyAISDetails("MMSI: 219000001");
    // Without a bearing and range there is no line to hang a note on, so the details end up in the
    // error text.
    EXPECT_EQ(messagesOf("ArpaTargetTracker::setAISDetails"),
              (std::vector<std::string>{"error, aisDetails arrives before the position is known?MMSI: 219000001"}));

    target.setBearingAndRange(10.0, 1.0);
    target.notifyAISDetails("Class A\nMMSI: 219000001\nName: NORDLYS");
    const auto line = FastPlotDB::getFastLine(map, tracker.getLineId());
    ASSERT_NE(line, nullptr);
    std::string note;
    ASSERT_TRUE(FastPlotDB::getNote(map, line->getNoteId(), note));
    EXPECT_EQ(note, "Class A\nMMSI: 219000001\nName: NORDLYS");
}

TEST_F(ArpaTargetTrackerTest, EndingMovesTheTrackIntoTheMap) {
    ScopedClockOverride clock(100000);
    ArpaTarget target(12, arpa.get());
    // Declared outside the block because the id is needed after the tracker is destroyed.
    std::int32_t id = -1;
    {
        ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, &target);
        target.setBearingAndRange(0.0, 1.0);
        id = tracker.getLineId();
    }
    EXPECT_FALSE(std::filesystem::exists(FastPlotDB::getArpaTrackFilePath(map, 12)));
    // The line keeps its id through the move, so it is found without its track file.
    const auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getNumberOfPoints(), 1);
    target.setBearingAndRange(0.0, 2.0); // the recorder is gone: nothing is called
}

TEST_F(ArpaTargetTrackerTest, DeletedTargetLeavesTheRecorderWithoutANumber) {
    // Held by pointer so that the target can go before its tracker, the reverse of the order in
    // the other tests.
    auto target = std::make_unique<ArpaTarget>(5, arpa.get());
    ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, target.get());
    target->setBearingAndRange(0.0, 1.0);
    target.reset();
    EXPECT_EQ(tracker.getTargetId(), -1);
    EXPECT_EQ(tracker.getTarget(), nullptr);
}

TEST_F(ArpaTargetTrackerTest, FailedStartIsLoggedAndTriedAgain) {
    ScopedClockOverride clock(100000);
    ArpaTarget target(9, arpa.get());
    target.setName("PILOT");
    ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, &target);
    // The map's folder is gone: the store cannot start the track.
    std::filesystem::remove_all(std::filesystem::path(FastPlotDB::getLinesFilePath(map)).parent_path());
    target.setBearingAndRange(0.0, 1.0);
    EXPECT_EQ(tracker.getLineId(), -1);
    const std::vector<std::string> lines = messagesOf("ArpaTargetTracker::newPosition");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "error, could not start arpa tracking in map: " + map);
    EXPECT_EQ(lines[1], "                                   targetNo: 9");
    EXPECT_EQ(lines[2], "                                 targetName: PILOT");
    // The flag is set although no line was started, so it does not tell whether a line exists; the
    // line id does.
    EXPECT_TRUE(tracker.getHasStoredPoint());
}

} // namespace
