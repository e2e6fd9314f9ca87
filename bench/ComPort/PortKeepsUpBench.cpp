// How current what a port hands its instruments stays: 1000 AIS targets reported
// over a TCP socket on 127.0.0.1 into the real ARPA/AIS instrument, for ten
// minutes of the program's clock (taken over, so the run is quick and exact),
// at the rate such a fleet sends (about 5 KB a second), at ten times that, and
// at that rate with one 1 MiB burst. Every position report carries the moment it
// was made in its radio-status field; the age of the newest report the
// instrument has seen is measured at every heartbeat.
//
// Also: how long one I/O pass holds the polling thread when a serial line takes
// no more output (a pseudo-terminal whose far end reads nothing).
#include "AISReceiver/AISSixBit.h"
#include "AISReceiver/Arpa.h"
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/RelayList.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Vector2D/GeoPos.h"
#include "platform/Clock.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

const bool benchIsolated = !zelvo::bench::benchFolder().empty();

constexpr int Targets = 1000;
constexpr long TickMs = 100;           // the heartbeat
constexpr long RunMs = 10 * 60 * 1000; // ten minutes
constexpr unsigned RadioBits = 19;
constexpr unsigned RadioPos = 149;

// A class A position report of the target, stamped with the moment (in tenths
// of a second, in the radio-status field the instrument does not read).
std::string positionReport(int target, long stampMs) {
    const double lat = 55.0 + 0.2 * std::sin(target * 0.37);
    const double lon = 10.6 + 0.3 * std::cos(target * 0.53);
    ais::PayloadBitsWriter bits;
    bits.put(1, 6);
    bits.put(0, 2);
    bits.put(219000000 + target, 30);
    bits.put(0, 4);
    bits.put(128, 8);
    bits.put(40 + target % 120, 10);
    bits.put(0, 1);
    bits.put(std::lround(lon * 600000), 28);
    bits.put(std::lround(lat * 600000), 27);
    bits.put((target * 37) % 3600, 12);
    bits.put(511, 9);
    bits.put((stampMs / 1000) % 60, 6);
    bits.put(0, 2 + 3 + 1);
    bits.put((stampMs / 100) % (1 << RadioBits), RadioBits);
    const std::string text = "!AIVDM,1,1,,A," + bits.armoured() + ",0";
    return text + nmeaSentenceEnding(text);
}

// Attached after the instrument: the stamp of the newest report handed on.
class FreshnessProbe : public ComPortClient {
public:
    void handleSentence(const std::vector<std::string>& fields) override {
        if (fields.size() < 6) return;
        newestStampMs = static_cast<long>(ais::PayloadBits(fields[5]).unsignedAt(RadioPos, RadioBits)) * 100;
        ++handled;
    }
    void comPortClosing(ComPort*) override {}
    const std::string& getRegID() const override { return id; }

    long newestStampMs = -1;
    long long handled = 0;
    std::string id = "freshness probe";
};

class NoTracks : public ArpaKernel {
public:
    void cmStartArpaTargetTrack(std::int32_t, bool) override {}
    void endArpaTargetTracks(const std::vector<std::int32_t>&) override {}
};

struct Connection {
    int listener = -1;
    int gateway = -1; // the server's end, where the instrument sends
    int port = 0;
    ~Connection() {
        if (gateway >= 0) ::close(gateway);
        if (listener >= 0) ::close(listener);
    }
};

bool listen(Connection& c) {
    c.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(c.listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(c.listener, 1) != 0 ||
        ::getsockname(c.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    c.port = ntohs(address.sin_port);
    return true;
}

// args: bytes a second the fleet sends, bytes of one burst a minute into the run.
void BM_ThousandAisTargetsOverTcp(benchmark::State& state) {
    (void)benchIsolated;
    const double bytesPerSecond = static_cast<double>(state.range(0));
    const std::size_t burstBytes = static_cast<std::size_t>(state.range(1));
    KernalSettings::getInstance()->setArpaTargetMaxDistInfinite(true);
    KernalSettings::getInstance()->setArpaTargetAutoTrack(false);
    const std::size_t reportBytes = positionReport(0, 0).size();

    for (auto _ : state) {
        zelvo::platform::ScopedClockOverride clock(0);
        Connection connection;
        if (!listen(connection)) {
            state.SkipWithError("no loopback server");
            return;
        }
        ComPortSettings settings;
        settings.setPortNo(4);
        settings.setSocketConnection(true);
        settings.setSocketAddress("127.0.0.1");
        settings.setSocketPort(connection.port);
        ComPort port(0);
        if (port.openPort(settings) != 0) {
            state.SkipWithError("the port did not connect");
            return;
        }
        connection.gateway = ::accept4(connection.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

        NoTracks kernel;
        Arpa arpa(&kernel, "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA");
        arpa.newPosition(GeoPos(55.0, 10.6));
        arpa.setComPort2(&port);
        FreshnessProbe probe;
        port.attachInstrument(&probe);

        std::string pending; // what the gateway has not handed to its socket yet
        double due = 0.0;
        int next = 0;
        double worstAgeS = 0.0;
        double longestPassMs = 0.0;
        long long sent = 0;
        for (long now = 0; now < RunMs; now += TickMs) {
            due += bytesPerSecond * TickMs / 1000.0 / static_cast<double>(reportBytes);
            for (; due >= 1.0; due -= 1.0, ++sent) pending += positionReport(next++ % Targets, now);
            if (burstBytes > 0 && now == 60000)
                for (std::size_t b = 0; b < burstBytes; b += reportBytes, ++sent)
                    pending += positionReport(next++ % Targets, now);
            while (!pending.empty()) {
                const ssize_t n = ::send(connection.gateway, pending.data(), pending.size(), MSG_NOSIGNAL);
                if (n <= 0) break;
                pending.erase(0, static_cast<std::size_t>(n));
            }

            clock.set(now + TickMs);
            const auto begin = std::chrono::steady_clock::now();
            port.singleStep();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            RelayList::getInstance()->clear();
            longestPassMs = std::max(longestPassMs, ms);
            // What the instrument holds at every heartbeat, just before a pass
            // as much as after it (once the first reports are in).
            if (now >= 5000)
                worstAgeS = std::max(worstAgeS, static_cast<double>(now + TickMs - std::max(probe.newestStampMs, 0L)) /
                                                    1000.0);
        }
        const double ageAtEndS = probe.newestStampMs < 0 ? RunMs / 1000.0
                                                          : static_cast<double>(RunMs - probe.newestStampMs) / 1000.0;
        state.counters["age_at_end_s"] = ageAtEndS;
        state.counters["worst_age_s"] = worstAgeS;
        state.counters["longest_pass_ms"] = longestPassMs;
        state.counters["reports_sent"] = static_cast<double>(sent);
        state.counters["reports_handled"] = static_cast<double>(probe.handled);
        std::vector<ArpaTarget*> known;
        arpa.getTargets(known);
        state.counters["targets"] = static_cast<double>(known.size());
        port.detachInstrument(&probe);
        arpa.setComPort2(nullptr);
    }
}
BENCHMARK(BM_ThousandAisTargetsOverTcp)
    ->ArgNames({"bytes_per_s", "burst"})
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({5000, 1 << 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One I/O pass over a 4800-baud line whose far end reads nothing while a second
// of relayed sentences (3000 bytes) waits for it.
void BM_PassOverAStalledSerialLine(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    zelvo::platform::ScopedClockOverride clock(0);
    ComPortSettings settings;
    settings.setPortNo(3);
    settings.setDevicePath(name);
    ComPort port(0);
    if (port.openPort(settings) != 0) {
        state.SkipWithError("the line did not open");
        return;
    }
    std::string second;
    while (second.size() < 3000) {
        const std::string text = "$GPRMC,120000,A,5530.000,N,01115.000,E,5.0,090.0,010120,,";
        second += text + nmeaSentenceEnding(text);
    }
    // Fill the line until it takes nothing more.
    for (int i = 0; i < 200; ++i) {
        port.addToOutBuffer(second);
        port.writeStep();
    }
    for (auto _ : state) {
        port.addToOutBuffer(second);
        benchmark::DoNotOptimize(port.writeStep());
    }
    state.counters["waiting_output_bytes"] = static_cast<double>(port.getOutputBuffer().size());
    ::close(master);
    ::close(slave);
}
BENCHMARK(BM_PassOverAStalledSerialLine)->Unit(benchmark::kMicrosecond);

} // namespace
