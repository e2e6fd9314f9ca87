// How much of a processor the plotter takes while little happens: the real
// ZelvoC on a private X server (Xvfb, no window manager unless asked), its
// settings store, program folder and home temporary, and, but for the idle
// case, a TCP instrument on COM1 that sends once a second the own ship's GPS
// (GLL and VTG, sailing north at 8 knots) and gyro (HDT) and an AIS report of
// each target. The plotter runs with LoopProbe loaded (LD_PRELOAD), which notes
// how long its GUI thread works between two waits of its event loop and counts
// the X requests that wait for the server's answer (GetInputFocus,
// QueryPointer).
//
// Cases: idle (no instrument: the GPS and gyro input alarms stand in the ALARM
// window), feed (5 targets), alarm (the feed and a sixth target on a collision
// course: the collision ALARM stands), targets200 (200 targets), 4k (the feed
// on a 3840 x 2160 screen).
//
// After --warmup seconds from the moment the chart shows (and, in the alarm
// case, the ALARM window), it measures --seconds: the plotter's processor time
// (utime + stime from /proc, the whole process and its GUI thread) as a share
// of one core, the GetInputFocus and QueryPointer requests a second, and the
// GUI thread's work between two waits (how many stretches took more than 20 ms
// of its processor time, and the longest).
//
// Not run by CTest; built with the benchmarks. Pin it, and with it the X server
// and the plotter it starts, to two processors, and run each case a few times,
// the builds to compare in turn:
//
//   taskset -c 2,3 build/bench/IdleLoad --case feed [--seconds 120] [--warmup 20]
//                                       [--zelvoc PATH] [--openbox] [--screenshot FILE]
#include "app/HarbourTraffic.h"
#include "app/PlotterProcess.h"
#include "app/ProgramStoreKeys.h"
#include "support/TestEnv.h"

#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace zelvo::test::storekeys;

namespace {

constexpr double OwnLatitude = 55.5;
constexpr double OwnLongitude = 11.25;
constexpr double OwnKnots = 8.0;
constexpr double MileDegrees = 1.0 / 60.0;

struct Options {
    std::string caseName = "feed";
    int seconds = 120;
    int warmup = 20;
    int width = 1920;
    int height = 1080;
    int targets = 5;
    bool instruments = true;
    bool collision = false;
    bool openbox = false;
    std::string zelvoc;
    std::string screenshot;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--case" && more) o.caseName = argv[++i];
        else if (a == "--seconds" && more) o.seconds = std::atoi(argv[++i]);
        else if (a == "--warmup" && more) o.warmup = std::atoi(argv[++i]);
        else if (a == "--zelvoc" && more) o.zelvoc = argv[++i];
        else if (a == "--screenshot" && more) o.screenshot = argv[++i];
        else if (a == "--openbox") o.openbox = true;
        else return false;
    }
    if (o.caseName == "idle") o.instruments = false;
    else if (o.caseName == "alarm") o.collision = true;
    else if (o.caseName == "targets200") o.targets = 200;
    else if (o.caseName == "4k") o.width = 3840, o.height = 2160;
    else if (o.caseName != "feed") return false;
    return o.seconds > 0 && o.warmup >= 0;
}

std::string sentence(const std::string& body) {
    const std::string text = "$" + body;
    return text + nmeaSentenceEnding(text);
}

std::string degreesMinutes(double value, int degreeDigits) {
    const double whole = std::floor(std::fabs(value));
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, static_cast<int>(whole),
                  (std::fabs(value) - whole) * 60.0);
    return text;
}

// The instrument: a TCP server that sends the picture of one second, once a
// second, to the client that connects.
class Instrument {
public:
    explicit Instrument(const Options& options) : options(options) {
        listener = zelvo::test::loopbackSocket(port);
        if (listener < 0 || ::listen(listener, 2) != 0) port = 0;
        else thread = std::thread([this] { serve(); });
    }
    ~Instrument() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (listener >= 0) ::close(listener);
    }
    int port = 0;
    std::atomic<bool> connected{false};

private:
    std::string picture(double elapsed) const {
        const double lat = OwnLatitude + OwnKnots * elapsed / 3600.0 * MileDegrees;
        const long second = 12 * 3600 + static_cast<long>(elapsed);
        char time[16];
        std::snprintf(time, sizeof time, "%02ld%02ld%02ld.00", second / 3600 % 24, second / 60 % 60, second % 60);
        std::string text = sentence("GPGLL," + degreesMinutes(lat, 2) + ",N," + degreesMinutes(OwnLongitude, 3) +
                                    ",E," + time + ",A,A") +
                           sentence("GPVTG,0.0,T,,M,8.0,N,14.8,K,A") + sentence("HEHDT,0.0,T");
        const int s = static_cast<int>(second % 60);
        // The targets lie in a ring round the own ship, each sailing its course.
        for (int i = 0; i < options.targets; ++i) {
            const double bearing = 2.0 * std::numbers::pi * i / options.targets;
            const double range = 1.0 + (i % 7) * 0.35;
            const double course = std::fmod(37.0 * i, 360.0);
            const double knots = 4.0 + (i % 5) * 3.0;
            const double run = knots * elapsed / 3600.0;
            const double c = course * std::numbers::pi / 180.0;
            const double tLat = OwnLatitude + (range * std::cos(bearing) + run * std::cos(c)) * MileDegrees;
            const double tLon = OwnLongitude + (range * std::sin(bearing) + run * std::sin(c)) * MileDegrees /
                                                   std::cos(OwnLatitude * std::numbers::pi / 180.0);
            for (const std::string& vdm :
                 zelvo::test::aisPositionReport(219000000 + i, true, tLat, tLon, knots, course, s))
                text += vdm;
        }
        if (options.collision) {
            // Dead ahead 1.5 nm at the start, coming down the other way at 10 knots.
            const double tLat = OwnLatitude + (1.5 - 10.0 * elapsed / 3600.0) * MileDegrees;
            for (const std::string& vdm :
                 zelvo::test::aisPositionReport(219999999, true, tLat, OwnLongitude, 10.0, 180.0, s))
                text += vdm;
        }
        return text;
    }

    void serve() {
        const auto start = std::chrono::steady_clock::now();
        int client = -1;
        auto next = start;
        while (!stop) {
            if (client < 0) {
                pollfd wait{listener, POLLIN, 0};
                if (::poll(&wait, 1, 200) > 0) client = ::accept(listener, nullptr, nullptr);
                connected = client >= 0;
                continue;
            }
            std::this_thread::sleep_until(next);  // the instrument's pace
            next += 1s;
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::string text = picture(elapsed);
            if (::send(client, text.data(), text.size(), MSG_NOSIGNAL) < 0) {
                ::close(client);
                client = -1;
                connected = false;
            }
        }
        if (client >= 0) ::close(client);
    }

    const Options& options;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

bool prepareSettings(const Options& o, int port) {
    bool ok = writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1) &&
              writeRegistryInt(MapViewKey, "MapViewType", 1) &&
              writeRegistryDouble(MapViewKey, "map centre lat", OwnLatitude) &&
              writeRegistryDouble(MapViewKey, "map centre lon", OwnLongitude) &&
              writeRegistryDouble(MapViewKey, "map scale", 50000.0) &&
              writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false);
    if (!o.instruments) return ok;
    ComPortSettings settings;
    settings.setPortNo(1);
    settings.setCheckSumEvaluation(true);
    settings.setSocketConnection(true);
    settings.setSocketAddress("127.0.0.1");
    settings.setSocketPort(port);
    return ok && settings.writeToRegistry(comPortRegistryKey(1)) &&
           writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", "1") &&
           writeRegistryInt(PrimaryGpsKey, "com port no", 1) && writeRegistryInt(PrimaryGpsKey, "pos type", 1) &&
           writeRegistryInt(GyroKey, "com port no", 1) && writeRegistryInt(ArpaKey, "com port2 no", 1);
}

std::optional<long long> cpuTicks(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            return utime + stime;
        }
    }
    return std::nullopt;
}

struct ProbeFigures {
    double at = 0.0;
    long stretches = 0, over20 = 0, inputFocus = 0, queryPointer = 0;
    std::vector<std::pair<double, double>> longStretches;  // (end, processor ms)
};

std::optional<ProbeFigures> readProbe(const std::string& path) {
    std::ifstream in(path);
    std::string kind;
    ProbeFigures f;
    double longest = 0.0;
    if (!(in >> kind) || kind != "counters") return std::nullopt;
    in >> f.at >> f.stretches >> f.over20 >> f.inputFocus >> f.queryPointer >> longest;
    double end = 0.0, cpu = 0.0, wall = 0.0;
    while (in >> kind >> end >> cpu >> wall) f.longStretches.emplace_back(end, cpu);
    return f;
}

// Asks the probe in the plotter for its figures and reads them once it wrote them.
std::optional<ProbeFigures> askProbe(pid_t plotter, const std::string& path) {
    std::remove(path.c_str());
    ::kill(plotter, SIGUSR2);
    std::optional<ProbeFigures> figures;
    zelvo::test::waitUntil([&] { return (figures = readProbe(path)).has_value(); }, 5s);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << "usage: " << argv[0]
                  << " --case idle|feed|alarm|targets200|4k [--seconds S] [--warmup S] [--zelvoc PATH] [--openbox]"
                     " [--screenshot FILE]\n";
        return 2;
    }
    zelvo::test::setUpProcessEnvironment();
    Instrument instrument(o);
    if (o.instruments && instrument.port == 0) {
        std::cerr << "the instrument could not listen\n";
        return 1;
    }
    if (!prepareSettings(o, instrument.port)) {
        std::cerr << "the settings could not be written\n";
        return 1;
    }
    const std::string probeOut = zelvo::test::programDir().string() + "/loop-probe.txt";
    zelvo::test::XDisplay display(o.width, o.height,
                                  o.openbox ? zelvo::test::Desktop::WindowManager : zelvo::test::Desktop::Bare);
    zelvo::test::Plotter plotter(&display, {}, {{"LD_PRELOAD", LOOP_PROBE_PATH}, {"LOOP_PROBE_OUT", probeOut}},
                                 o.zelvoc);
    const bool shown = zelvo::test::waitUntil(
        [&] {
            return !plotter.isRunning() ||
                   ((!o.instruments || instrument.connected) && display.findWindow("Zelvo+", true) &&
                    (!o.collision || display.findWindow("ALARM")));
        },
        120s);
    if (!shown || !plotter.isRunning()) {
        std::cerr << "the plotter did not show its chart" << (o.collision ? " and the ALARM" : "") << ":\n"
                  << plotter.output();
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(o.warmup));  // the start settles; not a wait for a result

    const std::string pid = std::to_string(plotter.pid());
    const std::string processStat = "/proc/" + pid + "/stat", guiStat = "/proc/" + pid + "/task/" + pid + "/stat";
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const std::optional<long long> process0 = cpuTicks(processStat), gui0 = cpuTicks(guiStat);
    const std::optional<ProbeFigures> probe0 = askProbe(plotter.pid(), probeOut);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(o.seconds) && plotter.isRunning())
        std::this_thread::sleep_for(250ms);  // the measured span itself
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::optional<long long> process1 = cpuTicks(processStat), gui1 = cpuTicks(guiStat);
    const std::optional<ProbeFigures> probe1 = askProbe(plotter.pid(), probeOut);
    if (!process0 || !process1 || !gui0 || !gui1 || !plotter.isRunning()) {
        std::cerr << "the plotter ended while measured:\n" << plotter.output();
        return 1;
    }
    if (!o.screenshot.empty()) display.screenshot().savePng(o.screenshot);

    const double processShare = 100.0 * static_cast<double>(*process1 - *process0) / ticks / span;
    const double guiShare = 100.0 * static_cast<double>(*gui1 - *gui0) / ticks / span;
    std::printf("case %s, %dx%d, %.0f s: plotter %.2f %% of a core (GUI thread %.2f %%)", o.caseName.c_str(), o.width,
                o.height, span, processShare, guiShare);
    if (probe0 && probe1) {
        const double windowStart = probe0->at, windowEnd = probe1->at;
        double longest = 0.0;
        for (const auto& [end, cpu] : probe1->longStretches)
            if (end > windowStart && end <= windowEnd && cpu > longest) longest = cpu;
        const double probeSpan = windowEnd - windowStart;
        std::printf("; GetInputFocus %.1f/s, QueryPointer %.1f/s; GUI-thread stretches over 20 ms: %ld, longest "
                    "over 10 ms: %.1f ms",
                    static_cast<double>(probe1->inputFocus - probe0->inputFocus) / probeSpan,
                    static_cast<double>(probe1->queryPointer - probe0->queryPointer) / probeSpan,
                    probe1->over20 - probe0->over20, longest);
    } else {
        std::printf("; the loop probe wrote nothing");
    }
    std::printf("\n");
    return 0;
}
