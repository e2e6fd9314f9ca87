// What the plotter spends while window managers replace one another on its
// desktop, and once each has taken its windows up: the real ZelvoC on a
// private X server (Xvfb with openbox, as the program tests run it), the first
// start's windows laid out; then each manager named in turn replaces the one
// before (as a desktop's manager restarted after a crash, an update or a
// change of session does). Once the new manager has taken the program's
// windows up and they stand where the program put them, the plotter's
// processor time (user and system, from /proc) is read over the span that
// follows: near none for a program with nothing to do, however many times its
// windows changed managers. Settings store, program folder and home are
// temporary.
//
// Not run by CTest; built with the benchmarks:
//
//   build/bench/ManagerChangeLoad [--span-seconds 2] [MANAGER ...]
//
// MANAGER as the program tests name the desktops (Mutter, Xfwm, Openbox,
// KWin, Metacity, ...; by default the five of the big desktops and openbox
// again). It prints, for each, the time until the windows stood where the
// program put them and the plotter's share of one processor over the span.
#include "app/PlotterProcess.h"
#include "app/ScreenWindows.h"
#include "support/TestEnv.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zelvo::test::Desktop;

// The processor time the process has had so far, in seconds; none when it is gone.
std::optional<double> processorSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return std::nullopt;
    // User and system time are the 12th and 13th fields after the command's name.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::vector<std::string> field;
    for (std::string one; fields >> one;) field.push_back(one);
    if (field.size() < 13) return std::nullopt;
    return static_cast<double>(std::stoll(field[11]) + std::stoll(field[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv) {
    int spanSeconds = 2;
    std::vector<Desktop> managers;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--span-seconds" && i + 1 < argc) {
            spanSeconds = std::atoi(argv[++i]);
            continue;
        }
        bool known = false;
        for (int d = static_cast<int>(Desktop::Openbox); d <= static_cast<int>(Desktop::Declining); ++d)
            if (zelvo::test::desktopName(static_cast<Desktop>(d)) == argument) {
                managers.push_back(static_cast<Desktop>(d));
                known = true;
            }
        if (!known) {
            std::cerr << "usage: " << argv[0] << " [--span-seconds S] [MANAGER ...]\n";
            return 2;
        }
    }
    if (managers.empty())
        managers = {Desktop::Mutter, Desktop::Xfwm, Desktop::Openbox, Desktop::KWin, Desktop::Metacity, Desktop::Openbox};
    zelvo::test::setUpProcessEnvironment();
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    zelvo::test::XDisplay display(1920, 1080, Desktop::Openbox);
    zelvo::test::Plotter plotter(&display);
    const std::vector<std::string> laidOut = {"Draw", "Cursor", "Primary GPS"};
    if (!zelvo::test::frameOf(zelvo::test::settledWindows(display, laidOut))) {
        std::cerr << "the plotter did not start:\n" << plotter.output();
        return 1;
    }
    for (const Desktop manager : managers) {
        if (!zelvo::test::isInstalled(manager)) {
            std::cout << zelvo::test::desktopName(manager) << ": not installed\n";
            continue;
        }
        const Clock::time_point start = Clock::now();
        display.startWindowManager(manager);
        const bool placed = zelvo::test::settledWindows(
                                display,
                                [&](const std::vector<zelvo::test::XWindow>& windows) {
                                    for (const zelvo::test::XWindow& window : windows)
                                        if (!zelvo::test::isFrame(window) && !display.frameExtents(window)) return false;
                                    return zelvo::test::frameOf(windows).has_value();
                                },
                                std::chrono::minutes(1))
                                .has_value();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const std::optional<double> before = processorSeconds(plotter.pid());
        std::this_thread::sleep_for(std::chrono::seconds(spanSeconds));  // the span measured, not a wait for a result
        const std::optional<double> after = processorSeconds(plotter.pid());
        if (!before || !after) {
            std::cerr << "the plotter ended:\n" << plotter.output();
            return 1;
        }
        std::cout << zelvo::test::desktopName(manager) << ": windows " << (placed ? "in place" : "NOT in place")
                  << " after " << took << " s; then " << 100.0 * (*after - *before) / spanSeconds
                  << " % of a processor over " << spanSeconds << " s\n"
                  << std::flush;
    }
    plotter.signal(SIGTERM);
    return plotter.waitForExit(std::chrono::seconds(30)) == 0 ? 0 : 1;
}
