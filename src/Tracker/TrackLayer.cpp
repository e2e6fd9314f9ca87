#include "Tracker/TrackLayer.h"

#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/LineShape.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/Tracker.h"

#include <QPaintDevice>
#include <QPainter>

#include <utility>

namespace {

// The stops of the colour scale tracks are drawn in: by speed (mode 1) or by
// depth (mode 2); none for plain tracks.
std::vector<std::pair<COLORREF, float>> trackGradeStops(int colourMode) {
    std::vector<std::pair<COLORREF, float>> stops;
    if (colourMode != 1 && colourMode != 2) return stops;
    ColorGradesManager::getInstance();
    const ColorGradient& grade = colourMode == 1 ? trackSpeedGradient : trackSoundingGradient;
    for (const ColorStop& stop : grade.getColorStops()) stops.emplace_back(stop.color, stop.value);
    return stops;
}

} // namespace

void TrackLayer::paint(QPainter& painter, const PlotView& view, const std::vector<Tracker*>& trackers) {
    const QPaintDevice* device = painter.device();
    const bool pictured = device != nullptr && device->devicePixelRatioF() == 1.0;
    const Key key{&view,
                  view.getViewSerial(),
                  view.getClientRect(),
                  pictured ? QSize(device->width(), device->height()) : QSize(),
                  painter.worldTransform(),
                  UserPlotSettings::getTrackColorMode(),
                  trackGradeStops(UserPlotSettings::getTrackColorMode()),
                  UserPlotSettings::getShownPlotTypes()};

    std::vector<Track> inPicture;
    std::vector<Track> live;
    std::vector<Entry> entries;
    for (Tracker* tracker : trackers) {
        LineShape* shape = tracker->prepareTrack(view);
        if (shape == nullptr) continue;
        const FastLine& line = tracker->getDrawing().getLine();
        const QPen pen = line.createPen();
        // A dash pattern runs on along the whole line, a closed line is
        // filled: such a line is drawn whole at every paint.
        if (!pictured || line.isClosed() || pen.style() != Qt::SolidLine) {
            live.push_back(Track{tracker, shape});
            continue;
        }
        inPicture.push_back(Track{tracker, shape});
        entries.push_back(Entry{tracker, shape->getCacheId(), pen});
    }

    if (!drawnFor || !(drawnFor->key == key) || !(drawnFor->entries == entries)) {
        picture = QImage(key.deviceSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        for (std::size_t i = 0; i < inPicture.size(); ++i) {
            inPicture[i].shape->setCached(++lastCacheId, 0);
            entries[i].cacheId = lastCacheId;
        }
        drawnFor = DrawnFor{key, std::move(entries)};
    }

    // The newest element of each shape stays out of the picture: it can still
    // change as points are added.
    std::optional<QPainter> into;
    for (const Track& track : inPicture) {
        LineShape& shape = *track.shape;
        const std::size_t from = shape.getCachedCount();
        const std::size_t to = shape.getElementCount();
        if (to == 0 || from + 1 >= to) continue;
        if (!into) {
            into.emplace(&picture);
            into->setTransform(key.transform);
        }
        track.tracker->getDrawing().getLine().paintShapeElements(*into, view, shape, from, to - 1);
        segmentsDrawn += to - 1 - from;
        shape.setCached(shape.getCacheId(), to - 1);
    }
    into.reset();

    if (!inPicture.empty()) {
        painter.save();
        painter.resetTransform();
        painter.drawImage(0, 0, picture);
        painter.restore();
    }
    for (const Track& track : inPicture)
        track.tracker->getDrawing().getLine().paintShape(painter, view, *track.shape,
                                                         view.geo2Client(track.tracker->getCurrentPosition()),
                                                         track.shape->getCachedCount());
    for (const Track& track : live)
        track.tracker->getDrawing().getLine().paintShape(painter, view, *track.shape,
                                                         view.geo2Client(track.tracker->getCurrentPosition()));
}
