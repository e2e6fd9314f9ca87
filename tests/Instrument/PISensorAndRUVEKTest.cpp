/*
 * Feeds PISensor and RUVEK with split sentences and checks what reaches a shared recorder, what is
 * logged and how the input status ages. The two differ on attach: PISensor reports its stored
 * value at once, RUVEK stays silent, so the expected counts start at one and zero. Logging is
 * switched on just around the sentences whose error texts are looked up.
 */
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "InstrumentTestSupport.h"
#include "Registry/SettingsPaths.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;
using zelvo::test::readLogFile;

TEST(PISensorTest, ImpMeasurementsInMetres) {
    // Values are scaled by the case-sensitive unit letter: 100 with f gives 30.48, with F 182.88
    // and with P 165.0, while m is refused. An empty measurement number counts as 0, but "1a" is
    // an error.
    const struct {
        const char* sentence;
        bool taken;
        int number;
        double value;
        const char* logged;
    } cases[] = {
        {"$PIIMP,D1,x,x,S1,f,x,12,x,100", true, 12, 30.48, nullptr},
        {"$PIIMP,D1,x,x,S1,F,x,12,x,100", true, 12, 182.88, nullptr},  // six-foot fathoms
        {"$PIIMP,D1,x,x,S1,P,x,3,x,100", true, 3, 165.0, nullptr},
        {"$PIIMP,D1,x,x,S1,M,x,,x,7.5", true, 0, 7.5, nullptr},
        {"$PIIMP,D1,x,x,S1,m,x,12,x,100", false, 0, 0, "error: could not find out what unit this is: \"m\""},
        {"$PIIMP,D1,x,x,S1,M,x,1a,x,100", false, 0, 0, "error: could not parse measurement number from string \"1a\""},
        {"$PIIMP,D1,x,x,S1,M,x,12,x,abc", false, 0, 0, "error: could not parse double from string \"abc\""},
        {"$PIIMP,D2,x,x,S1,M,x,12,x,100", false, 0, 0, nullptr},
        {"$PIIMP,D1,x,x,S2,M,x,12,x,100", false, 0, 0, nullptr},
        {"$PIIMP,D1,x,x,S1,M,x,12", false, 0, 0, nullptr},
    };
    Logger::enableLogging(true);
    for (const auto& c : cases) {
        PISensor sensor;
        MeasurementRecorder recorder;
        sensor.attachObserver(&recorder);
        sensor.handleSentence(fieldsOf(c.sentence));
        // The first entry comes from attaching, the second from a taken sentence. The assertion
        // stops the test before back() could read from an empty list.
        ASSERT_EQ(recorder.measurements.size(), c.taken ? 2u : 1u) << c.sentence;
        if (c.taken) {
            EXPECT_EQ(recorder.measurements.back().first, c.number) << c.sentence;
            EXPECT_NEAR(recorder.measurements.back().second, c.value, 1e-9) << c.sentence;
        }
        // A null text means that the row makes no check of the log, not that nothing was logged.
        if (c.logged != nullptr) {
            EXPECT_NE(readLogFile().find(c.logged), std::string::npos) << c.logged;
        }
        sensor.detachObserver(&recorder);
    }
    Logger::enableLogging(false);
}

TEST(PISensorTest, AttachReportsTheStoredValueAsMeasurementMinusOne) {
    PISensor sensor;
    sensor.setMeasurement(4, 2.5);
    MeasurementRecorder recorder;
    sensor.attachObserver(&recorder);
    ASSERT_EQ(recorder.measurements.size(), 1u);
    // The number 4 given to setMeasurement is not repeated on attach; observers get -1 with the
    // stored value.
    EXPECT_EQ(recorder.measurements[0], (std::pair<int, double> {-1, 2.5}));
}

TEST(PISensorTest, StatusIsNeverOld) {
    ScopedClockOverride clock(100000);
    PISensor sensor;
    EXPECT_EQ(sensor.getInputStatus(), InputStatusNone);
    sensor.setMeasurement(1, 1.0);
    // At 29999 ms the status is still ok and at 30000 it is none, with no old stage between.
    clock.advance(29999);
    EXPECT_EQ(sensor.getInputStatus(), InputStatusOk);
    clock.advance(1);
    EXPECT_EQ(sensor.getInputStatus(), InputStatusNone);
}

TEST(RUVEKTest, ThreeValuesOfAnRvkSentence) {
    RUVEK modem;
    MeasurementRecorder recorder;
    modem.attachObserver(&recorder);
    EXPECT_TRUE(recorder.ruvek.empty()); // attach reports nothing
    // -999.0 is what the getters return before any data has arrived.
    EXPECT_EQ(modem.getModulationUp(), -999.0);
    EXPECT_EQ(modem.getSignalToNoise(), -999.0);

    modem.handleSentence(fieldsOf("$PRVK,12.5,8.25,31\r")); // no checksum: CR on the last field
    ASSERT_EQ(recorder.ruvek.size(), 1u);
    EXPECT_EQ(recorder.ruvek[0], (std::vector<double> {12.5, 8.25, 31.0}));

    Logger::enableLogging(true);
    modem.handleSentence(fieldsOf("$PRVK,1,,3"));
    Logger::enableLogging(false);
    // One empty field rejects the whole sentence: the observer is not called, and the middle value
    // stays 8.25 from the sentence before.
    EXPECT_EQ(recorder.ruvek.size(), 1u);
    EXPECT_EQ(modem.getModulationDown(), 8.25);
    EXPECT_NE(readLogFile().find("error: could not parse double from string \"\""), std::string::npos);
    // Two values are too few, so the count stays at one.
    modem.handleSentence(fieldsOf("$PRVK,1,2"));
    EXPECT_EQ(recorder.ruvek.size(), 1u);
}

TEST(RUVEKTest, StatusByAge) {
    ScopedClockOverride clock(100000);
    RUVEK modem;
    EXPECT_EQ(modem.getInputStatus(), InputStatusNone);
    modem.setData(1, 2, 3);
    EXPECT_EQ(modem.getInputStatus(), InputStatusOk);
    // The limits count as passed when reached: exactly 15000 ms is old, and exactly 30000 ms is
    // none.
    clock.advance(15000);
    EXPECT_EQ(modem.getInputStatus(), InputStatusOld);
    clock.advance(15000);
    EXPECT_EQ(modem.getInputStatus(), InputStatusNone);
}
