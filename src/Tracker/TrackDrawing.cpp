#include "Tracker/TrackDrawing.h"

#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"

#include <cstring>

namespace {

constexpr std::uint64_t kDigestStart = 14695981039346656037ull;

// FNV-1a, a word at a time, over what a point's drawing depends on: its
// position, depth and speed.
std::uint64_t digestWith(std::uint64_t digest, const FastLinePointData& point) {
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

void TrackDrawing::forget() {
    known = false;
    line = FastLine();
    pointCount = 0;
    digest = 0;
    bounds = LineBounds();
    drawn.reset();
}

void TrackDrawing::take(const FastLine& stored) {
    std::uint64_t storedDigest = kDigestStart;
    for (const FastLinePointData& point : stored.getPoints()) storedDigest = digestWith(storedDigest, point);
    LineBounds storedBounds;
    storedBounds.takeAll(stored.getPoints());
    const std::size_t count = stored.getPoints().size();
    const bool samePoints = known && count == pointCount && storedDigest == digest;
    known = true;
    line = FastLine();
    line.getHeader() = stored.getHeader();
    pointCount = count;
    digest = storedDigest;
    bounds = storedBounds;
    if (!samePoints) drawn.reset();
}

void TrackDrawing::takePoint(const FastLinePointData& point) {
    ++pointCount;
    digest = digestWith(digest, point);
    bounds.take(point.lat, point.lon);
}

void TrackDrawing::append(const FastLinePointData& point) {
    if (!known) return;
    takePoint(point);
    if (!drawn) return;
    if (drawn->waiting.size() >= kMaxWaitingPoints)
        drawn.reset();
    else
        drawn->waiting.push_back(point);
}

std::size_t TrackDrawing::getShapePointCount() const {
    return drawn ? drawn->shape.getClientPoints().size() : 0;
}

double TrackDrawing::getShapeTolerance() const { return drawn ? drawn->shape.getTolerance() : 0.0; }

std::size_t TrackDrawing::heldBytes() const {
    std::size_t bytes = sizeof(*this);
    if (drawn) bytes += drawn->shape.heldBytes() + drawn->waiting.capacity() * sizeof(FastLinePointData);
    return bytes;
}

TrackDrawing::ViewKey TrackDrawing::keyFor(const PlotView& view) const {
    return ViewKey{&view, view.getViewSerial(), view.getClientRect(),
                   line.isColoredTrack() ? UserPlotSettings::getTrackColorMode() : 0, line.isClosed()};
}

bool TrackDrawing::fits(const ViewShape& shape, const ViewKey& key, const PlotView& view) const {
    if (!(shape.key == key)) return false;
    return shape.shape.empty() ||
           (view.geo2Client(shape.first) == shape.firstPixel && view.geo2Client(shape.last) == shape.lastPixel);
}

void TrackDrawing::addTo(ViewShape& shape, const PlotView& view, const FastLinePointData& point, bool thinNow) const {
    const GeoPos position = point.getPos();
    const QPoint pixel = view.geo2Client(position);
    if (shape.shape.empty()) {
        shape.first = position;
        shape.firstPixel = pixel;
    }
    shape.shape.append(pixel, point, thinNow);
    shape.last = position;
    shape.lastPixel = pixel;
}

bool TrackDrawing::paint(QPainter& painter, const PlotView& view, const GeoPos& latest, const LineReader& readLine) {
    bool failed = false;
    if (LineShape* shape = prepare(view, latest, readLine, failed)) line.paintShape(painter, view, *shape, view.geo2Client(latest));
    return !failed;
}

LineShape* TrackDrawing::prepare(const PlotView& view, const GeoPos& latest, const LineReader& readLine, bool& failed) {
    failed = !known;
    if (!known) return nullptr;
    // What the whole line would draw: nothing unseen is read or added.
    if (line.getId() == -1 || !line.isTypeShown(false)) return nullptr;
    LineBounds reach = bounds;
    reach.take(latest.getLat(), latest.getLon());
    if (!view.intersectsView(reach.rect())) return nullptr;

    if (drawn && !fits(*drawn, keyFor(view), view)) drawn.reset();
    if (drawn) {
        for (const FastLinePointData& point : drawn->waiting) addTo(*drawn, view, point);
        drawn->waiting.clear();
    } else {
        const std::unique_ptr<FastLine> stored = readLine();
        if (!stored) {
            forget();
            failed = true;
            return nullptr;
        }
        take(*stored);
        const ViewKey key = keyFor(view);
        drawn.emplace(ViewShape{key, LineShape(key.clientRect, key.colourMode, key.closed), {}, {}, {}, {}, {}});
        // A day's line is thinned once it is read, not every time it fills the shape.
        for (const FastLinePointData& point : stored->getPoints()) addTo(*drawn, view, point, false);
        drawn->shape.thin();
    }
    return &drawn->shape;
}
