/*
 * Feeds NMEA wind and weather sentences to a WeatherStation and checks both the values it then
 * holds and what an attached recorder was told. Attaching already reports both winds once, so
 * after one sentence a count of 1 means it brought no wind and 2 means it did. Speeds are compared
 * in knots, whatever unit the sentence gave. The last test moves an overridden clock to watch the
 * values age.
 */
#include "Instrument/WeatherStation.h"
#include "InstrumentTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;

// A VWR angle counts from the bow to the named side, so 30 L becomes 360 - 30 = 330 while 30 R
// stays 30. Other units are turned into knots: 5 M gives 5 * 1.9439998 = 9.719999.
TEST(WeatherStationTest, RelativeWindFromMwvAndVwr) {
    const struct {
        const char* sentence;
        bool taken;
        double angle, speed;
    } cases[] = {
        {"$WIMWV,45,R,10,K,A", true, 45.0, 5.399999568},
        {"$WIMWV,45,R,10,S,A", true, 45.0, 8.690457},
        {"$WIMWV,45,R,10,M,A", true, 45.0, 19.439998},
        {"$WIMWV,45,R,10,N,A", true, 45.0, 10.0},
        {"$WIMWV,45,T,10,N,A", false, 0, 0},  // true wind in an MWV is not read
        {"$WIMWV,45,R,10,,A", false, 0, 0},
        {"$WIMWV,45,R,10", false, 0, 0},
        {"$WIVWR,30,L,12,N,,M,,K", true, 330.0, 12.0},
        {"$WIVWR,30,r,12,N,,M,,K", true, 30.0, 12.0},
        {"$WIVWR,30,R,,N,5,M,,K", true, 30.0, 9.719999},
        {"$WIVWR,30,X,12,N,,M,,K", false, 0, 0},
        {"$WIVWR,30,,12,N,,M,,K", false, 0, 0},
        {"$WIVWR,30,R,,N,,M,,K", false, 0, 0},
    };
    for (const auto& c : cases) {
        // A new station and recorder for each case keep the counts from adding up, and an earlier
        // case's wind from passing for this one's.
        WeatherStation station;
        WeatherRecorder recorder;
        station.attachObserver(&recorder);
        station.handleSentence(fieldsOf(c.sentence));
        EXPECT_EQ(recorder.relativeWinds.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_NEAR(station.getRelativeWindAngle(), c.angle, 1e-9) << c.sentence;
            EXPECT_NEAR(station.getRelativeWindSpeed(), c.speed, 1e-6) << c.sentence;
        }
        EXPECT_EQ(recorder.trueWinds.size(), 1u) << c.sentence;
        station.detachObserver(&recorder);
    }
}

// The knots field wins when it is filled; without it the speed comes from metres per second, 6.4 *
// 1.9439998 = 12.44159872. The direction is the true one, 270, not the magnetic 265.
TEST(WeatherStationTest, TrueWindFromMwd) {
    const struct {
        const char* sentence;
        bool taken;
        double direction, speed;
    } cases[] = {
        {"$WIMWD,270,T,265,M,12.5,N,6.4,M", true, 270.0, 12.5},
        {"$WIMWD,270,T,265,M,,N,6.4,M", true, 270.0, 6.4 * 1.9439998},
        {"$WIMWD,270,T,265,M,,N,,M", false, 0, 0},
        {"$WIMWD,,T,265,M,12.5,N,6.4,M", false, 0, 0},
        {"$WIMWD,270,T,265,M,12.5,N", false, 0, 0},
    };
    for (const auto& c : cases) {
        WeatherStation station;
        WeatherRecorder recorder;
        station.attachObserver(&recorder);
        station.handleSentence(fieldsOf(c.sentence));
        EXPECT_EQ(recorder.trueWinds.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_NEAR(station.getTrueWindDirection(), c.direction, 1e-9);
            EXPECT_NEAR(station.getTrueWindSpeed(), c.speed, 1e-9);
        }
        station.detachObserver(&recorder);
    }
}

TEST(WeatherStationTest, MeteorologicalRecordFromMda) {
    WeatherStation station;
    WeatherRecorder recorder;
    station.attachObserver(&recorder);
    EXPECT_TRUE(recorder.records.empty()); // attach reports the winds only

    station.handleSentence(fieldsOf("$WIMDA,29.92,I,1.013,B,21.5,C,18.0,C,65,40,14.2,C"));
    ASSERT_EQ(recorder.records.size(), 1u);
    const WeatherStationValues& v = station.getMeteorologicalData();
    // The inches field goes before the bar field: 29.92 inches give about 1013.207, while 1.013
    // bar would give 1013.0, far outside the tolerance.
    EXPECT_NEAR(v.pressure.value, 29.92 * 33.8638866667, 1e-6); // hectopascals
    EXPECT_EQ(v.airTemperature.value, 21.5);
    EXPECT_EQ(v.waterTemperature.value, 18.0);
    EXPECT_EQ(v.relativeHumidity.value, 65.0);
    EXPECT_EQ(v.absoluteHumidity.value, 40.0);
    EXPECT_EQ(v.dewPoint.value, 14.2);
    EXPECT_EQ(recorder.trueWinds.size(), 1u); // 13 fields: no wind

    // A later record replaces the earlier one as a whole: what it leaves out becomes null and does
    // not keep the first sentence's pressure or dew point.
    station.handleSentence(fieldsOf("$WIMDA,,I,,B,21.5,C"));
    const WeatherStationValues& only = station.getMeteorologicalData();
    EXPECT_TRUE(only.pressure.isNull);
    EXPECT_FALSE(only.airTemperature.isNull);
    EXPECT_TRUE(only.waterTemperature.isNull);
    EXPECT_TRUE(only.dewPoint.isNull);

    // Without inches the pressure comes from the bar field, 1.02 * 1000 = 1020. This sentence is
    // long enough to carry a wind, so the same call also reports one.
    station.handleSentence(fieldsOf("$WIMDA,,I,1.02,B,,C,,C,,,,C,200,T,,M,,N,5,M"));
    EXPECT_DOUBLE_EQ(station.getMeteorologicalData().pressure.value, 1020.0);
    ASSERT_EQ(recorder.trueWinds.size(), 2u);
    EXPECT_DOUBLE_EQ(recorder.trueWinds.back().first, 200.0);
    EXPECT_NEAR(recorder.trueWinds.back().second, 9.719999, 1e-9);

    station.handleSentence(fieldsOf("$WIMDA"));
    EXPECT_EQ(recorder.records.size(), 4u); // even an empty record is reported
}

TEST(WeatherStationTest, StatusOfTrueWindAndRecord) {
    ScopedClockOverride clock(100000);
    WeatherStation station;
    EXPECT_EQ(station.getTrueWindStatus(), InputStatusNone);
    EXPECT_EQ(station.getMeteorologicalDataStatus(), InputStatusNone);
    station.setTrueWind(10.0, 5.0);
    // A record without a single value still counts as received, so it has an age and turns old
    // like the wind.
    station.setMeteorologicalData({});
    clock.advance(15000);
    EXPECT_EQ(station.getTrueWindStatus(), InputStatusOld);
    EXPECT_EQ(station.getMeteorologicalDataStatus(), InputStatusOld);
    clock.advance(15000);
    EXPECT_EQ(station.getTrueWindStatus(), InputStatusNone);
}
