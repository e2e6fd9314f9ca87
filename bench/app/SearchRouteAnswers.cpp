// How long the plotter's GUI thread is held when a window opens while a long
// search route is the active route: the real ZelvoC on a private X server
// (Xvfb with openbox, as the program tests run it), an expanding-square search
// pattern of 100 loops at 0.1 nm track spacing (about 400 legs, every one
// still to sail) made the active route through the program's store, the chart
// at 1:200,000 round its datum so that the whole pattern is on it, and the
// own ship's GPS, gyro and radar on a serial line (a pseudo-terminal): the
// ship at the datum heading north at 10 knots. A probe hands the plotter an
// empty text through its feed socket (what "ZelvoC --feed TEXT" does; the GUI
// thread reads and answers it) over and over, and the longest answer while
// each of these happens is what the navigator waits (and, to compare, the
// longest in 10 s while nothing opens):
//   (a) a radar target comes up on a collision course: the ALARM window opens
//       by itself;
//   (b) Targets > CPA/TCPA limits... opens its dialog (closed again through the
//       window manager);
//   (c) the main window is taken out of maximised (the window manager gives it
//       a smaller size).
// Settings store, program folder, home and runtime folder are temporary.
//
// Not run by CTest; built with the benchmarks. Run it on an otherwise quiet
// machine (it says the load average it saw):
//
//   build/bench/SearchRouteAnswers [--loops 100] [--spacing-nm 0.1] [--scale 200000]
//                                  [--zelvoc PATH] [--screenshot FILE] [--pause SECONDS]
//
// --screenshot keeps the screen with the dialog open in FILE, and once the main
// window is out of maximised beside it, "-unmaximised" added to its name.
// --zelvoc runs another build of the plotter, to compare two. --pause waits
// that long after the start (it prints the plotter's process id), so that a
// profiler can attach to it ("perf record -g -p PID").
#include "app/MenuDriving.h"
#include "app/PlotterProcess.h"
#include "app/ProgramStoreKeys.h"
#include "app/SerialLineInstruments.h"
#include "support/TestEnv.h"

#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace zelvo::test::storekeys;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double Latitude = 55.5, Longitude = 11.25;
constexpr int SerialPortNo = 3;
constexpr char RouteDetailsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details";
constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
// The Targets menu's CPA/TCPA item's place among the items the menu lets be chosen.
constexpr int CpaTcpaItem = 4;
constexpr char CpaTcpaDialog[] = "CPA/TCPA limits";
// A probe that waits this long has found a plotter that no longer answers.
constexpr auto ProbeLimit = 300s;
constexpr auto StepLimit = 300s;

struct Options {
    int loops = 100;
    double spacingNm = 0.1;
    double scale = 200000.0;
    std::string program;
    std::string screenshot;
    // Seconds to wait after the start, before the first step (a profiler
    // attaches to the plotter meanwhile).
    int pause = 0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--loops") options.loops = std::atoi(value.c_str());
        else if (name == "--spacing-nm") options.spacingNm = std::atof(value.c_str());
        else if (name == "--scale") options.scale = std::atof(value.c_str());
        else if (name == "--zelvoc") options.program = value;
        else if (name == "--screenshot") options.screenshot = value;
        else if (name == "--pause") options.pause = std::atoi(value.c_str());
        else return false;
    }
    return argc % 2 == 1 && options.loops > 0 && options.spacingNm > 0.0 && options.scale > 0.0;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

// The turning points of an expanding square from the datum, the first leg
// north: legs of s, s, 2s, 2s, ... each turning right, `loops` times round.
std::vector<GeoPos> expandingSquare(int loops, double spacingNm) {
    std::vector<GeoPos> points{GeoPos(Latitude, Longitude)};
    double north = 0.0, east = 0.0;
    const double directions[4][2] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    const double cosine = std::cos(Latitude * std::numbers::pi / 180.0);
    for (int leg = 0; leg < 4 * loops; ++leg) {
        const double length = spacingNm * (leg / 2 + 1);
        north += directions[leg % 4][0] * length;
        east += directions[leg % 4][1] * length;
        points.emplace_back(Latitude + north / 60.0, Longitude + east / (60.0 * cosine));
    }
    return points;
}

bool prepareSettings(const Options& options, const std::string& serialLine) {
    bool ok = writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1) &&
              writeRegistryInt(MapViewKey, "MapViewType", 1) &&
              writeRegistryDouble(MapViewKey, "map centre lat", Latitude) &&
              writeRegistryDouble(MapViewKey, "map centre lon", Longitude) &&
              writeRegistryDouble(MapViewKey, "map scale", options.scale) &&
              writeRegistryBool(MapViewKey, "auto home", false) && writeRegistryBool(GridKey, "show lines", false);
    ok = ok && zelvo::test::writeInstrumentsOnSerialLine(SerialPortNo, serialLine, true) &&
         writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false) &&
         writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", false);
    if (!ok) return false;
    FastPlotDB::initialize();
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
    for (const GeoPos& point : expandingSquare(options.loops, options.spacingNm)) route.appendPoint(point);
    const bool added = FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    FastPlotDB::release();
    return added && writeRegistryDword(RouteDetailsKey, "active route", static_cast<DWORD>(route.getId()));
}

// The own ship at the datum heading north at 10 knots, and once `target` is
// set a radar target just off the bow coming the other way within the alarm's
// distance and time.
class Instruments {
public:
    explicit Instruments(porttest::PtyPair& line)
        : m_thread([this, &line] {
              while (!m_stop) {
                  std::string picture =
                      zelvo::test::nmeaSentence("GPRMC,120000.00,A,5530.000,N,01115.000,E,10.0,0.0,141226,,") +
                      zelvo::test::nmeaSentence("HEHDT,0.0,T");
                  if (m_target)
                      picture += zelvo::test::nmeaSentence("RATTM,01,2.00,350.0,T,10.0,180.0,T,,,N,FERRY,T,,120000.00,A");
                  line.send(picture);
                  std::this_thread::sleep_for(500ms);  // the instruments' pace
              }
          }) {}
    ~Instruments() {
        m_stop = true;
        m_thread.join();
    }
    Instruments(const Instruments&) = delete;
    Instruments& operator=(const Instruments&) = delete;

    void targetComesUp() { m_target = true; }

private:
    std::atomic<bool> m_target{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Probes the feed socket one answer after the other and keeps each answer's
// start and length; a probe that gets no answer counts as ProbeLimit.
class Probe {
public:
    Probe()
        : m_thread([this] {
              while (!m_stop) {
                  const Clock::time_point start = Clock::now();
                  const std::optional<double> answer = zelvo::test::timeFeedAnswer(ProbeLimit);
                  const double seconds =
                      answer ? *answer : std::chrono::duration<double>(Clock::now() - start).count();
                  {
                      const std::lock_guard lock(m_mutex);
                      m_answers.push_back({start, seconds});
                  }
                  std::this_thread::sleep_for(20ms);  // the probe's pace
              }
          }) {}
    ~Probe() {
        m_stop = true;
        m_thread.join();
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The longest answer of the probes that ran at any time from `from` to `to`.
    double longestBetween(Clock::time_point from, Clock::time_point to) const {
        const std::lock_guard lock(m_mutex);
        double longest = 0.0;
        for (const Answer& answer : m_answers) {
            const Clock::time_point end =
                answer.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(answer.seconds));
            if (end >= from && answer.start <= to) longest = std::max(longest, answer.seconds);
        }
        return longest;
    }
    std::size_t count() const {
        const std::lock_guard lock(m_mutex);
        return m_answers.size();
    }

private:
    struct Answer {
        Clock::time_point start;
        double seconds;
    };
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The main window's frame: the window whose name begins with the program's.
std::optional<zelvo::test::XWindow> mainWindow(const zelvo::test::XDisplay& display) {
    return display.findWindow("Zelvo+", true);
}

// Asks the window manager to take the window out of maximised, as its
// maximise button does on a maximised window (_NET_WM_STATE, remove both).
bool unmaximise(const zelvo::test::XDisplay& display, const zelvo::test::XWindow& window) {
    xcb_connection_t* connection = xcb_connect(display.name().c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [&](const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(window.id));
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = 0;  // remove
    message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 1;  // as the navigator asks
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // The connection ends right after: a busy server that sees it closed before
    // it has read the message drops the message unread. The server answers in
    // turn, so once an answer is in, the message has gone to the manager.
    xcb_get_input_focus_reply_t* answer =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool sent = answer != nullptr;
    std::free(answer);
    xcb_disconnect(connection);
    return sent;
}

bool isMaximised(const zelvo::test::XDisplay& display, const zelvo::test::XWindow& window) {
    const std::vector<std::string> states = display.atoms(window, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") != states.end();
}

// Where the screen is kept once the main window is out of maximised: beside
// the first screenshot, "-unmaximised" added to its name.
std::string unmaximisedScreenshot(const std::string& first) {
    const std::string::size_type dot = first.rfind('.');
    const std::string::size_type slash = first.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return first + "-unmaximised";
    return first.substr(0, dot) + "-unmaximised" + first.substr(dot);
}

// Waits until every probe that ran up to now has answered, then a quiet second.
void settle(const Probe& probe) {
    const std::size_t before = probe.count();
    zelvo::test::waitUntil([&] { return probe.count() >= before + 2; }, StepLimit);
    std::this_thread::sleep_for(1s);  // the quiet before the next step, not a wait for a result
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: " << argv[0]
                  << " [--loops N] [--spacing-nm S] [--scale D] [--zelvoc PATH] [--screenshot FILE] [--pause S]\n";
        return 2;
    }
    zelvo::test::setUpProcessEnvironment();
    porttest::PtyPair line;
    if (!line.ok() || !prepareSettings(options, line.slaveName)) {
        std::cerr << "the settings could not be made\n";
        return 1;
    }
    Instruments instruments(line);
    zelvo::test::XDisplay display(1920, 1080, zelvo::test::Desktop::WindowManager);
    zelvo::test::Plotter plotter(&display, {}, {}, options.program);
    const std::optional<std::vector<zelvo::test::XWindow>> windows = zelvo::test::settledWindows(
        display, [](const auto& shown) { return zelvo::test::named(shown, "Draw").has_value(); }, StepLimit);
    std::optional<zelvo::test::XWindow> frame = mainWindow(display);
    if (!windows || !frame || !zelvo::test::timeFeedAnswer(ProbeLimit)) {
        std::cerr << "the plotter did not start:\n" << plotter.output();
        return 1;
    }
    std::cout << "plotter " << plotter.pid() << " runs: " << 4 * options.loops << " legs at " << options.spacingNm << " nm, 1:" << options.scale
              << "; load average " << loadAverage() << "\n"
              << std::flush;

    std::this_thread::sleep_for(std::chrono::seconds(options.pause));  // the time asked for, not a wait for a result
    Probe probe;
    settle(probe);
    const auto step = [&](const std::string& what, const std::function<bool()>& act, const std::function<bool()>& done) {
        const Clock::time_point start = Clock::now();
        const double load = loadAverage();
        const bool acted = act();
        const bool happened = acted && zelvo::test::waitUntil(done, StepLimit);
        const double onScreen = std::chrono::duration<double>(Clock::now() - start).count();
        settle(probe);
        std::cout << what << ": " << (happened ? "" : "did NOT happen; ") << "on the screen after " << onScreen
                  << " s, GUI held at most " << probe.longestBetween(start, Clock::now()) << " s (load average "
                  << load << ")\n"
                  << std::flush;
        return happened;
    };

    // What the chart costs by itself with the route on it: the fixes of the
    // own ship have it drawn anew each second.
    const Clock::time_point quiet = Clock::now();
    std::this_thread::sleep_for(10s);  // the span measured, not a wait for a result
    std::cout << "nothing opens for 10 s: GUI held at most " << probe.longestBetween(quiet, Clock::now())
              << " s (load average " << loadAverage() << ")\n"
              << std::flush;
    step("(a) the ALARM opens by itself", [&] { instruments.targetComesUp(); return true; },
         [&] { return display.findWindow("ALARM").has_value(); });
    step("(b) the CPA/TCPA dialog opens",
         [&] {
             frame = mainWindow(display);
             return frame && zelvo::test::openMenu(display, *frame, zelvo::test::menuBarPlace("Targets")) &&
                    zelvo::test::runMenuItem(display, CpaTcpaItem);
         },
         [&] { return display.findWindow(CpaTcpaDialog).has_value(); });
    if (!options.screenshot.empty()) display.screenshot().savePng(options.screenshot);
    // Closed through the window manager, as its close button does.
    if (const std::optional<zelvo::test::XWindow> dialog = display.findWindow(CpaTcpaDialog))
        display.close(*dialog, StepLimit);
    settle(probe);
    frame = mainWindow(display);
    const bool maximised = frame && isMaximised(display, *frame);
    std::cout << "the main window is " << (maximised ? "" : "NOT ") << "maximised\n";
    step("(c) the main window out of maximised", [&] { return frame && unmaximise(display, *frame); },
         [&] {
             const std::optional<zelvo::test::XWindow> now = mainWindow(display);
             return now && !isMaximised(display, *now);
         });
    if (!options.screenshot.empty()) display.screenshot().savePng(unmaximisedScreenshot(options.screenshot));
    plotter.signal(SIGTERM);
    plotter.waitForExit(60s);
    return 0;
}
