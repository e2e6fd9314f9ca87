#pragma once
// The plotter as the navigator runs it: the real ZelvoC program on a private X
// server of its own, seen from outside through what X shows of its windows and
// what it writes (settings, log, chart picture). Every wait is a poll for a
// condition with a deadline.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

// Polls the condition every 50 ms until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// One top-level window as X shows it.
struct XWindow {
    std::string id;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// A private X server (Xvfb) for one test, ended with the object.
class XDisplay {
public:
    XDisplay(int width = 1280, int height = 1024);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    const std::string& name() const { return m_name; }

    // The mapped top-level windows (named or not).
    std::vector<XWindow> windows() const;
    // The first mapped window whose name is exactly this (or begins with it).
    std::optional<XWindow> findWindow(const std::string& name, bool prefix = false) const;
    // Waits for such a window.
    std::optional<XWindow> waitForWindow(const std::string& name, std::chrono::milliseconds limit,
                                         bool prefix = false) const;
    // Gives the window the keyboard focus and types the keys (xdotool key names).
    bool typeKeys(const XWindow& window, const std::vector<std::string>& keys) const;

private:
    // Runs a program of the X tools on this display; its standard output.
    std::string run(const std::vector<std::string>& arguments, int* exitCode = nullptr) const;

    int m_pid = -1;
    std::string m_name;
};

// A ZelvoC process with the test's settings store, program folder and runtime
// folder, its standard output and error in a file.
class Plotter {
public:
    // display: null runs it on the offscreen platform. program: another copy of
    // ZelvoC to run (empty: the one built).
    Plotter(const XDisplay* display, const std::vector<std::string>& arguments = {},
            const std::map<std::string, std::string>& environment = {}, const std::string& program = {});
    ~Plotter();
    Plotter(const Plotter&) = delete;
    Plotter& operator=(const Plotter&) = delete;

    int pid() const { return m_pid; }
    bool isRunning();
    void signal(int signal) const;
    // The exit code (a signal's end counts as 128 + the signal), or none when it
    // still runs after the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    std::string output() const;

private:
    int m_pid = -1;
    std::optional<int> m_exitCode;
    std::filesystem::path m_output;
};

// Runs "ZelvoC --feed TEXT" and returns its exit code.
int feedPlotter(const std::string& text);

} // namespace zelvo::test
