#include "support/PrivateSoundServer.h"

#include "support/TestEnv.h"

#include <pulse/simple.h>
#include <pulse/error.h>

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

std::atomic<int> g_serverCount{0};

// The folder the session's server keeps its socket in, as the programs under
// test look for it; made when missing.
fs::path socketFolder() {
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime) return runtime;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const fs::path folder = fs::path(xdg ? xdg : "/tmp") / "pulse";
    // A socket's path holds at most 107 bytes: under a deep TMPDIR the server
    // gets a short folder of its own, named to the programs the standard way.
    if ((folder / "native").string().size() >= sizeof(sockaddr_un{}.sun_path) - 1) {
        std::string templ = "/tmp/zelvo-pulse-XXXXXX";
        if (::mkdtemp(templ.data()) != nullptr) {
            ::setenv("PULSE_RUNTIME_PATH", templ.c_str(), 1);
            return templ;
        }
    }
    return folder;
}

bool acceptsConnections(const fs::path& socket) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) {
        ::close(s);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

} // namespace

PrivateSoundServer::PrivateSoundServer(bool withSink)
    : m_withSink(withSink),
      m_output(tempRoot() / ("pulseaudio-" + std::to_string(::getpid()) + "-" + std::to_string(++g_serverCount) + ".txt")) {
    // The programs of the test find this server, whatever the machine's session names.
    ::unsetenv("PULSE_SERVER");
}

PrivateSoundServer::~PrivateSoundServer() { kill(); }

bool PrivateSoundServer::start(std::chrono::milliseconds limit) {
    if (m_pid > 0) return true;
    const fs::path folder = socketFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    std::vector<std::string> arguments = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                          "--use-pid-file=no", "--system=no", "--realtime=no",
                                          "--high-priority=no", "--log-target=stderr", "--log-level=info"};
    // The sink first: once the socket takes connections, the sink is there.
    // Without rewinds: a sink that renders ahead and rewinds for a new sound
    // has already handed its monitor the silence the sound's start replaces.
    if (m_withSink)
        arguments.push_back("--load=module-null-sink sink_name=alarm rate=" + std::to_string(SoundRate) +
                            " channels=1 format=s16le norewinds=1");
    arguments.push_back("--load=module-native-protocol-unix");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "pulseaudio", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::ofstream(m_output, std::ios::app) << "pulseaudio not started: " << std::strerror(spawned) << "\n";
        return false;
    }
    m_pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (acceptsConnections(folder / "native")) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void PrivateSoundServer::kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void PrivateSoundServer::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

std::string PrivateSoundServer::log() const {
    std::ifstream in(m_output);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- the recording ---------------------------------------------------------------

struct SoundRecording::State {
    mutable std::mutex lock;
    std::vector<std::int16_t> samples;
    // The arrival of each chunk: its first sample and when it came.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> stamps;
    std::string error;
    bool ok = false;
    std::atomic<bool> stop{false};
    std::thread thread;
};

SoundRecording::SoundRecording() : m_state(std::make_shared<State>()) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(SoundRate), 1};
    constexpr std::uint32_t ChunkBytes = SoundRate / 40 * 2;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = ChunkBytes;
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "zelvo sound test", PA_STREAM_RECORD, "alarm.monitor", "listener",
                                      &spec, nullptr, &attributes, &error);
    if (!stream) {
        m_state->error = std::string("the monitor cannot be recorded: ") + pa_strerror(error);
        return;
    }
    m_state->ok = true;
    m_state->thread = std::thread([state = m_state, stream] {
        std::vector<std::int16_t> chunk(ChunkBytes / 2);
        while (!state->stop) {
            int readError = 0;
            if (pa_simple_read(stream, chunk.data(), ChunkBytes, &readError) < 0) {
                std::lock_guard<std::mutex> lock(state->lock);
                state->error = std::string("the recording ended: ") + pa_strerror(readError);
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            std::lock_guard<std::mutex> lock(state->lock);
            state->stamps.emplace_back(state->samples.size(), now);
            state->samples.insert(state->samples.end(), chunk.begin(), chunk.end());
        }
        pa_simple_free(stream);
    });
}

SoundRecording::~SoundRecording() {
    m_state->stop = true;
    if (m_state->thread.joinable()) m_state->thread.join();
}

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
    if (data == bytes.end() || std::distance(data, bytes.end()) < 8) return samples;
    for (auto at = data + 8; std::distance(at, bytes.end()) >= 2; at += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(at[0]) |
                                                    static_cast<std::uint8_t>(at[1]) << 8));
    return samples;
}

namespace {

// Loud enough to be the sound, not the noise of a resampler or a dither.
constexpr int Audible = 300;

std::size_t firstAudible(const std::vector<std::int16_t>& samples, std::size_t from) {
    for (std::size_t i = from; i < samples.size(); ++i)
        if (std::abs(samples[i]) > Audible) return i;
    return samples.size();
}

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
        const std::size_t guess = loud > lead ? loud - lead : 0;
        if (guess + Slack + sound.size() > recording.size()) break;  // still coming in
        HeardSound best{guess, -1.0};
        for (std::size_t start = guess > Slack ? guess - Slack : 0; start <= guess + Slack; ++start) {
            const double m = match(recording, start, sound);
            if (m > best.match) best = {start, m};
        }
        heard.push_back(best);
        at = best.start + sound.size();
    }
    return heard;
}

std::size_t wholePlays(const std::vector<HeardSound>& heard) {
    return static_cast<std::size_t>(
        std::count_if(heard.begin(), heard.end(), [](const HeardSound& h) { return h.match >= 0.9; }));
}

double longestSilence(const std::vector<HeardSound>& heard, std::size_t sound, std::size_t from, std::size_t to) {
    std::size_t quietSince = from, longest = 0;
    for (const HeardSound& h : heard) {
        if (h.match < 0.9 || h.start < from || h.start >= to) continue;
        longest = std::max(longest, h.start - quietSince);
        quietSince = h.start + sound;
    }
    if (to > quietSince) longest = std::max(longest, to - quietSince);
    return static_cast<double>(longest) / SoundRate;
}

std::string describe(const std::vector<HeardSound>& heard) {
    std::ostringstream text;
    text.precision(3);
    for (const HeardSound& h : heard) text << h.seconds() << " s (match " << h.match << "); ";
    return heard.empty() ? std::string("nothing heard") : text.str();
}

} // namespace zelvo::test
