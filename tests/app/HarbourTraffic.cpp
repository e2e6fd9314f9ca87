/*
 * Plays a fleet of AIS targets and the own ship's GPS to one TCP client at a time. The constructor
 * opens the listening socket and starts a thread, which alone owns the fleet, the client and a
 * queue of timed events; each event is turned into sentences and schedules its successor. The
 * caller's thread shares with it the stop flag, the connection flag and two counters, all atomic.
 * prepareSettings needs the port from the constructor and belongs before the plotter's start,
 * since it writes what the plotter starts with.
 */
#include "HarbourTraffic.h"

#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "AISReceiver/AISSixBit.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <queue>
#include <random>
#include <vector>

namespace zelvo::test {

using namespace storekeys;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double StaticSeconds = 360.0;
constexpr double NauticalMileDegrees = 1.0 / 60.0;

std::string withEnding(const std::string& text) { return text + nmeaSentenceEnding(text); }

// The payload cut into VDM sentences of at most 60 characters, with the
// sequential message identifier on those of a message in more than one.
std::vector<std::string> vdmSentences(const ais::PayloadBitsWriter& bits, int sequence) {
    // Each payload character carries six bits, so a piece is 360 bits. The 168 bits of a position
    // report make one sentence; the 424 of a class A static report make two, of 360 and 64 bits.
    constexpr std::size_t PieceBits = 60 * 6;
    const std::size_t count = (bits.bitCount() + PieceBits - 1) / PieceBits;
    std::vector<std::string> made;
    for (std::size_t i = 0; i < count; ++i) {
        int fill = 0;
        const std::string payload = bits.armoured(i * PieceBits, PieceBits, fill);
        made.push_back(withEnding("!AIVDM," + std::to_string(count) + "," + std::to_string(i + 1) + "," +
                                  (count > 1 ? std::to_string(sequence) : std::string()) + ",A," + payload + "," +
                                  std::to_string(fill)));
    }
    return made;
}

struct Target {
    int mmsi = 0;
    bool classA = true;
    double latitude = 0.0;
    double longitude = 0.0;
    double speed = 0.0;
    double course = 0.0;
    double reportSeconds = 10.0;
    std::string name;
    std::string callSign;
    Clock::time_point movedAt;
    // Its static data has been scheduled.
    bool named = false;
};

// The report interval the AIS rules give a target of this class at this speed.
double reportInterval(bool classA, double knots) {
    // The bounds at 2, 14 and 23 knots belong to the slower rate: class A at exactly 14.0 still
    // reports every 10 s and class B at 2.0 every 180 s. Class A at 0.5 already reports every 10
    // s.
    if (!classA) return knots > 2.0 ? 30.0 : 180.0;
    if (knots < 0.5) return 180.0;
    if (knots <= 14.0) return 10.0;
    if (knots <= 23.0) return 6.0;
    return 2.0;
}

std::vector<Target> makeFleet(const HarbourOptions& options, Clock::time_point now) {
    std::mt19937 random(options.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Target> fleet;
    // The first indexes are class A: 1000 targets at a share of 0.7 give 700, so index 699 is the
    // last of them and 700 the first class B.
    const int classA = static_cast<int>(std::lround(options.targets * options.classAShare));
    for (int i = 0; i < options.targets; ++i) {
        Target t;
        t.classA = i < classA;
        t.mmsi = 219000000 + i;
        t.latitude = options.latitude + (2.0 * unit(random) - 1.0) * options.halfHeight;
        t.longitude = options.longitude + (2.0 * unit(random) - 1.0) * options.halfWidth;
        // Some at anchor, most at harbour speeds, a few fast ferries.
        const double kind = unit(random);
        // One draw picks the group: 20% lie still, 60% do 2 to 14 knots, 15% 14.5 to 22.5 and 5%
        // 24 to 32. The gaps keep the faster groups clear of the 14 and 23 knot bounds in
        // reportInterval.
        t.speed = kind < 0.2 ? 0.0 : kind < 0.8 ? 2.0 + 12.0 * unit(random) : kind < 0.95 ? 14.5 + 8.0 * unit(random)
                                                                                        : 24.0 + 8.0 * unit(random);
        t.course = 360.0 * unit(random);
        // Worked out once, as nothing later changes a target's speed; code that did would have to
        // set this again.
        t.reportSeconds = reportInterval(t.classA, t.speed);
        char name[21];
        std::snprintf(name, sizeof name, "%s %04d", t.classA ? "SKIB" : "BAAD", i);
        t.name = name;
        t.callSign = "OZ" + std::to_string(1000 + i);
        t.movedAt = now;
        fleet.push_back(t);
    }
    return fleet;
}

// Moves the target on to now, turning back at the edges of the box.
void sail(Target& t, const HarbourOptions& options, Clock::time_point now) {
    const double hours = std::chrono::duration<double>(now - t.movedAt).count() / 3600.0;
    t.movedAt = now;
    const double miles = t.speed * hours;
    const double radians = t.course * std::numbers::pi / 180.0;
    t.latitude += std::cos(radians) * miles * NauticalMileDegrees;
    // A degree of longitude shrinks with the cosine of the latitude: at 55.5 degrees, a mile due
    // east is 1/60 / 0.566, about 0.029 degrees.
    t.longitude += std::sin(radians) * miles * NauticalMileDegrees / std::cos(t.latitude * std::numbers::pi / 180.0);
    if (std::fabs(t.latitude - options.latitude) > options.halfHeight ||
        std::fabs(t.longitude - options.longitude) > options.halfWidth) {
        // The new course is the bearing to the own ship, clockwise from north: a target due east
        // of it gets -90, made 270 by the added turn. The position is not pulled back to the edge,
        // so the target aims afresh at each call until it is inside.
        const double back = std::atan2((options.longitude - t.longitude) * std::cos(t.latitude * std::numbers::pi / 180.0),
                                       options.latitude - t.latitude);
        t.course = std::fmod(back * 180.0 / std::numbers::pi + 360.0, 360.0);
    }
}

std::vector<std::string> positionReport(const Target& t, int second) {
    return aisPositionReport(t.mmsi, t.classA, t.latitude, t.longitude, t.speed, t.course, second);
}

void putDimensions(ais::PayloadBitsWriter& bits, const Target& t) {
    // Sizes follow from the MMSI, so a target's reports repeat the same ones. Taking the second
    // part as the remainder keeps the sum exact: 40 splits into 26 and 14.
    const int length = t.classA ? 40 + t.mmsi % 120 : 8 + t.mmsi % 12;
    bits.put(length * 2 / 3, 9);
    bits.put(length - length * 2 / 3, 9);
    bits.put(t.classA ? 6 : 2, 6);
    bits.put(t.classA ? 6 : 2, 6);
}

std::vector<std::string> staticReports(const Target& t, int sequence) {
    std::vector<std::string> sentences;
    if (t.classA) {
        ais::PayloadBitsWriter bits;
        bits.put(5, 6);
        bits.put(0, 2);
        bits.put(t.mmsi, 30);
        bits.put(0, 2);
        bits.put(9000000 + t.mmsi % 1000000, 30);
        bits.putText(t.callSign, 7);
        bits.putText(t.name, 20);
        bits.put(70, 8);
        putDimensions(bits, t);
        bits.put(1, 4);
        bits.put(0, 4 + 5 + 5 + 6);
        bits.put(60, 8);
        bits.putText("AARHUS", 20);
        bits.put(0, 2);
        return vdmSentences(bits, sequence);
    }
    ais::PayloadBitsWriter partA;
    partA.put(24, 6);
    partA.put(0, 2);
    partA.put(t.mmsi, 30);
    partA.put(0, 2);
    partA.putText(t.name, 20);
    partA.put(0, 8);
    ais::PayloadBitsWriter partB;
    partB.put(24, 6);
    partB.put(0, 2);
    partB.put(t.mmsi, 30);
    partB.put(1, 2);
    partB.put(37, 8);
    partB.putText("ZELVO", 7);
    partB.putText(t.callSign, 7);
    putDimensions(partB, t);
    partB.put(0, 6);
    for (const ais::PayloadBitsWriter* part : {&partA, &partB})
        for (const std::string& s : vdmSentences(*part, sequence)) sentences.push_back(s);
    return sentences;
}

// The own ship's RMC and GGA, at the given second of the day.
std::string ownShipFix(const HarbourOptions& options, long second) {
    // Degrees and minutes run together, degrees padded to a fixed width: 55.5 gives 5530.0000 and
    // 11.25 with three digits 01115.0000. The sign is dropped here and returns as the N, S, E or W
    // added below.
    const auto degreesMinutes = [](double value, int degreeDigits) {
        const double whole = std::floor(std::fabs(value));
        char text[32];
        std::snprintf(text, sizeof text, "%0*d%07.4f", degreeDigits, static_cast<int>(whole),
                      (std::fabs(value) - whole) * 60.0);
        return std::string(text);
    };
    char time[16];
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld.00", second / 3600 % 24, second / 60 % 60, second % 60);
    const std::string lat = degreesMinutes(options.latitude, 2) + (options.latitude >= 0 ? ",N" : ",S");
    const std::string lon = degreesMinutes(options.longitude, 3) + (options.longitude >= 0 ? ",E" : ",W");
    // serve counts this text as two sentences; one more here needs that number changed as well.
    return withEnding("$GPRMC," + std::string(time) + ",A," + lat + "," + lon + ",0.0,0.0,010124,,,A") +
           withEnding("$GPGGA," + std::string(time) + "," + lat + "," + lon + ",1,08,0.9,10.0,M,40.0,M,,");
}

struct Event {
    Clock::time_point at;
    // -1 the own ship's fix; else the target, and whether its static data is due.
    int target = -1;
    bool staticData = false;
    // std::greater in serve's queue uses this to put the earliest event on top.
    bool operator>(const Event& other) const { return at > other.at; }
};

} // namespace

std::vector<std::string> aisPositionReport(int mmsi, bool classA, double latitude, double longitude, double knots,
                                           double course, int second) {
    const auto putPosition = [&](ais::PayloadBitsWriter& bits) {
        bits.put(std::lround(std::min(knots, 102.2) * 10.0), 10);
        bits.put(1, 1);
        bits.put(std::lround(longitude * 600000.0), 28);
        bits.put(std::lround(latitude * 600000.0), 27);
        // The remainder comes after rounding because rounding can reach a full turn: 359.97
        // becomes 3600 and then 0.
        bits.put(std::lround(course * 10.0) % 3600, 12);
        bits.put(std::lround(course) % 360, 9);
        bits.put(second % 60, 6);
    };
    ais::PayloadBitsWriter bits;
    if (classA) {
        bits.put(1, 6);
        bits.put(0, 2);
        bits.put(mmsi, 30);
        // Below 0.5 knots the status says at anchor, the same bound at which reportInterval slows
        // class A to 180 s.
        bits.put(knots < 0.5 ? 1 : 0, 4);
        bits.put(0, 8);
        putPosition(bits);
        bits.put(0, 2 + 3 + 1 + 19);
    } else {
        bits.put(18, 6);
        bits.put(0, 2);
        bits.put(mmsi, 30);
        bits.put(0, 8);
        putPosition(bits);
        bits.put(0, 2);
        bits.put(1, 1);
        bits.put(0, 1 + 1 + 1 + 1 + 1 + 1 + 20);
    }
    return vdmSentences(bits, 0);
}

HarbourTraffic::HarbourTraffic(const HarbourOptions& options) : m_options(options) {
    int port = 0;
    m_listener = loopbackSocket(port);
    if (m_listener < 0 || ::listen(m_listener, 4) != 0) return;
    m_port = port;
    m_thread = std::thread([this] { serve(); });
}

bool HarbourTraffic::prepareSettings() const {
    constexpr char ArpaKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA";
    writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1);
    ComPortSettings port;
    port.setPortNo(1);
    port.setCheckSumEvaluation(true);
    port.setSocketConnection(true);
    port.setSocketAddress("127.0.0.1");
    port.setSocketPort(m_port);
    port.writeToRegistry(comPortRegistryKey(1));
    writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", "1");
    writeRegistryInt(PrimaryGpsKey, "com port no", 1);
    writeRegistryInt(PrimaryGpsKey, "pos type", 2);
    // gpsSaved reads these two values, so for this position it can be true before the plotter has
    // taken a fix.
    writeRegistryDouble(PrimaryGpsKey, "lat", m_options.latitude);
    writeRegistryDouble(PrimaryGpsKey, "lon", m_options.longitude);
    // The AIS input of the ARPA/AIS instrument.
    writeRegistryInt(ArpaKey, "com port2 no", 1);
    writeRegistryDouble(MapViewKey, "map centre lat", m_options.latitude);
    writeRegistryDouble(MapViewKey, "map centre lon", m_options.longitude);
    writeRegistryDouble(MapViewKey, "map scale", 100000.0);
    if (!m_options.recordTracks) return true;
    // The store is this process's only while the plotter is not running.
    setFastPlotPath((programDir() / "Plot").string() + "/");
    FastPlotDB::getInstance();
    const std::string map = FastPlotDB::createNewMap(TrackMapName, 0);
    // A map under another name counts as a failure, since trackMapFolder builds its path from
    // TrackMapName. The release follows on success and failure alike, so this process does not
    // keep the store.
    const bool made = map == TrackMapName && FastPlotDB::setARPAMap(map) && FastPlotDB::setShowMap(map, true);
    FastPlotDB::release();
    return made;
}

std::filesystem::path HarbourTraffic::trackMapFolder() const {
    return m_options.recordTracks ? programDir() / "Plot" / TrackMapName : std::filesystem::path();
}

HarbourTraffic::~HarbourTraffic() {
    // The order matters: serve polls and accepts on m_listener, so the socket may be closed when
    // the thread has ended, not before.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listener >= 0) ::close(m_listener);
}

void HarbourTraffic::serve() {
    const Clock::time_point start = Clock::now();
    std::vector<Target> fleet = makeFleet(m_options, start);
    std::priority_queue<Event, std::vector<Event>, std::greater<>> due;
    // The first reports spread over each target's own interval, as a fleet
    // already at sea is heard when a receiver is switched on.
    std::mt19937 random(m_options.seed + 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> wobble(-1.0, 1.0);
    const auto after = [](Clock::time_point from, double seconds) {
        return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    // The cap at 30 s brings even targets that report every 180 s on the air within the first half
    // minute.
    for (std::size_t i = 0; i < fleet.size(); ++i)
        due.push({after(start, unit(random) * std::min(fleet[i].reportSeconds, 30.0)), static_cast<int>(i), false});
    due.push({start, -1, false});
    int client = -1;
    int sequence = 0;
    std::string batch;
    while (!m_stop) {
        // Without a client the loop waits in steps of at most 100 ms, so a stop is noticed soon. A
        // failed accept leaves client at -1 and the next turn tries again.
        if (client < 0) {
            pollfd wait{m_listener, POLLIN, 0};
            if (::poll(&wait, 1, 100) > 0) client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            m_connected = client >= 0;
            continue;
        }
        const Clock::time_point now = Clock::now();
        const long second = static_cast<long>(std::chrono::duration<double>(now - start).count()) + 12 * 3600;
        batch.clear();
        while (!due.empty() && due.top().at <= now) {
            const Event event = due.top();
            due.pop();
            if (event.target < 0) {
                batch += ownShipFix(m_options, second);
                m_sentences += 2;
                // Counting from event.at and not from now keeps the delays of the loop from adding
                // up; turns that were missed are made up in this same loop.
                due.push({after(event.at, 1.0), -1, false});
                continue;
            }
            Target& t = fleet[static_cast<std::size_t>(event.target)];
            sail(t, m_options, now);
            // A course over ground as a receiver measures it: a little off from
            // one report to the next.
            if (!event.staticData && t.speed > 0.0) t.course = std::fmod(t.course + wobble(random) + 360.0, 360.0);
            const std::vector<std::string> sentences =
                event.staticData ? staticReports(t, sequence = (sequence + 1) % 10) : positionReport(t, static_cast<int>(second));
            for (const std::string& s : sentences) batch += s;
            m_sentences += sentences.size();
            if (event.staticData) {
                due.push({after(event.at, StaticSeconds), event.target, true});
            } else {
                // The named flag lets the first position report alone start the static chain,
                // which then renews itself; without it every position report would start another.
                if (!t.named) due.push({after(now, 0.5), event.target, true});
                t.named = true;
                due.push({after(event.at, t.reportSeconds), event.target, false});
            }
        }
        std::size_t written = 0;
        while (written < batch.size() && !m_stop) {
            // One send may take part of the batch, hence the loop. MSG_NOSIGNAL turns a write to a
            // client that has gone into an error; the default signal would end the whole process.
            const ssize_t n = ::send(client, batch.data() + written, batch.size() - written, MSG_NOSIGNAL);
            if (n < 0) {
                ::close(client);
                // Back to accepting: the rest of the batch is dropped, while the fleet and the
                // schedule go on for the next client.
                client = -1;
                m_connected = false;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        // Counts what the socket took, while m_sentences was raised as the text was made, so after
        // a lost client the two need not match.
        m_bytes += written;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // an instrument's pace, not a wait for a result
    }
    if (client >= 0) ::close(client);
}

} // namespace zelvo::test
