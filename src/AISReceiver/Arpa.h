#pragma once
// The ARPA/AIS instrument: turns the radar's target sentences (TTM, RTA), its
// cursor (RSD) and the AIS transponder's VDM messages into the chart's targets,
// keeps them in one map keyed by radar target number or MMSI, removes the silent
// and distant ones, tells the target windows, and sends addressed AIS texts as ABM
// sentences through its port. As an observer of the own vessel it keeps the own
// position, heading and course that radar bearings are measured from.
#include "AISReceiver/AISReceiver.h"
#include "AISReceiver/ArpaTarget.h"
#include "Instrument/Instrument.h"
#include "Vector2D/GeoPos.h"
#include "Vessel/VesselObserver.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Arpa;
class ChartView;
class QPainter;

inline constexpr char ArpaRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA";

// What the instrument needs of the kernel, which lies in a higher layer: starting
// and ending the track recorders of targets.
class ArpaKernel {
public:
    virtual ~ArpaKernel() = default;
    // Starts recording the target's track (failures shown in boxes when
    // interactive). A silent start (auto track) needs no ARPA map: the track is
    // recorded into the ARPA map from the first report after one is chosen.
    virtual void cmStartArpaTargetTrack(std::int32_t id, bool interactive) = 0;
    // Ends the tracks of the targets, all in one call: a harbour's worth of targets
    // going at once must not cost a write and a sync of the map for each.
    virtual void endArpaTargetTracks(const std::vector<std::int32_t>& ids) = 0;
};

// The target lists: told of every update and of every target removed. The target
// passed stays the instrument's; after targetLost returns it is deleted.
class ARPAObserver {
public:
    virtual ~ARPAObserver() = default;
    virtual void targetUpdated(ArpaTarget* target) = 0;
    virtual void targetLost(ArpaTarget* target) = 0;
};

// The radar's cursor from RSD sentences, a cross on the chart.
class ArpaCursor {
public:
    // Bearing and range 0, with no place until set.
    explicit ArpaCursor(Arpa* owner);

    // Degrees true from the own ship, nautical miles; the position follows along the
    // great circle from the own position while that is current.
    void setBearingAndRange(const double& bearing, const double& range);
    // The cursor has a place: it was last set while the own position was current.
    bool hasPlace() const { return placed; }
    // A cross of "ARPA Cursor Size" pixels each way with the cursor pen; nothing
    // without a view or a place.
    void paint(QPainter& painter, const ChartView* view) const;

    const double& getBearing() const { return bearing; }
    const double& getRange() const { return range; }
    const GeoPos& getPosition() const { return position; }

private:
    Arpa* owner;
    double bearing = 0.0;
    double range = 0.0;
    GeoPos position;
    bool placed = false;
};

class Arpa : public Instrument, public VesselObserver {
public:
    // Seconds after the last RSD sentence when the cursor goes.
    static constexpr double CursorLifetimeSeconds = 60.0;

    // kernel may be null (no track recorders).
    Arpa(ArpaKernel* kernel, const std::string& regID);
    // Ends the tracks of the targets and deletes them without telling the observers.
    ~Arpa() override;

    // Instrument: TTM, RSD, VDM and RTA sentences by the end of the address field;
    // VDO and everything else are ignored.
    void handleSentence(const std::vector<std::string>& fields) override;

    // VesselObserver
    void newPosition(const GeoPos& position) override;
    void newCourseMadeGood(const double& course) override;
    void newSpeedMadeGood(const double& speed) override;
    void newHeading(const double& heading) override;
    void newDepth(const double& depth) override;

    void parseTTM(const std::vector<std::string>& fields);
    void parseRTA(const std::vector<std::string>& fields);
    void parseRSD(const std::vector<std::string>& fields);
    void parseVDM(const std::vector<std::string>& fields);
    // Applies a decoded record to its target; false when it is not applied.
    bool processAISMessage(const AIS_message* record);

    ArpaTarget* findTarget(std::int32_t id) const;
    // Clears the list, then every target in key order.
    void getTargets(std::vector<ArpaTarget*>& targets) const;
    // The target nearest to the position (great circle); the first in key order on
    // a tie; null without targets.
    ArpaTarget* findNearestTarget(const GeoPos& position) const;
    // Where the own ship is, targets measured from and placed from: the
    // vessel's position while it is current (a fix, or the navigator's dead
    // reckoning); without a vessel, the position given. None while the own
    // position is not current: nothing is then measured from a place the ship
    // is not at.
    std::optional<GeoPos> currentOwnShipPosition() const;
    // Places the target at range on bearing from where the own ship stood at the
    // program clock (ms) of the report, when that is known: with a vessel on a
    // fix, once its next fix shows that its position stayed current through
    // that moment (the report waits until then, at most as long as a fix stays
    // current, and is dropped when it did not); in the navigator's dead
    // reckoning, at once from the reckoned position; without a vessel, from the
    // position given, at once. Nothing while the own position is not current.
    void placeFromOwnShip(ArpaTarget& target, double bearing, double range, long reportClockMs);
    // The cursor, deleted first when no RSD came for more than 60 s.
    ArpaCursor* getArpaCursor();
    // Every target gets a new symbol from the target presentation record.
    void updateTargetSymbols();
    // Removes the targets that fell silent or moved beyond the maximum distance.
    void removeExpiredTargets();
    // Queues the ABM sentences of an addressed text for the target destinationMmsi
    // on the first port; false with the reason in errorText.
    bool sendAISMessage(const std::string& text, std::int32_t destinationMmsi, std::string& errorText);

    // Appends it (once) and tells it, and every observer before it, of every target.
    void attachObserver(ARPAObserver* observer);
    void detachObserver(ARPAObserver* observer);
    void notifyTargetUpdated(ArpaTarget* target);

    AISReceiver& getReceiver() { return receiver; }
    // Radar reports waiting for the own ship's next fix.
    std::size_t getWaitingReportCount() const { return waitingPlaces.size(); }

private:
    // A radar report waiting for the own ship's next fix to be placed.
    struct WaitingPlace {
        std::int32_t id;
        double bearing;
        double range;
        long clockMs;
    };

    // Places the waiting reports from where the vessel's fixes say the own ship
    // stood at each; drops those they do not tell.
    void placeWaitingReports();
    ArpaTarget* createTarget(std::int32_t id, bool ais);
    ArpaTarget* getOrCreateAISTarget(std::int32_t mmsi);
    // The part of an AIS position report common to all kinds: the target to update
    // (placed at its reported position), or null when the report is not applied.
    ArpaTarget* applyPosition(const AIS_Position& report);
    void applyAcquisitionRule(ArpaTarget* target) const;
    bool processStaticData(const AIS_Message_5& report);
    bool processStaticDataReport(const AIS_Message_24& report);

    ArpaKernel* kernel;
    GeoPos ownPosition;
    bool ownPositionGiven = false;
    double ownHeading = 0.0;
    double ownCourse = 0.0;
    std::map<std::int32_t, std::unique_ptr<ArpaTarget>> targets;
    // In the order the reports came; none older than a fix stays current.
    std::deque<WaitingPlace> waitingPlaces;
    std::vector<ARPAObserver*> observers;
    AISReceiver receiver;
    // Program clock (ms) of the last RSD sentence.
    long cursorStampMs = 0;
    std::unique_ptr<ArpaCursor> cursor;
};
