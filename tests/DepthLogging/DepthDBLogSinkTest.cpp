#include "DepthLogging/DepthDBLogSink.h"

#include "DepthDBFixture.h"
#include "Instrument/DepthDBSensor.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/OwnShipFix.h"
#include "platform/Clock.h"

using namespace depthtest;
using zelvo::platform::ScopedClockOverride;

namespace {

// Where the own vessel says the ship is.
class OwnShip : public OwnShipFixSource {
public:
    std::optional<GeoPos> currentOwnFix() const override { return fix; }
    std::optional<GeoPos> fix;
};

// An echo sounder and the own ship's fixes feeding a sensor that logs through
// the registered database sink; one second and `metres` further north per step.
class DepthLoggingTest : public DepthDBFixture {
protected:
    DepthLoggingTest() : clock(100000) {}
    void SetUp() override {
        DepthDBFixture::SetUp();
        registerDepthDBLogSink();
    }
    void TearDown() override {
        DepthLogSink::setRegistered(nullptr);
        DepthDBFixture::TearDown();
    }
    void step(double northMetres, double depth) {
        clock.advance(1000);
        northing += northMetres;
        ownShip.fix = GeoPos(55.0 + northing / (1851.852 * 60.0), 10.0);
        sounder.setDepth(depth);
    }

    ScopedClockOverride clock;
    OwnShip ownShip;
    EchoSounder sounder;
    double northing = 0.0;
};

} // namespace

TEST_F(DepthLoggingTest, AcceptedSoundingsReachTheDepthFileAsUserSoundings) {
    ASSERT_EQ(DepthLogSink::getRegistered(), registerDepthDBLogSink());
    DepthDBSensor sensor(&sounder, &ownShip);
    step(20.0, 12.5);
    step(20.0, 13.0);
    const auto records = readDepthFile(dat());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].depth, 12.5);
    EXPECT_EQ(records[0].type, 0);
    EXPECT_NEAR(records[1].latitude, 55.0 + 40.0 / (1851.852 * 60.0), 1e-9);
    EXPECT_EQ(records[1].longitude, 10.0);
    EXPECT_EQ(indexedCount(), 2);
}

TEST_F(DepthLoggingTest, TheDatabaseFilterDecides) {
    DepthDB::getInstance();
    DepthDB::setDepthLimitFilterActive(true);
    DepthDB::setDepthLimitFilterMin(10);
    DepthDB::setDepthLimitFilterMax(500);
    DepthDBSensor sensor(&sounder, &ownShip);
    // 5 m and 600 m are refused, 50 m is stored once.
    step(20.0, 5.0);
    step(20.0, 600.0);
    step(20.0, 50.0);
    const auto records = readDepthFile(dat());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].depth, 50.0);
}
