/*
 * Checks what the autopilot sends and what it takes in. Outgoing APB sentences are compared as
 * whole strings, first straight from the builder, then through a port under a hand-set clock that
 * shows the rate limit. Incoming headings are followed through an observer and the age-based input
 * status. The registry links the pilot's lifetimes: a course stored there is the heading a new
 * pilot starts with, and a heading set on one pilot can be read there after it is gone.
 */
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "Instrument/AutoPilot.h"
#include "InstrumentTestSupport.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace instrumenttest;
using zelvo::platform::ScopedClockOverride;

namespace {
std::string withEnding(const std::string& text) { return text + nmeaSentenceEnding(text); }
} // namespace

TEST(AutoPilotTest, ApbSentenceFields) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The sign becomes the steering letter and the size is printed with two decimals: -0.254
        // gives 0.25,L, while zero and positive values give R.
        double xte;
        bool arrival, passed;
        // Bearings are rounded to whole degrees and padded to three digits; 359.6 becomes 360, not
        // 000.
        double bearing1;
        const char* id;
        double bearing2;
        bool valid;
        const char* text;
    } cases[] = {
        {-0.254, false, false, 45.4, "3", 47.6, true, "$GPAPB,A,A,0.25,L,N,V,V,045,T,3,048,T,,"},
        {0.0, true, true, 5.0, "Dest01", 359.6, true, "$GPAPB,A,A,0.00,R,N,A,A,005,T,Dest01,360,T,,"},
        {1.5, false, false, 90.0, "", 91.0, true, "$GPAPB,A,A,1.50,R,N,V,V,090,T,,091,T,,"},
        // Stale or missing navigation data: the autopilot is told not to steer on it.
        {0.2, false, false, 90.0, "4", 91.0, false, "$GPAPB,V,V,0.20,R,N,V,V,090,T,4,091,T,,"},
        {nan, false, false, 90.0, "4", nan, true, "$GPAPB,V,V,,R,N,V,V,090,T,4,,T,,"},
    };
    for (const auto& c : cases) {
        const std::string sentence =
            AutoPilot::buildAPB(c.xte, c.arrival, c.passed, c.bearing1, c.id, c.bearing2, c.valid);
        EXPECT_EQ(sentence, withEnding(c.text)) << c.text;
        EXPECT_TRUE(isNmeaChecksumValid(sentence));
    }
}

TEST(AutoPilotTest, SendsAtMostOneSentenceASecondOnItsFirstPort) {
    ScopedClockOverride clock(0);
    AutoPilot pilot;
    ComPort port(0);
    ComPort second(0);
    auto send = [&pilot] { pilot.sendAPB(-0.254, false, false, 45.4, "3", 47.6, 47.6, true); };

    clock.set(5000);
    send(); // no port yet: nothing, and the send timer keeps running
    pilot.setComPort(&port);
    pilot.setComPort2(&second);
    // Still at 5000 ms: this goes out because the attempt without a port did not use up the
    // second.
    send();
    const std::string one = withEnding("$GPAPB,A,A,0.25,L,N,V,V,045,T,3,048,T,,");
    EXPECT_EQ(port.getOutputBuffer(), one);
    clock.advance(500);
    send();
    EXPECT_EQ(port.getOutputBuffer(), one);
    clock.advance(700);
    // 1200 ms after the last sentence sent; the refused attempt at 500 ms did not restart the
    // wait.
    send();
    EXPECT_EQ(port.getOutputBuffer(), one + one);
    EXPECT_EQ(second.getOutputBuffer(), "");
    // The ports are declared after the pilot and so destroyed before it; it must let go of them
    // first.
    pilot.setComPort(nullptr);
    pilot.setComPort2(nullptr);
}

TEST(AutoPilotTest, HeadingFromHdtAndItsAge) {
    ScopedClockOverride clock(100000);
    writeRegistryDouble(instrumentRegistryKey("AutoPilot"), "course set", 123.0);
    AutoPilot pilot;
    HeadingRecorder recorder;
    pilot.attachObserver(&recorder);
    EXPECT_EQ(recorder.headings, std::vector<double> {123.0});
    EXPECT_EQ(pilot.getInputStatus(), InputStatusOk); // fresh for 2 s after creation
    clock.advance(2000);
    EXPECT_EQ(pilot.getInputStatus(), InputStatusOld);
    // 15 s after creation in all.
    clock.advance(13000);
    EXPECT_EQ(pilot.getInputStatus(), InputStatusNone);

    pilot.handleSentence(fieldsOf("$APHDT,-90,T"));
    EXPECT_EQ(recorder.headings.back(), 270.0);
    EXPECT_EQ(pilot.getInputStatus(), InputStatusOk);
    // Neither an HDG nor an HDT without its T field counts, so the recorder keeps two headings:
    // the one at attach and 270.
    pilot.handleSentence(fieldsOf("$APHDG,10,,"));
    pilot.handleSentence(fieldsOf("$APHDT,10"));
    EXPECT_EQ(recorder.headings.size(), 2u);
}

TEST(AutoPilotTest, HeadingIsKeptAsCourseSet) {
    {
        AutoPilot pilot;
        pilot.setHeading(12.5);
    }
    double stored = 0.0;
    EXPECT_TRUE(readRegistryDouble(instrumentRegistryKey("AutoPilot"), "course set", stored));
    EXPECT_DOUBLE_EQ(stored, 12.5);
}
