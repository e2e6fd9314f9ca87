// The serial devices the port set-up offers, found in a device folder laid out
// as a machine's /dev, with the UART types its /sys reports.
#include "ComPort/SerialDevices.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& path, const std::string& text = "") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

TEST(SerialDevicesTest, UartsThenUsbAdaptersThenStableNamesEachInTheirOrder) {
    const fs::path dev = zelvo::test::freshDir("dev");
    const fs::path sys = zelvo::test::freshDir("sys");
    for (const char* name : {"ttyS10", "ttyS2", "ttyS1", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "tty",
                             "ttyprintk", "ttySX", "ttyS", "null", "ttyUSB0.old"})
        touch(dev / name);
    touch(dev / "serial" / "by-id" / "usb-Maker_B-if00-port0");
    touch(dev / "serial" / "by-id" / "usb-Maker_A-if00-port0");
    // A ttyS with no UART behind it is left out; one whose type cannot be read stays.
    touch(sys / "ttyS0" / "type", "4\n");
    touch(sys / "ttyS1" / "type", "0\n");
    touch(sys / "ttyS2" / "type", "4\n");

    const std::vector<std::string> expected = {
        (dev / "ttyS0").string(),
        (dev / "ttyS2").string(),
        (dev / "ttyS10").string(),
        (dev / "ttyUSB0").string(),
        (dev / "ttyUSB1").string(),
        (dev / "ttyACM0").string(),
        (dev / "serial" / "by-id" / "usb-Maker_A-if00-port0").string(),
        (dev / "serial" / "by-id" / "usb-Maker_B-if00-port0").string(),
    };
    EXPECT_EQ(listSerialDevices(dev, sys), expected);
}

TEST(SerialDevicesTest, AMachineWithoutSerialDevicesOffersNone) {
    const fs::path empty = zelvo::test::freshDir("dev");
    EXPECT_TRUE(listSerialDevices(empty, empty).empty());
    EXPECT_TRUE(listSerialDevices(empty / "missing", empty / "missing").empty());
}
