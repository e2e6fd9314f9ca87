#include "FastPlot/FastLine.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Instrument/GPS.h"
#include "Tracker/VesselTracker.h"
#include "TrackerTestSupport.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/DiskFullNotice.h"

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <functional>
#include <memory>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

class VesselTrackerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        vessel = std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        vessel->notifyPosition(start);
    }
    // The track as stored so far.
    std::unique_ptr<FastLine> storedTrack(const VesselTracker& tracker) const {
        return FastPlotDB::getFastLine(map, tracker.getLineId());
    }

    // Every case runs at the moment its clock starts from, however long the
    // cases before took: a position older than the GPS's no-input age is no
    // current one, and is not recorded.
    ScopedClockOverride clock{100000};
    GeoPos start{56.0, 8.0};
    std::unique_ptr<Vessel> vessel;
};

TEST_F(VesselTrackerTest, PointsAreThinnedByTimeAndDistance) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    ASSERT_NE(tracker.getLineId(), -1) << "the first position is stored at once";
    EXPECT_EQ(tracker.getLineSettings().getSeconds(), 10);
    EXPECT_EQ(tracker.getLineSettings().getFathoms(), 100);

    // Each step: seconds after the last stored point, miles from it, stored?
    const struct {
        long seconds;
        double miles;
        bool stored;
    } steps[] = {{12, 0.05, false}, {12, 0.101, true}, {9, 1.0, false}, {10, 0.2, true}, {30, 0.09, false}, {30, 0.1001, true}};
    GeoPos last = start;
    long lastTime = clock.now();
    int expected = 1;
    for (const auto& s : steps) {
        const GeoPos p = last.rhumbDestination(45.0, s.miles);
        clock.set(lastTime + s.seconds * 1000);
        vessel->notifyPosition(p);
        if (s.stored) {
            ++expected;
            last = p;
            lastTime = clock.now();
        }
        EXPECT_EQ(storedTrack(tracker)->getNumberOfPoints(), expected) << s.seconds << " s, " << s.miles << " nm";
        EXPECT_EQ(tracker.getCurrentPosition(), p) << "every position is the current one";
    }
}

TEST_F(VesselTrackerTest, PointsCarrySpeedAndFreshDepthsWithOneDepthPointEach) {
    ScopedClockOverride clock(100000);
    UserPlotSettingsAttributes attributes;
    attributes.depthColor = ColorRGBA(10, 20, 30, 40);
    attributes.writeToRegistry("SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings");
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());

    clock.advance(15000);
    vessel->notifySpeedMadeGood(7.5);
    vessel->notifyDepth(23.5);
    clock.advance(5000);
    GeoPos p = start.rhumbDestination(0.0, 0.2);
    vessel->notifyPosition(p); // 5 s after the depth: carried, one depth point
    clock.advance(11000);
    p = p.rhumbDestination(0.0, 0.2);
    vessel->notifyPosition(p); // no new depth: none
    vessel->notifyDepth(31.0);
    clock.advance(12000);
    p = p.rhumbDestination(0.0, 0.2);
    vessel->notifyPosition(p); // a depth 12 s old: none

    const auto line = storedTrack(tracker);
    ASSERT_EQ(line->getNumberOfPoints(), 4);
    EXPECT_EQ(line->getPointData(0).getSpeed(), 0.0);
    EXPECT_EQ(line->getPointData(1).getSpeed(), 7.5);
    EXPECT_EQ(line->getPointData(1).getDepth(), 23.5);
    EXPECT_EQ(line->getPointData(2).getDepth(), 0.0);
    EXPECT_EQ(line->getPointData(3).getDepth(), 0.0);
    EXPECT_EQ(line->getLineType(), LINE_TYPE_TRACK);

    const auto depthPoint = FastPlotDB::getFastPoint(map, 0);
    ASSERT_NE(depthPoint, nullptr);
    EXPECT_TRUE(depthPoint->attributes.depthActive);
    EXPECT_EQ(depthPoint->attributes.depth, 23.5);
    EXPECT_EQ(depthPoint->attributes.depthColor, ColorRGBA(10, 20, 30, 40));
    EXPECT_NEAR(depthPoint->getLat(), line->getPointData(1).lat, 1e-9);
    EXPECT_EQ(FastPlotDB::getFastPoint(map, 1), nullptr) << "one depth point per depth reading";
}

TEST_F(VesselTrackerTest, EndingMovesTheTrackIntoTheMapAndLeavesTheVessel) {
    ScopedClockOverride clock(100000);
    std::int32_t id = -1;
    {
        VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
        id = tracker.getLineId();
        clock.advance(20000);
        vessel->notifyPosition(start.rhumbDestination(90.0, 0.5));
        EXPECT_TRUE(std::filesystem::exists(FastPlotDB::getVesselTrackFilePath(map)));
        EXPECT_EQ(vessel->getObservers().size(), 1u);
    }
    EXPECT_TRUE(vessel->getObservers().empty());
    EXPECT_FALSE(std::filesystem::exists(FastPlotDB::getVesselTrackFilePath(map)));
    const auto line = FastPlotDB::getFastLine(map, id);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getNumberOfPoints(), 2);
}

TEST_F(VesselTrackerTest, WithoutAnActiveMapNothingIsStored) {
    // At the fix's own time: a fix is current for seconds only, and the test
    // program may have run longer than that.
    ScopedClockOverride clock(100000);
    ASSERT_TRUE(FastPlotDB::setActiveMap(""));
    {
        VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
        EXPECT_EQ(tracker.getLineId(), -1);
        EXPECT_FALSE(tracker.getHasStoredPoint());
    }
    EXPECT_EQ(messagesOf("VesselTracker::newPosition"),
              (std::vector<std::string>{"error, could not get the active map"}));
    EXPECT_EQ(messagesOf("VesselTracker::~VesselTracker"),
              (std::vector<std::string>{"error, could not get the active map"}));
}

TEST_F(VesselTrackerTest, PaintedTrackReachesTheLatestPosition) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    TrackLineSettings settings;
    settings.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 255, 255)));
    tracker.setLineSettings(settings);

    // Stored: none beyond the first, the last position 2 s later is only current.
    clock.advance(2000);
    vessel->notifyPosition(GeoPos(56.0, 8.05));
    EXPECT_EQ(storedTrack(tracker)->getNumberOfPoints(), 1);

    // 100 pixels a tenth of a degree of longitude, north 56.05 at the top.
    struct View : PlotView {
        QPoint geo2Client(const GeoPos& p) const override {
            return QPoint(static_cast<int>((p.getLon() - 7.95) * 1000), static_cast<int>((56.05 - p.getLat()) * 1000));
        }
        QRect getClientRect() const override { return QRect(0, 0, 200, 100); }
        bool intersectsView(const GeoPosRect&) const override { return true; }
    } view;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_TRUE(tracker.paintTrack(painter, view));
    }
    EXPECT_NE(image.pixel(75, 50), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(98, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(110, 50), qRgb(255, 255, 255));
    EXPECT_EQ(storedTrack(tracker)->getHeader().lineAttributes, settings.getLineAttributes())
        << "new attributes reach the stored line at the reload";
}

TEST_F(VesselTrackerTest, PaintingWithoutATrackFails) {
    ASSERT_TRUE(FastPlotDB::setActiveMap(""));
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    struct NoView : PlotView {
        QPoint geo2Client(const GeoPos&) const override { return {}; }
        QRect getClientRect() const override { return QRect(0, 0, 10, 10); }
        bool intersectsView(const GeoPosRect&) const override { return true; }
    } view;
    EXPECT_FALSE(tracker.paintTrack(painter, view));
    EXPECT_EQ(messagesOf("Tracker::reloadFastLine"),
              (std::vector<std::string>{"error, could not get fastline from map: " + map,
                                        "                                lineId: -1"}));
}

TEST_F(VesselTrackerTest, SettingsComeFromTheRecordersKey) {
    TrackLineSettings stored;
    stored.setSeconds(30);
    stored.setFathoms(250);
    stored.setLineAttributes(UserLineAttributes(2, 1, ColorRGBA(1, 2, 3, 4)));
    stored.save(OwnShipTrackerRegistryKey);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    EXPECT_TRUE(tracker.getLineSettings() == stored);
    EXPECT_EQ(storedTrack(tracker)->getHeader().lineAttributes, stored.getLineAttributes())
        << "the store starts the track with the recorder's pen";
}

// The track ends under the recorder (its map stopped being the active map, or
// the map's tracks were ended): the very next position, however near and soon,
// starts a new track in the map that is active then, and no disk is blamed.
TEST_F(VesselTrackerTest, ATrackEndedUnderTheRecorderGoesOnInANewTrackWithTheNextPosition) {
    const std::string other = FastPlotDB::createNewMap("Other", 0);
    ASSERT_FALSE(other.empty());
    const struct {
        const char* name;
        std::function<void()> change;
        std::string mapAfter;
    } cases[] = {
        {"another map", [&] { FastPlotDB::setActiveMap(other); }, other},
        {"another map and back", [&] { FastPlotDB::setActiveMap(other); FastPlotDB::setActiveMap(map); }, map},
        {"the map's tracks ended", [&] { FastPlotDB::endAllTracking(map); }, map},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedClockOverride clock(100000);
        zelvo::platform::forgetDiskFullNotices();
        FastPlotDB::setActiveMap(map);
        vessel->notifyPosition(start);
        VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
        const std::int32_t firstLine = tracker.getLineId();
        ASSERT_NE(firstLine, -1);
        c.change();

        clock.advance(1000);
        const GeoPos next = start.rhumbDestination(0.0, 0.005);
        vessel->notifyPosition(next);
        EXPECT_EQ(tracker.getMapName(), c.mapAfter);
        ASSERT_NE(tracker.getLineId(), -1);
        EXPECT_TRUE(tracker.isRecording());
        EXPECT_TRUE(FastPlotDB::isRecordingOwnShipTrack(c.mapAfter));
        const std::unique_ptr<FastLine> fresh = FastPlotDB::getFastLine(c.mapAfter, tracker.getLineId());
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(fresh->getNumberOfPoints(), 1);
        EXPECT_NEAR(fresh->getPointPos(0).getLat(), next.getLat(), 1e-6);
        const std::unique_ptr<FastLine> ended = FastPlotDB::getFastLine(map, firstLine);
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->getNumberOfPoints(), 1) << "the first track keeps its point";
        EXPECT_TRUE(zelvo::platform::takeWriteFailedNotices().empty());
        EXPECT_TRUE(zelvo::platform::takeDiskFullNotices().empty());
    }
}

// Only a fix is recorded: switched on before the first fix, or handed the
// vessel's position at a change of the active map (as the kernel does) while
// there is no fix, the recorder stores nothing, not the place the GPS starts
// from (56.7 N 8.22 E, where it lay at the last exit) nor a fix gone stale;
// the track begins with the next fix.
TEST_F(VesselTrackerTest, OnlyAFixIsRecordedAndTheTrackBeginsWithTheFirst) {
    const std::string other = FastPlotDB::createNewMap("Other", 0);
    ASSERT_FALSE(other.empty());
    const GeoPos fixes[] = {GeoPos(55.5, 11.25), GeoPos(55.51, 11.25)};
    const struct {
        const char* name;
        bool fixBefore;      // a fix before the recorder is switched on
        bool staleAtChange;  // the GPS silent past the age of a fix when the map changes
        bool mapChange;      // the active map changes, the position handed over
    } cases[] = {
        {"switched on before the first fix", false, false, false},
        {"switched on and the map changed before the first fix", false, false, true},
        {"the map changed while the fix is stale", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedClockOverride clock(100000);
        ASSERT_TRUE(FastPlotDB::setActiveMap(map));
        GPS gps(0);
        Vessel shipWithGps(&gps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        shipWithGps.attachToInstruments();
        ASSERT_EQ(shipWithGps.getOwnPosition().lastKnown(), gps.getPosition()) << "the vessel starts where the GPS does";
        if (c.fixBefore) gps.setPosition(GeoPos(55.4, 11.25));
        VesselTracker tracker(OwnShipTrackerRegistryKey, map, &shipWithGps);
        if (c.staleAtChange) clock.advance(static_cast<long>(GPS::NoneAge * 1000) + 1000);
        const std::int32_t before = tracker.getLineId();
        if (c.mapChange) {
            ASSERT_TRUE(FastPlotDB::setActiveMap(other));
            tracker.newPosition(shipWithGps.getOwnPosition().lastKnown());
        }
        const std::string recordedMap = c.mapChange ? other : map;
        EXPECT_FALSE(FastPlotDB::isRecordingOwnShipTrack(recordedMap)) << "nothing stored without a fix";
        EXPECT_EQ(c.fixBefore ? before != -1 : before == -1, true);

        for (const GeoPos& fix : fixes) {
            clock.advance(20000);
            gps.setPosition(fix);
        }
        ASSERT_NE(tracker.getLineId(), -1);
        EXPECT_EQ(tracker.getMapName(), recordedMap);
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(recordedMap, tracker.getLineId());
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->getNumberOfPoints(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(line->getPointPos(i).getLat(), fixes[i].getLat(), 1e-6) << i;
            EXPECT_NEAR(line->getPointPos(i).getLon(), fixes[i].getLon(), 1e-6) << i;
        }
        // The tracks end with the recorder, and the next case starts afresh.
        FastPlotDB::endAllTracking(map);
        FastPlotDB::endAllTracking(other);
    }
}

} // namespace
