// However often the chart is zoomed and panned, and whether or not a picture
// of the recorded tracks is done before the view changes again, the track
// layer holds no more window-sized pictures than the one shown and one for
// each thread drawing the next; and the memory of the pictures gone goes back:
// the heap the program takes from the system does not grow by them.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "HeapCounts.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "Tracker/TrackPictures.h"
#include "TrackerTestSupport.h"
#include "TrackerViewSupport.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>

#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

// Enough points for a whole picture to be drawn on three threads where there
// are three.
constexpr int kShips = 24;
constexpr int kPointsEach = 20000;
// A chart of 1600 x 1000 pixels: a picture of 6.4 MB.
constexpr int kChartWidth = 1600;
constexpr int kChartHeight = 1000;
constexpr std::size_t kPictureBytes = std::size_t{kChartWidth} * kChartHeight * 4;

// The process's resident memory.
std::size_t residentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// This thread may run on the first two processors it may run on now, while
// it lives.
class OnTwoProcessors {
public:
    OnTwoProcessors() {
        CPU_ZERO(&before);
        pthread_getaffinity_np(pthread_self(), sizeof before, &before);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        pthread_setaffinity_np(pthread_self(), sizeof two, &two);
    }
    ~OnTwoProcessors() { pthread_setaffinity_np(pthread_self(), sizeof before, &before); }
    OnTwoProcessors(const OnTwoProcessors&) = delete;
    OnTwoProcessors& operator=(const OnTwoProcessors&) = delete;

private:
    cpu_set_t before;
};

class TrackPictureMemoryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS | UPT_AIS_TRACKS, true);
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(56.0, 8.0));
    }
    void TearDown() override {
        trackers.clear();
        targets.clear();
        arpa.reset();
        StoreTest::TearDown();
    }

    // Ships wandering round the view, their long tracks stored as the
    // recorders store them and read back.
    void recordLongTracks() {
        ScopedClockOverride clock(100000);
        std::mt19937 random(5);
        std::normal_distribution<double> step(0.0, 0.0004);
        TrackLineSettings everyFix;
        everyFix.setSeconds(0);
        everyFix.setFathoms(0);
        for (int ship = 0; ship < kShips; ++ship) {
            targets.push_back(std::make_unique<ArpaTarget>(ship + 1, arpa.get()));
            targets.back()->targetType = ArpaTarget::AISTarget;
            trackers.push_back(std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, targets.back().get()));
            trackers.back()->setLineSettings(everyFix);
            GeoPos at(56.02 + 0.003 * ship, 7.9 + 0.01 * ship);
            trackers.back()->newPosition(at);
            std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, trackers.back()->getLineId());
            ASSERT_NE(line, nullptr);
            for (int k = 0; k < kPointsEach; ++k) {
                at = GeoPos(std::clamp(at.getLat() + step(random), 55.92, 56.09),
                            std::clamp(at.getLon() + step(random), 7.86, 8.14));
                line->appendPointData(FastLinePointData(at));
            }
            std::FILE* file = std::fopen(FastPlotDB::getArpaTrackFilePath(map, ship + 1).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            ASSERT_TRUE(line->write(file));
            std::fclose(file);
            trackers.back()->reloadFastLine();
            trackers.back()->newPosition(at);
        }
    }

    // The chart is painted on one device, as a window's is. No copy of it is
    // kept: painting a chart that a copy shares takes a second chart from the
    // heap, and glibc keeps the one freed after it, so the heap stood a chart
    // or two higher or lower at each paint, by the test's own doing.
    void paint(TrackLayer& layer, const PlotView& view) {
        chart.fill(QColor(235, 245, 255));
        QPainter painter(&chart);
        std::vector<Tracker*> all;
        for (const auto& tracker : trackers) all.push_back(tracker.get());
        layer.paint(painter, view, all);
    }
    // For AsideTrackLayer::paintUntilWhole, which hands on what it is given.
    std::function<QImage()> painting(TrackLayer& layer, const PlotView& view) {
        return [this, &layer, &view] {
            paint(layer, view);
            return QImage();
        };
    }

    std::unique_ptr<Arpa> arpa;
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
    QImage chart{kChartWidth, kChartHeight, QImage::Format_ARGB32_Premultiplied};
};

} // namespace

TEST_F(TrackPictureMemoryTest, ZoomsAndPansLeaveAtMostAPictureForEachDrawingThreadAndTheOneShown) {
    recordLongTracks();
    AsideTrackLayer aside;
    TrackLayer& layer = aside.layer;
    MovableView view(7.85, 56.1, 1000.0);
    const auto paintUntilWhole = [&](const std::string& what) { aside.paintUntilWhole(painting(layer, view), what); };
    paintUntilWhole("the first paint");

    // In, out, right and left, as the navigator does; every third view is
    // left before its picture is done.
    const auto moveOn = [&view](int round) {
        const double west[] = {7.9, 7.85, 7.87, 7.85};
        const double scale[] = {1250.0, 1000.0, 1000.0, 1000.0};
        view.move(west[round % 4], 56.1 - (round % 4 == 0 ? 0.02 : 0.0), scale[round % 4]);
    };
    std::size_t heapAfterWarmUp = 0;
    std::size_t residentAfterWarmUp = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string what = "round " + std::to_string(round);
        moveOn(round);
        if (round % 3 == 2) {
            paint(layer, view);
            moveOn(round + 1);
        }
        paintUntilWhole(what);
        ASSERT_TRUE(layer.showedCurrentPicture()) << what;
        EXPECT_EQ(layer.picturesHeld(), 1u) << what << ": the picture shown alone, once it is whole";
        if (round == 7) {
            heapAfterWarmUp = heapFromSystem();
            residentAfterWarmUp = residentBytes();
        }
    }
    EXPECT_LE(layer.mostPicturesHeld(), TrackLayer::mostPictures())
        << "drawn on " << TrackLayer::drawingThreads() << " threads";
    if (!heapCounts()) GTEST_SKIP() << "the heap's bound: glibc's heap counts nothing here (a sanitizer's own heap)";
    EXPECT_LT(heapFromSystem(), heapAfterWarmUp + kPictureBytes)
        << "the heap took " << (heapFromSystem() - heapAfterWarmUp) / 1024 << " KiB more";
    EXPECT_LT(residentBytes(), residentAfterWarmUp + kPictureBytes)
        << "the process grew by " << (residentBytes() - residentAfterWarmUp) / 1024 << " KiB";
}

// On two processors one is left to the GUI thread: a whole picture is drawn
// by one thread, however many points, into one picture beside the one shown.
TEST_F(TrackPictureMemoryTest, OnTwoProcessorsAPictureIsDrawnByOneThread) {
    recordLongTracks();
    const OnTwoProcessors two;
    AsideTrackLayer aside;
    TrackLayer& layer = aside.layer;
    EXPECT_EQ(TrackLayer::drawingThreads(), 1u);
    MovableView view(7.85, 56.1, 1000.0);
    for (int round = 0; round < 4; ++round) {
        view.move(7.85 + 0.01 * round, 56.1, 1000.0 + 100.0 * round);
        aside.paintUntilWhole(painting(layer, view), "round " + std::to_string(round));
    }
    EXPECT_LE(layer.mostPicturesHeld(), 2u);
}

// A picture's memory is kept for the next picture of its size, which starts
// transparent, while no more pictures live and are kept than the bound; the
// rest, and all of another size, go back to the system. A picture may
// outlive its maker.
TEST(TrackPicturesTest, APicturesMemoryIsKeptForTheNextUpToTheBoundAndTheNextStartsTransparent) {
    constexpr std::size_t kBytes = 100 * 50 * 4;
    auto maker = std::make_unique<TrackPictures>(2);
    {
        std::vector<QImage> three;
        for (int k = 0; k < 3; ++k) {
            three.push_back(maker->make(QSize(100, 50), 2.0));
            ASSERT_FALSE(three.back().isNull());
            three.back().fill(QColor(200, 0, 0));
        }
        EXPECT_EQ(three.front().devicePixelRatio(), 2.0);
        EXPECT_EQ(maker->held(), 3u);
        EXPECT_EQ(maker->mappedBytes(), 3 * kBytes);
    }
    EXPECT_EQ(maker->held(), 0u);
    EXPECT_EQ(maker->mostHeld(), 3u);
    EXPECT_EQ(maker->mappedBytes(), 2 * kBytes) << "two kept";

    const QImage again = maker->make(QSize(100, 50), 1.0);
    for (const QPoint at : {QPoint(0, 0), QPoint(57, 23), QPoint(99, 49)})
        EXPECT_EQ(again.pixel(at), 0u) << "at " << at.x() << ", " << at.y();
    EXPECT_EQ(maker->mappedBytes(), 2 * kBytes) << "one kept, one living";

    const QImage wider = maker->make(QSize(120, 50), 1.0);
    EXPECT_EQ(maker->held(), 2u);
    EXPECT_EQ(maker->mappedBytes(), kBytes + 120 * 50 * 4) << "the kept one of the other size gone";
    maker.reset();
    QImage outlived = wider;
    outlived.fill(QColor(0, 0, 200));
    EXPECT_EQ(outlived.pixel(0, 0), QColor(0, 0, 200).rgba());
}
