// How the plotter's GUI thread answers in a busy harbour: the real ZelvoC on a
// private X server (Xvfb with openbox, as the program tests run it), a TCP
// instrument on COM1 with the own ship's GPS and 1,000 AIS targets (70 % class
// A, 30 % class B) at the AIS report rates (tests/app/HarbourTraffic.h), and a
// probe that hands the plotter an empty text through its feed socket (what
// "ZelvoC --feed TEXT" does; the GUI thread reads and answers it) every 2 s
// and times the answer. The plotter's CPU time (the whole process and its GUI
// thread) is read from /proc every 10 s. Settings store, program folder, home
// and runtime folder are temporary; the settings are the program's defaults
// but for the port, the instruments and the chart (HarbourTraffic::
// prepareSettings: the targets' box fills the chart window).
//
// Not run by CTest; built with the benchmarks. Run it on an otherwise quiet
// machine (it says the load average it saw):
//
//   build/bench/BusyHarbourLoad [--minutes 10] [--targets 1000] [--probe-seconds 2]
//                               [--csv answers.csv] [--screenshot end.png]
//                               [--width 1280] [--height 1024] [--zelvoc PATH]
//
// (--zelvoc runs another build of the plotter, to compare two.)
// It prints the answer times (median, p90, p99, max, and per minute), the CPU
// per minute (percent of one core) and the time from SIGTERM to the exit.
#include "app/HarbourTraffic.h"
#include "app/PlotterProcess.h"
#include "support/TestEnv.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A probe that waits this long has found a plotter that no longer answers.
constexpr auto ProbeLimit = 120s;

struct Options {
    double minutes = 10.0;
    int targets = 1000;
    double probeSeconds = 2.0;
    std::string csv;
    std::string screenshot;
    int width = 1280;
    int height = 1024;
    std::string program;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (name == "--minutes") options.minutes = std::atof(value.c_str());
        else if (name == "--targets") options.targets = std::atoi(value.c_str());
        else if (name == "--probe-seconds") options.probeSeconds = std::atof(value.c_str());
        else if (name == "--csv") options.csv = value;
        else if (name == "--screenshot") options.screenshot = value;
        else if (name == "--width") options.width = std::atoi(value.c_str());
        else if (name == "--height") options.height = std::atoi(value.c_str());
        else if (name == "--zelvoc") options.program = value;
        else return false;
    }
    return options.minutes > 0.0 && options.targets >= 0 && options.probeSeconds > 0.0;
}

// Clock ticks of user and system time of a process or one of its threads.
std::optional<long long> cpuTicks(const std::string& statFile) {
    std::ifstream in(statFile);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The name in parentheses may hold blanks: the fields count from its end.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) user = std::atoll(field.c_str());
        if (i == 15) {
            system = std::atoll(field.c_str());
            return user + system;
        }
    }
    return std::nullopt;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()));
    return values[index];
}

struct CpuSample {
    double at = 0.0;
    double process = 0.0;
    double gui = 0.0;
    double load = 0.0;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: " << argv[0]
                  << " [--minutes M] [--targets N] [--probe-seconds S] [--csv FILE] [--screenshot FILE]"
                     " [--width W] [--height H] [--zelvoc PATH]\n";
        return 2;
    }
    zelvo::test::setUpProcessEnvironment();
    int exitCode = 0;
    {
        zelvo::test::HarbourOptions harbourOptions;
        harbourOptions.targets = options.targets;
        zelvo::test::HarbourTraffic traffic(harbourOptions);
        if (traffic.port() == 0) {
            std::cerr << "the instrument's server could not listen\n";
            return 1;
        }
        traffic.prepareSettings();
        zelvo::test::XDisplay display(options.width, options.height, zelvo::test::Desktop::WindowManager);
        zelvo::test::Plotter plotter(&display, {}, {}, options.program);
        const auto probe = [] { return zelvo::test::timeFeedAnswer(ProbeLimit); };
        const bool started = zelvo::test::waitUntil(
            [&] { return !plotter.isRunning() || (probe() && traffic.connected()); }, 120s);
        if (!started || !plotter.isRunning()) {
            std::cerr << "the plotter did not start or connect:\n" << plotter.output();
            return 1;
        }
        std::cout << "plotter " << plotter.pid() << " runs, instrument connected; measuring " << options.minutes
                  << " minutes with " << options.targets << " targets\n"
                  << std::flush;

        const std::string processStat = "/proc/" + std::to_string(plotter.pid()) + "/stat";
        const std::string guiStat =
            "/proc/" + std::to_string(plotter.pid()) + "/task/" + std::to_string(plotter.pid()) + "/stat";
        const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::vector<std::pair<double, double>> answers;  // (seconds since start, answer seconds)
        std::vector<CpuSample> cpu;
        int unanswered = 0;
        const Clock::time_point start = Clock::now();
        const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        std::optional<long long> lastProcess = cpuTicks(processStat), lastGui = cpuTicks(guiStat);
        double lastCpuAt = 0.0;
        double nextProbe = 0.0;
        while (since() < options.minutes * 60.0 && plotter.isRunning()) {
            const double now = since();
            if (now >= nextProbe) {
                nextProbe = now + options.probeSeconds;
                const std::optional<double> answer = probe();
                if (answer)
                    answers.emplace_back(now, *answer);
                else
                    ++unanswered;
            }
            if (since() - lastCpuAt >= 10.0) {
                const double at = since();
                const std::optional<long long> process = cpuTicks(processStat), gui = cpuTicks(guiStat);
                if (process && gui && lastProcess && lastGui) {
                    const double span = at - lastCpuAt;
                    cpu.push_back({at, 100.0 * (*process - *lastProcess) / ticks / span,
                                   100.0 * (*gui - *lastGui) / ticks / span, loadAverage()});
                }
                lastProcess = process;
                lastGui = gui;
                lastCpuAt = at;
            }
            const double wait = std::min(nextProbe, lastCpuAt + 10.0) - since();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        const bool ran = plotter.isRunning();
        if (!options.screenshot.empty() && ran) display.screenshot().savePng(options.screenshot);
        const Clock::time_point terminated = Clock::now();
        plotter.signal(SIGTERM);
        const std::optional<int> code = plotter.waitForExit(120s);
        const double exitSeconds = std::chrono::duration<double>(Clock::now() - terminated).count();

        if (!options.csv.empty()) {
            std::ofstream out(options.csv);
            out << "seconds,answer_seconds\n";
            for (const auto& [at, answer] : answers) out << at << "," << answer << "\n";
        }
        std::vector<double> times;
        for (const auto& a : answers) times.push_back(a.second);
        std::printf("\nanswers: %zu, unanswered: %d (no answer within %lld s)\n", times.size(), unanswered,
                    static_cast<long long>(ProbeLimit.count()));
        std::printf("answer seconds: median %.3f  p90 %.3f  p99 %.3f  max %.3f\n", percentile(times, 0.5),
                    percentile(times, 0.9), percentile(times, 0.99), percentile(times, 1.0));
        std::printf("\nminute  answers  median   p90     max     cpu%%   gui%%   load\n");
        for (int minute = 0; minute < static_cast<int>(std::ceil(options.minutes)); ++minute) {
            std::vector<double> in;
            for (const auto& [at, answer] : answers)
                if (at >= minute * 60.0 && at < (minute + 1) * 60.0) in.push_back(answer);
            double process = 0.0, gui = 0.0, load = 0.0;
            int samples = 0;
            for (const CpuSample& s : cpu)
                if (s.at > minute * 60.0 && s.at <= (minute + 1) * 60.0) {
                    process += s.process;
                    gui += s.gui;
                    load += s.load;
                    ++samples;
                }
            if (samples > 0) {
                process /= samples;
                gui /= samples;
                load /= samples;
            }
            std::printf("%6d  %7zu  %.3f  %.3f  %.3f  %6.1f  %5.1f  %5.2f\n", minute + 1, in.size(), percentile(in, 0.5),
                        percentile(in, 0.9), percentile(in, 1.0), process, gui, load);
        }
        std::printf("\ninstrument: %llu sentences, %llu bytes\n", static_cast<unsigned long long>(traffic.sentencesSent()),
                    static_cast<unsigned long long>(traffic.bytesSent()));
        std::printf("SIGTERM to exit: %.2f s (exit code %d)\n", exitSeconds, code ? *code : -1);
        if (!ran) {
            std::printf("the plotter ended during the run:\n%s\n", plotter.output().c_str());
            exitCode = 1;
        }
    }
    zelvo::test::tearDownProcessEnvironment();
    return exitCode;
}
