// Radar and AIS targets in the real ZelvoC while the own ship has no current
// position: before the GPS's first fix, through an outage while sailing, after
// a jump of the fixes. The own ship's GPS, radar and AIS speak on one serial
// line (a pseudo-terminal); what counts is what the X server shows of the
// target list and the chart, and what the ARPA map holds after the end. Set
// ZELVO_SCREENSHOTS to a folder to keep the pictures.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "SerialLineInstruments.h"
#include "TargetListReading.h"

#include "AISReceiver/AISTestSupport.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Utility/StringUtility.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TrackLineSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The program tests are built as one unit.
namespace targetswithoutfixtest {

using namespace zelvo::test::storekeys;
using namespace zelvo::test::targetlist;
using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::keepScreenshot;
using zelvo::test::nmeaSentence;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
constexpr char TargetList[] = "ARPA / AIS";
constexpr int PortNo = 3;
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;

// The chart: 1 : 20000 round the own ship's waters, 4 pixels a millimetre.
constexpr double ChartLatitude = 55.5, ChartLongitude = 11.25;
constexpr double ChartScale = 20000.0;
constexpr double PixelsPerMetre = 4000.0;

// The own ship sails north at 30 knots; it sets out 500 m south of the chart's centre.
constexpr double OwnSpeed = 30.0;
GeoPos ownShipAt(double second) {
    return GeoPos(ChartLatitude - 500.0 / 1852.0 / 60.0 + OwnSpeed * second / 3600.0 / 60.0, ChartLongitude);
}

double metresBetween(const GeoPos& a, const GeoPos& b) {
    double course = 0.0, miles = 0.0;
    a.greatCircleCourseDistanceTo(b, course, miles);
    return miles * 1852.0;
}

// A latitude or longitude as a sentence writes it: degrees, then minutes to a
// ten-thousandth.
std::string sentenceAngle(double degrees, int width, char positive, char negative) {
    const double value = std::fabs(degrees);
    const int whole = static_cast<int>(value);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%07.4f,%c", width, whole, (value - whole) * 60.0,
                  degrees < 0.0 ? negative : positive);
    return text;
}

// A radar contact closing on the own ship on a steady bearing.
struct Contact {
    int number;
    double bearing;      // degrees true from the own ship
    double range;        // nautical miles at its first report
    double closing;      // knots
    double firstSecond;  // of the instruments' clock

    double rangeAt(double second) const { return range - closing * (second - firstSecond) / 3600.0; }
    // Its report: the radar's CPA 0, TCPA the range over the closing speed (in
    // minutes), its true course and speed the own ship's motion and its closing.
    std::string ttm(double second) const {
        const double towards = (bearing + 180.0) * std::numbers::pi / 180.0;
        const double north = OwnSpeed + closing * std::cos(towards), east = closing * std::sin(towards);
        const double course = std::fmod(std::atan2(east, north) * 180.0 / std::numbers::pi + 360.0, 360.0);
        char body[160];
        std::snprintf(body, sizeof body, "RATTM,%02d,%.4f,%.1f,T,%.1f,%.1f,T,0.00,%.2f,N,,T,,", number, rangeAt(second),
                      bearing, std::hypot(north, east), course, rangeAt(second) / closing * 60.0);
        return nmeaSentence(body);
    }
};

// An AIS ship on a steady course, its position reported every other second.
struct AisShip {
    int mmsi;
    GeoPos start;
    double course;
    double speed;

    GeoPos at(double second) const { return start.greatCircleDestination(course, speed * second / 3600.0); }
    std::string report(double second) const {
        return zelvo::test::positionReportSentence(zelvo::test::positionReportOf(mmsi, at(second), speed, course));
    }
};

// Where a report puts a contact: the own ship's position as its GPS gives it
// then, and the radar's bearing and range from there.
struct RadarReport {
    int contact;
    int second;
    GeoPos place;
    // The instruments' round it was sent in.
    std::size_t round;
};

// The line back from the plotter: a second port that sends out what the
// instruments' port relays, as a repeater to another display would be.
constexpr int RelayPortNo = 4;
// The mark closing each round of sentences: a text sentence no instrument
// reads, relayed back on the second port once the plotter has dispatched
// everything sent before it on the line.
constexpr char RoundMarkId[] = "TXT";
std::string roundMark(std::size_t round) { return nmeaSentence("ZZTXT,01,01,01,ROUND " + std::to_string(round)); }

// The instruments' serial line and the one the plotter relays on.
struct SerialLines {
    porttest::PtyPair instruments;
    porttest::PtyPair relayed;
    bool ok() const { return instruments.ok() && relayed.ok(); }
};

// The instruments on the line, in rounds: each round sends the sentences of one
// second of the instruments' clock, the GPS's fix (RMC) while it is on, every
// contact's TTM from its first second, each AIS ship's report every even
// second, then the round's mark; the round is taken once the plotter has
// relayed the mark back. A round follows a second of the wall clock after the
// last (the plotter ages its fixes by its own clock), and only once the one
// before the last is taken. The clock moves on only as far as the scenario
// lets it run: until then each round repeats the second it stands at, as the
// instruments report a ship that stays put, so a slow look at the screen lets
// the ship sail no farther.
class Instruments {
public:
    Instruments(SerialLines& lines, std::vector<AisShip> ships)
        : m_line(lines.instruments), m_relayed(lines.relayed), m_ships(std::move(ships)) {}
    ~Instruments() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    Instruments(const Instruments&) = delete;
    Instruments& operator=(const Instruments&) = delete;

    void switchOn() {
        m_thread = std::thread([this] { run(); });
    }
    // The radar reports the contact from its first second on.
    void addContact(const Contact& contact) {
        std::lock_guard lock(m_mutex);
        m_contacts.push_back(contact);
    }
    void gps(bool on) { m_gps = on; }
    // From the next round on the GPS puts the ship this many degrees east, and
    // that is where it is.
    void jumpEast(double degrees) { m_east = degrees; }
    // The second the clock stands at: the last one sent.
    int second() const { return m_second; }
    // Lets the clock run on to the second, and waits until the plotter has taken
    // a round of it; false when it does not (the plotter stopped relaying).
    bool runTo(int second) {
        m_until = std::max(m_until.load(), second);
        // A round takes a second and what the plotter takes to answer.
        return waitUntil([&] { return m_taken >= second || m_stuck; },
                         std::chrono::seconds(4 * std::max(0, second - m_taken) + 60)) &&
               !m_stuck;
    }
    std::vector<RadarReport> reports() const {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    // The place the radar gives a contact at the second, from the ship the GPS gives.
    GeoPos placeOf(const Contact& contact, double second) const { return placeOf(contact, second, m_east); }

private:
    static GeoPos placeOf(const Contact& contact, double second, double east) {
        return shipAt(second, east).greatCircleDestination(contact.bearing, contact.rangeAt(second));
    }
    static GeoPos shipAt(double second, double east) {
        const GeoPos p = ownShipAt(second);
        return GeoPos(p.getLat(), p.getLon() + east);
    }
    // The time of day a sentence gives for the second: noon at the clock's start.
    static std::string timeOfDay(int second) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d%02d%02d.00", (12 + second / 3600) % 24, second / 60 % 60, second % 60);
        return text;
    }

    // A round sent and not yet taken.
    struct Unanswered {
        std::size_t round;
        int second;
        std::chrono::steady_clock::time_point sent;
    };

    // The round's mark as it comes back, whatever line end the relaying port's
    // terminal gives it.
    static std::string markOf(std::size_t round) {
        const std::string mark = roundMark(round);
        return mark.substr(0, mark.find('\r'));
    }

    // Takes the rounds whose marks have come back (in the order they were sent);
    // the plotter is stuck when the oldest has waited beyond the limit.
    void takeAnswered(std::string& relayed, std::deque<Unanswered>& unanswered) {
        while (!unanswered.empty()) {
            const Unanswered& oldest = unanswered.front();
            const std::string mark = markOf(oldest.round);
            const std::size_t at = relayed.find(mark);
            if (at == std::string::npos) {
                if (std::chrono::steady_clock::now() - oldest.sent > StartLimit) m_stuck = true;
                return;
            }
            relayed.erase(0, at + mark.size());
            m_taken = oldest.second;
            unanswered.pop_front();
        }
    }

    void run() {
        std::string relayed;
        std::deque<Unanswered> unanswered;
        auto last = std::chrono::steady_clock::now() - 1s;
        for (std::size_t round = 0; !m_stop; ++round) {
            // The instruments' pace, and at most one round ahead of the plotter:
            // it may read a round together with the one before when it is slow,
            // never a run of them.
            while (!m_stop && !m_stuck && (std::chrono::steady_clock::now() < last + 1s || unanswered.size() > 1)) {
                relayed += m_relayed.receive(10);
                takeAnswered(relayed, unanswered);
            }
            if (m_stop || m_stuck) return;
            last = std::chrono::steady_clock::now();
            const int second = round > 0 && m_until > m_second ? m_second + 1 : m_second.load();
            const double east = m_east;
            std::string text;
            if (m_gps) {
                const GeoPos ship = shipAt(second, east);
                char motion[32];
                std::snprintf(motion, sizeof motion, ",%.1f,0.0,141226,,", OwnSpeed);
                text += nmeaSentence("GPRMC," + timeOfDay(second) + ",A," + sentenceAngle(ship.getLat(), 2, 'N', 'S') +
                                     "," + sentenceAngle(ship.getLon(), 3, 'E', 'W') + motion);
            }
            {
                std::lock_guard lock(m_mutex);
                for (const Contact& contact : m_contacts) {
                    if (second < contact.firstSecond) continue;
                    text += contact.ttm(second);
                    m_reports.push_back({contact.number, second, placeOf(contact, second, east), round});
                }
            }
            if (second % 2 == 0)
                for (const AisShip& ship : m_ships) text += ship.report(second);
            m_line.send(text + roundMark(round));
            m_second = second;
            unanswered.push_back({round, second, last});
        }
    }

    porttest::PtyPair& m_line;
    porttest::PtyPair& m_relayed;
    const std::vector<AisShip> m_ships;
    std::atomic<bool> m_gps{false};
    std::atomic<double> m_east{0.0};
    std::atomic<bool> m_stop{false};
    // The plotter took no round within the limit.
    std::atomic<bool> m_stuck{false};
    std::atomic<int> m_second{0};
    std::atomic<int> m_until{0};
    std::atomic<int> m_taken{-1};
    mutable std::mutex m_mutex;
    std::vector<Contact> m_contacts;
    std::vector<RadarReport> m_reports;
    std::thread m_thread;
};

// The ARPA map every new target's track is recorded into, made before the
// start (the store is this process's only while the plotter is not running).
std::string prepareArpaMap() {
    FastPlotDB::initialize();
    const std::string map = FastPlotDB::createNewMap("Radar", 0);
    const bool set = !map.empty() && FastPlotDB::setARPAMap(map);
    FastPlotDB::release();
    return set ? map : std::string();
}

// The GPS, radar and AIS on the line, the round marks relayed to the second
// line, the GPS's position kept from the last run at `gpsStart`; alarms raised at 0.5 nm within 15 minutes; the target list
// open at the start; every target's track recorded, each report a point. The
// chart round the own ship's waters, without grid lines or a return to the
// own ship; the targets drawn opaque green, the own ship yellow, the targets'
// tracks blue.
void prepareWatch(const SerialLines& lines, const GeoPos& gpsStart) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(zelvo::test::writeInstrumentsOnSerialLine(PortNo, lines.instruments.slaveName, false));
    ASSERT_TRUE(writeRegistryString(comPortRegistryKey(PortNo), "relay mask", RoundMarkId));
    ComPortSettings relaying;
    relaying.setPortNo(RelayPortNo);
    relaying.setIsRelay(true);
    ASSERT_TRUE(relaying.writeToRegistry(comPortRegistryKey(RelayPortNo)));
    ASSERT_TRUE(writeRegistryString(comPortRegistryKey(RelayPortNo), "device path", lines.relayed.slaveName));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports",
                                    std::to_string(PortNo) + "," + std::to_string(RelayPortNo)));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", gpsStart.getLat()));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", gpsStart.getLon()));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "ARPA Target Auto Track", true));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "arpa targets blink status", false));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "own ship blink status", false));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    ASSERT_TRUE(writeRegistryDouble(StaticMovingObjectSettingsRegistryKey, "cpa limit", 0.5));
    ASSERT_TRUE(writeRegistryInt(StaticMovingObjectSettingsRegistryKey, "tcpa limit", 900));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", ChartLatitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", ChartLongitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", ChartScale));
    ASSERT_TRUE(writeRegistryBool(MapViewKey, "auto home", false));
    ASSERT_TRUE(writeRegistryBool("SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings", "show lines", false));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen width", ScreenWidth / 4));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen height", ScreenHeight / 4));
    for (const auto& [settings, colour] : {std::pair{"\\Arpa Tgt Settings", 0x0000FF00u},
                                           std::pair{"\\Own Ship Settings", 0x0000FFFFu}}) {
        const std::string key = std::string(StaticMovingObjectSettingsRegistryKey) + settings;
        ASSERT_TRUE(writeRegistryDword(key, "pen color", colour));
        ASSERT_TRUE(writeRegistryDword(key, "brush color", colour));
        ASSERT_TRUE(writeRegistryInt(key, "alpha percent", 100));
    }
    TrackLineSettings track;
    track.setSeconds(0);
    track.setFathoms(0);
    track.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
    track.save(ArpaTrackerRegistryKey);
}

// The map's radar tracks, each the places of one target's points in the
// order they were stored, read by this process once the plotter has ended.
std::vector<std::vector<GeoPos>> storedRadarTracks(const std::string& map) {
    FastPlotDB::initialize();
    std::vector<std::vector<GeoPos>> tracks;
    for (const std::int32_t id : FastPlotDB::getFastLines(map)) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, id);
        if (!line || line->getLineType() != LINE_TYPE_ARPA_TRACK) continue;
        std::vector<GeoPos>& points = tracks.emplace_back();
        for (int i = 0; i < line->getNumberOfPoints(); ++i) points.push_back(line->getPointPos(i));
    }
    FastPlotDB::release();
    return tracks;
}

// Where the track file of the target lies.
std::filesystem::path trackFileOf(const std::string& map, int target) {
    FastPlotDB::initialize();
    const std::filesystem::path file = FastPlotDB::getArpaTrackFilePath(map, target);
    FastPlotDB::release();
    return file;
}

// The reports and the rounds they came in, to tell which report a stored point
// may come from: the plotter places a contact's reports in the order the
// rounds brought them, so each point of a track comes from a report of a round
// no earlier than the one its point before came from.
class SentReports {
public:
    explicit SentReports(std::vector<RadarReport> reports) : m_reports(std::move(reports)) {}

    // Of the contact's reports from the round on, the one that put it nearest
    // to the point, and how far from it (metres); none: infinitely far.
    std::pair<double, RadarReport> nearest(const GeoPos& point, int contact, std::size_t fromRound = 0) const {
        std::pair<double, RadarReport> found{std::numeric_limits<double>::infinity(), {}};
        for (const RadarReport& report : m_reports) {
            if (report.contact != contact || report.round < fromRound) continue;
            if (const double metres = metresBetween(point, report.place); metres < found.first) found = {metres, report};
        }
        return found;
    }
    // The contact whose reports lie within 50 m of the most points of the
    // track; none when no point lies so near any.
    std::optional<int> contactOf(const std::vector<GeoPos>& track) const {
        std::set<int> contacts;
        for (const RadarReport& report : m_reports) contacts.insert(report.contact);
        std::optional<int> best;
        std::size_t most = 0;
        for (const int contact : contacts) {
            const auto near = static_cast<std::size_t>(std::count_if(track.begin(), track.end(), [&](const GeoPos& p) {
                return nearest(p, contact).first < 50.0;
            }));
            if (near > most) {
                best = contact;
                most = near;
            }
        }
        return best;
    }

private:
    std::vector<RadarReport> m_reports;
};

// Every stored radar point lies within 50 m of where a report of its own
// contact put the contact, a report no older than the one the point before
// came from: a track is the contact's near whose reports most of its points
// lie, and each of its points is measured against that contact's reports
// alone. How many points each contact has, and each second of the reports
// they came from.
struct StoredPoints {
    std::map<int, int> byContact;
    std::map<int, int> bySecond;
};

StoredPoints expectEveryPointWhereItsReportPutIt(const std::vector<std::vector<GeoPos>>& tracks,
                                                 const SentReports& reports) {
    StoredPoints found;
    for (const std::vector<GeoPos>& track : tracks) {
        const std::optional<int> contact = reports.contactOf(track);
        EXPECT_TRUE(contact) << "a track of " << track.size() << " points, none near a report";
        if (!contact) continue;
        std::size_t fromRound = 0;
        for (const GeoPos& point : track) {
            const auto [metres, report] = reports.nearest(point, *contact, fromRound);
            EXPECT_LT(metres, 50.0) << "a point of the track of " << *contact << " " << metres
                                    << " m from the nearest place a report of its round or a later one gave it";
            if (metres >= 50.0) continue;
            fromRound = report.round;
            ++found.byContact[*contact];
            ++found.bySecond[report.second];
        }
    }
    return found;
}

// Stored points near the reports of the seconds from `from` to before `to`.
int pointsBetween(const StoredPoints& points, int from, int to) {
    int n = 0;
    for (const auto& [second, count] : points.bySecond)
        if (second >= from && second < to) n += count;
    return n;
}

void endPlotter(Plotter& plotter) { EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output(); }

// --- what the screen shows --------------------------------------------------------------

struct Point {
    int x = 0, y = 0;
};

// The chart in the main window as the screen shows it: the frame below its
// menu bar, where its centre lies, and the windows in front of it.
struct ChartOnScreen {
    Point centre;
    int top = 0;
    XWindow frame;
    std::vector<XWindow> others;

    bool shows(int x, int y) const {
        if (x < frame.x || x >= frame.right() || y < top || y >= frame.bottom()) return false;
        return std::none_of(others.begin(), others.end(), [&](const XWindow& w) {
            return x >= w.x && x < w.right() && y >= w.y && y < w.bottom();
        });
    }
    // Where the chart draws a position: Mercator round its centre.
    Point pixelOf(const GeoPos& p) const {
        constexpr double R = 6378388.0, ToRadians = std::numbers::pi / 180.0;
        const double metresPerPixel = ChartScale / (PixelsPerMetre * std::cos(ChartLatitude * ToRadians));
        const auto mercator = [](double latitude) {
            return R * std::log(std::tan(std::numbers::pi / 4.0 + latitude * ToRadians / 2.0));
        };
        const double east = R * (p.getLon() - ChartLongitude) * ToRadians;
        const double north = mercator(p.getLat()) - mercator(ChartLatitude);
        return {centre.x + static_cast<int>(std::lround(east / metresPerPixel)),
                centre.y - static_cast<int>(std::lround(north / metresPerPixel))};
    }
};

// The main window's chart: it fills the frame below the menu bar, as high as
// the desktop's font makes the bar (the chart's own first rows are no guide: a
// target's track or label may cross them). None before the bar shows.
std::optional<ChartOnScreen> chartOnScreen(const XDisplay& display, const Screenshot& shot) {
    const std::vector<XWindow> windows = display.windows();
    std::optional<ChartOnScreen> chart;
    for (const XWindow& window : windows) {
        if (!chart && zelvo::test::isFrame(window)) {
            chart = ChartOnScreen{{}, 0, window, {}};
            continue;
        }
        // The windows after the frame lie in front of it.
        if (chart) chart->others.push_back(display.framed(window));
    }
    if (!chart) return std::nullopt;
    const std::optional<int> bar = zelvo::test::menuBarHeight(shot, chart->frame, windows);
    if (!bar) return std::nullopt;
    chart->top = chart->frame.y + *bar;
    chart->centre = {chart->frame.x + chart->frame.width / 2, chart->top + (chart->frame.bottom() - chart->top) / 2};
    return chart;
}

// The targets' green, opaque and smoothed at its edges; under the half-red
// disc a target in collision alarm is drawn with, the green turns olive: red
// at half its strength, green at most as strong.
bool isTargetGreen(std::uint32_t c) {
    const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF), b = static_cast<int>(c & 0xFF);
    const bool plain = g > 120 && r < g / 3 && b < g / 3;
    const bool underAlarm = std::abs(r - 128) <= 8 && g > 100 && g <= r + 4 && b < 40;
    return plain || underAlarm;
}

// Green the chart shows within the reach of the point (none where a window covers it).
int greenNear(const Screenshot& shot, const ChartOnScreen& chart, const Point& p, int reach) {
    int n = 0;
    for (int y = p.y - reach; y <= p.y + reach; ++y)
        for (int x = p.x - reach; x <= p.x + reach; ++x)
            n += x >= 0 && y >= 0 && x < shot.width && y < shot.height && chart.shows(x, y) &&
                 std::hypot(x - p.x, y - p.y) <= reach && isTargetGreen(shot.pixel(x, y));
    return n;
}

// Whether the chart shows the whole circle of the reach round the point.
bool showsAround(const ChartOnScreen& chart, const Point& p, int reach) {
    for (int y = p.y - reach; y <= p.y + reach; y += 2)
        for (int x = p.x - reach; x <= p.x + reach; x += 2)
            if (std::hypot(x - p.x, y - p.y) <= reach && !chart.shows(x, y)) return false;
    return true;
}

// What the list shows of its targets: the rows that hold a bearing, and those
// whose CPA and TCPA cells are red (the collision alarm).
struct ListedTargets {
    int rows = 0;
    int alarmed = 0;
    bool operator==(const ListedTargets&) const = default;
};

// The rows of the column whose cell is the alarm's red: bands of rows with
// white text on red (the cells of neighbouring rows meet).
int alarmedRows(const Screenshot& shot, const Box& box) {
    int bands = 0;
    bool last = false;
    for (int y = box.top; y < box.bottom && y < shot.height; ++y) {
        int red = 0, white = 0;
        for (int x = box.left; x < box.right; ++x) {
            red += shot.pixel(x, y) == 0xFF0000;
            white += luminance(shot.pixel(x, y)) > 200;
        }
        const bool here = red > (box.right - box.left) / 2 && white > 0;
        if (here && !last) ++bands;
        last = here;
    }
    return bands;
}

// The list as the screen shows it now; none while it or its columns do not show.
std::optional<ListedTargets> listedTargets(const XDisplay& display, const Screenshot& shot) {
    const std::optional<XWindow> list = display.findWindow(TargetList);
    if (!list) return std::nullopt;
    const std::optional<ListHeader> header = findHeader(shot, *list);
    if (!header) return std::nullopt;
    // Room for three rows, above the buttons along the window's bottom.
    const int depth = std::min(60, std::min(list->bottom(), shot.height) - header->strip.bottom - 40);
    ListedTargets seen;
    seen.rows = inkIn(shot, header->cells(BearingColumn, depth)).lines;
    seen.alarmed = std::min(alarmedRows(shot, header->cells(CpaColumn, depth)),
                            alarmedRows(shot, header->cells(TcpaColumn, depth)));
    return seen;
}

// Waits until the list shows what `wanted` asks of it, the same in two looks a
// second apart (it refreshes twice a second); what it showed last.
std::optional<ListedTargets> waitForList(const XDisplay& display,
                                         const std::function<bool(const ListedTargets&)>& wanted,
                                         const std::string& name) {
    std::optional<ListedTargets> before, seen;
    auto sampledAt = std::chrono::steady_clock::now() - 1s;
    waitUntil(
        [&] {
            if (std::chrono::steady_clock::now() - sampledAt < 1s) return false;
            sampledAt = std::chrono::steady_clock::now();
            const Screenshot shot = display.screenshot();
            seen = listedTargets(display, shot);
            const bool still = seen && before && *seen == *before;
            before = seen;
            if (still && wanted(*seen)) {
                keepScreenshot(shot, name);
                return true;
            }
            return false;
        },
        StartLimit);
    if (!seen || !wanted(*seen)) keepScreenshot(display.screenshot(), name + "-unseen");
    return seen;
}

std::string describe(const std::optional<ListedTargets>& seen) {
    return seen ? std::to_string(seen->rows) + " rows, " + std::to_string(seen->alarmed) + " alarmed" : "no list";
}

// The target list's top on the screen, above the targets' waters.
constexpr int ListTop = 200;

// The target list, once the program's start is over (until then it places its
// windows itself), moved as the navigator moves it to the middle of the
// chart's upper half, clear of the targets' waters, at the size the program
// gave it; moved there again when the program puts it elsewhere meanwhile.
bool listAboveTheTargets(const XDisplay& display) {
    if (!zelvo::test::named(zelvo::test::settledWindows(display, {TargetList}), TargetList)) return false;
    const auto limit = std::chrono::steady_clock::now() + StartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        const std::optional<XWindow> list = zelvo::test::settledWindow(display, TargetList);
        if (!list) return false;
        const int x = (ScreenWidth - list->width) / 2, y = ListTop;
        if (std::abs(list->x - x) <= 2 && std::abs(list->y - y) <= 2) return true;
        if (!display.place(*list, x, y, list->width, list->height)) return false;
    }
    return false;
}

// The alarm window, which opens by itself wherever it finds room, moved as the
// navigator moves it to the left below the panels, clear of the targets'
// waters; returns once it stands there (or there is none).
void moveAlarmAside(const XDisplay& display) {
    const auto aside = [](const XWindow& alarm) { return alarm.x <= 40 && std::abs(alarm.y - 200) <= 40; };
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    if (!alarm || aside(*alarm) || !display.place(*alarm, 0, 200, alarm->width, alarm->height)) return;
    waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("ALARM");
            return !now || aside(*now);
        },
        StartLimit);
}

// The target list and the alarm window kept off the targets' waters as the
// navigator keeps them: the program may place its windows anew after the list
// was moved (a window opening, the main window's frame settling late on a
// loaded desktop), and the list then goes back above the targets.
void keepWindowsOffTheTargets(const XDisplay& display) {
    const std::optional<XWindow> list = display.findWindow(TargetList);
    if (list && (std::abs(list->x - (ScreenWidth - list->width) / 2) > 2 || std::abs(list->y - ListTop) > 2))
        listAboveTheTargets(display);
    moveAlarmAside(display);
}

// Waits until a target is drawn where `now` says it is now; false when it never
// is. The picture is kept under the name.
bool waitUntilDrawn(const XDisplay& display, const std::function<GeoPos()>& now, const std::string& name) {
    Screenshot shot;
    const bool drawn = waitUntil(
        [&] {
            keepWindowsOffTheTargets(display);
            shot = display.screenshot();
            const std::optional<ChartOnScreen> chart = chartOnScreen(display, shot);
            return chart && greenNear(shot, *chart, chart->pixelOf(now()), 25) > 40;
        },
        StartLimit);
    keepScreenshot(shot, name);
    return drawn;
}

// The same for a contact, where the radar puts it.
bool waitUntilDrawn(const XDisplay& display, const Instruments& instruments, const Contact& contact,
                    const std::string& name) {
    return waitUntilDrawn(display, [&] { return instruments.placeOf(contact, instruments.second()); }, name);
}

} // namespace

// A radar target on a collision course that the radar reports before the GPS
// has given any fix is listed and alarmed at once, from the radar's range,
// bearing, CPA and TCPA, but not drawn nor stored; once fixes come it is drawn
// and stored where the radar puts it. The same for a second one first
// reported 20 s into an outage while the ship sails on: listed and alarmed at
// once, drawn and stored only after the fix is back. Every stored point lies
// within 50 m of where its report put the target.
TEST(TargetsWithoutFixScreenTest, ARadarTargetWithoutACurrentFixIsListedAndAlarmedAtOnceAndDrawnAndStoredOnlyFromOne) {
    SerialLines lines;
    ASSERT_TRUE(lines.ok());
    // The GPS kept its default start position from the last run, 135 km away.
    ASSERT_NO_FATAL_FAILURE(prepareWatch(lines, GeoPos(56.7, 8.22)));
    const std::string map = prepareArpaMap();
    ASSERT_FALSE(map.empty());
    // Target 4 west-south-west from the start; target 5 east-south-east, first
    // reported in the outage.
    const Contact four{4, 250.0, 1.5, 12.0, 0.0};
    const std::filesystem::path trackOfFour = trackFileOf(map, 4), trackOfFive = trackFileOf(map, 5);
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(listAboveTheTargets(display)) << plotter.output();
    Instruments instruments(lines, {});
    instruments.addContact(four);
    instruments.switchOn();
    ASSERT_TRUE(instruments.runTo(0)) << "the plotter relays nothing back\n" << plotter.output();

    // The radar alone: listed and alarmed, nothing drawn, nothing stored.
    const auto oneAlarmed = [](const ListedTargets& l) { return l.rows == 1 && l.alarmed == 1; };
    std::optional<ListedTargets> seen = waitForList(display, oneAlarmed, "NoFix-radar-alone");
    ASSERT_TRUE(seen && oneAlarmed(*seen)) << "before any fix: " << describe(seen) << "\n" << plotter.output();
    {
        keepWindowsOffTheTargets(display);
        const Screenshot shot = display.screenshot();
        const std::optional<ChartOnScreen> chart = chartOnScreen(display, shot);
        ASSERT_TRUE(chart) << "no chart below the menu bar";
        const Point at = chart->pixelOf(instruments.placeOf(four, instruments.second()));
        ASSERT_TRUE(showsAround(*chart, at, 60)) << "a window covers where the radar puts target 4";
        EXPECT_EQ(greenNear(shot, *chart, chart->centre, 2500), 0) << "a target drawn before any fix";
    }
    EXPECT_FALSE(std::filesystem::exists(trackOfFour)) << "a track stored before any fix";

    // The fixes come: drawn and stored where the radar puts it.
    instruments.gps(true);
    ASSERT_TRUE(instruments.runTo(instruments.second() + 2)) << plotter.output();
    EXPECT_TRUE(waitUntilDrawn(display, instruments, four, "NoFix-fix-target-4")) << plotter.output();
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(trackOfFour); }, StartLimit));

    // The GPS falls silent while the ship sails on; 20 s later the radar reports
    // target 5: listed and alarmed while the GPS is still silent.
    instruments.gps(false);
    const int silentFrom = instruments.second() + 1;
    const Contact five{5, 110.0, 1.2, 10.0, silentFrom + 20.0};
    instruments.addContact(five);
    ASSERT_TRUE(instruments.runTo(silentFrom + 20)) << plotter.output();
    const auto twoAlarmed = [](const ListedTargets& l) { return l.rows == 2 && l.alarmed == 2; };
    seen = waitForList(display, twoAlarmed, "NoFix-outage-target-5");
    ASSERT_TRUE(seen && twoAlarmed(*seen)) << "in the outage: " << describe(seen) << "\n" << plotter.output();
    {
        // Not drawn where the radar puts it, nor where it would from the last fix.
        keepWindowsOffTheTargets(display);
        const Screenshot shot = display.screenshot();
        const std::optional<ChartOnScreen> chart = chartOnScreen(display, shot);
        ASSERT_TRUE(chart);
        const int now = instruments.second();
        const GeoPos fromLastFix = ownShipAt(silentFrom - 1).greatCircleDestination(five.bearing, five.rangeAt(now));
        for (const Point& at : {chart->pixelOf(instruments.placeOf(five, now)), chart->pixelOf(fromLastFix)}) {
            ASSERT_TRUE(showsAround(*chart, at, 30)) << "a window covers " << at.x << "," << at.y;
            EXPECT_EQ(greenNear(shot, *chart, at, 30), 0) << "target 5 drawn at " << at.x << "," << at.y;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(trackOfFive)) << "target 5 stored in the outage";

    // The fix is back: target 5 drawn and stored where the radar puts it.
    instruments.gps(true);
    ASSERT_TRUE(instruments.runTo(instruments.second() + 2)) << plotter.output();
    EXPECT_TRUE(waitUntilDrawn(display, instruments, five, "NoFix-fix-back-target-5")) << plotter.output();
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(trackOfFive); }, StartLimit));
    endPlotter(plotter);

    const StoredPoints stored = expectEveryPointWhereItsReportPutIt(
        storedRadarTracks(map), SentReports(instruments.reports()));
    EXPECT_GT(stored.byContact.count(4) ? stored.byContact.at(4) : 0, 0);
    EXPECT_GT(stored.byContact.count(5) ? stored.byContact.at(5) : 0, 0);
}

// The ship sails at 30 kn; the GPS falls silent for 40 s, and its first fixes
// after that lie too far from the last for the position filter (250 m), which
// refuses them until the new ones outweigh the old; later the fixes jump 1.3 km
// east and stay there. Every point stored of the radar target lies within 50 m
// of where its report put it, from the GPS's ship then; before the outage,
// after it, and after the jump the target is recorded.
TEST(TargetsWithoutFixScreenTest, AnOutageWhileSailingAndAJumpThatStaysStoreEveryRadarPointWhereItsReportPutIt) {
    SerialLines lines;
    ASSERT_TRUE(lines.ok());
    ASSERT_NO_FATAL_FAILURE(prepareWatch(lines, GeoPos(56.7, 8.22)));
    ASSERT_TRUE(writeRegistryInt(KernalSettingsKey, "position filter buf sz", 250));
    const std::string map = prepareArpaMap();
    ASSERT_FALSE(map.empty());
    Plotter plotter(nullptr);
    const auto answers = [&] { return !plotter.isRunning() || zelvo::test::timeFeedAnswer(StartLimit); };
    ASSERT_TRUE(waitUntil(answers, StartLimit) && plotter.isRunning()) << plotter.output();
    Instruments instruments(lines, {});
    instruments.addContact(Contact{7, 300.0, 1.8, 8.0, 0.0});
    instruments.gps(true);
    instruments.switchOn();
    constexpr int SilentFrom = 10, BackFrom = 50, JumpFrom = 70, EndAt = 100;
    ASSERT_TRUE(instruments.runTo(SilentFrom - 1)) << plotter.output();
    instruments.gps(false);
    ASSERT_TRUE(instruments.runTo(BackFrom - 1)) << plotter.output();
    instruments.gps(true);
    ASSERT_TRUE(instruments.runTo(JumpFrom - 1)) << plotter.output();
    instruments.jumpEast(0.02);
    ASSERT_TRUE(instruments.runTo(EndAt)) << plotter.output();
    endPlotter(plotter);

    const StoredPoints stored = expectEveryPointWhereItsReportPutIt(
        storedRadarTracks(map), SentReports(instruments.reports()));
    EXPECT_GT(pointsBetween(stored, 0, SilentFrom), 0) << "nothing stored before the outage";
    EXPECT_GT(pointsBetween(stored, BackFrom, JumpFrom), 0) << "nothing stored after the outage";
    EXPECT_GT(pointsBetween(stored, JumpFrom, EndAt), 0) << "nothing stored after the jump";
}

// The GPS kept a start position 20 nm north of the ship and gives no fix. Of
// two AIS ships, one lies 1.5 nm from the ship on a collision course, the other
// 1.5 nm from the start position coming straight at it, 21.5 nm from the ship.
// With targets kept within 12 nm: both are listed, the near one drawn where it
// reports itself, and neither raises a collision alarm.
TEST(TargetsWithoutFixScreenTest, AisShipsBeforeTheFirstFixRaiseNoFalseAlarmAndTheNearOneIsListedAndDrawn) {
    SerialLines lines;
    ASSERT_TRUE(lines.ok());
    const GeoPos gpsStart = ownShipAt(0).greatCircleDestination(0.0, 20.0);
    ASSERT_NO_FATAL_FAILURE(prepareWatch(lines, gpsStart));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "ARPA Target Max Dist Infinite", false));
    ASSERT_TRUE(writeRegistryInt(KernalSettingsKey, "ARPA Target Max Dist", 12));
    const AisShip near{219000001, ownShipAt(0).greatCircleDestination(250.0, 1.5), 70.0, 12.0};
    const AisShip far{219000002, gpsStart.greatCircleDestination(0.0, 1.5), 180.0, 10.0};
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(listAboveTheTargets(display)) << plotter.output();
    Instruments instruments(lines, {near, far});
    instruments.switchOn();
    ASSERT_TRUE(instruments.runTo(0)) << "the plotter relays nothing back\n" << plotter.output();

    const auto bothListed = [](const ListedTargets& l) { return l.rows == 2; };
    const std::optional<ListedTargets> seen = waitForList(display, bothListed, "NoFix-ais");
    ASSERT_TRUE(seen && bothListed(*seen)) << describe(seen) << "\n" << plotter.output();
    EXPECT_EQ(seen->alarmed, 0) << "a collision alarm from the start position";
    EXPECT_TRUE(waitUntilDrawn(display, [&] { return near.at(instruments.second()); }, "NoFix-ais-drawn"))
        << "the near ship is not drawn where it reports itself";
    endPlotter(plotter);
}

} // namespace targetswithoutfixtest
