#include "Tracker/Tracker.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "platform/Clock.h"

Tracker::Tracker(const std::string& key, const std::string& map, int k) : settingsKey(key), mapName(map), kind(k) {}

Tracker::~Tracker() { lineId = -1; }

void Tracker::loadLineSettings() { lineSettings.load(settingsKey); }

void Tracker::setLineSettings(const TrackLineSettings& settings) {
    lineSettings.setLineAttributes(settings.getLineAttributes());
    lineSettings.setSeconds(settings.getSeconds());
    lineSettings.setFathoms(settings.getFathoms());
    drawing.forget();
    lineAttributesChanged = true;
}

std::string Tracker::followMap() {
    const std::string map = currentMap();
    if (!map.empty()) noMapLogged = false;
    if (lineId == -1) {
        if (!map.empty() && map != mapName) {
            leaveTrack();
            mapName = map;
        }
        return map;
    }
    // In its own map, or in the map it was renamed to.
    if (!map.empty() && isRecordingIn(map)) {
        mapName = map;
        return map;
    }
    // Its map ends the track when it stops being the recorder's; one left open
    // in a map no recorder writes to would be ended only at the next start.
    if (map != mapName && isRecordingIn(mapName)) endTrackIn(mapName);
    ZELVO_LOG("Tracker::followMap", "the track has ended in map: " + mapName);
    leaveTrack();
    if (!map.empty()) mapName = map;
    return map;
}

void Tracker::followRenamedMap() {
    if (lineId == -1) return;
    const std::string map = currentMap();
    if (!map.empty() && map != mapName && isRecordingIn(map)) mapName = map;
}

void Tracker::leaveTrack() {
    lineId = -1;
    hasStoredPoint = false;
    drawing.forget();
    trackLeft();
}

bool Tracker::storePoint(const std::string& map, const FastLinePointData& point) {
    if (lineId != -1) {
        switch (appendTo(map, point)) {
        case FastPlotDB::TrackPointResult::Added: return true;
        case FastPlotDB::TrackPointResult::Failed: return false;
        case FastPlotDB::TrackPointResult::NotRecording:
            // Ended since the recorder looked: the point begins the next track.
            leaveTrack();
            break;
        }
    }
    lineId = startTrackIn(map, point);
    return lineId != -1;
}

void Tracker::logNoMap(const char* function, const std::string& text) {
    if (noMapLogged) return;
    noMapLogged = true;
    ZELVO_LOG(function, text);
}

bool Tracker::isDue(const StampedValue<GeoPos>& lastStored, const GeoPos& p) const {
    if (!hasStoredPoint) return true;
    double course = 0.0, distance = 0.0;
    lastStored.value.rhumbCourseDistanceTo(p, course, distance);
    const double seconds = static_cast<double>(zelvo::platform::clockMs() - lastStored.stamp) * 0.001;
    if (lineSettings.getSeconds() > seconds) return false;
    if (lineSettings.getFathoms() > 1000.0 * distance) return false;
    return true;
}

void Tracker::reloadFastLine() {
    if (const std::unique_ptr<FastLine> line = readStoredLine())
        drawing.take(*line);
    else
        drawing.forget();
}

std::unique_ptr<FastLine> Tracker::readStoredLine() {
    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(mapName, lineId);
    if (line) {
        // A track that has the pen already is not written again: a harbour of
        // targets coming into range would sync each new track file once more.
        if (lineAttributesChanged && !(line->getHeader().lineAttributes == lineSettings.getLineAttributes())) {
            line->setLineAttributes(lineSettings.getLineAttributes());
            FastLineAttributeUpdate update;
            update.lineAttributes = lineSettings.getLineAttributes();
            FastPlotDB::updateFastLineAttributes(mapName, lineId, update);
        }
        lineAttributesChanged = false;
        return line;
    }
    ZELVO_LOG("Tracker::reloadFastLine", "error, could not get fastline from map: " + mapName);
    ZELVO_LOG("Tracker::reloadFastLine", "                                lineId: " + std::to_string(lineId));
    return nullptr;
}

void Tracker::addToDrawing(const FastLinePointData& point, bool inStore) {
    if (drawing.hasLine()) {
        drawing.append(point);
        return;
    }
    reloadFastLine();
    // Read after the store took the point, the line holds it already.
    if (drawing.hasLine() && !inStore) drawing.append(point);
}

bool Tracker::paintTrack(QPainter& painter, const PlotView& view) {
    TrackDrawing* drawn = prepareTrack(view);
    if (drawn != nullptr) drawn->paint(painter, view, currentPosition);
    return drawing.hasLine();
}

TrackDrawing* Tracker::prepareTrack(const PlotView& view) {
    // A track coloured by another value than its points carry is read again.
    if (!drawing.hasLine() || drawing.lacksValues()) reloadFastLine();
    if (!drawing.isDrawnIn(view, currentPosition)) return nullptr;
    return &drawing;
}
