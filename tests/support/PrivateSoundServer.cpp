/*
 * Runs a private sound server as child processes of the test, records what its test sink plays and
 * finds the plays of a known sound in that recording. start() launches PulseAudio or the three
 * PipeWire processes one after the other and polls their sockets; hang, resume, kill and the sink
 * methods then act on the list of processes this leaves. SoundRecording listens to the sink's
 * monitor on the thread of its connection's loop and shares samples and arrival times with the
 * test under a lock. soundsHeard turns those samples into plays with a match each, which the
 * counting functions after it judge. Server and programs under test meet through environment
 * variables of the whole test process, so a server object has to exist before they look for it.
 */
#include "support/PrivateSoundServer.h"

#include "KernalSettings/PulseSoundPlayer.h"
#include "support/PrivatePipeWire.h"
#include "support/TestEnv.h"

#include <pulse/error.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace zelvo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Numbers the servers of this process, so that two of one kind get different folders; the pid in
// the folder's name tells test processes apart.
std::atomic<int> g_serverCount{0};

// The folder the session's server keeps its socket in, as the programs under
// test look for it; made when missing.
fs::path socketFolder() {
    // A path already set wins, also the one an earlier call set below: later calls then give the
    // same short folder instead of making another.
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime) return runtime;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const fs::path folder = fs::path(xdg ? xdg : "/tmp") / "pulse";
    // A socket's path holds at most 107 bytes: under a deep TMPDIR the server
    // gets a short folder of its own, named to the programs the standard way.
    if ((folder / "pipewire-0.lock").string().size() >= sizeof(sockaddr_un{}.sun_path) - 1) {
        // The lock file's name takes 16 bytes with its slash: a folder of 90 bytes gives 106 and
        // stays, one of 91 gives 107 and is replaced.
        std::string templ = "/tmp/zelvo-pulse-XXXXXX";
        if (::mkdtemp(templ.data()) != nullptr) {
            ::setenv("PULSE_RUNTIME_PATH", templ.c_str(), 1);
            return templ;
        }
    }
    // Also reached when no short folder could be made; acceptsConnections then turns down a socket
    // path that does not fit.
    return folder;
}

// Tries a real connection, because the socket's file alone proves nothing: a killed server leaves
// it behind, and connecting to it is refused.
bool acceptsConnections(const fs::path& socket) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    // The path needs a zero after it, which the zeroed address supplies: 107 bytes fit, 108 do
    // not.
    if (path.size() >= sizeof address.sun_path) {
        ::close(s);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// The environment of this process with the changes (an empty value removes).
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // Leaves out each variable named in the changes, whether it is replaced or removed, so
        // that a replaced one does not stand in the list twice.
        if (!changes.count(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) environment.push_back(name + "=" + value);
    return environment;
}

} // namespace

std::string nameOf(SoundServerKind kind) { return kind == SoundServerKind::PipeWire ? "PipeWire" : "PulseAudio"; }

// --- the server ------------------------------------------------------------------

struct PrivateSoundServer::Process {
    std::string name;
    // -1 when there is nothing to signal or wait for. A process that has ended keeps its number
    // here until alive() or end() reaps it.
    pid_t pid = -1;
    fs::path output;
    // How it was last started, to start it again as the desktop's service
    // manager does when it ended by itself.
    std::vector<std::string> arguments, environment;
    // Set by alive() and not by end(), so that resume() starts a crashed process again but leaves
    // alone one the test killed.
    bool endedByItself = false;

    bool start(const std::vector<std::string>& startArguments, const std::vector<std::string>& startEnvironment) {
        // resume() hands in these very members; assigning a vector to itself leaves it unchanged.
        arguments = startArguments;
        environment = startEnvironment;
        endedByItself = false;
        // The spawn call wants arrays of writable strings ending in a null pointer. The pointers
        // lead into these copies, which must not change until it returns.
        std::vector<std::string> args = arguments, env = environment;
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Appended to, so the output of a process started again follows that of its earlier run.
        // Descriptor 1 has to be opened before the next action copies it to 2.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The error comes back as the return value and not in errno, hence strerror(spawned)
        // below.
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::ofstream(output, std::ios::app) << name << " not started: " << std::strerror(spawned) << "\n";
            // After a failed spawn the number is unspecified, and end() must not signal whatever
            // it happens to hold.
            pid = -1;
        }
        return pid > 0;
    }
    bool alive() {
        if (pid <= 0) return false;
        int status = 0;
        // Without waiting: 0 while the process runs or is merely stopped, its pid once it has
        // ended. That reaps it, so the number is dropped at once, as the system may give it to
        // another process.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            endedByItself = true;
            // Said in its output, which a failing test shows.
            std::ofstream(output, std::ios::app)
                << name << " ended by itself: "
                << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                        : "exit code " + std::to_string(WEXITSTATUS(status)))
                << "\n";
        }
        return pid > 0;
    }
    // Returns only when the process is gone, however long it takes after the signal, and leaves
    // endedByItself as it was.
    void end(int signal) {
        if (pid <= 0) return;
        ::kill(pid, signal);
        // A stopped process ends only once it goes on.
        ::kill(pid, SIGCONT);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Only prepares the folder, such as sound-PipeWire-4711-1 for the first server of process 4711,
// and the environment; start() launches the server.
PrivateSoundServer::PrivateSoundServer(SoundServerKind kind, bool withSink)
    : m_kind(kind), m_withSink(withSink),
      m_folder(tempRoot() / ("sound-" + nameOf(kind) + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++g_serverCount))) {
    // The programs of the test find this server, whatever the machine's session names.
    ::unsetenv("PULSE_SERVER");
    ::setenv(PulseSoundPlayer::DeviceUnderTestVariable, TestSinkName, 1);
    fs::create_directories(m_folder);
}

PrivateSoundServer::~PrivateSoundServer() { kill(); }

// Goes by the recorded pids without asking the system: one is enough, and a process that ended by
// itself counts until alive() has noticed.
bool PrivateSoundServer::running() const {
    return std::any_of(m_processes.begin(), m_processes.end(), [](const auto& p) { return p->pid > 0; });
}

// The limit covers the whole start, not each process. The folder is kept between starts, and with
// it the outputs and the server's stored state.
bool PrivateSoundServer::start(std::chrono::milliseconds limit) {
    if (running()) return true;
    m_processes.clear();
    const auto deadline = Clock::now() + limit;
    const bool started = m_kind == SoundServerKind::PipeWire ? startPipeWire(deadline) : startPulseAudio(deadline);
    // The ended processes stay in the list, so log() can still show why the start failed.
    if (!started) end(SIGKILL);
    return started;
}

bool PrivateSoundServer::startPulseAudio(Clock::time_point deadline) {
    const fs::path folder = socketFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // With -n no default script is loaded, so the server has just the modules named here. Not
    // daemonized, it stays our direct child, which waitpid and the signals depend on; the idle
    // time of -1 keeps it up without clients.
    std::vector<std::string> arguments = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                          "--use-pid-file=no", "--system=no", "--realtime=no",
                                          "--high-priority=no", "--log-target=stderr", "--log-level=info"};
    // The sink first: once the socket takes connections, the sink is there.
    if (m_withSink) {
        arguments.push_back("--load=module-null-sink " + nullSinkArguments(TestSinkName));
        // Provides a null sink whenever no other is left, so programs still find an output after
        // removeTestSink(). Loaded second, it finds the test sink and adds none.
        arguments.push_back("--load=module-always-sink");
    }
    // Before the socket module, so that the stored stream settings apply to the first client
    // already.
    arguments.push_back("--load=module-stream-restore");
    arguments.push_back("--load=module-native-protocol-unix");
    // Each Process lives on the heap, so this reference would survive the list growing.
    auto& daemon = *m_processes.emplace_back(std::make_unique<Process>());
    daemon.name = "pulseaudio";
    daemon.output = m_folder / "pulseaudio.txt";
    // Its stream-restore table in a folder of its own, kept across its restarts.
    if (!daemon.start(arguments, environmentWith({{"PULSE_STATE_PATH", (m_folder / "state").string()}}))) return false;
    while (Clock::now() < deadline) {
        if (acceptsConnections(folder / "native")) return true;
        // A daemon that has ended will not open its socket any more: fail now instead of waiting
        // out the limit.
        if (!daemon.alive()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Starts the daemon, the session manager and the pulse server in that order, since the last two
// connect to the daemon's socket. They share one environment, which points them at the test's
// configuration and state and hides the desktop's display and D-Bus session.
bool PrivateSoundServer::startPipeWire(Clock::time_point deadline) {
    const fs::path sockets = socketFolder();
    std::error_code ec;
    fs::create_directories(sockets, ec);
    fs::permissions(sockets, fs::perms::owner_all, fs::perm_options::replace, ec);
    writePipeWireConfiguration(m_folder, sockets, m_withSink);
    const std::vector<std::string> environment =
        environmentWith({{"PIPEWIRE_RUNTIME_DIR", sockets.string()},
                         {"XDG_CONFIG_HOME", (m_folder / "config").string()},
                         {"XDG_STATE_HOME", (m_folder / "state").string()},
                         {"DISPLAY", ""},
                         {"WAYLAND_DISPLAY", ""},
                         {"DBUS_SESSION_BUS_ADDRESS", ""}});
    // Starts one process and waits until its socket takes connections. With an empty socket path
    // there is nothing to wait for and a successful spawn is enough; with one, running past the
    // deadline gives false.
    const auto startOne = [&](const std::string& name, const std::vector<std::string>& arguments,
                              const fs::path& socket) {
        auto& process = *m_processes.emplace_back(std::make_unique<Process>());
        process.name = name;
        process.output = m_folder / (name + ".txt");
        if (!process.start(arguments, environment)) return false;
        while (!socket.empty() && Clock::now() < deadline) {
            if (acceptsConnections(socket)) return true;
            if (!process.alive()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return socket.empty();
    };
    if (!startOne("pipewire", {"pipewire", "-c", (m_folder / "pipewire.conf").string()}, sockets / "pipewire-0"))
        return false;
    if (!startOne("wireplumber", {"wireplumber"}, {})) return false;
    if (!startOne("pipewire-pulse", {"pipewire", "-c", (m_folder / "pipewire-pulse.conf").string()},
                  sockets / "native"))
        return false;
    if (!m_withSink) return true;
    // An answering socket does not mean that the session manager has made the sink yet, so wait
    // until it is the default. The wait gets what is left: of a limit of 10 s with 3 s used, 7 s.
    SoundServerClient client;
    return client.ok() &&
           client.waitFor([&] { return client.defaultSink() == TestSinkName; },
                                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Sets the metadata key that the script test-sink.lua listens to. True means the tool delivered
// the value, not that the sink has come or gone: the callers wait for that.
bool PrivateSoundServer::plugTestSink(bool in) {
    // Kept out of m_processes, so hang(), end() and log() do not touch this short-lived tool.
    Process metadata{"pw-metadata", -1, m_folder / "pw-metadata.txt"};
    if (!metadata.start({"pw-metadata", "0", TestSinkKey, in ? "plugged" : "unplugged"},
                        environmentWith({{"PIPEWIRE_RUNTIME_DIR", socketFolder().string()}})))
        return false;
    int status = 0;
    ::waitpid(metadata.pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrivateSoundServer::removeTestSink() {
    SoundServerClient client;
    if (!client.ok()) return false;
    // Under PipeWire the session manager's own node, as a device is.
    if (!(m_kind == SoundServerKind::PipeWire ? plugTestSink(false) : client.unloadSinkModule(TestSinkName)))
        return false;
    // The sink may go some time after the request succeeded, so ask until the server no longer
    // knows it.
    return client.waitFor([&] { return client.sinkIndex(TestSinkName) < 0; }, std::chrono::seconds(10));
}

// Under PipeWire the sink counts as back once it is the default output again, which the session
// manager settles after making the node.
bool PrivateSoundServer::addTestSink() {
    if (m_kind == SoundServerKind::PipeWire) {
        if (!plugTestSink(true)) return false;
        SoundServerClient client;
        return client.ok() &&
               client.waitFor([&] { return client.defaultSink() == TestSinkName; }, std::chrono::seconds(10));
    }
    SoundServerClient client;
    return client.ok() && client.addNullSink(TestSinkName);
}

// Stopped processes keep their sockets open, so clients get no answer rather than a refusal.
// running() stays true meanwhile.
void PrivateSoundServer::hang() {
    for (auto& process : m_processes)
        if (process->pid > 0) ::kill(process->pid, SIGSTOP);
}

// Lets the processes go on and then, until the limit, starts again those that ended by themselves
// and tries a new client every 20 ms.
bool PrivateSoundServer::resume(std::chrono::milliseconds limit) {
    for (auto& process : m_processes)
        if (process->pid > 0) ::kill(process->pid, SIGCONT);
    // Going on, PipeWire's pulse server may end a connection it took while
    // stopped, or end altogether (it has crashed so): the desktop's service
    // manager starts a process that failed again, and the server is there
    // once a new connection is answered with the test sink.
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        for (auto& process : m_processes)
            if (!process->alive() && process->endedByItself) {
                std::ofstream(process->output, std::ios::app) << process->name << " started again\n";
                // Clears endedByItself, so a process that cannot be spawned is not tried again,
                // while one that crashes once more is.
                process->start(process->arguments, process->environment);
            }
        // A new client each time round, since the server may have dropped the previous one's
        // connection.
        SoundServerClient client;
        if (client.ok() && (!m_withSink || client.defaultSink() == TestSinkName)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The audio daemon and the pulse server go on without it. The entry stays in the list for
// startSessionManager(); under PulseAudio there is none and nothing happens.
void PrivateSoundServer::killSessionManager() {
    for (auto& process : m_processes)
        if (process->name == "wireplumber") process->end(SIGKILL);
}

// The sink to wait for is the caller's choice, so a test can check that a default other than the
// test sink comes back. False under PulseAudio; a manager still alive gives true without a look at
// the default.
bool PrivateSoundServer::startSessionManager(const std::string& defaultSink, std::chrono::milliseconds limit) {
    auto found = std::find_if(m_processes.begin(), m_processes.end(),
                              [](const auto& p) { return p->name == "wireplumber"; });
    if (found == m_processes.end()) return false;
    Process& manager = **found;
    if (manager.alive()) return true;
    const fs::path sockets = socketFolder();
    if (!manager.start({"wireplumber"}, environmentWith({{"PIPEWIRE_RUNTIME_DIR", sockets.string()},
                                                         {"XDG_CONFIG_HOME", (m_folder / "config").string()},
                                                         {"XDG_STATE_HOME", (m_folder / "state").string()},
                                                         {"DISPLAY", ""},
                                                         {"WAYLAND_DISPLAY", ""},
                                                         {"DBUS_SESSION_BUS_ADDRESS", ""}})))
        return false;
    if (!m_withSink) return true;
    SoundServerClient client;
    return client.ok() && client.waitFor([&] { return client.defaultSink() == defaultSink; }, limit);
}

void PrivateSoundServer::end(int signal) {
    // The programs that use the server first, the daemon they hang on last.
    for (auto process = m_processes.rbegin(); process != m_processes.rend(); ++process) (*process)->end(signal);
}

void PrivateSoundServer::kill() { end(SIGKILL); }

// Unlike SIGKILL, SIGTERM lets the processes close down by themselves; this too returns only when
// they have ended.
void PrivateSoundServer::stop() { end(SIGTERM); }

// Reads the files, so it works after the processes have ended too, in the order they were started.
std::string PrivateSoundServer::log() const {
    std::string text;
    for (const auto& process : m_processes) {
        std::ifstream in(process->output);
        text += "--- " + process->name + "\n" +
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// --- the recording ---------------------------------------------------------------

struct SoundRecording::State {
    // Guards samples, stamps and error, which the loop's thread writes while the test reads them.
    mutable std::mutex lock;
    // Only ever appended to, so an index into it keeps its meaning; stamps and the starts of heard
    // sounds are such indexes.
    std::vector<std::int16_t> samples;
    // The arrival of each chunk: its first sample and when it came.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> stamps;
    std::string error;
    bool ok = false;
    PulseConnection connection{"zelvo sound test"};
    pa_stream* stream = nullptr;

    void fail(const std::string& why) {
        std::lock_guard<std::mutex> guard(lock);
        // The first reason is kept: the state callback reports a failed stream before the
        // constructor gets to add its own message.
        if (error.empty()) error = why;
    }
    // Everything the server has delivered, each piece stamped on arrival.
    void take() {
        // Runs in the read callback, on the loop's thread with the loop locked. No data but a size
        // marks a hole; no data and no size means the buffer is empty, which ends the loop and
        // must not be dropped.
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            const auto now = std::chrono::steady_clock::now();
            std::lock_guard<std::mutex> guard(lock);
            // Taken before the samples are added, so the stamp names the chunk's first one: chunks
            // of 551 samples are stamped 0, 551, 1102.
            stamps.emplace_back(samples.size(), now);
            const std::size_t count = bytes / sizeof(std::int16_t);
            if (data) {
                const auto* first = static_cast<const std::int16_t*>(data);
                samples.insert(samples.end(), first, first + count);
            } else {
                samples.insert(samples.end(), count, 0);  // a hole in the recording is silence
            }
            // Without this the next peek would give the same piece again.
            pa_stream_drop(stream);
        }
    }
};

SoundRecording::SoundRecording() : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    // ok stays false and stream null, which the destructor takes as nothing to release.
    if (!s.connection.error().empty()) {
        s.error = "the monitor cannot be recorded: " + s.connection.error();
        return;
    }
    pa_threaded_mainloop* loop = s.connection.loop();
    // The loop runs on a thread of its own, so each call on the stream from here needs its lock.
    pa_threaded_mainloop_lock(loop);
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(SoundRate), 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // Two bytes a sample, dividing first so the size holds whole samples: at 22050 a second, 22050
    // / 40 is 551, giving 1102 bytes.
    attributes.fragsize = SoundRate / 40 * 2;  // 25 ms
    s.stream = pa_stream_new(s.connection.context(), "listener", &spec, nullptr);
    pa_stream_set_read_callback(
        s.stream, [](pa_stream*, std::size_t, void* state) { static_cast<State*>(state)->take(); }, &s);
    pa_stream_set_state_callback(
        s.stream,
        [](pa_stream* stream, void* state) {
            auto* st = static_cast<State*>(state);
            const pa_stream_state_t now = pa_stream_get_state(stream);
            if (now == PA_STREAM_FAILED || now == PA_STREAM_TERMINATED)
                st->fail(std::string("the recording ended: ") + pa_strerror(pa_context_errno(st->connection.context())));
            pa_threaded_mainloop_signal(st->connection.loop(), 0);
        },
        &s);
    // The test sink's monitor and no other: when the sink goes, the recording ends.
    const std::string monitor = std::string(TestSinkName) + ".monitor";
    // Waiting gives up the loop's lock, so the state callback can run and signal; the state is
    // checked again after each wake-up. A refused request skips the wait and fails below.
    if (pa_stream_connect_record(s.stream, monitor.c_str(), &attributes,
                                 static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) == 0)
        while (pa_stream_get_state(s.stream) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(loop);
    s.ok = pa_stream_get_state(s.stream) == PA_STREAM_READY;
    if (!s.ok)
        s.fail(std::string("the monitor cannot be recorded: ") + pa_strerror(pa_context_errno(s.connection.context())));
    pa_threaded_mainloop_unlock(loop);
}

SoundRecording::~SoundRecording() {
    State& s = *m_state;
    if (!s.stream) return;
    pa_threaded_mainloop_lock(s.connection.loop());
    // The callbacks go first: disconnecting would otherwise report an ended recording, and they
    // hold a plain pointer to the state. The stream is released while its connection still exists.
    pa_stream_set_read_callback(s.stream, nullptr, nullptr);
    pa_stream_set_state_callback(s.stream, nullptr, nullptr);
    pa_stream_disconnect(s.stream);
    pa_stream_unref(s.stream);
    pa_threaded_mainloop_unlock(s.connection.loop());
}

// Says whether the recording began. One that breaks off later leaves this true and shows in
// error().
bool SoundRecording::ok() const { return m_state->ok; }

std::string SoundRecording::error() const {
    std::lock_guard<std::mutex> lock(m_state->lock);
    return m_state->error;
}

std::vector<std::int16_t> SoundRecording::samples() const {
    std::lock_guard<std::mutex> lock(m_state->lock);
    return m_state->samples;
}

std::chrono::steady_clock::time_point SoundRecording::stampOf(std::size_t sample) const {
    std::lock_guard<std::mutex> lock(m_state->lock);
    // Finds the first chunk that begins after the sample; the one before it holds the sample. With
    // chunks at 0, 551 and 1102, sample 600 gets the time of 551. A sample beyond the end gets the
    // last chunk's time, and an empty recording the zero time point.
    const auto after = std::upper_bound(m_state->stamps.begin(), m_state->stamps.end(), sample,
                                        [](std::size_t s, const auto& stamp) { return s < stamp.first; });
    if (after == m_state->stamps.begin()) return {};
    return std::prev(after)->second;
}

// --- what was heard --------------------------------------------------------------

std::vector<std::int16_t> waveSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string tag = "data";
    const auto data = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    std::vector<std::int16_t> samples;
    // Also the way out for a file that cannot be read, which gives no bytes and so no samples.
    if (data == bytes.end() || std::distance(data, bytes.end()) < 8) return samples;
    // Skips the tag and the chunk's length, four bytes each, and reads low byte first: 2C 01 is
    // 300, FF FF is -1. An odd last byte is left out.
    for (auto at = data + 8; std::distance(at, bytes.end()) >= 2; at += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(at[0]) |
                                                    static_cast<std::uint8_t>(at[1]) << 8));
    return samples;
}

namespace {

// Loud enough to be the sound, not the noise of a resampler or a dither.
constexpr int Audible = 300;

// Gives the size of the samples when nothing is loud enough, which callers take as the end.
std::size_t firstAudible(const std::vector<std::int16_t>& samples, std::size_t from) {
    for (std::size_t i = from; i < samples.size(); ++i)
        if (std::abs(samples[i]) > Audible) return i;
    return samples.size();
}

// The normalized correlation, which ignores volume: 100, 200 against 1000, 2000 gives 500000 /
// sqrt(50000 * 5000000) = 1. Silence on either side gives 0. The caller makes sure that the whole
// sound fits into the recording from start on.
double match(const std::vector<std::int16_t>& recording, std::size_t start, const std::vector<std::int16_t>& sound) {
    double both = 0.0, heard = 0.0, played = 0.0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double a = recording[start + i], b = sound[i];
        both += a * b;
        heard += a * a;
        played += b * b;
    }
    return heard > 0.0 && played > 0.0 ? both / std::sqrt(heard * played) : 0.0;
}

} // namespace

// Goes from one loud sample to the next, lines the sound up with each and continues behind the
// best fit.
std::vector<HeardSound> soundsHeard(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& sound) {
    std::vector<HeardSound> heard;
    if (sound.empty()) return heard;
    const std::size_t lead = firstAudible(sound, 0);
    // A few samples either way: the recording need not begin where the sound's
    // first loud sample would put it.
    constexpr std::size_t Slack = 8;
    std::size_t at = 0;
    while (true) {
        const std::size_t loud = firstAudible(recording, at);
        if (loud >= recording.size()) break;
        // Steps back over the quiet beginning of the sound: loud at 1050 with a lead of 50 puts
        // the start at 1000, and 992 to 1008 are tried.
        const std::size_t guess = loud > lead ? loud - lead : 0;
        // Leaves room for the latest start tried, so match() does not read past the recording. A
        // play cut off by its end is not reported yet.
        if (guess + Slack + sound.size() > recording.size()) break;  // still coming in
        HeardSound best{guess, -1.0};
        for (std::size_t start = guess > Slack ? guess - Slack : 0; start <= guess + Slack; ++start) {
            const double m = match(recording, start, sound);
            if (m > best.match) best = {start, m};
        }
        // Kept however poor the match, so broken plays show in describe(); the functions below
        // count those from 0.9 up.
        heard.push_back(best);
        at = best.start + sound.size();
    }
    return heard;
}

// A play that falls silent partway matches by the root of the share of its energy heard: half
// gives 0.71, and 0.9 takes 81 percent.
std::size_t wholePlays(const std::vector<HeardSound>& heard) {
    return static_cast<std::size_t>(
        std::count_if(heard.begin(), heard.end(), [](const HeardSound& h) { return h.match >= 0.9; }));
}

std::size_t wholePlaysFrom(const std::vector<HeardSound>& heard, std::size_t sample) {
    return static_cast<std::size_t>(std::count_if(heard.begin(), heard.end(), [&](const HeardSound& h) {
        return h.match >= 0.9 && h.start >= sample;
    }));
}

// Expects the plays in order of their starts. For a sound of 100 samples played at 200 and 500,
// between 0 and 1000, the gaps are 200, 200 and 400, and 400 counts. A play that is not whole
// counts as silence.
double longestSilence(const std::vector<HeardSound>& heard, std::size_t sound, std::size_t from, std::size_t to) {
    std::size_t quietSince = from, longest = 0;
    for (const HeardSound& h : heard) {
        if (h.match < 0.9 || h.start < from || h.start >= to) continue;
        longest = std::max(longest, h.start - quietSince);
        quietSince = h.start + sound;
    }
    // The last play may reach past the end of the span, where the unsigned difference would wrap
    // round.
    if (to > quietSince) longest = std::max(longest, to - quietSince);
    return static_cast<double>(longest) / SoundRate;
}

std::string describe(const std::vector<HeardSound>& heard) {
    std::ostringstream text;
    // Three significant digits: a match of 0.98765 reads 0.988.
    text.precision(3);
    for (const HeardSound& h : heard) text << h.seconds() << " s (match " << h.match << "); ";
    return heard.empty() ? std::string("nothing heard") : text.str();
}

} // namespace zelvo::test
