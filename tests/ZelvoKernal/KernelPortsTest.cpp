// Ports and instruments of the kernel: the list of ports to open, the two GPS,
// the port monitors and settings, and positions set by hand.
#include "KernelTestSupport.h"

#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "PortDialogs/CommPortDialog.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vector2D/GeoPos.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/dialogs/DialogTesting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A TCP instrument server on 127.0.0.1. Until it listens its port refuses
// connections, as a server that is down does.
class InstrumentServer {
public:
    explicit InstrumentServer(bool listening) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        if (listening) listen();
    }
    ~InstrumentServer() {
        for (const int client : clients) ::close(client);
        ::close(listener);
    }
    void listen() { ::listen(listener, 8); }
    // Takes every connection made so far; how many there were.
    int acceptWaiting() {
        int count = 0;
        pollfd p {listener, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) break;
            clients.push_back(client);
            ++count;
        }
        return count;
    }
    void sendToNewest(const std::string& text) {
        ASSERT_FALSE(clients.empty());
        ASSERT_EQ(::send(clients.back(), text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }

    int port = 0;

private:
    int listener = -1;
    std::vector<int> clients;
};

// The primary GPS reads GGA from the port, which is the only one opened.
void assignGpsTo(int portNo, const ComPortSettings& settings) {
    ASSERT_TRUE(settings.writeToRegistry(ComPort::createComPortRegId(portNo)));
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue,
                        std::to_string(portNo));
    writeRegistryInt(PortsPrimaryGpsKey, "com port no", portNo);
    writeRegistryInt(PortsPrimaryGpsKey, "pos type", 2);
}

ComPortSettings tcpSettings(int portNo, int tcpPort) {
    ComPortSettings settings;
    settings.setPortNo(portNo);
    settings.setSocketConnection(true);
    settings.setSocketAddress("127.0.0.1");
    settings.setSocketPort(tcpPort);
    return settings;
}

std::string fixSentence() {
    const std::string text = "$GPGGA,120000,5630.000,N,01015.000,E,1,08,1.0,10.0,M,0.0,M,,";
    return text + nmeaSentenceEnding(text);
}

bool gpsAtFix(ZelvoKernal& kernel) {
    const GeoPos position = kernel.getActiveGPS()->getPosition();
    return std::abs(position.getLat() - 56.5) < 1e-6 && std::abs(position.getLon() - 10.25) < 1e-6;
}

// Heartbeats a second apart until the condition holds (a socket or line delivers
// a moment after the write), at most about three hundred.
bool stepUntil(ZelvoKernal& kernel, zelvo::platform::ScopedClockOverride& clock, const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        clock.advance(1000);
        kernel.singleStep();
        if (!done()) ::usleep(5000);
    }
    return done();
}

// port: "1" .. "16", or "X" for the simulated port.
bool setupMenuEnabled(ZelvoKernal& kernel, const std::string& port) {
    bool checked = false, enabled = false, checkBox = false;
    kernel.getCommandCheckAndEnableFlags("cmd_SETUP_COMMPORT_" + port, checked, enabled, checkBox);
    return enabled;
}

bool setupMenuEnabled(ZelvoKernal& kernel, int portNo) { return setupMenuEnabled(kernel, std::to_string(portNo)); }

// Types the text into the dialog's editable list as keys, over what it showed.
void typeInto(zelvo::platform::Dialog& dialog, int id, const std::string& text) {
    auto* list = dialog.itemAs<QComboBox>(id);
    ASSERT_TRUE(list && list->lineEdit());
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), QString::fromStdString(text));
}

std::string depthSentence(double metres) {
    char text[64];
    std::snprintf(text, sizeof text, "$SDDBT,%.1f,f,%.1f,M,%.1f,F", metres / 0.3048, metres, metres / 1.8288);
    return text + nmeaSentenceEnding(text);
}

// The columns of the assignment dialog that a row offers.
std::vector<int> offeredColumns(const zelvo::platform::Dialog& dialog, int row) {
    std::vector<int> columns;
    for (int column = 0; column < CommPortAssignDlg::ColumnCount; ++column)
        if (dialog.isItemEnabled(CommPortAssignDlg::radioId(row, column))) columns.push_back(column);
    return columns;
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
    EXPECT_NEAR(k.getVessel()->getOwnPosition().lastKnown().getLat(), 55.5, 1e-6);
    EXPECT_NEAR(k.getVessel()->getOwnPosition().lastKnown().getLon(), 12.25, 1e-6);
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

// A TCP instrument that is down when the program starts holds nothing up and
// asks nothing: its port stays, with its settings editable, and connects once
// the server is there.
TEST_F(KernelTest, TcpInstrumentDownAtStartIsKeptAndConnectsOnceItsServerListens) {
    zelvo::platform::ScopedClockOverride clock(1000);
    InstrumentServer server(false);
    ASSERT_NE(server.port, 0);
    assignGpsTo(5, tcpSettings(5, server.port));
    ZelvoKernal& k = start();
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_EQ(openPortNumbers(k), std::vector<int>{5});
    EXPECT_TRUE(k.getOpenComPorts().front()->isConnecting());
    EXPECT_TRUE(setupMenuEnabled(k, 5));
    EXPECT_EQ(k.getActiveGPS()->getComPort(), k.getOpenComPorts().front());

    server.listen();
    ASSERT_TRUE(stepUntil(k, clock, [&] { return k.getOpenComPorts().front()->isOpen(); }));
    ASSERT_EQ(server.acceptWaiting(), 1);
    server.sendToNewest(fixSentence());
    EXPECT_TRUE(stepUntil(k, clock, [&] { return gpsAtFix(k); }));
    EXPECT_EQ(boxes.count(), 0u);
}

// An instrument server sees one connection per start, not a reset at each.
TEST_F(KernelTest, EveryPortIsOpenedOnceAtStart) {
    InstrumentServer server(true);
    ASSERT_NE(server.port, 0);
    assignGpsTo(5, tcpSettings(5, server.port));
    ZelvoKernal& k = start();
    ASSERT_EQ(openPortNumbers(k), std::vector<int>{5});
    ASSERT_TRUE(k.getOpenComPorts().front()->isOpen());
    EXPECT_EQ(server.acceptWaiting(), 1);
}

// A serial port whose device is not there (a USB adapter on another name): its
// failure is shown, and its settings stay editable so that the device can be
// chosen; the port then opens for its instrument, and the next start opens it
// from what was stored.
TEST_F(KernelTest, SerialPortThatDoesNotOpenCanBeGivenItsDeviceFromItsSettings) {
    zelvo::platform::ScopedClockOverride clock(1000);
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ComPortSettings settings;
    settings.setPortNo(7);
    settings.setDevicePath("/nonexistent/ttyUSB0");
    assignGpsTo(7, settings);
    ZelvoKernal& k = start();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("An error occurred when opening COMM07:\n", 0), 0u);
    EXPECT_TRUE(k.getOpenComPorts().empty());
    EXPECT_TRUE(setupMenuEnabled(k, 7));

    zelvo::platform::ScriptedDialogs dialogs;
    std::string shownDevice;
    dialogs.push(CommPortDialog::IDD, [&](zelvo::platform::Dialog& d) {
        shownDevice = d.itemText(CommPortDialog::IDC_COMBO_DEVICE);
        d.setItemText(CommPortDialog::IDC_COMBO_DEVICE, line.slaveName);
        d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SETUP_COMMPORT_7"));
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(shownDevice, "/nonexistent/ttyUSB0");
    // The box that says why, before the dialog; none after it.
    EXPECT_EQ(boxes.count(), 2u);
    ASSERT_EQ(openPortNumbers(k), std::vector<int>{7});
    EXPECT_EQ(k.getActiveGPS()->getComPort(), k.getOpenComPorts().front());
    line.send(fixSentence());
    EXPECT_TRUE(stepUntil(k, clock, [&] { return gpsAtFix(k); }));
    stop();

    boxes.clear();
    ZelvoKernal& again = start();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(openPortNumbers(again), std::vector<int>{7});
}

// The road to a second instrument: every COM number and the simulated port can
// be set up from the menu, open or not; COM3, never set up, is given its device
// by typing it; the assignment then offers COM3, and the echo sounder reads from
// it while the GPS goes on reading COM1.
TEST_F(KernelTest, ASecondPortIsSetUpByItsTypedDeviceThenAssignedAndReadByItsInstrument) {
    zelvo::platform::ScopedClockOverride clock(1000);
    porttest::PtyPair gpsLine;
    porttest::PtyPair sounderLine;
    ASSERT_TRUE(gpsLine.ok() && sounderLine.ok());
    ComPortSettings gpsSettings;
    gpsSettings.setPortNo(1);
    gpsSettings.setDevicePath(gpsLine.slaveName);
    assignGpsTo(1, gpsSettings);
    // COM4 names a device that is not there.
    storePortDevice(4, "/nonexistent/ttyUSB9");
    ZelvoKernal& k = start();
    ASSERT_EQ(openPortNumbers(k), std::vector<int>{1});
    for (int portNo = 1; portNo <= 16; ++portNo) EXPECT_TRUE(setupMenuEnabled(k, portNo)) << portNo;
    EXPECT_TRUE(setupMenuEnabled(k, "X"));

    zelvo::platform::ScriptedDialogs dialogs;
    dialogs.push(CommPortDialog::IDD, [&](zelvo::platform::Dialog& d) {
        EXPECT_EQ(d.itemText(CommPortDialog::IDC_COMBO_PORT), "Port 3");
        typeInto(d, CommPortDialog::IDC_COMBO_DEVICE, sounderLine.slaveName);
        d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_SETUP_COMMPORT_3"));
    ASSERT_EQ(dialogs.pending(), 0u);
    // Where its default device does not open, that is said before the dialog, as
    // for any port that does not open; nothing after it.
    for (const auto& box : boxes.boxes())
        EXPECT_EQ(box.text.rfind("An error occurred when opening COMM03:\n", 0), 0u) << box.text;
    std::string device;
    ASSERT_TRUE(readRegistryString(ComPort::createComPortRegId(3), "device path", device));
    EXPECT_EQ(device, sounderLine.slaveName);
    // Opened for the dialog only: not in the assignment.
    EXPECT_EQ(openPortNumbers(k), std::vector<int>{1});

    const std::size_t boxesBefore = boxes.count();
    dialogs.push(CommPortAssignDlg::IDD, [&](zelvo::platform::Dialog& d) {
        // None, COM1 (open), COM3 (its typed device opens) and the simulated port.
        EXPECT_EQ(offeredColumns(d, CommPortAssignDlg::RowEchoSounder), (std::vector<int>{0, 1, 3, 17}));
        d.itemAs<QAbstractButton>(CommPortAssignDlg::radioId(CommPortAssignDlg::RowEchoSounder, 3))->click();
        d.sendCommand(IDOK, zelvo::platform::Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_COMMPORT_ASSIGN"));
    ASSERT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(boxes.count(), boxesBefore);
    ASSERT_EQ(openPortNumbers(k), (std::vector<int>{1, 3}));
    ASSERT_EQ(k.getEchoSounder()->getComPort(), k.getOpenComPorts()[1]);
    EXPECT_EQ(k.getActiveGPS()->getComPort(), k.getOpenComPorts()[0]);

    const double before = k.getEchoSounder()->getDepth();
    sounderLine.send(depthSentence(12.0));
    gpsLine.send(fixSentence());
    EXPECT_TRUE(stepUntil(k, clock, [&] { return k.getEchoSounder()->getDepth() != before; }));
    EXPECT_TRUE(stepUntil(k, clock, [&] { return gpsAtFix(k); }));
}

// The assignment offers a port when what its set-up names opens now: a free
// line, a server that answers; not a missing device, a line another port holds,
// nor a server that refuses. An open port is offered as it is: its instrument
// keeps its line, and a TCP instrument is not connected to a second time.
TEST_F(KernelTest, AssignmentOffersThePortsWhoseSetUpOpensAndLeavesOpenPortsAlone) {
    zelvo::platform::ScopedClockOverride clock(1000);
    porttest::PtyPair held;
    porttest::PtyPair free;
    InstrumentServer openServer(true);
    InstrumentServer answering(true);
    InstrumentServer refusing(false);
    ASSERT_TRUE(held.ok() && free.ok() && openServer.port && answering.port && refusing.port);
    assignGpsTo(1, tcpSettings(1, openServer.port));
    storePortDevice(2, free.slaveName);
    storePortDevice(3, held.slaveName);
    ASSERT_TRUE(tcpSettings(4, answering.port).writeToRegistry(ComPort::createComPortRegId(4)));
    ASSERT_TRUE(tcpSettings(5, refusing.port).writeToRegistry(ComPort::createComPortRegId(5)));
    storePortDevice(6, "/nonexistent/ttyUSB9");
    storePortDevice(7, held.slaveName);
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, "1,7");
    ZelvoKernal& k = start();
    ASSERT_EQ(openPortNumbers(k), (std::vector<int>{1, 7}));
    ASSERT_EQ(openServer.acceptWaiting(), 1);

    zelvo::platform::ScriptedDialogs dialogs;
    std::vector<int> offered;
    dialogs.push(CommPortAssignDlg::IDD, [&](zelvo::platform::Dialog& d) {
        offered = offeredColumns(d, CommPortAssignDlg::RowGyro);
        d.sendCommand(IDCANCEL, zelvo::platform::Notify::Clicked);
    });
    ASSERT_TRUE(k.doCommandByString("cmd_CHOOSE_COMMPORT_ASSIGN"));
    ASSERT_EQ(dialogs.pending(), 0u);
    offered.erase(std::remove_if(offered.begin(), offered.end(), [](int column) { return column > 7 && column < 17; }),
                  offered.end());
    EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 4, 7, 17}));
    EXPECT_EQ(openServer.acceptWaiting(), 0) << "the open port was connected again";
    EXPECT_EQ(answering.acceptWaiting(), 1);
    EXPECT_EQ(boxes.count(), 0u);

    // Cancel left the ports as they were: the GPS still reads its server.
    ASSERT_EQ(openPortNumbers(k), (std::vector<int>{1, 7}));
    openServer.sendToNewest(fixSentence());
    EXPECT_TRUE(stepUntil(k, clock, [&] { return gpsAtFix(k); }));
}
