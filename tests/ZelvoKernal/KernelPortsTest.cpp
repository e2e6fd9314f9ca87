// Ports and instruments of the kernel: the list of ports to open, the two GPS,
// the port monitors and settings, and positions set by hand.
#include "KernelTestSupport.h"

#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/PtyPair.h"
#include "Instrument/GPS.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPos.h"
#include "Vessel/Vessel.h"

#include <vector>

using namespace kerneltest;

namespace {

constexpr char PortsPrimaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";
constexpr char SecondaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Secondary GPS";

void storePortDevice(int portNo, const std::string& device) {
    ComPortSettings settings;
    settings.setPortNo(portNo);
    ASSERT_TRUE(settings.writeToRegistry(ComPort::createComPortRegId(portNo)));
    writeRegistryString(ComPort::createComPortRegId(portNo), "device path", device);
}

std::vector<int> openPortNumbers(const ZelvoKernal& kernel) {
    std::vector<int> numbers;
    for (const ComPort* port : kernel.getOpenComPorts()) numbers.push_back(port->getComPortSettings().getPortNo());
    return numbers;
}

std::string activeGps() {
    std::string key;
    readRegistryString(ProductRegistryKey, "Active GPS", key);
    return key;
}

} // namespace

TEST_F(KernelTest, PortListedTwiceIsOpenedAgainAndEndsLast) {
    porttest::PtyPair three;
    porttest::PtyPair five;
    ASSERT_TRUE(three.ok() && five.ok());
    storePortDevice(3, three.slaveName);
    storePortDevice(5, five.slaveName);
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "3,5,3");
    ZelvoKernal& k = start();
    EXPECT_EQ(openPortNumbers(k), (std::vector<int>{5, 3}));
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, ActiveGpsIsTheSecondaryOnlyWhenItsKeyIsStored) {
    const struct {
        const char* stored;  // null: missing
        const char* active;
    } cases[] = {
        {nullptr, PortsPrimaryGpsKey},
        {"anything else", PortsPrimaryGpsKey},
        {SecondaryGpsKey, SecondaryGpsKey},
    };
    for (const auto& c : cases) {
        if (c.stored) writeRegistryString(ProductRegistryKey, "Active GPS", c.stored);
        ZelvoKernal& k = start();
        ASSERT_NE(k.getActiveGPS(), nullptr);
        EXPECT_EQ(k.getActiveGPS()->getGpsRegId(), c.active) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(activeGps(), c.active);
        stop();
    }
}

TEST_F(KernelTest, SwitchingTheGpsKeepsItsPanelsOnTheNewOne) {
    ZelvoKernal& k = start();
    ASSERT_TRUE(k.isPanelOpen(KernelPanel::Gps));
    ASSERT_TRUE(k.doCommandByString("cmd_GPS_SECONDARY"));
    EXPECT_EQ(k.getActiveGPS()->getGpsRegId(), SecondaryGpsKey);
    EXPECT_EQ(activeGps(), SecondaryGpsKey);
    EXPECT_TRUE(k.isPanelOpen(KernelPanel::Gps));
    EXPECT_TRUE(k.isPanelOpen(KernelPanel::Cursor));
    // The vessel follows the new GPS.
    k.setActiveGPSPosition(GeoPos(55.5, 12.25));
    EXPECT_NEAR(k.getVessel()->getPosition().getLat(), 55.5, 1e-6);
    EXPECT_NEAR(k.getVessel()->getPosition().getLon(), 12.25, 1e-6);
    ASSERT_TRUE(k.doCommandByString("cmd_GPS_PRIMARY"));
    EXPECT_EQ(activeGps(), PortsPrimaryGpsKey);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(KernelTest, PortMonitorOpensAndClosesOnlyForAnOpenPort) {
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
    ZelvoKernal& k = start();
    bool open = true, monitored = true;
    k.getEnableAndCheckForDebugCommPort(5, open, monitored);
    EXPECT_FALSE(open);
    EXPECT_FALSE(monitored);
    k.cmDebugCommPort(5);
    k.getEnableAndCheckForDebugCommPort(5, open, monitored);
    EXPECT_FALSE(monitored);

    k.cmDebugCommPort(0);
    k.getEnableAndCheckForDebugCommPort(0, open, monitored);
    EXPECT_TRUE(open);
    EXPECT_TRUE(monitored);
    k.cmDebugCommPort(0);
    k.getEnableAndCheckForDebugCommPort(0, open, monitored);
    EXPECT_TRUE(open);
    EXPECT_FALSE(monitored);
}

TEST_F(KernelTest, PortSettingsRefuseTheSimulatedPort) {
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "0");
    ZelvoKernal& k = start();
    ASSERT_TRUE(k.doCommandByString("cmd_SETUP_COMMPORT_X"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Can not change settings for the virtual comm port");
    EXPECT_EQ(boxes.boxes()[0].caption, "Information");
    EXPECT_EQ(openPortNumbers(k), std::vector<int>{0});
}
