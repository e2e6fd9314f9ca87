#pragma once
// The instrument of a busy harbour: a TCP server on 127.0.0.1 that sends, as
// one AIS receiver with its GPS would, the own ship's fixes (RMC and GGA once a
// second) and the reports of many AIS targets at the rates the AIS rules give
// them: class A position reports every 10 s (6 s above 14 knots, 2 s above 23,
// 3 minutes at anchor), class B every 30 s (3 minutes below 2 knots), and each
// target's static data every 6 minutes (class A message 5, class B message 24
// parts A and B), the first static report right after the first position.
// The targets sail on their courses inside a box round the own ship and turn
// back at its edges; the course of a moving target in each position report is
// up to a degree off the one before, as measured courses are. Until a client
// connects nothing is sent; a client that goes is replaced by the next one.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zelvo::test {

struct HarbourOptions {
    int targets = 1000;
    // The share of class A targets; the rest are class B.
    double classAShare = 0.7;
    // The own ship, and the box of the targets (half its height and width, degrees).
    double latitude = 55.5;
    double longitude = 11.25;
    double halfHeight = 0.1;
    double halfWidth = 0.17;
    unsigned seed = 52;
    // Every target's track recorded into the ARPA map, shown on the chart (the
    // program records the tracks of new targets by default once there is one).
    bool recordTracks = false;
};

// The VDM sentences of one AIS position report: class A (message 1) or class B
// (message 18), stamped with the second of the minute.
std::vector<std::string> aisPositionReport(int mmsi, bool classA, double latitude, double longitude, double knots,
                                           double course, int second);

class HarbourTraffic {
public:
    explicit HarbourTraffic(const HarbourOptions& options = {});
    ~HarbourTraffic();
    HarbourTraffic(const HarbourTraffic&) = delete;
    HarbourTraffic& operator=(const HarbourTraffic&) = delete;

    // 0 when the server could not listen.
    int port() const { return m_port; }
    // Settings in which the plotter starts without a question, with this
    // server as the TCP instrument on COM1 for its GPS and its AIS input, and
    // the chart (1:100000) on the own ship, the box of the targets filling it;
    // with recordTracks the ARPA map too (false when it could not be made).
    bool prepareSettings() const;
    // The folder of the ARPA map, where the targets' track files lie while their
    // tracks are recorded; empty without recordTracks.
    std::filesystem::path trackMapFolder() const;
    // The name of that map.
    static constexpr char TrackMapName[] = "Harbour";
    // Whether a client is connected now.
    bool connected() const { return m_connected; }
    std::uint64_t sentencesSent() const { return m_sentences; }
    std::uint64_t bytesSent() const { return m_bytes; }

private:
    void serve();

    HarbourOptions m_options;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::atomic<std::uint64_t> m_sentences{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::thread m_thread;
};

} // namespace zelvo::test
