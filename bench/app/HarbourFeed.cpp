// A busy harbour for the real plotter: 1,000 AIS targets (70 % class A, 30 %
// class B) around the own ship, served over TCP on 127.0.0.1 at the rates such a
// fleet sends (class A every 6 s, class B every 30 s, class A static data every
// 6 minutes), with the own ship's GGA every second.
//
//   HarbourFeed prepare PORT    settings store ($ZELVO_REGISTRY) and plot folder
//                               ($ZELVO_PROGRAM_DIR/Plot) for a plotter that
//                               reads COM5 from the port and records every
//                               target's track into the map "Harbour"
//   HarbourFeed serve PORT      serves the harbour to the one client until killed
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "FastPlot/FastPlotDB.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/AisPayloadWriter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Targets = 1000;
// This is the plotter's COM port number, not the TCP port: prepare() uses it in the store key, the
// open-ports list and both input assignments, so these stay in agreement.
constexpr int PortNo = 5;
// ownShip() hard-codes N and E and cuts off the fraction with a cast, so both coordinates must
// stay positive.
constexpr double OwnLat = 55.5;
constexpr double OwnLon = 11.25;

std::string sentence(const std::string& body) { return body + nmeaSentenceEnding(body); }

std::string vdm(const zelvo::bench::AisPayloadWriter& bits) {
    // 60 characters (360 bits) to a sentence; a longer message in two parts.
    const std::size_t parts = (bits.size() + 359) / 360;
    // The number advances on every call, even for a single-part message that leaves its field
    // blank, so the numbers of successive two-part messages may skip.
    static int sequence = 0;
    sequence = (sequence + 1) % 10;
    std::string out;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t count = std::min<std::size_t>(360, bits.size() - part * 360);
        // Counts the bits that pad the last six-bit character. A static report of 424 bits leaves
        // 64 for its second part: 64 % 6 is 4, so 2 fill bits. The outer % 6 turns 6 into 0 when
        // the part already ends on a character.
        const unsigned fill = static_cast<unsigned>((6 - count % 6) % 6);
        out += sentence("!AIVDM," + std::to_string(parts) + "," + std::to_string(part + 1) + "," +
                        (parts > 1 ? std::to_string(sequence) : std::string()) + ",A," +
                        bits.payload(part * 360, count) + "," + std::to_string(fill));
    }
    return out;
}

struct Target {
    int mmsi;
    bool classA;
    double lat, lon, speed, course;
};

// Everything follows from the index, so each run starts with the same fleet. Target 7, for
// example, is the first of class B: 1.9 miles out, 11 knots, course 259.
std::vector<Target> harbour() {
    std::vector<Target> targets;
    for (int i = 0; i < Targets; ++i) {
        const double bearing = i * 2.399963; // spread evenly around the own ship
        const double miles = 0.5 + (i % 50) * 0.2;
        targets.push_back({219000000 + i, i % 10 < 7, OwnLat + miles / 60.0 * std::cos(bearing),
                           OwnLon + miles / 60.0 * std::sin(bearing) / std::cos(OwnLat * M_PI / 180.0),
                           4.0 + (i % 12), static_cast<double>((i * 37) % 360)});
    }
    return targets;
}

// Where the target is after seconds of its course and speed.
void advance(Target& t, double seconds) {
    const double miles = t.speed * seconds / 3600.0;
    t.lat += miles / 60.0 * std::cos(t.course * M_PI / 180.0);
    t.lon += miles / 60.0 * std::sin(t.course * M_PI / 180.0) / std::cos(t.lat * M_PI / 180.0);
}

std::string positionReport(const Target& t) {
    zelvo::bench::AisPayloadWriter bits;
    if (t.classA) {
        bits.put(1, 6);
        bits.put(0, 2);
        bits.put(t.mmsi, 30);
        bits.put(0, 4);
        bits.put(128, 8);
    } else {
        bits.put(18, 6);
        bits.put(0, 2);
        bits.put(t.mmsi, 30);
        bits.put(0, 8);
    }
    // From here to the heading both classes share field order and widths, so only the head and
    // tail of the message differ.
    bits.put(std::lround(t.speed * 10), 10);
    bits.put(0, 1);
    // AIS counts position in 1/10000 minute, so a degree is 600000 units: 11.25 becomes 6750000.
    bits.put(std::lround(t.lon * 600000), 28);
    bits.put(std::lround(t.lat * 600000), 27);
    bits.put(std::lround(t.course * 10), 12);
    // 511 is the AIS value for heading not available; class A reports its course as heading.
    bits.put(t.classA ? std::lround(t.course) : 511, 9);
    bits.put(0, 6);
    // The zero tail brings either class to 168 bits: 143 + 25 for class A, 139 + 29 for class B.
    // That fits one sentence with no fill bits.
    if (t.classA) bits.put(0, 2 + 3 + 1 + 19);
    else bits.put(0, 2 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 20);
    return vdm(bits);
}

// Number, call sign and name derive from the MMSI, so a target can be recognised in the plotter:
// 219000007 becomes OZ7 and SKIB 7.
std::string staticReport(const Target& t) {
    zelvo::bench::AisPayloadWriter bits;
    bits.put(5, 6);
    bits.put(0, 2);
    bits.put(t.mmsi, 30);
    bits.put(0, 2);
    bits.put(9000000 + t.mmsi % 1000000, 30);
    bits.text("OZ" + std::to_string(t.mmsi % 10000), 7);
    bits.text("SKIB " + std::to_string(t.mmsi % 10000), 20);
    bits.put(70, 8);
    bits.put(50, 9);
    bits.put(50, 9);
    bits.put(5, 6);
    bits.put(5, 6);
    bits.put(1, 4);
    bits.put(0, 20);
    bits.put(60, 8);
    bits.text("AARHUS", 20);
    bits.put(0, 2);
    return vdm(bits);
}

// The time field is constant; only latitude changes, by a millionth of a degree a second, so the
// printed minutes move about every 17 seconds.
std::string ownShip(double seconds) {
    const double lat = OwnLat + seconds * 1e-6;
    char body[160];
    std::snprintf(body, sizeof body, "$GPGGA,120000.00,%02d%06.3f,N,%03d%06.3f,E,1,08,0.9,10.0,M,40.0,M,,",
                  static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60.0, static_cast<int>(OwnLon),
                  (OwnLon - static_cast<int>(OwnLon)) * 60.0);
    return sentence(body);
}

int prepare(int port) {
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    ComPortSettings settings;
    settings.setPortNo(PortNo);
    settings.setCheckSumEvaluation(true);
    settings.setSocketConnection(true);
    settings.setSocketAddress("127.0.0.1");
    settings.setSocketPort(port);
    const std::string gps = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";
    // The chain stops at the first failed write. GPS and ARPA name the same port because one
    // stream carries both GGA and AIS.
    const bool written = settings.writeToRegistry(comPortRegistryKey(PortNo)) &&
                         writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", std::to_string(PortNo)) &&
                         writeRegistryInt(gps, "com port no", PortNo) && writeRegistryInt(gps, "pos type", 2) &&
                         writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA", "com port2 no", PortNo) &&
                         writeRegistryBool(KernalSettingsRegistryKey, "ARPA Target Auto Track", true) &&
                         writeRegistryBool(KernalSettingsRegistryKey, "ARPA Target Max Dist Infinite", true);
    const char* programDir = std::getenv("ZELVO_PROGRAM_DIR");
    if (!written || !programDir) {
        std::fprintf(stderr, "HarbourFeed: could not write the settings (ZELVO_REGISTRY, ZELVO_PROGRAM_DIR set?)\n");
        return 1;
    }
    setFastPlotPath(std::string(programDir) + "/Plot/");
    FastPlotDB::getInstance();
    const std::string map = FastPlotDB::createNewMap("Harbour", 0);
    if (map.empty() || !FastPlotDB::setARPAMap(map) || !FastPlotDB::setActiveMap(map) || !FastPlotDB::setShowMap(map, true)) {
        std::fprintf(stderr, "HarbourFeed: could not make the map\n");
        return 1;
    }
    FastPlotDB::release();
    return 0;
}

int serve(int port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
        std::perror("HarbourFeed");
        return 1;
    }
    // Built once, outside the accept loop: a client that reconnects finds the targets where they
    // had got to, while the slot count and the own ship's drift begin again.
    std::vector<Target> targets = harbour();
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const auto start = std::chrono::steady_clock::now();
        // Ten slots a second; each target reports in its own slot of its period.
        for (long slot = 0;; ++slot) {
            std::string out;
            if (slot % 10 == 0) out += ownShip(slot / 10.0);
            for (std::size_t i = 0; i < targets.size(); ++i) {
                Target& t = targets[i];
                const long period = t.classA ? 60 : 300;
                // Adding the index staggers the reports: target 0 is due at slot 0, target 1 at
                // slot 59, so the load spreads over the period instead of coming in one burst.
                if ((slot + static_cast<long>(i)) % period != 0) continue;
                // The step is one whole period, 6 or 30 seconds, and comes before the report, so
                // even the first report shows a moved target.
                advance(t, period / 10.0);
                out += positionReport(t);
                // Static data with every 60th report: every 6 minutes.
                const long round = (slot + static_cast<long>(i)) / period;
                // Adding the index again staggers the static data; otherwise targets 0 to 59 would
                // all send theirs within the same six seconds.
                if (t.classA && (round + static_cast<long>(i)) % 60 == 0) out += staticReport(t);
            }
            // MSG_NOSIGNAL makes a closed connection return an error instead of raising SIGPIPE,
            // so the loop ends and the next client is accepted.
            if (!out.empty() && ::send(client, out.data(), out.size(), MSG_NOSIGNAL) < 0) break;
            // Waiting for a time counted from the start keeps delays from adding up; after a slow
            // send the following slots catch up without sleeping.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (slot + 1)));
        }
        ::close(client);
    }
}

} // namespace

// Exit status is 2 for wrong usage and 1 when preparing or listening fails.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "prepare") return prepare(std::atoi(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "serve") return serve(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: HarbourFeed prepare|serve PORT\n");
    return 2;
}
