// The real ZelvoC program, seen from outside: on a private X server where the
// navigator's view matters (windows, keys), on the offscreen platform where only
// its input and its saved settings do. The program's state is read from what it
// writes: the settings store it shares with the test, which the instruments
// also update while they run.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using zelvo::test::Plotter;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::feedPlotter;
using zelvo::test::waitUntil;

namespace {

using namespace zelvo::test::storekeys;

constexpr char PaletteKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\palette";
constexpr char Disclaimer[] = "W A R N I N G";
// The panels of the first run's layout.
const std::vector<std::string> FirstRunPanels = {"Primary GPS", "Cursor", "Gyro", "Echo sounder", "Scale", "Track timer", "Draw"};

std::vector<std::string> withPanel(std::vector<std::string> panels, const std::string& panel) {
    panels.push_back(panel);
    return panels;
}

// Generous: a loaded machine starts a Qt program slowly; every wait ends as
// soon as its condition holds.
constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;

std::vector<std::string> names(const std::vector<XWindow>& windows) {
    std::vector<std::string> all;
    for (const XWindow& window : windows) all.push_back(window.name);
    return all;
}

// The names of the windows beside the frame, sorted.
std::vector<std::string> panelNames(const std::vector<XWindow>& windows) {
    std::vector<std::string> all;
    for (const XWindow& window : windows)
        if (!isFrame(window)) all.push_back(window.name);
    std::sort(all.begin(), all.end());
    return all;
}

// The plotter's windows once they are its frame and exactly these panels (the
// start-up splash gone, no box), standing still; what there is when that does
// not happen in time.
std::vector<XWindow> settledPanels(const XDisplay& display, const std::vector<std::string>& panels) {
    return zelvo::test::settledWindows(display, panels, zelvo::test::OtherWindows::None);
}

// Every panel's place on the screen, in a fixed order.
std::vector<std::array<int, 4>> panelRects(const std::vector<XWindow>& windows) {
    std::vector<std::array<int, 4>> rects;
    for (const XWindow& window : windows)
        if (!isFrame(window)) rects.push_back({window.x, window.y, window.width, window.height});
    std::sort(rects.begin(), rects.end());
    return rects;
}

double registryDouble(const char* key, const char* name) {
    double value = NAN;
    readRegistryDouble(key, name, value);
    return value;
}

int registryInt(const char* key, const char* name) {
    int value = -99;
    readRegistryInt(key, name, value);
    return value;
}

bool productFlag(const char* name) {
    bool value = false;
    return readRegistryBool(ProductRegistryKey, name, value) && value;
}

// A GGA fix with its checksum.
std::string ggaSentence(const char* latitude, const char* longitude) {
    char body[128];
    std::snprintf(body, sizeof body, "GPGGA,120000.00,%s,%s,1,08,0.9,10.0,M,40.0,M,,", latitude, longitude);
    unsigned char sum = 0;
    for (const char* c = body; *c; ++c) sum ^= static_cast<unsigned char>(*c);
    char sentence[160];
    std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, sum);
    return sentence;
}

// 55 degrees 30.000' N, 11 degrees 15.000' E: far from where the GPS was.
const std::string Fix = ggaSentence("5530.000,N", "01115.000,E");
constexpr double FixLat = 55.5;
constexpr double FixLon = 11.25;

bool gpsSavedAtFix() {
    return std::abs(registryDouble(PrimaryGpsKey, "lat") - FixLat) < 1e-6 &&
           std::abs(registryDouble(PrimaryGpsKey, "lon") - FixLon) < 1e-6;
}

// Settings in which the primary GPS reads GGA from the port, the port opens at
// start, and the start asks nothing.
void prepareGpsOnPort(int portNo, const ComPortSettings& settings) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(portNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", std::to_string(portNo)));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", portNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", 50.0));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", 2.0));
}

// Runs the plotter (offscreen), keeps `send` giving it the fix until its GPS has
// saved that position, then ends it with SIGTERM: the GPS saves once more as the
// program closes.
void expectTheOwnShipToFollowTheFix(const std::function<void()>& send) {
    Plotter plotter(nullptr);
    const bool arrived = waitUntil(
        [&] {
            send();
            return gpsSavedAtFix() || !plotter.isRunning();
        },
        StartLimit);
    EXPECT_TRUE(arrived && gpsSavedAtFix()) << plotter.output();
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
    EXPECT_TRUE(gpsSavedAtFix());
}

// A TCP server on 127.0.0.1 that sends the text to each client every 100 ms.
// Until it listens, its port refuses connections, as a server that is down does.
class LoopbackNmeaServer {
public:
    explicit LoopbackNmeaServer(std::string text, bool listening = true) : m_text(std::move(text)) {
        m_listener = zelvo::test::loopbackSocket(m_port);
        if (m_listener >= 0 && listening) listen();
    }
    void listen() {
        if (m_thread.joinable() || ::listen(m_listener, 4) != 0) return;
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackNmeaServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    void serve() {
        int client = -1;
        while (!m_stop) {
            if (client < 0) {
                pollfd wait{m_listener, POLLIN, 0};
                if (::poll(&wait, 1, 100) > 0) client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            if (::send(client, m_text.data(), m_text.size(), MSG_NOSIGNAL) < 0) {
                ::close(client);
                client = -1;
            }
            std::this_thread::sleep_for(100ms);  // an instrument's pace, not a wait for a result
        }
        if (client >= 0) ::close(client);
    }

    std::string m_text;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The runtime folder of the plotters a test starts and of their senders, while
// it lives.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::filesystem::path& folder) {
        if (const char* before = std::getenv("XDG_RUNTIME_DIR")) m_before = before;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_before) ::setenv("XDG_RUNTIME_DIR", m_before->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<std::string> m_before;
};

} // namespace

TEST(PlotterProgramTest, AFirstStartShowsTheSelfClosingDisclaimerThenTheFrameWithItsPanelsAndKeyMTheMenu) {
    XDisplay display;
    Plotter plotter(&display);

    ASSERT_TRUE(display.waitForWindow(Disclaimer, StartLimit)) << plotter.output();
    // Nobody answers it: it closes by itself and the start goes on.
    // No box among them, and the panels lie inside the frame.
    const std::vector<XWindow> windows = settledPanels(display, FirstRunPanels);
    ASSERT_EQ(windows.size(), 1 + FirstRunPanels.size()) << testing::PrintToString(names(windows)) << plotter.output();
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << testing::PrintToString(names(windows));
    for (const XWindow& window : windows) {
        SCOPED_TRACE(window.name);
        EXPECT_GE(window.x, frame->x);
        EXPECT_GE(window.y, frame->y);
        EXPECT_LE(window.right(), frame->right());
        EXPECT_LE(window.bottom(), frame->bottom());
    }

    // M asks whether to show the menu on the screen; Yes opens the menu panel.
    ASSERT_TRUE(display.typeKeys(*frame, {"m"}));
    const std::optional<XWindow> question = display.waitForWindow("Menu", StartLimit);
    ASSERT_TRUE(question) << testing::PrintToString(names(display.windows()));
    ASSERT_TRUE(display.typeKeys(*question, {"alt+y"}));
    // The question goes first (the menu panel has the same caption).
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const XWindow& window : display.windows())
                if (window.id == question->id) return false;
            return true;
        },
        StartLimit));
    const std::vector<XWindow> withMenu = settledPanels(display, withPanel(FirstRunPanels, "Menu"));
    EXPECT_EQ(withMenu.size(), 2 + FirstRunPanels.size()) << testing::PrintToString(names(withMenu));

    ASSERT_EQ(plotter.end(EndLimit), 0) << plotter.output();
    EXPECT_EQ(registryInt(MapViewKey, "MapViewType"), 1);
    for (const char* flag : {"GPS Dialog open", "Cursor Dialog open", "Gyro Dialog open", "EchoSounder Dialog open",
                             "Scale Dialog open", "SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"})
        EXPECT_TRUE(productFlag(flag)) << flag;
}

TEST(PlotterProgramTest, WhatATerminationSignalSavesTheNextStartRestores) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryString(PaletteKey, "type", "night"));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", 54.5));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", 12.25));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", 200000.0));

    XDisplay display;
    std::vector<std::array<int, 4>> panels;
    double scale = 0.0;
    {
        Plotter first(&display);
        const std::vector<XWindow> windows = settledPanels(display, FirstRunPanels);
        ASSERT_EQ(windows.size(), 1 + FirstRunPanels.size()) << testing::PrintToString(names(windows)) << first.output();
        panels = panelRects(windows);
        // The navigator zooms in before the program is told to end.
        ASSERT_TRUE(display.typeKeys(*frameOf(windows), {"KP_Add"}));
        ASSERT_EQ(first.end(EndLimit), 0) << first.output();
        scale = registryDouble(MapViewKey, "map scale");
        EXPECT_LT(scale, 200000.0);
        EXPECT_GT(scale, 0.0);
    }
    {
        // The interrupt key ends it the same way.
        Plotter second(&display);
        const std::vector<XWindow> windows = settledPanels(display, FirstRunPanels);
        ASSERT_EQ(windows.size(), 1 + FirstRunPanels.size()) << testing::PrintToString(names(windows)) << second.output();
        EXPECT_EQ(panelRects(windows), panels);
        second.signal(SIGINT);
        ASSERT_EQ(second.waitForExit(EndLimit), 0) << second.output();
    }
    std::string palette;
    readRegistryString(PaletteKey, "type", palette);
    EXPECT_EQ(palette, "night");
    EXPECT_DOUBLE_EQ(registryDouble(MapViewKey, "map scale"), scale);
    EXPECT_NEAR(registryDouble(MapViewKey, "map centre lat"), 54.5, 1e-6);
    EXPECT_NEAR(registryDouble(MapViewKey, "map centre lon"), 12.25, 1e-6);
    EXPECT_TRUE(productFlag("GPS Dialog open"));
}

TEST(PlotterProgramTest, AFixThroughAPseudoTerminalMovesTheOwnShip) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ComPortSettings settings;
    settings.setPortNo(3);
    settings.setCheckSumEvaluation(true);
    prepareGpsOnPort(3, settings);
    ASSERT_TRUE(writeRegistryString(comPortRegistryKey(3), "device path", line.slaveName));
    // Whatever the line cannot take at the moment is lost, as on a real line.
    expectTheOwnShipToFollowTheFix([&] {
        if (::write(line.master, Fix.data(), Fix.size()) < 0) {
        }
    });
}

TEST(PlotterProgramTest, AFixFromALoopbackTcpServerMovesTheOwnShip) {
    LoopbackNmeaServer server(Fix);
    ASSERT_GT(server.port(), 0);
    ComPortSettings settings;
    settings.setPortNo(5);
    settings.setCheckSumEvaluation(true);
    settings.setSocketConnection(true);
    settings.setSocketAddress("127.0.0.1");
    settings.setSocketPort(server.port());
    prepareGpsOnPort(5, settings);
    expectTheOwnShipToFollowTheFix([] {});
}

// A TCP instrument whose server is down when the program starts: the start goes
// on to the frame and its panels without a box, and the instrument's fix arrives
// once its server is up.
TEST(PlotterProgramTest, ATcpInstrumentDownAtStartHoldsNothingUpAndIsConnectedWhenItComesUp) {
    LoopbackNmeaServer server(Fix, false);
    ASSERT_GT(server.port(), 0);
    ComPortSettings settings;
    settings.setPortNo(5);
    settings.setCheckSumEvaluation(true);
    settings.setSocketConnection(true);
    settings.setSocketAddress("127.0.0.1");
    settings.setSocketPort(server.port());
    prepareGpsOnPort(5, settings);

    XDisplay display;
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledPanels(display, FirstRunPanels);
    ASSERT_EQ(windows.size(), 1 + FirstRunPanels.size()) << testing::PrintToString(names(windows)) << plotter.output();
    EXPECT_FALSE(gpsSavedAtFix());

    server.listen();
    EXPECT_TRUE(waitUntil([&] { return gpsSavedAtFix() || !plotter.isRunning(); }, StartLimit) && gpsSavedAtFix())
        << plotter.output();
    // Still no box.
    EXPECT_EQ(panelNames(display.windows()), panelNames(windows));
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

TEST(PlotterProgramTest, AFixFedFromAnotherProcessMovesTheOwnShip) {
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    prepareGpsOnPort(ComPortSettings::SimulatedPortNo, settings);
    int delivered = 0;
    expectTheOwnShipToFollowTheFix([&] {
        if (feedPlotter(Fix) == 0) ++delivered;
    });
    EXPECT_GT(delivered, 0);
    // With the plotter gone nothing listens.
    EXPECT_EQ(feedPlotter(Fix), 1);
}

// Fed text that no simulated port takes goes nowhere: the sender hears so, with
// the reason, and ends with a failure.
TEST(PlotterProgramTest, FeedingAPlotterWithoutASimulatedPortIsRefusedWithTheReason) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    XDisplay display;
    Plotter plotter(&display);
    // An empty text is taken and ignored: it only shows that the plotter listens.
    ASSERT_TRUE(waitUntil([&] { return feedPlotter("") == 0 || !plotter.isRunning(); }, StartLimit) &&
                plotter.isRunning())
        << plotter.output();

    std::string said;
    EXPECT_EQ(feedPlotter(Fix, &said), 2);
    EXPECT_NE(said.find("refused"), std::string::npos) << said;
    EXPECT_NE(said.find("no simulated port"), std::string::npos) << said;
    EXPECT_TRUE(plotter.isRunning());
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

TEST(PlotterProgramTest, FeedingWithoutARunningPlotterOrTooMuchTextFails) {
    struct Case {
        const char* what;
        std::string text;
        int exitCode;
    };
    const Case cases[] = {
        {"no plotter runs", Fix, 1},
        {"longer than 64 KiB", std::string(64 * 1024 + 1, 'x'), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(feedPlotter(c.text), c.exitCode) << c.what;
}

// The first plotter listens for fed text and a second one ends with a box,
// in the usual runtime folder and in one so deep in the tree that the feed
// socket's path is longer than a socket address holds.
TEST(PlotterProgramTest, ASecondInstanceSaysSoAndEndsWithOneLeavingTheFirstRunning) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    const std::filesystem::path usual = zelvo::test::tempRoot() / "run";
    const std::filesystem::path deep = zelvo::test::freshDir("run") / std::string(100, 'r');
    std::filesystem::create_directories(deep);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    for (const std::filesystem::path& folder : {usual, deep}) {
        SCOPED_TRACE(folder.string());
        const RuntimeFolder runtime(folder);
        Plotter first(nullptr);
        // An empty text is taken and ignored: it only shows that the first listens.
        std::string said;
        ASSERT_TRUE(waitUntil([&] { return feedPlotter("", &said) == 0 || !first.isRunning(); }, StartLimit) &&
                    first.isRunning())
            << said << first.output();

        XDisplay display;
        Plotter second(&display);
        const std::optional<XWindow> box = display.waitForWindow("Error", StartLimit);
        ASSERT_TRUE(box) << testing::PrintToString(names(display.windows())) << second.output();
        ASSERT_TRUE(display.typeKeys(*box, {"Return"}));
        EXPECT_EQ(second.waitForExit(EndLimit), 1) << second.output();

        EXPECT_TRUE(first.isRunning());
        EXPECT_EQ(feedPlotter(""), 0);
        EXPECT_EQ(first.end(EndLimit), 0) << first.output();
    }
}
