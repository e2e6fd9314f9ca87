// The single step: relaying between ports, the half-second block and its
// stopwatch, the autopilot output, the mesh check, ports that do not open and
// the update check that waits for the step to end.
#include "KernelTestSupport.h"

#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "ComPort/RelayList.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FreshStore.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "PortDialogs/CommPortAssignDlg.h"
#include "PresLib/Mercator.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "Vector2D/GeoPos.h"
#include "platform/Clock.h"

#include <QMainWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace kerneltest;
using zelvo::platform::ScopedClockOverride;

namespace {

constexpr char StepMapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

void setOpenPorts(const std::string& list) {
    writeRegistryString(CommPortAssignDlg::OpenCommPortsKey, CommPortAssignDlg::OpenCommPortsValue, list);
}

// The port's own settings key, where its device path and relay flags live.
std::string portKey(int portNo) { return ComPort::createComPortRegId(portNo); }

// A port's stored settings: relaying or not, with its relay mask, on a device.
void storePort(int portNo, bool relay, const std::string& mask = "", const std::string& device = "") {
    ComPortSettings settings;
    settings.setPortNo(portNo);
    settings.setIsRelay(relay);
    settings.setRelayMask(mask);
    ASSERT_TRUE(settings.writeToRegistry(portKey(portNo)));
    if (!device.empty()) writeRegistryString(portKey(portNo), "device path", device);
}

ComPort* openPort(ZelvoKernal& kernel, int portNo) {
    const auto found = kernel.findOpenCommPort(portNo);
    return found == kernel.getOpenComPorts().end() ? nullptr : *found;
}

std::string stepSentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

} // namespace

// --- relaying --------------------------------------------------------------------------

TEST_F(KernelTest, RelayedSentenceGoesToTheOtherRelayingPortsButNeverBackToItsOwn) {
    ScopedClockOverride clock(1000);
    porttest::PtyPair three;
    porttest::PtyPair five;
    ASSERT_TRUE(three.ok() && five.ok());
    storePort(3, true, "", three.slaveName);
    storePort(5, true, "", five.slaveName);
    // The simulated port receives and relays too: it must not get its own sentence back.
    storePort(0, true, "GGA");
    setOpenPorts("0,3,5");
    ZelvoKernal& k = start();
    ASSERT_NE(openPort(k, 0), nullptr);
    ASSERT_NE(openPort(k, 3), nullptr);
    ASSERT_NE(openPort(k, 5), nullptr);

    const std::string gga = stepSentence("$GPGGA,120000,5700.000,N,01100.000,E,1,08,1.0,10.0,M,0.0,M,,");
    k.simulateReceivedCommString(gga);
    // A port reads at most once a second.
    clock.advance(1100);
    k.singleStep();

    // What left the port already, and what still waits in its output.
    EXPECT_NE((three.receive(200) + openPort(k, 3)->getOutputBuffer()).find("$GPGGA"), std::string::npos);
    EXPECT_NE((five.receive(200) + openPort(k, 5)->getOutputBuffer()).find("$GPGGA"), std::string::npos);
    EXPECT_EQ(openPort(k, 0)->getOutputBuffer().find("$GPGGA"), std::string::npos);
    EXPECT_TRUE(RelayList::getInstance()->getSentences().empty());
}

TEST_F(KernelTest, RelayQueueReachesEveryRelayingPortInQueueOrderExceptEachSentencesSource) {
    porttest::PtyPair three;
    porttest::PtyPair five;
    ASSERT_TRUE(three.ok() && five.ok());
    storePort(3, true, "", three.slaveName);
    storePort(5, true, "", five.slaveName);
    storePort(0, false);
    setOpenPorts("0,3,5");
    ZelvoKernal& k = start();

    RelayList* relay = RelayList::getInstance();
    relay->add("$A\r\n", 3);
    relay->add("$B\r\n", 5);
    relay->add("$C\r\n", 0);
    relay->add("$D\r\n");  // no source port
    k.flushOutgoingSentences();

    EXPECT_EQ(openPort(k, 3)->getOutputBuffer(), "$B\r\n$C\r\n$D\r\n");
    EXPECT_EQ(openPort(k, 5)->getOutputBuffer(), "$A\r\n$C\r\n$D\r\n");
    EXPECT_EQ(openPort(k, 0)->getOutputBuffer(), "");
    EXPECT_TRUE(relay->getSentences().empty());
}

// --- the polling loop -----------------------------------------------------------------------

namespace {

// A polling stopwatch's counter that moves on a millisecond each time it is
// read: how much of its 0.1 s the loop spent is how often it looked.
class SteppingCounter : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t& ticksPerSecond) const override {
        ticksPerSecond = 1000;
        return true;
    }
    std::int64_t queryCounter() const override { return reads++; }
    mutable std::int64_t reads = 0;
};

} // namespace

TEST_F(KernelTest, PollingLoopEndsWithTheFirstPassThatMovesNothing) {
    // With data the first pass reads it and the next one finds none (a port
    // reads once a second); without data the first pass moves nothing. Either
    // way the loop is done after the pass that moved nothing, not when its
    // 0.1 s are over.
    struct Case {
        const char* name;
        bool data;
        bool work;
    };
    for (const Case& c : {Case{"a sentence waits", true, true}, Case{"nothing arrived", false, false}}) {
        SCOPED_TRACE(c.name);
        ScopedClockOverride clock(1000);
        storePort(0, false);
        setOpenPorts("0");
        ZelvoKernal& k = start();
        ASSERT_NE(openPort(k, 0), nullptr);
        SteppingCounter counter;
        k.setPollingCounter(counter);
        if (c.data) k.simulateReceivedCommString(stepSentence("$GPGGA,120000,5700.000,N,01100.000,E,1,08,1.0,10.0,M,0.0,M,,"));
        clock.advance(1100);
        const std::int64_t before = counter.reads;
        EXPECT_EQ(k.singleStep(), c.work);
        EXPECT_LE(counter.reads - before, 3) << "the loop looked at its stopwatch " << counter.reads - before << " times";
        stop();
    }
}

// --- ports that do not open ----------------------------------------------------------------

TEST_F(KernelTest, PortThatDoesNotOpenIsReportedOncePerStart) {
    for (const int portNo : {7, 8}) storePort(portNo, false, "", "/nonexistent/zelvo-tty");
    setOpenPorts("7,8");
    ZelvoKernal& k = start();
    // Each failing port shows one box.
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("An error occurred when opening COMM07:\n", 0), 0u);
    EXPECT_EQ(boxes.boxes()[1].text.rfind("An error occurred when opening COMM08:\n", 0), 0u);
    EXPECT_EQ(boxes.boxes()[0].caption, "error");
    k.openCommPorts();
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(k.getOpenComPorts().empty());
    stop();

    // The next start says it again.
    boxes.clear();
    start();
    EXPECT_EQ(boxes.count(), 2u);
}

// --- the half-second block -------------------------------------------------------------------

namespace {

// A Mercator library whose anti-grounding check, the block's first piece of
// work while the own position is current, fails while told to.
class FailingMercator : public Mercator {
public:
    FailingMercator(PresLibHost* host, bool& failing, int& calls)
        : Mercator(StepMapViewKey, host, 386, 289), failing(failing), calls(calls) {}
    void checkAntiGrounding(SafetyNavInfo&) override {
        ++calls;
        if (failing) throw std::runtime_error("anti-grounding check failed");
    }

private:
    bool& failing;
    int& calls;
};

class KernelWithFailingChart : public ZelvoKernal {
public:
    using ZelvoKernal::ZelvoKernal;
    MCW* createMercatorMCW(const std::string&, int, int, int, int) override {
        auto window = std::make_unique<MCW>(StepMapViewKey, mainWindow());
        window->setKernal({this, this, this, this});
        window->setPresLib(std::make_unique<FailingMercator>(this, failing, calls));
        return window.release();
    }
    bool failing = false;
    int calls = 0;
};

} // namespace

TEST_F(KernelTest, HalfSecondBlockThatFailsStillRestartsItsStopwatch) {
    ScopedClockOverride clock(1000);
    auto owned = std::make_unique<KernelWithFailingChart>(frame);
    KernelWithFailingChart& k = *owned;
    kernel = std::move(owned);
    k.initialize();
    ASSERT_NE(k.getActiveGPS(), nullptr);
    k.getActiveGPS()->setPositionLatLon(57.0, 11.0);
    k.failing = true;

    clock.advance(600);
    try {
        k.singleStep();
        ADD_FAILURE() << "the failure did not reach the frame";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "unknown exception caught");
    }
    EXPECT_EQ(k.calls, 1);
    // Within the next half second the block does not run again.
    clock.advance(300);
    EXPECT_NO_THROW(k.singleStep());
    EXPECT_EQ(k.calls, 1);
    clock.advance(300);
    EXPECT_THROW(k.singleStep(), ZelvoCException);
    EXPECT_EQ(k.calls, 2);
    k.failing = false;
    clock.advance(600);
    EXPECT_NO_THROW(k.singleStep());
    EXPECT_EQ(k.calls, 3);
}

// Dangers are looked for round where the ship is: while no position is
// current the chart engine is not asked, and its last finding stands.
TEST_F(KernelTest, TheAntiGroundingCheckLooksOnlyRoundACurrentPosition) {
    ScopedClockOverride clock(1000);
    auto owned = std::make_unique<KernelWithFailingChart>(frame);
    KernelWithFailingChart& k = *owned;
    kernel = std::move(owned);
    k.initialize();
    const struct {
        const char* what;
        bool fix;
        int calls;
    } rounds[] = {{"no fix this run", false, 0}, {"a fix", true, 1}, {"the fix current", false, 2}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        if (round.fix) k.getActiveGPS()->setPositionLatLon(57.0, 11.0);
        clock.advance(600);
        k.singleStep();
        EXPECT_EQ(k.calls, round.calls);
    }
    clock.advance(Vessel::FixLifetimeMs);
    k.singleStep();
    EXPECT_EQ(k.calls, 2) << "the fix gone stale";
}

// --- the autopilot output ----------------------------------------------------------------------

namespace {

std::string lastApb(const ComPort& port) {
    const std::string& out = port.getOutputBuffer();
    const std::size_t at = out.rfind("$GPAPB,");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

} // namespace

// The autopilot steers only by a fix the vessel took: the sentence says void
// while the position is held back, stale or only reckoned, and valid again
// at the first fix taken. Before any fix of the run there is no leg to steer.
TEST_F(KernelTest, RouteApbSaysVoidUnlessTheOwnPositionIsACurrentFix) {
    ScopedClockOverride clock(1000);
    writeRegistryInt(ProductRegistryKey + std::string("AutoPilot"), "com port no", 0);
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "com port no", 0);
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "pos type", 2);  // GGA
    setOpenPorts("0");
    fastplot_test::restartStore();
    ZelvoKernal& k = start();
    ComPort* port = openPort(k, 0);
    ASSERT_NE(port, nullptr);

    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.appendPoint(GeoPos(57.0, 11.0));
    route.appendPoint(GeoPos(57.5, 11.0));
    ASSERT_TRUE(FastPlotDB::addFastLine(FastPlotDB::routeMapName, route));
    RouteManager::getInstance()->setActiveRoute(route.getId());
    RouteManager::getInstance()->setAutoPilotSource(1);

    // A second each: the GGA of the second (or none), then the kernel's step.
    const auto gga = [](int second, const char* latitude) {
        char text[128];
        std::snprintf(text, sizeof text, "$GPGGA,1200%02d,%s,N,01100.000,E,1,08,1.0,10.0,M,0.0,M,,", second, latitude);
        return stepSentence(text);
    };
    const struct {
        const char* what;
        const char* latitude;  // none: silent
        int seconds;
        const char* status;    // the last APB's first fields; "" none
    } phases[] = {
        {"no fix yet", nullptr, 3, ""},
        {"fixes", "5650.000", 3, "$GPAPB,A,A,"},
        {"a fix held back, 3 nm off", "5653.000", 2, "$GPAPB,V,V,"},
        {"fixes back", "5650.010", 3, "$GPAPB,A,A,"},
        {"no fix for longer than a fix stays current", nullptr, 17, "$GPAPB,V,V,"},
        {"the fix back", "5650.020", 3, "$GPAPB,A,A,"},
    };
    int second = 0;
    for (const auto& phase : phases) {
        for (int i = 0; i < phase.seconds; ++i, ++second) {
            SCOPED_TRACE(std::string(phase.what) + ", second " + std::to_string(i));
            if (phase.latitude) k.simulateReceivedCommString(gga(second % 60, phase.latitude));
            clock.advance(1000);
            k.singleStep();
        }
        SCOPED_TRACE(phase.what);
        if (*phase.status == '\0')
            EXPECT_EQ(lastApb(*port), "");
        else
            EXPECT_EQ(lastApb(*port).rfind(phase.status, 0), 0u) << lastApb(*port);
    }

    // The navigator reckons by hand: a place only reckoned steers nothing.
    k.getActiveGPS()->setPosType(GPS::PosTypeDeadReckoning);
    k.setActiveGPSPosition(GeoPos(56.84, 11.0));
    for (int i = 0; i < 3; ++i) {
        clock.advance(1000);
        k.singleStep();
    }
    ASSERT_TRUE(k.getVessel()->getOwnPosition().isCurrent());
    EXPECT_EQ(lastApb(*port).rfind("$GPAPB,V,V,", 0), 0u) << lastApb(*port);
}

// Two waypoints in one place make a leg of no length: it is passed over, and the
// autopilot gets the cross-track error of the leg sailed, never that of no leg.
TEST_F(KernelTest, RouteApbCarriesTheCrossTrackErrorOfARealLegPastWaypointsInOnePlace) {
    ScopedClockOverride clock(1000);
    writeRegistryInt(ProductRegistryKey + std::string("AutoPilot"), "com port no", 0);
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "com port no", 0);
    writeRegistryInt(ProductRegistryKey + std::string("Primary GPS"), "pos type", 2);  // GGA
    setOpenPorts("0");
    fastplot_test::restartStore();
    ZelvoKernal& k = start();
    ComPort* port = openPort(k, 0);
    ASSERT_NE(port, nullptr);
    KernalSettings::getInstance()->setPositionFilterDistance(1); // every fix taken
    // By the waypoint in two places, 0.05 nm east of the line and a little short of it.
    const std::string fix = stepSentence("$GPGGA,120000,5705.980,N,01100.092,E,1,08,1.0,10.0,M,0.0,M,,");
    k.simulateReceivedCommString(fix);
    clock.advance(1100);
    k.singleStep();
    ASSERT_NEAR(k.getVessel()->getOwnPosition().lastKnown().getLat(), 57.0 + 5.98 / 60.0, 1e-9);

    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    for (const GeoPos& p : {GeoPos(57.0, 11.0), GeoPos(57.1, 11.0), GeoPos(57.1, 11.0), GeoPos(57.2, 11.0)})
        route.appendPoint(p);
    ASSERT_TRUE(FastPlotDB::addFastLine(FastPlotDB::routeMapName, route));
    RouteManager::getInstance()->setActiveRoute(route.getId());
    RouteManager::getInstance()->setAutoPilotSource(1);

    for (int step = 0; step < 3; ++step) {
        k.simulateReceivedCommString(fix);
        clock.advance(1100);
        k.singleStep();
        const std::string apb = lastApb(*port);
        std::vector<std::string> fields;
        splitString(apb, ',', fields);
        ASSERT_GE(fields.size(), 11u) << apb;
        EXPECT_EQ(fields[1], "A") << apb;
        EXPECT_EQ(fields[3], "0.05") << apb;
        EXPECT_EQ(fields[4], "L") << apb;  // east of a northbound leg: steer left
        EXPECT_EQ(fields[8], "000") << apb;
        EXPECT_EQ(fields[10], "4") << apb;
    }
}

// --- the mesh check --------------------------------------------------------------------------------

TEST_F(KernelTest, MeshCheckWaitsForItsIntervalAndNeedsADepthSensor) {
    ScopedClockOverride clock(1000);
    ZelvoKernal& k = start();
    // GPS and echo sounder exist from the start, so the sensor does.
    const int interval = KernalSettings::getInstance()->get3dAutoUpdateTimeout();
    EXPECT_FALSE(k.checkTriangleMeshForUpdates());
    clock.advance(static_cast<long>(interval) * 1000 + 1);
    EXPECT_TRUE(k.checkTriangleMeshForUpdates());
    // Nothing was recorded, so the stopwatch runs on and the next call checks again.
    EXPECT_TRUE(k.checkTriangleMeshForUpdates());
}

// --- the update check --------------------------------------------------------------------------------

namespace {

// A listening socket on 127.0.0.1 that never answers: the test only asks whether
// someone knocked.
class Listener {
public:
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(); }
    bool knocked() const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int port = 0;

private:
    int fd = -1;
};

} // namespace

TEST_F(KernelTest, UpdateCheckRunsAfterTheStepNeverInsideIt) {
    ScopedClockOverride clock(1000);
    Listener server;
    ASSERT_NE(server.port, 0);
    ASSERT_TRUE(writeVersionToRegistry());
    writeRegistryString(ProductRegistryKey, "update server", "http://127.0.0.1:" + std::to_string(server.port));
    ZelvoKernal& k = start();

    clock.advance(600);
    k.singleStep();
    EXPECT_FALSE(server.knocked());
    EXPECT_EQ(boxes.count(), 0u);

    // Once the step is over the check may run; the server is gone by then, so
    // it ends without an update, without a box and without closing the program.
    server.close();
    processEvents();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(frame.closeRequests, 0);
    // Armed once a run: a second block does not queue it again.
    clock.advance(600);
    k.singleStep();
    processEvents();
    EXPECT_EQ(frame.closeRequests, 0);
}

TEST_F(KernelTest, UpdateCheckWithoutServerDisarmsWithOneLogLine) {
    ScopedClockOverride clock(1000);
    ASSERT_TRUE(writeVersionToRegistry());
    zelvo::test::startLogCapture();
    ZelvoKernal& k = start();
    for (int block = 0; block < 3; ++block) {
        clock.advance(600);
        k.singleStep();
        processEvents();
    }
    int lines = 0;
    for (const auto& line : zelvo::test::readLogLines())
        if (line.message.find("no update check") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(frame.closeRequests, 0);
}

// --- the position log ----------------------------------------------------------------------------

TEST_F(KernelTest, PositionLogLineHoldsDateTimeAndPosition) {
    std::tm when{};
    when.tm_year = 112;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 4;
    when.tm_sec = 9;
    const std::string line = ZelvoKernal::formatPositionLogLine(TimeStamp(when), GeoPos(57.5, -11.25));
    EXPECT_EQ(line.rfind("5/3-2012\t07:04:09\t", 0), 0u) << line;
    EXPECT_NE(line.find('N'), std::string::npos);
    EXPECT_NE(line.find('W'), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
}

namespace {

int lineCount(const std::filesystem::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

} // namespace

TEST_F(KernelTest, PositionLogStartsWithAnEntryAndWritesOnceTheIntervalIsExceeded) {
    ScopedClockOverride clock(1000);
    // The test's own program folder.
    std::string folder;
    ASSERT_TRUE(getSystemPath(folder));
    const std::filesystem::path file = std::filesystem::path(folder) / "kernel position log.txt";
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setPositionLoggingFile(file.string());
    settings->setPositionLoggingInterval(15);
    settings->setPositionLoggingActive(true);
    ZelvoKernal& k = start();
    EXPECT_EQ(lineCount(file), 1);

    clock.advance(15 * 60 * 1000);  // exactly the interval: not more
    k.singleStep();
    EXPECT_EQ(lineCount(file), 1);
    clock.advance(1000);
    k.singleStep();
    EXPECT_EQ(lineCount(file), 2);

    // Switched off, nothing more is written.
    settings->setPositionLoggingActive(false);
    clock.advance(16 * 60 * 1000);
    k.singleStep();
    EXPECT_EQ(lineCount(file), 2);
}

// The position log keeps its time line but never writes a stale position under
// the present time: before the first fix and once the fix went stale its line
// says there is no current position; a current fix is written as ever, and a
// position only reckoned from one entered by hand says so.
TEST_F(KernelTest, PositionLogWritesNoStalePositionAndMarksAReckonedOne) {
    ScopedClockOverride clock(1000);
    std::string folder;
    ASSERT_TRUE(getSystemPath(folder));
    const std::filesystem::path file = std::filesystem::path(folder) / "kernel position log.txt";
    std::filesystem::remove(file);
    KernalSettings* settings = KernalSettings::getInstance();
    settings->setPositionLoggingFile(file.string());
    settings->setPositionLoggingInterval(1);
    settings->setPositionLoggingActive(true);
    ZelvoKernal& k = start();
    const GeoPos ship(56.5, 10.25);
    enum Position { Fix, None, ByHand };
    struct Minute {
        const char* name;
        Position position;
    };
    const Minute minutes[] = {
        {"a fix", Fix}, {"the fix gone stale", None}, {"the fix back", Fix}, {"a position entered by hand", ByHand}};
    for (const Minute& m : minutes) {
        clock.advance(61000);
        if (m.position == Fix) giveFix(k, ship);
        if (m.position == ByHand) {
            k.getActiveGPS()->setPosType(GPS::PosTypeDeadReckoning);
            k.setActiveGPSPosition(ship);
            clock.advance(30000);
        }
        k.singleStep();
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    ASSERT_EQ(lines.size(), 5u);
    const std::string written = ZelvoKernal::formatPositionLogLine(TimeStamp(), ship);
    const std::string where = written.substr(written.find('\t', written.find('\t') + 1));
    const std::string none = "\tno current position\r\n";
    const std::string reckoned = where.substr(0, where.size() - 2) + "\tdead reckoning\r\n";
    const std::string expected[] = {none, where, none, where, reckoned};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_TRUE(lines[i].ends_with(expected[i])) << lines[i];
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), i == 4 ? 3 : 2) << lines[i];
    }
    settings->setPositionLoggingActive(false);
}

// --- the alarm window ------------------------------------------------------------------------------

TEST_F(KernelTest, LostGpsInputOpensTheAlarmWindowWhichTheCommandClosesUntilTheNextBlock) {
    ScopedClockOverride clock(1000);
    KernalSettings::getInstance()->setIgnoreAlarms(false);
    ZelvoKernal& k = start();
    clock.advance(600);
    k.singleStep();
    ASSERT_NE(k.getAlarmDialog(), nullptr);
    EXPECT_FALSE(KernalSettings::getInstance()->getAlarms().empty());

    ASSERT_TRUE(k.doCommandByString("cmd_SHOW_ALARM_WINDOW"));
    EXPECT_EQ(k.getAlarmDialog(), nullptr);
    clock.advance(600);
    k.singleStep();
    EXPECT_NE(k.getAlarmDialog(), nullptr);
    EXPECT_EQ(boxes.count(), 0u);
}

// --- the history trail -------------------------------------------------------------------------------

TEST_F(KernelTest, HistoryTrailGetsAPointPerIntervalAndNoneWithoutACount) {
    const struct {
        int lengthMinutes;
        int count;
        int stepsOfTenSeconds;
        std::size_t points;
    } cases[] = {
        {10, 20, 9, 3},   // a point every 30 s
        {10, 0, 9, 0},    // no count: never
        {1, 1, 9, 1},     // once a minute
    };
    for (const auto& c : cases) {
        ScopedClockOverride clock(1000);
        StaticMovingObjectSettings::getInstance()->setPastHistoryLength(c.lengthMinutes);
        StaticMovingObjectSettings::getInstance()->setPastHistoryIntervalCount(c.count);
        ZelvoKernal& k = start();
        for (int i = 0; i < c.stepsOfTenSeconds; ++i) {
            clock.advance(10000);
            k.singleStep();
        }
        EXPECT_EQ(k.getVessel()->getPastHistory().size(), c.points) << c.lengthMinutes << "/" << c.count;
        stop();
    }
}
