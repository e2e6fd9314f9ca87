/*
 * Feeds depths to the sample filter one at a time and checks which it accepts and which it
 * remembers. The settings are static in DepthDB and shared by all filters, while each filter keeps
 * its own samples, so tests change a setting and often start a new filter. The limit test comes
 * first and keeps refused depths out of memory; the error filter then compares with the oldest
 * remembered depth and remembers the new one even when it refuses it. A settable clock stands in
 * for real time in the interval tests.
 */
#include "DepthDB/DepthSampleFilter.h"

#include "DepthDB/DepthDB.h"
#include "DepthDBFixture.h"

using namespace depthtest;

namespace {

// A filter whose clock the test sets (seconds from 12:00:00 on 5 March 2024).
class ClockedFilter : public DepthSampleFilter {
public:
    double seconds = 0.0;

protected:
    JulianDate now() const override {
        // Julian dates count in days, so seconds are divided by 86400; noon adds 0.5 and one
        // minute about 0.000694.
        return JulianDate(JulianDate(5, 3, 2024).getJulianDay() + (12 * 3600 + seconds) / 86400.0);
    }
};

class DepthSampleFilterTest : public DepthDBFixture {
protected:
    void SetUp() override {
        DepthDBFixture::SetUp();
        // The database instance exists before a test body calls the static setters.
        DepthDB::getInstance();
    }
    static void errorFilter(int percent, int samples) {
        DepthDB::setDepthErrorFilterActive(true);
        DepthDB::setDepthErrorFilterPercentage(percent);
        DepthDB::setDepthErrorFilterSamples(samples);
    }
};

// Lists the depths in the filter's own order, newest first, so the reference of the error filter
// is the last element.
std::vector<double> depthsOf(const DepthSampleFilter& filter) {
    std::vector<double> out;
    for (const DepthSample& s : filter.getSamples()) out.push_back(s.depth);
    return out;
}

} // namespace

TEST_F(DepthSampleFilterTest, LimitFilterAcceptsTheClosedRangeInEitherOrder) {
    DepthDB::setDepthLimitFilterActive(true);
    for (auto [min, max] : {std::pair{10, 500}, std::pair{500, 10}}) {
        DepthDB::setDepthLimitFilterMin(min);
        DepthDB::setDepthLimitFilterMax(max);
        ClockedFilter filter;
        const std::pair<double, bool> cases[] = {{9.99, false}, {10.0, true}, {250.0, true}, {500.0, true}, {500.01, false}};
        for (const auto& [depth, accepted] : cases) EXPECT_EQ(filter.accept(depth), accepted) << depth << " " << min;
    }
    DepthDB::setDepthLimitFilterActive(false);
    ClockedFilter open;
    EXPECT_TRUE(open.accept(5000.0));
}

TEST_F(DepthSampleFilterTest, DepthsRefusedByTheLimitsAreNotRemembered) {
    DepthDB::setDepthLimitFilterActive(true);
    DepthDB::setDepthLimitFilterMin(10);
    DepthDB::setDepthLimitFilterMax(500);
    errorFilter(25, 10);
    ClockedFilter filter;
    filter.accept(20.0);
    // 5 lies below the minimum of 10. If it were remembered, it could later become the reference
    // for good depths.
    EXPECT_FALSE(filter.accept(5.0));
    EXPECT_EQ(depthsOf(filter), std::vector<double>{20.0});
}

TEST_F(DepthSampleFilterTest, ErrorFilterComparesWithTheOldestRememberedDepth) {
    errorFilter(25, 10);
    ClockedFilter filter;
    EXPECT_TRUE(filter.accept(20.0)) << "the first depth always passes";
    EXPECT_TRUE(filter.accept(20.0));
    EXPECT_TRUE(filter.accept(20.0));
    // The reference is still the first 20, not the refused 30: |24 - 20| / 20 = 20 %. Against 30
    // the next depth, 25, would be measured wrongly.
    EXPECT_FALSE(filter.accept(30.0)) << "50 % off the oldest";
    EXPECT_TRUE(filter.accept(24.0)) << "20 % off";
    EXPECT_TRUE(filter.accept(25.0)) << "exactly 25 % passes";
    EXPECT_EQ(depthsOf(filter), (std::vector<double>{25.0, 24.0, 30.0, 20.0, 20.0, 20.0}))
        << "the refused 30 is remembered";
}

TEST_F(DepthSampleFilterTest, ALastingJumpPassesOnceTheOldDepthsHaveLeft) {
    errorFilter(10, 4); // at most 3 remembered
    ClockedFilter filter;
    for (int i = 0; i < 3; ++i) filter.accept(20.0);
    // Each refused 40 is remembered and pushes out one 20: 40 20 20, then 40 40 20, then 40 40 40.
    // The fourth 40 is compared with a 40 and passes.
    const bool expected[] = {false, false, false, true};
    for (bool e : expected) EXPECT_EQ(filter.accept(40.0), e);
    EXPECT_EQ(filter.getSamples().size(), 3u);
}

TEST_F(DepthSampleFilterTest, RingSizeFollowsTheSamplesSetting) {
    errorFilter(90, 10);
    ClockedFilter filter;
    for (int i = 1; i <= 12; ++i) {
        filter.accept(20.0 + i * 0.01);
        EXPECT_LE(filter.getSamples().size(), 9u);
    }
    // With a setting of 10, nine samples stay after each call. Of the twelve depths, numbers 4 to
    // 12 are left.
    EXPECT_EQ(filter.getSamples().back().depth, 20.0 + 4 * 0.01);

    // Lowered from 10 to 5: trimmed to the newest 5, compared, then 4 are kept.
    DepthDB::setDepthErrorFilterSamples(5);
    EXPECT_TRUE(filter.accept(20.5));
    EXPECT_EQ(filter.getSamples().size(), 4u);
    EXPECT_EQ(filter.getCapacity(), 5u);
    filter.accept(20.6);
    EXPECT_EQ(filter.getSamples().size(), 4u);

    DepthDB::setDepthErrorFilterSamples(1);
    ClockedFilter single;
    single.accept(20.0);
    EXPECT_TRUE(single.getSamples().empty());
    EXPECT_TRUE(single.accept(2000.0)) << "nothing to compare with";
}

TEST_F(DepthSampleFilterTest, IntervalForgetsOldDepthsBeforeComparing) {
    errorFilter(10, 10);
    DepthDB::setDepthErrorFilterIntervalActive(true);
    DepthDB::setDepthErrorFilterInterval(60);
    {
        ClockedFilter filter;
        filter.seconds = 0;
        filter.accept(20.0);
        filter.seconds = 61;
        EXPECT_TRUE(filter.accept(40.0)) << "the 61-second-old depth is forgotten";
        EXPECT_EQ(depthsOf(filter), std::vector<double>{40.0});
    }
    {
        ClockedFilter filter;
        filter.seconds = 0;
        filter.accept(20.0);
        filter.seconds = 59;
        EXPECT_FALSE(filter.accept(40.0)) << "the 59-second-old depth is the reference";
    }
    // Exactly one interval old is old enough, whatever the time of day.
    for (int start = 0; start < 3 * 3600; start += 7) {
        // One minute has no exact binary form as a fraction of a day, so many start times try the
        // rounding at the boundary. The step of 7 shares no factor with 60 and so reaches every
        // second of the minute. The 40 accepted at start + 60 is 59 s old at the last call and
        // refuses the 20, which is 50 % off.
        ClockedFilter filter;
        filter.seconds = start;
        filter.accept(20.0);
        filter.seconds = start + 60;
        EXPECT_TRUE(filter.accept(40.0)) << "made " << start << " s after noon";
        filter.seconds = start + 60 + 59;
        EXPECT_FALSE(filter.accept(20.0)) << "made " << start << " s after noon";
    }
    {
        // Made at 12:04:30, the threshold at 12:05:10: forgotten.
        ClockedFilter filter;
        // The second, 30, is larger than the threshold's 10 although the minute is earlier, so
        // seconds may decide only when the minutes are equal.
        filter.seconds = 4 * 60 + 30;
        filter.accept(20.0);
        filter.seconds = 6 * 60 + 10;
        EXPECT_TRUE(filter.accept(40.0));
    }
}

TEST_F(DepthSampleFilterTest, ZeroReferenceSkipsThePercentageTest) {
    errorFilter(10, 10);
    ClockedFilter filter;
    filter.accept(0.0);
    // A percentage of a zero reference would mean dividing by zero, so the depth passes
    // uncompared.
    EXPECT_TRUE(filter.accept(50.0));
    DepthDB::setDepthErrorFilterActive(false);
    ClockedFilter off;
    off.accept(20.0);
    EXPECT_TRUE(off.accept(200.0));
}

TEST(DepthSampleTimeTest, LaterThanComparesYearFirst) {
    TimeStamp a, b;
    a.year = 124; a.month = 1; a.day = 1; a.hour = 0; a.minute = 0; a.second = 0;
    b = a;
    EXPECT_FALSE(isLaterThan(a, b));
    b.year = 123; b.month = 12; b.day = 31; b.hour = 23;
    // The later year wins although month, day and hour are all smaller.
    EXPECT_TRUE(isLaterThan(a, b));
    b = a;
    b.second = 1;
    EXPECT_TRUE(isLaterThan(b, a));
}
