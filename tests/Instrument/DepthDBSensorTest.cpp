#include "ComPort/ComPort.h"
#include "Instrument/DepthDBSensor.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/OwnShipFix.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <vector>

using zelvo::platform::ScopedClockOverride;

namespace {

struct Sounding {
    double lat, lon, depth;
};

// The depth database as the sensor sees it: a filter that refuses depths from a
// list, and a record of what was stored.
class RecordingSink : public DepthLogSink {
public:
    class Filter : public SampleFilter {
    public:
        explicit Filter(RecordingSink& sink) : sink(sink) {}
        bool accept(const double& depth) override {
            ++sink.filterCalls;
            for (double refused : sink.refused)
                if (refused == depth) return false;
            return true;
        }
        RecordingSink& sink;
    };
    std::unique_ptr<SampleFilter> createSampleFilter() override { return std::make_unique<Filter>(*this); }
    bool addDepth(double lat, double lon, double depth) override {
        stored.push_back({lat, lon, depth});
        return true;
    }
    std::vector<Sounding> stored;
    std::vector<double> refused;
    int filterCalls = 0;
};

// Where the own vessel says the ship is: a current fix or none.
class OwnShip : public OwnShipFixSource {
public:
    std::optional<GeoPos> currentOwnFix() const override { return fix; }
    std::optional<GeoPos> fix;
};

class DepthDBSensorTest : public ::testing::Test {
protected:
    DepthDBSensorTest() : clock(100000) {}

    // One second on, a fix `metres` further north and a depth.
    void step(double northMetres, double depth, long ms = 1000) {
        clock.advance(ms);
        northing += northMetres;
        ownShip.fix = GeoPos(55.0 + northing / (1851.852 * 60.0), 10.0);
        sounder.setDepth(depth);
    }

    ScopedClockOverride clock;
    OwnShip ownShip;
    EchoSounder sounder;
    RecordingSink sink;
    double northing = 0.0;
};

} // namespace

TEST_F(DepthDBSensorTest, ValuesReportedAtAttachAreNeverStored) {
    sounder.setDepth(7.0);
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    clock.advance(5000);
    EXPECT_TRUE(sink.stored.empty());
    EXPECT_FALSE(sensor.hasStored());
}

TEST_F(DepthDBSensorTest, AtAnchorTheFirstSoundingIsStoredThenNoneUntilTenMetresAway) {
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    step(0.0, 8.0);
    ASSERT_EQ(sink.stored.size(), 1u);
    EXPECT_NEAR(sink.stored[0].lat, 55.0, 1e-12);
    EXPECT_EQ(sink.stored[0].depth, 8.0);
    EXPECT_TRUE(sensor.hasStored());
    for (int i = 0; i < 5; ++i) step(1.5, 8.0); // 7.5 m in all
    EXPECT_EQ(sink.stored.size(), 1u);
    step(3.0, 9.0);
    EXPECT_EQ(sink.stored.size(), 2u);
}

TEST_F(DepthDBSensorTest, FastInputStoresAtMostOneSoundingASecond) {
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    for (int i = 0; i < 12; ++i) step(20.0, 10.0 + i, 250); // 3 s of fast input, moving fast
    EXPECT_EQ(sink.stored.size(), 3u);
}

TEST_F(DepthDBSensorTest, RefusedDepthIsRetriedWithTheNextInputAfterASecond) {
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    sink.refused = {99.0};
    step(0.0, 99.0);
    EXPECT_TRUE(sink.stored.empty());
    EXPECT_EQ(sink.filterCalls, 1);
    clock.advance(500);
    sounder.setDepth(12.0);
    EXPECT_EQ(sink.filterCalls, 1); // within the second
    clock.advance(500);
    sounder.setDepth(12.0);
    ASSERT_EQ(sink.stored.size(), 1u);
    EXPECT_EQ(sink.stored[0].depth, 12.0);
}

TEST_F(DepthDBSensorTest, SensorWithoutDatabaseOrInstrumentsIsHarmless) {
    {
        DepthDBSensor sensor(&sounder, &ownShip, nullptr);
        step(20.0, 5.0);
        EXPECT_TRUE(sensor.hasStored());
    }
    DepthDBSensor lonely(nullptr, nullptr, &sink);
    lonely.newDepth(5.0);
    EXPECT_TRUE(sink.stored.empty()); // no own ship
    // The sensor detached itself: the instruments reach no dead observer.
    step(20.0, 5.0);
}

// The depth the database gets is the depth the sounder reports: a real sounder's
// DPT (2.2 m below its transducer, offset 0) with the default ship is 3.2 m of
// water, through the port, the sounder and the sensor.
TEST_F(DepthDBSensorTest, TheDatabaseGetsTheDepthBelowTheSurfaceOfARecordedSounder) {
    sounder.setDepthType(EchoSounder::DepthTypeDPT);
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    ComPort port(0);
    sounder.setComPort(&port);
    clock.advance(1000);
    ownShip.fix = GeoPos(55.0, 10.0);
    port.notifyInstruments("$INDPT,2.2,0.0*47\r");
    sounder.setComPort(nullptr);
    ASSERT_EQ(sink.stored.size(), 1u);
    EXPECT_NEAR(sink.stored[0].depth, 2.2 - 1.0 + 2.0, 1e-9);
}

// A depth is stored only while the own vessel says the ship's position is a
// current fix, and there: a depth sounded while the position is reckoned,
// held back or stale belongs to no place.
TEST_F(DepthDBSensorTest, ADepthIsStoredOnlyAtACurrentFixOfTheOwnShip) {
    DepthDBSensor sensor(&sounder, &ownShip, &sink);
    for (const bool currentFix : {true, false, false, true}) {
        SCOPED_TRACE(currentFix ? "a current fix" : "no current fix");
        clock.advance(1000);
        northing += 50.0;
        const GeoPos fix(55.0 + northing / (1851.852 * 60.0), 10.0);
        ownShip.fix = currentFix ? std::optional<GeoPos>(fix) : std::nullopt;
        const std::size_t before = sink.stored.size();
        sounder.setDepth(9.0);
        ASSERT_EQ(sink.stored.size(), before + (currentFix ? 1 : 0));
        if (currentFix) {
            EXPECT_NEAR(sink.stored.back().lat, fix.getLat(), 1e-12);
        }
    }
}
