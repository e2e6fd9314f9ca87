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
// targets' box fills the chart window) and the ARPA map (and the view with
// --view terrain: the terrain view of the whole world instead of the Mercator).
//
// Not run by CTest; built with the benchmarks. Run it on an otherwise quiet
// machine (it says the load average it saw):
//
//   build/bench/BusyHarbourLoad [--minutes 10] [--targets 1000] [--probe-seconds 2]
//                               [--csv answers.csv] [--screenshot end.png]
//                               [--width 1280] [--height 1024] [--zelvoc PATH]
//                               [--no-tracks] [--strace TRACE [--sync-delay-ms MS]]
//                               [--view mercator|terrain]
//                               [--pan-zoom SECONDS [--pan-zoom-csv FILE] [--frames FOLDER]]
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
// per minute (percent of one core) and the plotter's resident memory at each
// minute's end (VmRSS), the time from SIGTERM to the exit, and what
// became of the tracks: track files before the close, lines in the map and
// track files left after it.
//
// --pan-zoom moves the chart every SECONDS (9 at the least) as the navigator
// does, in turn: a drag of 200 px to the right on the chart (xdotool, the
// button held while the pointer moves in steps at a hand's pace), one back to
// the left, a notch of the wheel in and one out; the pointer then leaves the
// chart. Each move is timed
// three ways: the hold (the feed socket asked again and again from the move's
// start for 1.5 s, each probe as soon as the one before is answered: the
// longest answer is the longest the GUI thread was held), taken in (until a
// probe sent once the X server had the input is answered) and settled (until
// the threads that work for the move in the plotter are done and the GUI
// thread has answered a probe after them: it paints the picture they drew
// first; taken in when none worked, as when the GUI thread draws the picture
// itself; never, when they run 8 s). Those are the threads of the plotter's
// own name in /proc but the GUI thread that the move started, until they
// end, and the threads named "track pictures" that were there before, while
// they run (or wait for a processor) or took processor time since the last
// look; they are done when none has worked for two looks in a row. The
// chart's pixels cannot tell when the picture settled: with 1,000 targets
// every repaint of their overlapping symbols and labels changes 15-25 % of the
// chart's pixels, and their blinking half of them. The probes between moves are made every
// --probe-seconds as before, and the medians, p90 and max of each are printed
// per kind of move with the load average; --pan-zoom-csv writes each move's
// figures, --frames keeps the chart before each move, once taken in and once
// settled as PNG files for a person to look at.
#include "app/HarbourTraffic.h"
#include "app/PlotterProcess.h"
#include "app/ProgramStoreKeys.h"
#include "support/TestEnv.h"

#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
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

// The feed socket is asked again and again, each probe as soon as the one
// before is answered, from a chart move's start for this long: the longest
// answer is how long the move held the GUI thread.
constexpr double HoldSeconds = 1.5;
// The plotter's threads are listed this often while a move is watched.
constexpr auto ThreadLookInterval = 10ms;
// A move's picture that has not settled by then has not settled at all; the
// next move comes a second later at the soonest.
constexpr double SettleLimitSeconds = 8.0;
constexpr double MinimumPanZoomSeconds = SettleLimitSeconds + 1.0;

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
    double panZoomSeconds = 0.0;
    std::string panZoomCsv;
    std::string frames;
    bool terrain = false;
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
        else if (name == "--pan-zoom") options.panZoomSeconds = std::atof(value.c_str());
        else if (name == "--pan-zoom-csv") options.panZoomCsv = value;
        else if (name == "--frames") options.frames = value;
        else if (name == "--view") {
            if (value != "terrain" && value != "mercator") return false;
            options.terrain = value == "terrain";
        } else return false;
    }
    return options.minutes > 0.0 && options.targets >= 0 && options.probeSeconds > 0.0 && options.syncDelayMs >= 0 &&
           (options.syncDelayMs == 0 || !options.trace.empty()) && options.panZoomSeconds >= 0.0 &&
           (options.panZoomSeconds == 0.0 || options.panZoomSeconds >= MinimumPanZoomSeconds) &&
           ((options.panZoomCsv.empty() && options.frames.empty()) || options.panZoomSeconds > 0.0);
}

// The state (R running or waiting for a processor, S sleeping, ...) and the
// clock ticks of user and system time of a thread.
struct ThreadLook {
    char state = '?';
    long long ticks = 0;
};

std::optional<ThreadLook> lookAt(const std::string& statFile) {
    std::ifstream in(statFile);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The name in parentheses may hold blanks: the fields count from its end.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    ThreadLook look;
    std::string field;
    long long user = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 3) look.state = field.front();
        if (i == 14) user = std::atoll(field.c_str());
        if (i == 15) {
            look.ticks = user + std::atoll(field.c_str());
            return look;
        }
    }
    return std::nullopt;
}

// Clock ticks of user and system time of a process or one of its threads.
std::optional<long long> cpuTicks(const std::string& statFile) {
    const std::optional<ThreadLook> look = lookAt(statFile);
    if (!look) return std::nullopt;
    return look->ticks;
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

// The resident memory of a process (VmRSS), in MiB.
std::optional<double> residentMiB(const std::string& statusFile) {
    std::ifstream in(statusFile);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024.0;
    return std::nullopt;
}

struct CpuSample {
    double at = 0.0;
    double process = 0.0;
    double gui = 0.0;
    double load = 0.0;
    double residentMiB = 0.0;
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

// How the chart is moved, in turn: dragged 200 px right and back left, and
// zoomed in and back out by a notch of the wheel (the program zooms out as the
// wheel turns up, unless its setting turns that round), so that every fourth
// move it shows what it showed.
enum class ChartMoveKind { PanRight, PanLeft, ZoomIn, ZoomOut };
constexpr ChartMoveKind ChartMoveOrder[] = {ChartMoveKind::PanRight, ChartMoveKind::PanLeft, ChartMoveKind::ZoomIn,
                                            ChartMoveKind::ZoomOut};
constexpr int PanPixels = 200;

std::string kindName(ChartMoveKind kind) {
    switch (kind) {
    case ChartMoveKind::PanRight:
    case ChartMoveKind::PanLeft: return "pan";
    case ChartMoveKind::ZoomIn: return "zoom in";
    case ChartMoveKind::ZoomOut: return "zoom out";
    }
    return "?";
}

struct ChartMove {
    ChartMoveKind kind = ChartMoveKind::PanRight;
    double at = 0.0;  // seconds since the run began
    double inputSeconds = 0.0;  // the drag or the wheel's turn, from its start until the X server had it
    std::vector<double> holdAnswers;  // the probes in the hold window, in order
    double takenIn = 0.0;  // seconds from the move's start until the GUI thread answered a probe sent after the input
    int drawingThreads = 0;  // threads of the plotter's own that worked for the move
    std::optional<double> settled;  // seconds from the move's start until the whole picture was there
    double load = 0.0;
};

// The part of the screen the chart shows of itself: the frame below the menu
// bar, less the panels at its top, the toolbox at its right and the timer and
// scale at its bottom.
struct ChartArea {
    int left = 0, top = 0, width = 0, height = 0;
};

std::optional<ChartArea> chartArea(const zelvo::test::XDisplay& display) {
    const std::optional<zelvo::test::XWindow> frame = display.findWindow("Zelvo+", true);
    if (!frame) return std::nullopt;
    constexpr int Top = 180, Right = 130, Bottom = 90;
    if (frame->width <= Right + 100 || frame->height <= Top + Bottom + 100) return std::nullopt;
    return ChartArea{frame->x, frame->y + Top, frame->width - Right, frame->height - Top - Bottom};
}

// Moves the chart as the navigator does and watches what it does: the answers
// of the GUI thread while the move is taken in, and the chart's pixels until
// the whole new picture is there.
class ChartMover {
public:
    ChartMover(const zelvo::test::XDisplay& display, ChartArea area, int plotter, std::string frames) :
        m_display(display), m_area(area), m_plotter(plotter), m_frames(std::move(frames)) {}

    // The move; probes the feed socket meanwhile, the probes after the hold
    // window (every probeSeconds) going into others as (seconds since the run
    // began, answer).
    ChartMove move(ChartMoveKind kind, double runSeconds, double probeSeconds,
                   std::vector<std::pair<double, double>>& others, int& unanswered) {
        ChartMove result;
        result.kind = kind;
        result.load = loadAverage();
        const zelvo::test::Screenshot before = m_frames.empty() ? zelvo::test::Screenshot() : look();
        std::set<int> earlier = ownThreads();
        earlier.merge(pictureThreads());
        const Clock::time_point start = Clock::now();
        result.at = runSeconds;
        std::atomic<bool> watching{true};
        std::vector<std::pair<double, double>> later;
        int lost = 0;
        std::thread prober([&] {
            double nextProbe = 0.0;
            while (watching) {
                const double sent = seconds(start);
                if (sent < HoldSeconds) {
                    const std::optional<double> answer = zelvo::test::timeFeedAnswer(ProbeLimit);
                    if (answer) result.holdAnswers.push_back(*answer);
                    else ++lost;
                    nextProbe = HoldSeconds;
                    continue;
                }
                if (sent >= nextProbe) {
                    nextProbe = sent + probeSeconds;
                    const std::optional<double> answer = zelvo::test::timeFeedAnswer(ProbeLimit);
                    if (answer) later.emplace_back(result.at + sent, *answer);
                    else ++lost;
                }
                std::this_thread::sleep_for(50ms);
            }
        });
        // The threads that work for the move, each while it works: their
        // first and last sight (seconds since the move's start), and the
        // looks in a row that saw none work since one did.
        std::mutex seenLock;
        std::map<int, std::pair<double, double>> started;
        std::set<int> running;
        int quietLooks = 0;
        std::map<int, long long> ticksThen;
        for (const int thread : pictureThreads())
            if (const std::optional<ThreadLook> look = lookAt(threadStat(thread))) ticksThen[thread] = look->ticks;
        std::thread watcher([&] {
            while (watching) {
                const double at = seconds(start);
                std::set<int> working;
                for (const int thread : ownThreads())
                    if (!earlier.contains(thread)) working.insert(thread);
                for (const int thread : pictureThreads()) {
                    const std::optional<ThreadLook> look = lookAt(threadStat(thread));
                    if (!look) continue;
                    const auto then = ticksThen.find(thread);
                    const bool busy = look->state == 'R' || (then != ticksThen.end() && look->ticks > then->second);
                    ticksThen[thread] = look->ticks;
                    if (!earlier.contains(thread) || busy) working.insert(thread);
                }
                {
                    const std::lock_guard lock(seenLock);
                    running = working;
                    for (const int thread : working) started.try_emplace(thread, at, at).first->second.second = at;
                    quietLooks = running.empty() ? quietLooks + 1 : 0;
                }
                std::this_thread::sleep_for(ThreadLookInterval);
            }
        });
        result.inputSeconds = act(kind);
        // The pointer leaves the chart: its cursor lines and a hover's box would change the pixels.
        m_display.movePointer(m_area.left + m_area.width / 2, 5);
        zelvo::test::timeFeedAnswer(ProbeLimit);
        result.takenIn = seconds(start);
        const zelvo::test::Screenshot first = m_frames.empty() ? zelvo::test::Screenshot() : look();
        // The picture drawn aside is shown by the first paint after its
        // threads are done: the GUI thread answers a probe after that paint.
        while (seconds(start) < SettleLimitSeconds) {
            bool done = false;
            {
                const std::lock_guard lock(seenLock);
                done = !started.empty() && quietLooks >= 2;
            }
            if (done) {
                zelvo::test::timeFeedAnswer(ProbeLimit);
                result.settled = seconds(start);
                break;
            }
            std::this_thread::sleep_for(ThreadLookInterval);
        }
        // With no thread of its own at work the picture was drawn by the GUI
        // thread while it took the move in.
        if (!result.settled && started.empty()) result.settled = result.takenIn;
        const zelvo::test::Screenshot settledPicture =
            m_frames.empty() ? zelvo::test::Screenshot() : look();
        while (seconds(start) < SettleLimitSeconds) std::this_thread::sleep_for(50ms);
        watching = false;
        prober.join();
        watcher.join();
        result.drawingThreads = static_cast<int>(started.size());
        others.insert(others.end(), later.begin(), later.end());
        unanswered += lost;
        if (!m_frames.empty()) keep(result, before, first, settledPicture);
        return result;
    }

private:
    // The plotter's threads that carry its own name (those the toolkit starts
    // are named after their job).
    std::set<int> ownThreads() const { return threadsNamed(nameOf(std::to_string(m_plotter))); }
    // Those that draw the pictures of the tracks, and those they start.
    std::set<int> pictureThreads() const { return threadsNamed("track pictures"); }

    std::string nameOf(const std::string& thread) const {
        std::ifstream in("/proc/" + std::to_string(m_plotter) + "/task/" + thread + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }
    // The plotter's threads of that name but its GUI thread.
    std::set<int> threadsNamed(const std::string& name) const {
        std::set<int> threads;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(m_plotter) + "/task", error)) {
            const std::string thread = entry.path().filename().string();
            if (thread != std::to_string(m_plotter) && nameOf(thread) == name) threads.insert(std::atoi(thread.c_str()));
        }
        return threads;
    }

    std::string threadStat(int thread) const {
        return "/proc/" + std::to_string(m_plotter) + "/task/" + std::to_string(thread) + "/stat";
    }

    static double seconds(Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    }

    zelvo::test::Screenshot look() const {
        return m_display.screenshot().crop(m_area.left, m_area.top, m_area.width, m_area.height);
    }

    // The navigator's hand: a drag at the chart's middle, or a turn of the wheel there.
    double act(ChartMoveKind kind) const {
        const int x = m_area.left + m_area.width / 2 - PanPixels / 2, y = m_area.top + m_area.height / 2;
        const Clock::time_point start = Clock::now();
        switch (kind) {
        case ChartMoveKind::PanRight: drag(x, x + PanPixels, y); break;
        case ChartMoveKind::PanLeft: drag(x + PanPixels, x, y); break;
        case ChartMoveKind::ZoomIn: m_display.click(x, y, 5); break;
        case ChartMoveKind::ZoomOut: m_display.click(x, y, 4); break;
        }
        return seconds(start);
    }

    // A drag along the row at a hand's pace: the chart takes a new centre at
    // most every 0.1 s and follows the pointer from the last one it took, so
    // the pointer rests at each step and once more a pixel past the end and
    // back (a drag whose last step was dropped would stop short, and the moves
    // there and back would not cancel out).
    void drag(int fromX, int toX, int y) const {
        constexpr int Steps = 4;
        std::string command = "DISPLAY=" + m_display.name() + " timeout -s KILL 15 xdotool mousemove --sync " +
                              std::to_string(fromX) + " " + std::to_string(y) + " mousedown 1";
        const auto to = [&](int x) { command += " sleep 0.15 mousemove --sync " + std::to_string(x) + " " + std::to_string(y); };
        for (int step = 1; step <= Steps; ++step) to(fromX + (toX - fromX) * step / Steps);
        to(toX + (toX > fromX ? 1 : -1));
        to(toX);
        command += " sleep 0.15 mouseup 1";
        if (std::system(command.c_str()) != 0) std::cerr << "the drag failed: " << command << "\n";
    }

    // The chart before the move, once the GUI thread took it in, and once
    // its picture settled (or at the limit), for a person to look at.
    void keep(const ChartMove& move, const zelvo::test::Screenshot& before, const zelvo::test::Screenshot& first,
              const zelvo::test::Screenshot& settled) {
        std::error_code error;
        std::filesystem::create_directories(m_frames, error);
        char name[64];
        std::snprintf(name, sizeof name, "%03d-%s", ++m_moves, kindName(move.kind).c_str());
        std::string stem = name;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        const std::filesystem::path folder(m_frames);
        before.savePng(folder / (stem + "-0-before.png"));
        first.savePng(folder / (stem + "-1-taken-in.png"));
        settled.savePng(folder / (stem + "-2-settled.png"));
    }

    const zelvo::test::XDisplay& m_display;
    ChartArea m_area;
    int m_plotter;
    std::string m_frames;
    int m_moves = 0;
};

void printMoves(const std::vector<ChartMove>& moves, const std::vector<std::pair<double, double>>& others) {
    std::printf("\nchart moves: %zu (hold: the longest answer of the probes from the move's start for %.1f s; "
                "taken in: until a probe sent after the input was answered; settled: until the threads that worked "
                "for the move were done and the GUI thread answered after them, or taken in when none worked)\n",
                moves.size(), HoldSeconds);
    std::printf("kind       moves  hold: median   p90     max  | taken in: median   max | settled: median   p90"
                "     max  unsettled | threads | load\n");
    const auto row = [](const std::string& name, const std::vector<const ChartMove*>& of) {
        std::vector<double> holds, takenIn, settles;
        double load = 0.0, threads = 0.0;
        int unsettled = 0;
        for (const ChartMove* move : of) {
            if (!move->holdAnswers.empty()) {
                holds.push_back(*std::max_element(move->holdAnswers.begin(), move->holdAnswers.end()));
            }
            takenIn.push_back(move->takenIn);
            threads += move->drawingThreads;
            if (move->settled) settles.push_back(*move->settled);
            else ++unsettled;
            load += move->load;
        }
        const double count = of.empty() ? 1.0 : static_cast<double>(of.size());
        std::printf("%-9s  %5zu        %.3f  %.3f  %.3f  |           %.3f  %.3f |        %.3f  %.3f  %.3f  %9d | %7.1f | %.2f\n",
                    name.c_str(), of.size(), percentile(holds, 0.5), percentile(holds, 0.9), percentile(holds, 1.0),
                    percentile(takenIn, 0.5), percentile(takenIn, 1.0), percentile(settles, 0.5),
                    percentile(settles, 0.9), percentile(settles, 1.0), unsettled, threads / count, load / count);
    };
    std::vector<const ChartMove*> all;
    for (const std::string& name : {std::string("pan"), std::string("zoom in"), std::string("zoom out")}) {
        std::vector<const ChartMove*> of;
        for (const ChartMove& move : moves)
            if (kindName(move.kind) == name) of.push_back(&move);
        row(name, of);
        all.insert(all.end(), of.begin(), of.end());
    }
    row("all", all);
    std::vector<double> rest;
    for (const auto& other : others) rest.push_back(other.second);
    std::printf("the other answers (%zu, none within %.1f s of a move's start): median %.3f  p90 %.3f  max %.3f\n",
                rest.size(), HoldSeconds, percentile(rest, 0.5), percentile(rest, 0.9), percentile(rest, 1.0));
}

void writeMoves(const std::string& file, const std::vector<ChartMove>& moves) {
    std::ofstream out(file);
    // answer: a probe's answer (value) in the hold window; taken in: when (seconds); settled:
    // when (seconds, -1 never), with the number of threads the move started (value).
    out << "move,kind,move_at,input_seconds,load,what,seconds,value\n";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const ChartMove& m = moves[i];
        const auto line = [&](const char* what, double at, double value) {
            out << i + 1 << "," << kindName(m.kind) << "," << m.at << "," << m.inputSeconds << "," << m.load << ","
                << what << "," << at << "," << value << "\n";
        };
        for (const double answer : m.holdAnswers) line("answer", 0.0, answer);
        line("taken in", m.takenIn, 0.0);
        line("settled", m.settled.value_or(-1.0), m.drawingThreads);
    }
}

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
                     " [--width W] [--height H] [--zelvoc PATH] [--no-tracks] [--strace TRACE [--sync-delay-ms MS]]"
                     " [--view mercator|terrain] [--pan-zoom SECONDS [--pan-zoom-csv FILE] [--frames FOLDER]]\n";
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
        // The view the settings store names: 3 is the terrain view of the whole world.
        if (options.terrain) writeRegistryInt(zelvo::test::storekeys::MapViewKey, "MapViewType", 3);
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
        std::optional<ChartMover> mover;
        if (options.panZoomSeconds > 0.0) {
            std::optional<ChartArea> area;
            zelvo::test::waitUntil([&] { return (area = chartArea(display)).has_value(); }, 60s);
            if (!area) {
                std::cerr << "the chart's window did not show\n";
                return 1;
            }
            mover.emplace(display, *area, *plotterPid, options.frames);
        }
        std::cout << "plotter " << *plotterPid << " runs, instrument connected; measuring " << options.minutes
                  << " minutes with " << options.targets << " targets" << (options.tracks ? ", tracks recorded" : "")
                  << (options.terrain ? ", terrain view" : "") << (options.trace.empty() ? "" : ", under strace");
        if (mover) std::cout << ", the chart moved every " << options.panZoomSeconds << " s";
        std::cout << "\n" << std::flush;

        const std::string processStat = "/proc/" + std::to_string(*plotterPid) + "/stat";
        const std::string processStatus = "/proc/" + std::to_string(*plotterPid) + "/status";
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
        std::vector<ChartMove> moves;
        double nextMove = options.panZoomSeconds;
        while (since() < options.minutes * 60.0 && plotter.isRunning()) {
            if (mover && since() >= nextMove &&
                since() + MinimumPanZoomSeconds < options.minutes * 60.0) {
                const ChartMoveKind kind = ChartMoveOrder[moves.size() % std::size(ChartMoveOrder)];
                moves.push_back(mover->move(kind, since(), options.probeSeconds, answers, unanswered));
                nextMove += options.panZoomSeconds;
                nextProbe = since();
            }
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
                                   100.0 * (*gui - *lastGui) / ticks / span, loadAverage(),
                                   residentMiB(processStatus).value_or(0.0)});
                }
                lastProcess = process;
                lastGui = gui;
                lastCpuAt = at;
            }
            const double wait = std::min({nextProbe, lastCpuAt + 10.0, mover ? nextMove : nextProbe}) - since();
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
        std::printf("\nminute  answers  median   p90     max     cpu%%   gui%%   load  rss MiB\n");
        for (int minute = 0; minute < static_cast<int>(std::ceil(options.minutes)); ++minute) {
            std::vector<double> in;
            for (const auto& [at, answer] : answers)
                if (at >= minute * 60.0 && at < (minute + 1) * 60.0) in.push_back(answer);
            double process = 0.0, gui = 0.0, load = 0.0, resident = 0.0;
            int samples = 0;
            for (const CpuSample& s : cpu)
                if (s.at > minute * 60.0 && s.at <= (minute + 1) * 60.0) {
                    process += s.process;
                    gui += s.gui;
                    load += s.load;
                    // At the minute's end.
                    resident = s.residentMiB;
                    ++samples;
                }
            if (samples > 0) {
                process /= samples;
                gui /= samples;
                load /= samples;
            }
            std::printf("%6d  %7zu  %.3f  %.3f  %.3f  %6.1f  %5.1f  %5.2f  %7.1f\n", minute + 1, in.size(),
                        percentile(in, 0.5), percentile(in, 0.9), percentile(in, 1.0), process, gui, load, resident);
        }
        if (mover) printMoves(moves, answers);
        if (!options.panZoomCsv.empty()) writeMoves(options.panZoomCsv, moves);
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
