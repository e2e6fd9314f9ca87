#include "PlotterProcess.h"

#include "support/TestEnv.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace zelvo::test {
namespace {

// The environment of this process with the changes (an empty value removes).
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!changes.count(name)) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("could not start " + arguments[0]);
    return pid;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// --- X display ------------------------------------------------------------------------

XDisplay::XDisplay(int width, int height) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end stays open in the server, which writes its display number there.
    ::fcntl(ends[1], F_SETFD, 0);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                          "-nolisten", "tcp", "-noreset"};
    m_pid = spawn(arguments, environmentWith({}), freshDir("xvfb") / "output.txt");
    ::close(ends[1]);
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    m_name = ":" + number.substr(0, number.find('\n'));
}

XDisplay::~XDisplay() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

std::string XDisplay::run(const std::vector<std::string>& arguments, int* exitCode) const {
    const fs::path output = freshDir("xtool") / "output.txt";
    // A tool that waits for something that never happens (a focus that is not
    // given) is ended, so no test waits without end.
    std::vector<std::string> bounded = {"timeout", "-s", "KILL", "15"};
    bounded.insert(bounded.end(), arguments.begin(), arguments.end());
    const int pid = spawn(bounded, environmentWith({{"DISPLAY", m_name}}), output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (exitCode) *exitCode = exitCodeOf(status);
    return readFile(output);
}

std::vector<XWindow> XDisplay::windows() const {
    std::vector<XWindow> result;
    std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--class", "."}));
    for (std::string id; std::getline(ids, id);) {
        // A window that goes during the search (the start-up splash) makes the
        // tool print an X error among the ids. Its lines are not windows, and
        // xwininfo given one waits for a click until it is killed.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        XWindow window;
        window.id = id;
        // A window that goes while it is asked about answers with an X error
        // text instead of its name: it is no longer there, so it is left out.
        int nameCode = 0;
        window.name = run({"xdotool", "getwindowname", id}, &nameCode);
        while (!window.name.empty() && window.name.back() == '\n') window.name.pop_back();
        int geometryCode = 0;
        const std::string info = run({"xwininfo", "-id", id}, &geometryCode);
        if (nameCode != 0 || geometryCode != 0 || window.name.find("X Error") != std::string::npos) continue;
        std::istringstream geometry(info);
        for (std::string line; std::getline(geometry, line);) {
            const auto value = [&](const char* label, int& field) {
                const auto at = line.find(label);
                if (at != std::string::npos) field = std::atoi(line.c_str() + at + std::char_traits<char>::length(label));
            };
            value("Absolute upper-left X:", window.x);
            value("Absolute upper-left Y:", window.y);
            value("Width:", window.width);
            value("Height:", window.height);
        }
        result.push_back(window);
    }
    return result;
}

std::optional<XWindow> XDisplay::findWindow(const std::string& name, bool prefix) const {
    for (const XWindow& window : windows())
        if (window.name == name || (prefix && window.name.rfind(name, 0) == 0)) return window;
    return std::nullopt;
}

std::optional<XWindow> XDisplay::waitForWindow(const std::string& name, std::chrono::milliseconds limit,
                                               bool prefix) const {
    std::optional<XWindow> found;
    waitUntil([&] { return (found = findWindow(name, prefix)).has_value(); }, limit);
    return found;
}

bool XDisplay::typeKeys(const XWindow& window, const std::vector<std::string>& keys) const {
    // One connection for both: the server takes the focus change before the
    // keys. (Waiting for the focus to show instead can wait for ever when the
    // toolkit hands it on to a window of its own.)
    int code = 0;
    std::vector<std::string> arguments = {"xdotool", "windowfocus", window.id, "key", "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    run(arguments, &code);
    return code == 0;
}

// --- the plotter ---------------------------------------------------------------------

Plotter::Plotter(const XDisplay* display, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::string& program)
    : m_output(freshDir("plotter") / "output.txt") {
    std::map<std::string, std::string> changes = environment;
    if (display) {
        changes["DISPLAY"] = display->name();
        changes.emplace("QT_QPA_PLATFORM", "");
    } else {
        changes["DISPLAY"] = "";
        changes["QT_QPA_PLATFORM"] = "offscreen";
    }
    // Every chart window reads the tidal-stream data file; these tests are about
    // the start, not about the box that says the file is missing.
    std::filesystem::create_directories(programDir() / "PolHydro");
    std::ofstream(programDir() / "PolHydro" / "CS3_10HC.dat", std::ios::app);
    std::vector<std::string> args = {program.empty() ? std::string(ZELVOC_PATH) : program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    m_pid = spawn(args, environmentWith(changes), m_output);
}

Plotter::~Plotter() {
    if (!isRunning()) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

bool Plotter::isRunning() {
    if (m_exitCode) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exitCode = exitCodeOf(status);
        return false;
    }
    return true;
}

void Plotter::signal(int signal) const { ::kill(m_pid, signal); }

std::optional<int> Plotter::waitForExit(std::chrono::milliseconds limit) {
    waitUntil([this] { return !isRunning(); }, limit);
    return m_exitCode;
}

std::string Plotter::output() const { return readFile(m_output); }

int feedPlotter(const std::string& text) {
    const fs::path output = freshDir("feed") / "output.txt";
    const int pid = spawn({ZELVOC_PATH, "--feed", text}, environmentWith({}), output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return exitCodeOf(status);
}

} // namespace zelvo::test
