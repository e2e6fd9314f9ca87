#pragma once
// Records the own ship's track into the active user map ("vessel.trk"), with a
// depth point beside the track whenever a fresh depth is known. The track
// follows the active map: after a change each next point goes into the new one.
#include "Tracker/Tracker.h"
#include "Vessel/VesselObserver.h"

class VesselTracker : public Tracker, public VesselObserver {
public:
    // A depth is used while younger than this.
    static constexpr double FreshDepthSeconds = 10.0;

    // Joins the vessel, which delivers its position at once: the first point is
    // stored during construction when that position is a fix, else at the
    // first fix.
    VesselTracker(const std::string& settingsKey, const std::string& mapName, Vessel* vessel);
    // Ends the track in the active map and leaves the vessel.
    ~VesselTracker() override;

    void newPosition(const GeoPos& position) override;
    void newCourseMadeGood(const double& course) override;
    void newSpeedMadeGood(const double& speed) override;
    void newHeading(const double& heading) override;
    void newDepth(const double& depth) override;

    // The track is being recorded: it is in the map and its latest point was
    // stored (a map folder that cannot be written keeps it from being so).
    bool isRecording() const { return lineId != -1 && lastPointStored; }

private:
    std::string currentMap() const override;
    bool isRecordingIn(const std::string& map) const override;
    void endTrackIn(const std::string& map) override;
    void trackLeft() override;
    std::int32_t startTrackIn(const std::string& map, const FastLinePointData& point) override;
    FastPlotDB::TrackPointResult appendTo(const std::string& map, const FastLinePointData& point) override;
    bool isDepthFresh() const;
    // The vessel's position is current (Vessel::getOwnPosition: a fix, or the navigator's reckoning):
    // the only kind of position recorded. Before the first fix the vessel has
    // the GPS's start position, which may lie anywhere.
    bool hasCurrentPosition() const;

    StampedValue<GeoPos> lastStoredPoint;
    bool lastPointStored = false;
    StampedValue<double> speed;
    StampedValue<double> depth;
};
