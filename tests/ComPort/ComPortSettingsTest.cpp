/*
 * Checks the defaults of ComPortSettings, its port number clamping and its way to the registry,
 * back and into text. The registry tests share one key, so those that need particular contents
 * first call writeRequiredValues, which empties it, and then adjust single values. They read into
 * a new object, where a field the read left alone still shows its default.
 */
#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

const std::string Key = comPortRegistryKey(7);

// The key holds only the six required values (earlier tests of the process may
// have left others there).
void writeRequiredValues(const std::string& key, int portNo) {
    zelvo::platform::SettingsStore::instance().deleteKey(key);
    writeRegistryInt(key, "port number", portNo);
    writeRegistryBool(key, "checksum", true);
    // Unlike the default 4800, as the values below differ from their defaults, so an assertion can
    // tell a value that was read from one that was not.
    writeRegistryDword(key, "baud rate", 9600);
    writeRegistryUChar(key, "byte size", 7);
    writeRegistryUChar(key, "parity", 2);
    writeRegistryUChar(key, "stop bits", 2);
}

} // namespace

TEST(ComPortSettingsTest, DefaultsAreTheSerialLineOfAnNmeaInstrument) {
    const ComPortSettings s;
    EXPECT_EQ(s.getPortNo(), 1);
    EXPECT_EQ(s.getName(), "Comm Port No 1");
    EXPECT_EQ(s.getBaudRate(), 4800u);
    EXPECT_EQ(s.getByteSize(), 8);
    EXPECT_EQ(s.getParity(), 0);
    EXPECT_EQ(s.getStopBits(), 0);
    EXPECT_FALSE(s.getCheckSumEvaluation());
    EXPECT_FALSE(s.getSocketConnection());
    EXPECT_EQ(s.getSocketAddress(), "");
    EXPECT_EQ(s.getSocketPort(), 34000);
    EXPECT_FALSE(s.getIsRelay());
    EXPECT_EQ(s.getRelayMask(), "");
}

TEST(ComPortSettingsTest, PortNumberIsClampedAndNamesThePort) {
    // Both ends belong to the range 0 to 16: 16 is kept, while 40 becomes 16 and -3 becomes 0. The
    // name follows the stored number, so 40 yields "Comm Port No 16".
    const struct {
        int given, stored;
    } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {16, 16}, {40, 16}};
    for (const auto& c : cases) {
        ComPortSettings s;
        s.setPortNo(c.given);
        EXPECT_EQ(s.getPortNo(), c.stored) << c.given;
        EXPECT_EQ(s.getName(), "Comm Port No " + std::to_string(c.stored)) << c.given;
    }
}

TEST(ComPortSettingsTest, RegistryKeyOfEachPortNumber) {
    // The number is padded to two digits.
    EXPECT_EQ(ComPort::createComPortRegId(7), "SOFTWARE\\Zelvo\\Zelvo-C III\\COMM Ports\\COMM07");
    EXPECT_EQ(ComPort::createComPortRegId(0), "SOFTWARE\\Zelvo\\Zelvo-C III\\COMM Ports\\COMM00");
    EXPECT_EQ(ComPort::createComPortRegId(16), "SOFTWARE\\Zelvo\\Zelvo-C III\\COMM Ports\\COMM16");
}

TEST(ComPortSettingsTest, WrittenSettingsReadBackEqual) {
    ComPortSettings s;
    s.setPortNo(7);
    // No value set in this test equals its default, so one lost on the way would show in the
    // comparison.
    s.setReducedDCB({19200, 7, 1, 2});
    s.setCheckSumEvaluation(true);
    s.setSocketConnection(true);
    s.setSocketAddress("10.0.0.5");
    s.setSocketPort(2000);
    s.setIsRelay(true);
    s.setRelayMask("GGA,RMC");
    ASSERT_TRUE(s.writeToRegistry(Key));

    ComPortSettings back;
    ASSERT_TRUE(back.readFromRegistry(Key));
    EXPECT_EQ(back, s);
}

TEST(ComPortSettingsTest, MissingRequiredValueFailsWithOnlyTheChecksumApplied) {
    writeRequiredValues(Key, 3);
    // Port number 3 and 9600 baud can still be read, yet the object must keep 1 and 4800: one
    // missing value holds the others back.
    zelvo::platform::SettingsStore::instance().deleteValue(Key, "stop bits");
    ComPortSettings s;
    EXPECT_FALSE(s.readFromRegistry(Key));
    EXPECT_TRUE(s.getCheckSumEvaluation());
    EXPECT_EQ(s.getPortNo(), 1);
    EXPECT_EQ(s.getBaudRate(), 4800u);
    EXPECT_EQ(s.getByteSize(), 8);
    EXPECT_EQ(s.getParity(), 0);
}

TEST(ComPortSettingsTest, GapAmongSocketValuesStopsThereButReadsTheRest) {
    writeRequiredValues(Key, 3);
    writeRegistryBool(Key, "socket connection", true);
    // With no address stored, reading the socket group ends before this value, so the port stays
    // 34000. The gap is no failure: the relay values are still read and the call returns true.
    writeRegistryInt(Key, "socket port", 1234);
    writeRegistryBool(Key, "is relay", true);
    writeRegistryString(Key, "relay mask", "gga,rmc");
    ComPortSettings s;
    ASSERT_TRUE(s.readFromRegistry(Key));
    EXPECT_TRUE(s.getSocketConnection());
    EXPECT_EQ(s.getSocketAddress(), "");
    EXPECT_EQ(s.getSocketPort(), 34000);
    EXPECT_TRUE(s.getIsRelay());
    EXPECT_EQ(s.getRelayMask(), "gga,rmc"); // as stored, not upper-cased
    EXPECT_EQ(s.getPortNo(), 3);
    EXPECT_EQ(s.getBaudRate(), 9600u);
    EXPECT_EQ(s.getStopBits(), 2);
}

TEST(ComPortSettingsTest, StoredPortNumberBeyondRangeIsClamped) {
    writeRequiredValues(Key, 25);
    ComPortSettings s;
    ASSERT_TRUE(s.readFromRegistry(Key));
    EXPECT_EQ(s.getPortNo(), 16);
    EXPECT_EQ(s.getName(), "Comm Port No 16");
}

TEST(ComPortSettingsTest, RelayMaskIsUpperCasedWhenSet) {
    ComPortSettings s;
    s.setRelayMask("gga,rmc");
    EXPECT_EQ(s.getRelayMask(), "GGA,RMC");
}

TEST(ComPortSettingsTest, DumpListsSocketValuesBeforeRelayValues) {
    ComPortSettings s;
    s.setPortNo(2);
    s.setRelayMask("VTG");
    // Fields left unset are listed too, with their defaults; flags and byte values come out as
    // digits, and no line end follows the last value.
    EXPECT_EQ(s.toString(),
              "ComPortSettings:\nname: Comm Port No 2\nportNo: 2\ncheckSumEvaluation: 0\nreducedDCB.baudRate: 4800\n"
              "reducedDCB.byteSize: 8\nreducedDCB.parity: 0\nreducedDCB.stopBits: 0\nsocketConnection: 0\n"
              "socketAddress: \nsocketPort: 34000\nisRelay: 0\nrelayMask: VTG");
}
