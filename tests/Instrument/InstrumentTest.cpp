// What all instruments share: the two port slots with their registry values, the
// observer lists and the input-status convention.
#include "ComPort/ComPort.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/Instrument.h"
#include "Instrument/NullValue.h"
#include "Instrument/TimedGeoPos.h"
#include "InstrumentTestSupport.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace instrumenttest;

namespace {
// The simplest instrument: counts what it is handed.
class CountingInstrument : public Instrument {
public:
    CountingInstrument() : Instrument(instrumentRegistryKey("Counting")) {}
    void handleSentence(const std::vector<std::string>&) override { ++handled; }
    int handled = 0;
};

// Gives -7 for a missing entry, which keeps it apart from the -1 stored for an empty slot.
int storedPortNo(const std::string& key, const char* name) {
    int value = -7;
    return readRegistryInt(key, name, value) ? value : -7;
}
} // namespace

TEST(InstrumentTest, PortSlotsAttachAndStoreTheirNumbers) {
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    CountingInstrument instrument;
    EXPECT_EQ(instrument.getRegID(), "SOFTWARE\\Zelvo\\Zelvo-C III\\Counting");
    // Expects -1 for a slot without a port, so no other port number may be stored under the
    // Counting key at this point.
    EXPECT_EQ(instrument.readComPortNo(), -1);
    EXPECT_EQ(instrument.readComPort2No(), -1);

    instrument.setComPort(&port);
    instrument.setComPort2(&port); // both slots on one port: each sentence once
    EXPECT_EQ(instrument.getComPort(), &port);
    EXPECT_EQ(instrument.readComPortNo(), 0);
    EXPECT_EQ(instrument.readComPort2No(), 0);
    port.notifyInstruments("$GPHDT,1,T");
    EXPECT_EQ(instrument.handled, 1);

    // A slot that leaves the port leaves it to the other slot.
    instrument.setComPort(nullptr);
    // Emptying a slot also overwrites its stored number, here 0, with -1.
    EXPECT_EQ(storedPortNo(instrument.getRegID(), "com port no"), -1);
    EXPECT_EQ(instrument.getComPort(), nullptr);
    port.notifyInstruments("$GPHDT,1,T");
    EXPECT_EQ(instrument.handled, 2);
    // Has the same number as the first port but is a separate object, so the counts below show
    // which port objects deliver.
    ComPort other(0);
    instrument.setComPort(&port);
    instrument.setComPort2(&other);
    port.notifyInstruments("$GPHDT,1,T");
    other.notifyInstruments("$GPHDT,1,T");
    // Slot two has moved to the other port while slot one holds the first, so each port delivers
    // once: 2 + 1 + 1 = 4.
    EXPECT_EQ(instrument.handled, 4);
    instrument.setComPort(nullptr);
    port.notifyInstruments("$GPHDT,1,T");
    EXPECT_EQ(instrument.handled, 4);
    instrument.setComPort2(nullptr);
    other.notifyInstruments("$GPHDT,1,T");
    EXPECT_EQ(instrument.handled, 4);
}

TEST(InstrumentTest, PortDestroyedFirstLeavesTheSlotEmpty) {
    zelvo::platform::ScopedClockOverride clock(0);
    CountingInstrument instrument;
    // Held by pointer so that the port can be destroyed while the instrument lives on.
    auto old = std::make_unique<ComPort>(0);
    instrument.setComPort(old.get());
    instrument.setComPort2(old.get());
    old.reset();
    EXPECT_EQ(instrument.getComPort(), nullptr);
    EXPECT_EQ(instrument.readComPortNo(), 0); // the registry is not touched

    // Attaching works again after the old port's end, and one sentence is counted once.
    ComPort fresh(0);
    instrument.setComPort(&fresh);
    fresh.notifyInstruments("$GPHDT,1,T");
    EXPECT_EQ(instrument.handled, 1);
    // The instrument's destructor detaches it from the port that still lives.
}

TEST(InstrumentTest, ObserverAttachedTwiceIsCalledOnceAndListedOnce) {
    zelvo::platform::ScopedClockOverride clock(0);
    EchoSounder sounder;
    DepthRecorder recorder;
    sounder.attachObserver(&recorder);
    sounder.attachObserver(&recorder);
    sounder.attachObserver(nullptr);
    // The first attach reports the current depth. The second adds no report, and the null observer
    // is ignored.
    EXPECT_EQ(recorder.depths.size(), 1u);
    sounder.setDepth(4.0);
    EXPECT_EQ(recorder.depths.size(), 2u);
    sounder.detachObserver(&recorder);
    sounder.setDepth(5.0);
    // One detach is enough after two attaches, since the observer was listed once.
    EXPECT_EQ(recorder.depths.size(), 2u);
}

TEST(InstrumentTest, InputAgeRatings) {
    zelvo::platform::ScopedClockOverride clock(100000);
    // Ages are in milliseconds, the limits passed to rateInputAge in seconds. A limit belongs to
    // the worse rating: 6999 gives 2 but 7000 gives 1, and 14999 gives 1 but 15000 gives 0.
    const struct {
        long age;
        int status;
    } cases[] = {{0, 2}, {6999, 2}, {7000, 1}, {14999, 1}, {15000, 0}, {200000, 0}};
    // The function takes the time of the input, not its age, so the age is subtracted from the
    // clock's 100000. The last row gives a negative time, -100000, and must still rate 0.
    for (const auto& c : cases) EXPECT_EQ(rateInputAge(100000 - c.age, 15.0, 7.0), c.status) << c.age;
}

TEST(InstrumentTest, NullValueAndTimedPosition) {
    NullValue<double> v;
    EXPECT_TRUE(v.isNull);
    // A null value prints as a dash whatever number of decimals is asked for.
    EXPECT_EQ(v.toString(1), " - ");
    v = 3.25;
    EXPECT_FALSE(v.isNull);
    // 3.25 is exact in binary and lies halfway between 3.2 and 3.3; the expected text is the lower
    // one.
    EXPECT_EQ(v.toString(1), "3.2");

    zelvo::platform::ScopedClockOverride clock(4242);
    TimedGeoPos fix;
    EXPECT_FALSE(fix.valid);
    fix.set(GeoPos(55.0, 12.0));
    EXPECT_TRUE(fix.valid);
    // The position gets its time from the clock inside set, not from the caller.
    EXPECT_EQ(fix.tick, 4242);
    EXPECT_EQ(fix.pos.getLat(), 55.0);
}

// The last field of a sentence without checksum still carries the line end: it
// is no part of the number.
TEST(InstrumentTest, FieldConversionRefusesWhatIsNotAPlainNumber) {
    // Index 0 is the sentence name. The field "1,5" shows that a decimal comma is accepted, while
    // "nan" and "inf" are refused although common number parsers read them.
    const std::vector<std::string> fields {"$X", "12.5", "", "1,5", "abc", "nan", "inf", "3\r", "-2"};
    const struct {
        std::size_t index;
        bool ok;
        double value;
    } cases[] = {{1, true, 12.5}, {2, false, 0}, {3, true, 1.5}, {4, false, 0}, {5, false, 0},
                 {6, false, 0},   {7, true, 3},  {8, true, -2},  {9, false, 0}};
    // The nine fields end at index 8, so index 9 checks that a field beyond the end is refused.
    // The value is compared only after success; what it holds after a refusal is left open.
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(nmeaFieldToDouble(fields, c.index, value), c.ok) << c.index;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.index;
        }
    }
}
