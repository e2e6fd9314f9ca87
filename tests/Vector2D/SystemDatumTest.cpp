/*
 * Tests the one datum shared by the whole program and the observers told when it is set. Positions
 * are converted between that datum and WGS 84 in both directions. Observers are listed from
 * construction to destruction and called in that order. Because the datum outlives a test, each
 * test has to leave WGS 84 behind for the next.
 */
#include "Vector2D/SystemDatum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Part of the lookup key along with the datum name and ellipsoid. The tests dereference the result
// directly, so this text has to find an entry.
const char* const kE50Long =
    "MEAN FOR Austria, Belgium, Denmark, Finland, France, W Germany, Gibraltar, Greece, Italy, Luxembourg, "
    "Netherlands, Norway, Portugal, Spain, Sweden, Switzerland";

// Writes its name and the datum it sees to a shared log, which shows both the calling order and
// that the new datum is already in place when observers are told. It holds the log by reference,
// so the log must be declared first and outlive it.
class Recorder : public SystemDatumObserver {
public:
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void systemDatumChanged() override { log.push_back(name + ":" + SystemDatum::getDatum().name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

class SystemDatumTest : public testing::Test {
protected:
    // Runs even after a failed assertion, when the test's local observers are already gone.
    void TearDown() override { SystemDatum::setDatum(defaultWGS84Datum()); }
};

TEST_F(SystemDatumTest, StartsAsWGS84AndConvertsNothing) {
    EXPECT_EQ(SystemDatum::getDatum().getDescription(), "WGS 1984 - WGS 84 - Global Definition");
    const GeoPos p(55.0, 12.0, true, 10.0);
    const GeoPos to = SystemDatum::toWGS84(p);
    const GeoPos from = SystemDatum::fromWGS84(p);
    EXPECT_NEAR(to.getLat(), 55.0, 1e-12);
    EXPECT_NEAR(to.getLon(), 12.0, 1e-12);
    EXPECT_NEAR(from.getLat(), 55.0, 1e-12);
    EXPECT_NEAR(from.getHeight(), 10.0, 1e-9);
}

TEST_F(SystemDatumTest, European1950ConvertsBothWays) {
    SystemDatum::setDatum(*DatumsManager::findDatum("European 1950", "International 1924", kE50Long));
    // The shift at this place is about 0.0006 degrees of latitude and 0.0012 of longitude, far
    // above the tolerance, so skipping the conversion would fail.
    const GeoPos shown = SystemDatum::fromWGS84(GeoPos(54.99938, 11.99878));
    EXPECT_NEAR(shown.getLat(), 55.0, 0.00001);
    EXPECT_NEAR(shown.getLon(), 12.0, 0.00001);
    const GeoPos back = SystemDatum::toWGS84(shown);
    EXPECT_NEAR(back.getLat(), 54.99938, 1e-7);
    EXPECT_NEAR(back.getLon(), 11.99878, 1e-7);
}

TEST_F(SystemDatumTest, ObserversAreToldInConstructionOrderForTheirLifetime) {
    std::vector<std::string> log;
    Recorder first(log, "first");
    {
        Recorder second(log, "second");
        SystemDatum::setDatum(*DatumsManager::findDatum("European 1950", "International 1924", kE50Long));
        EXPECT_EQ(log, (std::vector<std::string>{"first:European 1950", "second:European 1950"}));
    }
    // Clearing the log leaves only calls made after the second observer's scope ended.
    log.clear();
    SystemDatum::setDatum(defaultWGS84Datum());
    EXPECT_EQ(log, (std::vector<std::string>{"first:WGS 1984"}));
}

TEST_F(SystemDatumTest, UnknownDatumStillNotifiesAndConvertsNothing) {
    std::vector<std::string> log;
    Recorder observer(log, "o");
    Datum odd = *DatumsManager::findDatum("European 1950", "International 1924", kE50Long);
    // No table entry has this region. The datum is still stored and announced, but both
    // conversions return the position exactly as given.
    odd.region = "Atlantis";
    SystemDatum::setDatum(odd);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(SystemDatum::getDatum().region, "Atlantis");
    const GeoPos p(55.0, 12.0);
    EXPECT_EQ(SystemDatum::toWGS84(p), p);
    EXPECT_EQ(SystemDatum::fromWGS84(p), p);
}

TEST_F(SystemDatumTest, DetachRemovesEveryEntry) {
    std::vector<std::string> log;
    Recorder observer(log, "o");
    // Construction has already listed the observer, so it is now called twice per change, and one
    // detach must remove both entries.
    SystemDatum::attachObserver(&observer); // now listed twice
    SystemDatum::setDatum(defaultWGS84Datum());
    EXPECT_EQ(log.size(), 2u);
    SystemDatum::detachObserver(&observer);
    log.clear();
    SystemDatum::setDatum(defaultWGS84Datum());
    EXPECT_TRUE(log.empty());
}

} // namespace

namespace {

// The kernel sets the stored datum at start, possibly before anything else has
// touched the system datum; a later first observer must not reset it.
TEST(SystemDatumStartTest, ADatumSetBeforeFirstUseIsKept) {
    SystemDatum::setDatum(*DatumsManager::findDatum("European 1950", "International 1924", kE50Long));
    std::vector<std::string> log;
    // Listed only after the change, so it hears nothing of it and the log stays empty.
    Recorder observer(log, "late");
    EXPECT_EQ(SystemDatum::getDatum().name, "European 1950");
    EXPECT_TRUE(log.empty());
    // There is no fixture here to restore the datum, so the test does it itself, after checking
    // the log because this call adds an entry.
    SystemDatum::setDatum(defaultWGS84Datum());
}

} // namespace
