#pragma once
// The base of the track recorders: it follows one moving object, thins its
// positions by a least time and a least distance between stored points, writes
// them into a track of a user map and paints the growing track line, which
// always reaches the object's latest position. For painting it the recorder
// keeps a compact copy of the line's points (TrackDrawing): the store is read
// when the line is first drawn, changed in the store, or set up anew.
//
// Recorders never throw and never stop on a store failure: failures are logged
// and recording goes on with the next position.
#include "FastPlot/FastPlotDB.h"
#include "Tracker/TrackDrawing.h"
#include "Vector2D/GeoPos.h"
#include "Vessel/StampedValue.h"
#include "Vessel/TrackLineSettings.h"

#include <cstdint>
#include <memory>
#include <string>

class FastLine;
class FastLinePointData;
class PlotView;
class QPainter;

class Tracker {
public:
    enum Kind { KindOwnVessel = 1, KindTarget = 2 };

    // settingsKey: where loadLineSettings reads from; mapName: the user map of the
    // track (for reading the line back and writing its note).
    Tracker(const std::string& settingsKey, const std::string& mapName, int kind);
    virtual ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    std::int32_t getLineId() const { return lineId; }
    void resetLine() { lineId = -1; }
    void loadLineSettings();
    // Copies attributes, least time and least distance; the line is read again
    // and the stored line takes the new attributes at the next reload.
    void setLineSettings(const TrackLineSettings& settings);
    const TrackLineSettings& getLineSettings() const { return lineSettings; }

    // Reads the track line back from the store (and writes changed attributes to it).
    void reloadFastLine();
    // Paints the line up to the latest position; false without a line.
    bool paintTrack(QPainter& painter, const PlotView& view);
    // The drawing paintTrack draws from, its points read first when needed;
    // none when it draws nothing in the view.
    TrackDrawing* prepareTrack(const PlotView& view);

    // The map the recorder's track lies in: the one it was made for until it
    // follows another (followMap).
    const std::string& getMapName() const { return mapName; }
    const std::string& getSettingsKey() const { return settingsKey; }
    int getKind() const { return kind; }
    const GeoPos& getCurrentPosition() const { return currentPosition; }
    bool getHasStoredPoint() const { return hasStoredPoint; }
    const TrackDrawing& getDrawing() const { return drawing; }

    // Takes the map the recorder records into now, the active map for the own
    // ship and the ARPA map for targets, and returns its name (empty: none is
    // chosen). A map renamed on the way takes the recorder's track along, and
    // the track goes on there. When the track lies in another map, or has
    // ended under it (its map stopped being the recorder's map on the way, was
    // deleted, or the map's tracks were ended), the recorder leaves it: the
    // next position starts a new track in the map chosen then, stored whatever
    // the least time and distance, so that no position is lost to a map change.
    // Without a map the recorder waits for one.
    std::string followMap();
    // Takes the new name of the recorder's map when the map was renamed under
    // its track, which goes on there; nothing else changes.
    void followRenamedMap();

protected:
    // The name of the map the recorder records into now; empty when none.
    virtual std::string currentMap() const = 0;
    // Whether the recorder's track (its line id) is being recorded in the map,
    // as the store knows it.
    virtual bool isRecordingIn(const std::string& map) const = 0;
    // Ends the recorder's track in a map it leaves.
    virtual void endTrackIn(const std::string& map) = 0;
    // The recorder has left its track.
    virtual void trackLeft() {}
    // Starts the recorder's track in the map with its first point: the new line
    // id, or -1 (logged) when the store could not start it.
    virtual std::int32_t startTrackIn(const std::string& map, const FastLinePointData& point) = 0;
    // Adds the point to the recorder's track in the map; a failure is logged.
    virtual FastPlotDB::TrackPointResult appendTo(const std::string& map, const FastLinePointData& point) = 0;

    // Stores the point in the map: into the recorder's track, or as the first
    // point of a new one when it has none or the store ended it. True when the
    // store took it.
    bool storePoint(const std::string& map, const FastLinePointData& point);
    // Logs once that there is no map to record into, until there is one again:
    // a harbour of targets waiting for an ARPA map would log every report.
    void logNoMap(const char* function, const std::string& text);

    // Whether p may be stored after the last stored point: the first always; later
    // ones once both the least time and the least distance are reached.
    bool isDue(const StampedValue<GeoPos>& lastStored, const GeoPos& p) const;
    // A point just recorded goes into the drawing; inStore: the store took it.
    void addToDrawing(const FastLinePointData& point, bool inStore);

    bool hasStoredPoint = false;
    GeoPos currentPosition;
    std::string settingsKey;
    std::string mapName;
    int kind;
    std::int32_t lineId = -1;
    TrackLineSettings lineSettings;
    bool lineAttributesChanged = false;
    TrackDrawing drawing;

private:
    // The stored line, with the attributes changed since written to it; none
    // (logged) when it cannot be read.
    std::unique_ptr<FastLine> readStoredLine();
    // Leaves the track: the next point starts a new one.
    void leaveTrack();

    bool noMapLogged = false;
};
