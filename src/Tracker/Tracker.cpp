#include "Tracker/Tracker.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "platform/Clock.h"

Tracker::Tracker(const std::string& key, const std::string& map, int k) : settingsKey(key), mapName(map), kind(k) {}

Tracker::~Tracker() {
    cachedLine.reset();
    lineId = -1;
}

void Tracker::loadLineSettings() { lineSettings.load(settingsKey); }

void Tracker::setLineSettings(const TrackLineSettings& settings) {
    lineSettings.setLineAttributes(settings.getLineAttributes());
    lineSettings.setSeconds(settings.getSeconds());
    lineSettings.setFathoms(settings.getFathoms());
    cachedLine.reset();
    lineAttributesChanged = true;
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
    cachedLine = FastPlotDB::getFastLine(mapName, lineId);
    if (cachedLine) {
        // A track that has the pen already is not written again: a harbour of
        // targets coming into range would sync each new track file once more.
        if (lineAttributesChanged && !(cachedLine->getHeader().lineAttributes == lineSettings.getLineAttributes())) {
            cachedLine->setLineAttributes(lineSettings.getLineAttributes());
            FastLineAttributeUpdate update;
            update.lineAttributes = lineSettings.getLineAttributes();
            FastPlotDB::updateFastLineAttributes(mapName, lineId, update);
        }
        lineAttributesChanged = false;
        return;
    }
    ZELVO_LOG("Tracker::reloadFastLine", "error, could not get fastline from map: " + mapName);
    ZELVO_LOG("Tracker::reloadFastLine", "                                lineId: " + std::to_string(lineId));
}

bool Tracker::paintTrack(QPainter& painter, const PlotView& view) {
    if (!cachedLine) reloadFastLine();
    if (!cachedLine) return false;
    std::unique_ptr<FastLine> copy = cachedLine->clone();
    copy->appendPoint(currentPosition);
    copy->paint(painter, view, false, false);
    return true;
}
