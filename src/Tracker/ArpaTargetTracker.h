#pragma once
// Records one radar or AIS target's track into the ARPA user map
// ("arpa<number>.trk") and writes the target's AIS details into the track's note.
// The track follows the ARPA map: after a change each next point goes into the
// new one.
#include "AISReceiver/ArpaTargetObserver.h"
#include "Tracker/Tracker.h"

class ArpaTargetTracker : public Tracker, public ArpaTargetObserver {
public:
    // Follows the target; nothing is stored until the target moves. Made
    // without a map (none is chosen), it records into the ARPA map from the
    // first report after one is chosen.
    ArpaTargetTracker(const std::string& settingsKey, const std::string& mapName, ArpaTarget* target);
    // Ends the target's track in the ARPA map and leaves the target.
    ~ArpaTargetTracker() override;

    // The target's id, or -1 when the target was deleted.
    int getTargetId() const;

    void newPosition(const GeoPos& position) override;
    void newCourseMadeGood(const double& course) override;
    void newSpeedMadeGood(const double& speed) override;
    void newName(const std::string& name) override;
    void setAISDetails(const std::string& details) override;

private:
    std::string currentMap() const override;
    bool isRecordingIn(const std::string& map) const override;
    void endTrackIn(const std::string& map) override;
    void trackLeft() override;
    std::int32_t startTrackIn(const std::string& map, const FastLinePointData& point) override;
    FastPlotDB::TrackPointResult appendTo(const std::string& map, const FastLinePointData& point) override;

    StampedValue<GeoPos> lastStoredPoint;
    StampedValue<double> speed;
    // What the track's note last got, and which track it went to: targets repeat
    // their static report every few minutes, and rewriting an unchanged note
    // would sync the note and track files each time.
    std::string storedAISDetails;
    std::int32_t storedAISDetailsLineId = -1;
};
