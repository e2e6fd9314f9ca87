/*
 * Drives a Gyro with split sentences and direct setters, then reads the outcome back through a
 * recording observer, the registry and the alarm list. A new Gyro starts from the heading type
 * kept in the registry, so tests that depend on the type set it first. The alarm test runs on an
 * overridden clock, because input status follows from the age of the last heading.
 */
#include "Instrument/Gyro.h"
#include "InstrumentTestSupport.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;

namespace {
bool headingAlarmRaised() {
    for (const AlarmEntry& e : KernalSettings::getInstance()->getAlarms())
        if (e.kind == AlarmKindHeadingInput && e.id == 0 && e.text == "no heading input") return true;
    return false;
}
} // namespace

TEST(GyroTest, SentenceOfTheChosenHeadingType) {
    const struct {
        int headingType;
        const char* sentence;
        bool taken;
        double heading;
    } cases[] = {
        {1, "$HEHDT,123.4,T", true, 123.4},
        {1, "$HEHDT,123.4", false, 0},               // needs three fields
        {1, "$IIVHW,200.0,T,190.0,M,5.0,N,9.3,K", false, 0},
        {2, "$IIVHW,200.0,T,190.0,M,5.0,N,9.3,K", true, 200.0},
        {2, "$HEHDT,123.4,T", false, 0},
        // Sensor heading, deviation to the magnetic heading, variation to the true one.
        {3, "$HCHDG,98.3,2.0,E,12.6,W*55", true, 87.7},
        {3, "$HCHDG,98.3,2.0,W,12.6,E", true, 108.9},
        {3, "$HCHDG,350.0,,,15.0,E", true, 5.0},
        {3, "$HCHDG,350.0,,,15.0,W", true, 335.0},
        {3, "$HCHDG,350.0,,,-15.0,e", true, 5.0},    // the sign of the variation is its letter's
        {3, "$HCHDG,101.1,,,7.1,W\r", true, 94.0}, // no checksum: the line end stays in the last field
        // Without a variation the heading is magnetic: it is not taken as the true one.
        {3, "$HCHDG,350.0,,,3.0,", false, 0},
        {3, "$HCHDG,350.0,,", false, 0},
        {3, "$HCHDG,238.5,,,,*4E", false, 0},
        {3, "$HCHDG,98.3,2.0,E,,", false, 0},
        // A deviation without its side cannot be applied.
        {3, "$HCHDG,98.3,2.0,,12.6,W", false, 0},
        {3, "$HCHDG,abc,,,3.0,E", false, 0},
        {4, "$HEHDT,123.4,T", false, 0},
    };
    // Deviation and variation are added when east and subtracted when west: 98.3 + 2.0 - 12.6
    // gives 87.7, and 350.0 + 15.0 wraps to 5.0.
    for (const auto& c : cases) {
        Gyro gyro;
        gyro.setHeadingType(c.headingType);
        HeadingRecorder recorder;
        gyro.attachObserver(&recorder);
        gyro.handleSentence(fieldsOf(c.sentence));
        // Attaching already reports the current heading, so a refused sentence leaves one entry
        // and a taken one makes two.
        EXPECT_EQ(recorder.headings.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_NEAR(gyro.getHeading(), c.heading, 1e-9) << c.sentence;
        }
        // The recorder is destroyed before the gyro, so it must be detached while both exist.
        gyro.detachObserver(&recorder);
    }
}

TEST(GyroTest, HeadingIsWrappedIntoTheCircle) {
    Gyro gyro;
    // The stored range includes 0 and excludes 360: -10 becomes 350, and 725.5 loses two turns to
    // become 5.5.
    const struct {
        double given, stored;
    } cases[] = {{-10.0, 350.0}, {360.0, 0.0}, {725.5, 5.5}, {0.0, 0.0}};
    for (const auto& c : cases) {
        gyro.setHeading(c.given);
        EXPECT_NEAR(gyro.getHeading(), c.stored, 1e-9) << c.given;
    }
}

TEST(GyroTest, SettingsSurviveInTheRegistry) {
    // The stored 7 is not kept as a type: the gyro starts with HeadingTypeHDT instead.
    writeRegistryInt(instrumentRegistryKey("Gyro"), "heading type", 7);
    {
        Gyro gyro;
        EXPECT_EQ(gyro.getHeadingType(), Gyro::HeadingTypeHDT);
        gyro.setHeadingType(Gyro::HeadingTypeHDG);
        gyro.setHeading(271.5);
    }
    Gyro again;
    EXPECT_EQ(again.getHeadingType(), Gyro::HeadingTypeHDG);
    EXPECT_DOUBLE_EQ(again.getHeading(), 271.5);
}

TEST(GyroTest, MissingHeadingRaisesItsAlarmUntilInputReturns) {
    ScopedClockOverride clock(100000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    Gyro gyro;
    // Each look at the alarm list follows a getInputStatus call; keep that order when adding
    // steps.
    EXPECT_EQ(gyro.getInputStatus(), InputStatusNone);
    EXPECT_TRUE(headingAlarmRaised());
    gyro.handleSentence(fieldsOf("$HEHDT,10.0,T"));
    EXPECT_EQ(gyro.getInputStatus(), InputStatusOk);
    EXPECT_FALSE(headingAlarmRaised());
    clock.advance(2000);
    EXPECT_EQ(gyro.getInputStatus(), InputStatusOld);
    // The age is now 2000 + 12999 = 14999 ms, the last one rated old. One more millisecond makes
    // it none and raises the alarm.
    clock.advance(12999);
    EXPECT_EQ(gyro.getInputStatus(), InputStatusOld);
    EXPECT_FALSE(headingAlarmRaised());
    clock.advance(1);
    EXPECT_EQ(gyro.getInputStatus(), InputStatusNone);
    EXPECT_TRUE(headingAlarmRaised());
}
