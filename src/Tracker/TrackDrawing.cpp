/*
 * Holds a recorder's track in memory and paints it with a last stretch to the target's latest
 * position. When the line is read from the store, a digest tells whether its points are those
 * already held; if so, only the header is renewed. Each appended point goes into digest, bounds
 * and points together, so that the three keep describing the same line. Painting runs the held
 * points through a TrackStroke, except for a closed line in one colour, which is rebuilt as a
 * FastLine and painted whole.
 */
#include "Tracker/TrackDrawing.h"

#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/TrackStroke.h"

#include <QPainter>

#include <cstring>

namespace {

// The digest of a whole line starts here, and append goes on from the held value, so points added
// one by one give the same digest as the same points read at once.
constexpr std::uint64_t kDigestStart = 14695981039346656037ull;

// FNV-1a, a word at a time, over what a point's drawing depends on: its
// position, depth and speed.
std::uint64_t digestWith(std::uint64_t digest, const FastLinePointData& point) {
    // Latitude and longitude take 8 bytes each and depthSpeed 16, which fills the four words. Bits
    // are compared, not rounded values, so an appended point has to equal the stored one exactly
    // to be recognised.
    std::uint64_t words[4];
    std::memcpy(&words[0], &point.lat, 8);
    std::memcpy(&words[1], &point.lon, 8);
    std::memcpy(&words[2], point.depthSpeed.data(), 16);
    for (const std::uint64_t word : words) {
        digest ^= word;
        digest *= 1099511628211ull;
    }
    return digest;
}

} // namespace

GeoPos TrackDrawing::heldPosition(const GeoPos& position) {
    const auto held = [](double degrees) {
        const std::int32_t units = TrackPoint::unitsOf(degrees);
        // A coordinate without a place on the grid is returned as it came, since kNowhere is a
        // marker and not a number of units.
        return units == TrackPoint::kNowhere ? degrees : units / TrackPoint::kUnitsPerDegree;
    };
    return GeoPos(held(position.getLat()), held(position.getLon()), true, position.getHeight());
}

void TrackDrawing::forget() {
    known = false;
    line = FastLine();
    digest = 0;
    bounds = LineBounds();
    valueMode = 0;
    points.clear(false);
    pictureId = 0;
}

int TrackDrawing::colourModeNow() const { return line.isColoredTrack() ? UserPlotSettings::getTrackColorMode() : 0; }

bool TrackDrawing::lacksValues() const {
    const int mode = colourModeNow();
    // Points held with speeds (valueMode 1) lack values when depth colours (mode 2) are chosen,
    // but not when the track is drawn plain (mode 0), which needs none.
    return known && mode != 0 && mode != valueMode;
}

float TrackDrawing::valueOf(const FastLinePointData& point) const {
    // This goes by valueMode and not by the mode chosen now, so that all held points carry the
    // same kind of value until take replaces them.
    if (valueMode == 1) return static_cast<float>(point.getSpeed());
    if (valueMode == 2) return static_cast<float>(point.getDepth());
    return 0.0f;
}

void TrackDrawing::take(const FastLine& stored) {
    std::uint64_t storedDigest = kDigestStart;
    for (const FastLinePointData& point : stored.getPoints()) storedDigest = digestWith(storedDigest, point);
    line = FastLine();
    // The header has to be in place before colourModeNow is called, as that asks the line whether
    // it is a coloured track.
    line.getHeader() = stored.getHeader();
    const int mode = colourModeNow();
    const bool sameValues = mode == 0 || mode == valueMode;
    if (known && stored.getPoints().size() == points.size() && storedDigest == digest && sameValues) return;
    known = true;
    digest = storedDigest;
    // Plain mode leaves valueMode alone: a track held with speeds keeps them, and going back to
    // speed colours needs no new reading.
    if (mode != 0) valueMode = mode;
    bounds = LineBounds();
    bounds.takeAll(stored.getPoints());
    points.clear(valueMode != 0);
    for (const FastLinePointData& point : stored.getPoints()) points.append(point.lat, point.lon, valueOf(point));
    // With 0 the layer gives the track a new id at its next paint, so a picture drawn from the
    // replaced points no longer matches.
    pictureId = 0;
}

void TrackDrawing::append(const FastLinePointData& point) {
    // Nothing is lost without a line: the point comes in when take reads the whole track.
    if (!known) return;
    digest = digestWith(digest, point);
    bounds.take(point.lat, point.lon);
    points.append(point.lat, point.lon, valueOf(point));
}

std::size_t TrackDrawing::heldBytes() const { return sizeof(*this) + points.heldBytes(); }

bool TrackDrawing::isDrawnIn(const PlotView& view, const GeoPos& latest) const {
    if (!known || line.getId() == -1 || !line.isTypeShown(false) || points.empty()) return false;
    // The latest position may lie beyond the recorded points, so a copy of the bounds is widened
    // to it; otherwise the last stretch could be missing from a view that holds only that.
    LineBounds reach = bounds;
    reach.take(latest.getLat(), latest.getLon());
    return view.intersectsView(reach.rect());
}

bool TrackDrawing::isDrawnWhole() const { return line.isClosed() && colourModeNow() == 0; }

void TrackDrawing::paint(QPainter& painter, const PlotView& view, const GeoPos& latest) const {
    if (!isDrawnIn(view, latest)) return;
    if (isDrawnWhole()) {
        // The copy starts with the header alone, because take keeps the points out of the line.
        FastLine whole = line;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TrackPoint held = points[i];
            if (!held.isSomewhere()) continue;
            FastLinePointData point(GeoPos(held.latitude(), held.longitude()));
            if (valueMode == 1) point.setSpeed(held.value);
            if (valueMode == 2) point.setDepth(held.value);
            whole.appendPointData(point);
        }
        whole.appendPoint(latest);
        whole.paint(painter, view, false, false);
        return;
    }
    const int mode = colourModeNow();
    ColorGradesManager::getInstance();
    ColorGradient grade = mode == 1 ? trackSpeedGradient : mode == 2 ? trackSoundingGradient : ColorGradient();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    TrackStroke stroke(view.getClientRect(), line.createPen(), mode, grade);
    TrackStroke::End end;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrackPoint held = points[i];
        if (held.isSomewhere()) stroke.add(painter, end, view.geo2Client(GeoPos(held.latitude(), held.longitude())), held.value);
    }
    stroke.flush(painter);
    const QPoint now = view.geo2Client(latest);
    stroke.addLatest(painter, end, now);
    painter.restore();
    // When no recorded point has given the note marker a pixel, it goes to the latest position,
    // provided that is inside the view.
    if (!end.notePixel && view.getClientRect().contains(now)) end.notePixel = now;
    if (end.notePixel) line.paintNoteMarkerAt(painter, view, *end.notePixel);
}
