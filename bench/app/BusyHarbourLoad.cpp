// How the plotter's GUI thread answers in a busy harbour: the real ZelvoC on a
// private X server (Xvfb with openbox, as the program tests run it), a TCP
// instrument on COM1 with the own ship's GPS and 1,000 AIS targets (70 % class
// A, 30 % class B) at the AIS report rates (tests/app/HarbourTraffic.h), and a
// probe that hands the plotter an empty text through its feed socket (what
// "ZelvoC --feed TEXT" does; the GUI thread reads and answers it) every 2 s
// and times the answer. The plotter's CPU time (the whole process and its GUI
// thread) is read from /proc every 10 s. Every target's track is recorded into
// the ARPA map "Harbour", shown on the chart (--no-tracks: none), so that the
// close ends 1,000 tracks. Settings store, program folder, home and runtime
// folder are temporary; the settings are the program's defaults but for the
// port, the instruments, the chart (HarbourTraffic::prepareSettings: the
// targets' box fills the chart window) and the ARPA map.
//
// Not run by CTest; built with the benchmarks. Run it on an otherwise quiet
// machine (it says the load average it saw):
//
//   build/bench/BusyHarbourLoad [--minutes 10] [--targets 1000] [--probe-seconds 2]
//                               [--csv answers.csv] [--screenshot end.png]
//                               [--width 1280] [--height 1024] [--zelvoc PATH]
//                               [--no-tracks] [--strace TRACE [--sync-delay-ms MS]]
//
// --zelvoc runs another build of the plotter, to compare two. --strace TRACE
// runs it under "strace -f -e trace=fdatasync,fsync,syncfs,open,openat,pwrite64"
// (the trace kept in the file TRACE): the syncs are counted per 15 s on the GUI
// thread and on the others, and the syncs and opens of the map files the close
// makes; and each write into a track file is timed until a sync that took it
// in (of the file, or of its file system) was done: how long a recorded point
// waited for the disk. --sync-delay-ms makes every sync that much slower
// (strace holds the thread that made it), as syncs are on a memory card.
// strace slows every traced call, so answer and exit times are longer with it.
// It prints the answer times (median, p90, p99, max, and per minute), the CPU
// per minute (percent of one core), the time from SIGTERM to the exit, and what
// became of the tracks: track files before the close, lines in the map and
// track files left after it.
#include "app/HarbourTraffic.h"
#include "app/PlotterProcess.h"
#include "support/TestEnv.h"

#include "FastPlot/FastPlotDB.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A probe that waits this long has found a plotter that no longer answers.
constexpr auto ProbeLimit = 120s;
constexpr double SyncWindowSeconds = 15.0;

struct Options {
    double minutes = 10.0;
    int targets = 1000;
    double probeSeconds = 2.0;
    std::string csv;
    std::string screenshot;
    int width = 1280;
    int height = 1024;
    std::string program;
    bool tracks = true;
    std::string trace;
    int syncDelayMs = 0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--no-tracks") {
            options.tracks = false;
            continue;
        }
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
        else if (name == "--strace") options.trace = value;
        else if (name == "--sync-delay-ms") options.syncDelayMs = std::atoi(value.c_str());
        else return false;
    }
    return options.minutes > 0.0 && options.targets >= 0 && options.probeSeconds > 0.0 && options.syncDelayMs >= 0 &&
           (options.syncDelayMs == 0 || !options.trace.empty());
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

// Seconds since the epoch, as strace -ttt stamps its lines.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The first child of a process (the plotter strace started), once there is one.
std::optional<int> childOf(int pid) {
    std::optional<int> child;
    zelvo::test::waitUntil(
        [&] {
            std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
            int found = 0;
            if (in >> found) child = found;
            return child.has_value();
        },
        30s);
    return child;
}

std::size_t trackFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.path().extension() == ".trk";
    return count;
}

struct CpuSample {
    double at = 0.0;
    double process = 0.0;
    double gui = 0.0;
    double load = 0.0;
};

// What an strace of the plotter says about its syncs (fdatasync, fsync) and
// opens: the syncs per window of the run on the GUI thread (the process's main
// thread) and on the others, and the syncs and the opens of map files from the
// SIGTERM on.
class SyncCounts {
public:
    SyncCounts(int guiThread, double runStart, double terminated) :
        m_gui(guiThread), m_start(runStart), m_terminated(terminated) {}

    bool read(const std::string& traceFile) {
        std::ifstream in(traceFile);
        if (!in) return false;
        // "PID SECONDS.MICROS call(arguments" (an unfinished call's start counts,
        // its "<... resumed>" line not).
        const std::regex call(R"(^(\d+)\s+([\d.]+)\s+(fdatasync|fsync|syncfs|openat|open)\((.*))");
        std::string line;
        std::smatch found;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, found, call)) continue;
            const bool onGui = std::atoi(found[1].str().c_str()) == m_gui;
            const double at = std::atof(found[2].str().c_str());
            const bool sync = found[3] != "open" && found[3] != "openat";
            if (at >= m_terminated) {
                if (sync) {
                    ++m_closeSyncs;
                    m_closeGuiSyncs += onGui;
                    ++m_closeSyncedFiles[fileKind(found[4])];
                } else if (found[4].str().find("/Plot/") != std::string::npos) {
                    ++m_closeMapOpens;
                }
            } else if (sync && at >= m_start) {
                const auto window = static_cast<std::size_t>((at - m_start) / SyncWindowSeconds);
                if (m_windows.size() <= window) m_windows.resize(window + 1);
                ++(onGui ? m_windows[window].first : m_windows[window].second);
                if (onGui) ++m_guiSyncedFiles[fileKind(found[4])];
            }
        }
        return true;
    }

    void print() const {
        std::printf("\nfdatasync/fsync/syncfs per %.0f s (strace):\nwindow  gui  other\n", SyncWindowSeconds);
        int guiMost = 0, guiAll = 0;
        for (std::size_t i = 0; i < m_windows.size(); ++i) {
            std::printf("%6zu  %3d  %5d\n", i + 1, m_windows[i].first, m_windows[i].second);
            guiMost = std::max(guiMost, m_windows[i].first);
            guiAll += m_windows[i].first;
        }
        std::printf("GUI thread: %d in all, at most %d in %.0f s %s\n", guiAll, guiMost, SyncWindowSeconds,
                    kinds(m_guiSyncedFiles).c_str());
        std::printf("at the close: %d syncs (%d on the GUI thread) %s, %d opens of map files\n", m_closeSyncs,
                    m_closeGuiSyncs, kinds(m_closeSyncedFiles).c_str(), m_closeMapOpens);
    }

private:
    // The file of a call's first argument ("7</path/x.trk>"): its name, "*.trk"
    // for every track file, "new file" for one made nameless to be renamed into
    // place (O_TMPFILE, "#inode").
    static std::string fileKind(const std::string& arguments) {
        const auto open = arguments.find('<'), close = arguments.find('>');
        if (open == std::string::npos || close == std::string::npos || close < open) return "?";
        const std::filesystem::path file(arguments.substr(open + 1, close - open - 1));
        if (file.filename().string().starts_with('#')) return "new file";
        return file.extension() == ".trk" ? "*.trk" : file.filename().string();
    }
    static std::string kinds(const std::map<std::string, int>& files) {
        std::string text = "[";
        for (const auto& [name, count] : files) text += (text.size() > 1 ? ", " : "") + name + " " + std::to_string(count);
        return text + "]";
    }

    int m_gui;
    double m_start;
    double m_terminated;
    std::vector<std::pair<int, int>> m_windows;  // (GUI thread, other threads)
    std::map<std::string, int> m_guiSyncedFiles;
    int m_closeSyncs = 0;
    int m_closeGuiSyncs = 0;
    std::map<std::string, int> m_closeSyncedFiles;
    int m_closeMapOpens = 0;
};

// How long each write into a track file waited for the disk, from an strace of
// the plotter: from the write's start to the end of the first sync of the file,
// or of a file system, that began after it (the earlier done of the two), the
// sync's delay added (strace holds the thread after the call). Writes
// in the last seconds before the SIGTERM are not counted: the close ends their
// tracks into "lines.dat".
class TrackWriteWaits {
public:
    TrackWriteWaits(double runStart, double terminated, double delaySeconds) :
        m_start(runStart), m_until(terminated - 10.0), m_delay(delaySeconds) {}

    bool read(const std::string& traceFile) {
        std::ifstream in(traceFile);
        if (!in) return false;
        // "PID SECONDS.MICROS call(FD</path>..." (complete, or "<unfinished ...>"),
        // "PID SECONDS.MICROS <... call resumed>...) = R <DURATION>".
        const std::regex entry(R"(^(\d+)\s+([\d.]+)\s+(pwrite64|fdatasync|fsync|syncfs)\(\d+<([^>]*)>(.*))");
        const std::regex resumed(R"(^(\d+)\s+([\d.]+)\s+<\.\.\. (fdatasync|fsync|syncfs) resumed>)");
        const std::regex duration(R"(<([\d.]+)>\s*$)");
        std::map<int, Sync> unfinished;
        std::string line;
        std::smatch found, spent;
        while (std::getline(in, line)) {
            if (std::regex_search(line, found, entry)) {
                const double at = std::atof(found[2].str().c_str());
                const std::string call = found[3], path = found[4], rest = found[5];
                if (call == "pwrite64") {
                    if (std::filesystem::path(path).extension() == ".trk" && at >= m_start && at < m_until)
                        m_writes.push_back({at, path});
                    continue;
                }
                Sync sync{at, 0.0, path, call == "syncfs"};
                if (rest.find("<unfinished ...>") != std::string::npos) {
                    unfinished[std::atoi(found[1].str().c_str())] = sync;
                    continue;
                }
                if (!std::regex_search(rest, spent, duration)) continue;
                sync.done = at + std::atof(spent[1].str().c_str()) + m_delay;
                m_syncs.push_back(sync);
            } else if (std::regex_search(line, found, resumed)) {
                const auto open = unfinished.find(std::atoi(found[1].str().c_str()));
                if (open == unfinished.end()) continue;
                open->second.done = std::atof(found[2].str().c_str()) + m_delay;
                m_syncs.push_back(open->second);
                unfinished.erase(open);
            }
        }
        std::sort(m_syncs.begin(), m_syncs.end(), [](const Sync& a, const Sync& b) { return a.began < b.began; });
        return true;
    }

    void print() const {
        // The syncs of each file, and those of whole file systems, in the order they began.
        std::map<std::string, std::vector<const Sync*>> ofFile;
        std::vector<const Sync*> ofFileSystem;
        for (const Sync& sync : m_syncs) (sync.wholeFileSystem ? ofFileSystem : ofFile[sync.path]).push_back(&sync);
        const auto firstAfter = [](const std::vector<const Sync*>& syncs, double t) -> const Sync* {
            const auto at = std::lower_bound(syncs.begin(), syncs.end(), t,
                                             [](const Sync* sync, double time) { return sync->began < time; });
            return at == syncs.end() ? nullptr : *at;
        };
        std::vector<double> waits;
        std::size_t never = 0;
        for (const Write& write : m_writes) {
            const auto file = ofFile.find(write.path);
            const Sync* own = file == ofFile.end() ? nullptr : firstAfter(file->second, write.at);
            const Sync* all = firstAfter(ofFileSystem, write.at);
            if (!own && !all) {
                ++never;
                continue;
            }
            const double done = own && all ? std::min(own->done, all->done) : (own ? own : all)->done;
            waits.push_back(done - write.at);
        }
        const double seconds = m_until + 10.0 - m_start;
        std::size_t inRun = 0;
        for (const Sync& sync : m_syncs) inRun += sync.began >= m_start && sync.began < m_until + 10.0;
        std::size_t late = 0;
        for (const double wait : waits) late += wait > 5.0;
        std::printf("\ntrack writes and the syncs that took them in (strace, each sync %.0f ms slower):\n", m_delay * 1000.0);
        std::printf("syncs: %.1f a second (%zu in %.0f s)\n", inRun / seconds, inRun, seconds);
        std::printf("writes: %zu, waited for the disk: median %.2f s  p90 %.2f  p99 %.2f  max %.2f; over 5 s: %zu (%.1f %%); "
                    "never synced: %zu\n",
                    m_writes.size(), percentile(waits, 0.5), percentile(waits, 0.9), percentile(waits, 0.99),
                    percentile(waits, 1.0), late, waits.empty() ? 0.0 : 100.0 * late / waits.size(), never);
    }

private:
    struct Write {
        double at;
        std::string path;
    };
    struct Sync {
        double began = 0.0;
        double done = 0.0;
        std::string path;
        bool wholeFileSystem = false;
    };

    double m_start;
    double m_until;
    double m_delay;
    std::vector<Write> m_writes;
    std::vector<Sync> m_syncs;
};

// The plotter's command: the program, under strace when a trace is asked for.
std::pair<std::string, std::vector<std::string>> plotterCommand(const Options& options) {
    const std::string program = options.program.empty() ? std::string(ZELVOC_PATH) : options.program;
    if (options.trace.empty()) return {program, {}};
    std::vector<std::string> arguments{"-f", "-qq", "-ttt", "-T", "-y", "-s", "0", "-e",
                                       "trace=fdatasync,fsync,syncfs,open,openat,pwrite64", "-o", options.trace};
    if (options.syncDelayMs > 0)
        arguments.insert(arguments.end(), {"-e", "inject=fdatasync,fsync,syncfs:delay_exit=" +
                                                     std::to_string(options.syncDelayMs * 1000)});
    arguments.push_back(program);
    return {"strace", arguments};
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: " << argv[0]
                  << " [--minutes M] [--targets N] [--probe-seconds S] [--csv FILE] [--screenshot FILE]"
                     " [--width W] [--height H] [--zelvoc PATH] [--no-tracks] [--strace TRACE [--sync-delay-ms MS]]\n";
        return 2;
    }
    zelvo::test::setUpProcessEnvironment();
    int exitCode = 0;
    {
        zelvo::test::HarbourOptions harbourOptions;
        harbourOptions.targets = options.targets;
        harbourOptions.recordTracks = options.tracks;
        zelvo::test::HarbourTraffic traffic(harbourOptions);
        if (traffic.port() == 0) {
            std::cerr << "the instrument's server could not listen\n";
            return 1;
        }
        if (!traffic.prepareSettings()) {
            std::cerr << "the ARPA map could not be made\n";
            return 1;
        }
        zelvo::test::XDisplay display(options.width, options.height, zelvo::test::Desktop::WindowManager);
        const auto [program, arguments] = plotterCommand(options);
        zelvo::test::Plotter plotter(&display, arguments, {}, program);
        const std::optional<int> plotterPid = options.trace.empty() ? plotter.pid() : childOf(plotter.pid());
        const auto probe = [] { return zelvo::test::timeFeedAnswer(ProbeLimit); };
        const bool started = plotterPid && zelvo::test::waitUntil(
            [&] { return !plotter.isRunning() || (probe() && traffic.connected()); }, 120s);
        if (!started || !plotter.isRunning()) {
            std::cerr << "the plotter did not start or connect:\n" << plotter.output();
            return 1;
        }
        std::cout << "plotter " << *plotterPid << " runs, instrument connected; measuring " << options.minutes
                  << " minutes with " << options.targets << " targets" << (options.tracks ? ", tracks recorded" : "")
                  << (options.trace.empty() ? "" : ", under strace") << "\n"
                  << std::flush;

        const std::string processStat = "/proc/" + std::to_string(*plotterPid) + "/stat";
        const std::string guiStat =
            "/proc/" + std::to_string(*plotterPid) + "/task/" + std::to_string(*plotterPid) + "/stat";
        const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::vector<std::pair<double, double>> answers;  // (seconds since start, answer seconds)
        std::vector<CpuSample> cpu;
        int unanswered = 0;
        const Clock::time_point start = Clock::now();
        const double wallStart = wallSeconds();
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
        const std::size_t tracksBefore = options.tracks ? trackFiles(traffic.trackMapFolder()) : 0;
        const Clock::time_point terminated = Clock::now();
        const double wallTerminated = wallSeconds();
        ::kill(*plotterPid, SIGTERM);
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
        if (options.tracks && code) {
            FastPlotDB::getInstance();
            const std::size_t lines = FastPlotDB::getFastLines(zelvo::test::HarbourTraffic::TrackMapName).size();
            FastPlotDB::release();
            std::printf("tracks: %zu track files before the close; after it %zu lines in the map, %zu track files left\n",
                        tracksBefore, lines, trackFiles(traffic.trackMapFolder()));
        }
        if (!options.trace.empty()) {
            SyncCounts syncs(*plotterPid, wallStart, wallTerminated);
            TrackWriteWaits waits(wallStart, wallTerminated, options.syncDelayMs / 1000.0);
            if (syncs.read(options.trace) && waits.read(options.trace)) {
                syncs.print();
                waits.print();
            } else {
                std::printf("\nno trace in %s\n", options.trace.c_str());
            }
        }
        if (!ran) {
            std::printf("the plotter ended during the run:\n%s\n", plotter.output().c_str());
            exitCode = 1;
        }
    }
    zelvo::test::tearDownProcessEnvironment();
    return exitCode;
}
