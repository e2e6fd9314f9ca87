/*
 * Keeps one destination and its start point, works out bearing, distance and time to go, and lets
 * the mouse move both points. Vessel reports and moved points take the same path: store the value,
 * recompute, then notifyObservers, which sends the stored figures. The mouse methods are steered
 * by editState: a new marker is Placing, a release makes it Idle, and a press on a hit point
 * starts a drag. hitTest leaves its results in destinationHit and startHit for mouseDown and
 * paint. The constructor loads the values from the registry and the destructor writes them back.
 */
#include "Vessel/DestinationMarker.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/ChartView.h"
#include "Vessel/DestinationMarkerObserver.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The alpha byte is full because createBitmap compares whole pixels after the change to ARGB32,
// when the RGB32 pixels have become opaque.
constexpr QRgb kMagenta = 0xFFFF00FFu;

// Squared pixel distance of two positions in the view.
long long pixelDistanceSq(const GeoPos& a, const GeoPos& b, const ChartView& view) {
    const QPoint pa = view.geo2Client(a);
    const QPoint pb = view.geo2Client(b);
    const long long dx = pa.x() - pb.x();
    const long long dy = pa.y() - pb.y();
    // Squared in 64 bits, since a position far outside the window can give differences whose
    // squares do not fit an int.
    return dx * dx + dy * dy;
}

// 3 x 5 pixel digits of the flags.
const char* const kDigits[4][5] = {
    {"010", "110", "010", "010", "111"},
    {"111", "001", "111", "100", "111"},
    {"111", "001", "111", "001", "111"},
    {"101", "101", "111", "001", "001"},
};

// The flag colours of markers 1..4.
const QRgb kFlagColours[4] = {0xFFD01010u, 0xFF109010u, 0xFF1040D0u, 0xFFE08000u};

void fillRect(QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) image.setPixel(x, y, colour);
}

} // namespace

// Paints on a magenta ground and clears that colour last, so whatever no shape covered ends up
// transparent. A number outside 1 to 4 takes the flag of marker 1.
QImage DestinationMarker::createBitmap(int n) {
    // The pictures are this program's own: a flag on a pole, its foot at (7, 30).
    const int index = (n >= 1 && n <= 4) ? n - 1 : 0;
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(kMagenta);
    const QRgb pole = 0xFF303030u;
    fillRect(image, 6, 2, 7, 29, pole);
    fillRect(image, 5, 29, 9, 31, 0xFF000000u);
    // The flag: a pennant from the pole, the number in white on it.
    const QRgb flag = kFlagColours[index];
    // The pennant loses a pixel at top and bottom every four columns: at x = 8 it covers rows 2 to
    // 17, at x = 29 the shrink is 5 and rows 7 to 12 remain.
    for (int x = 8; x <= 29; ++x) {
        const int shrink = (x - 8) / 4;
        fillRect(image, x, 2 + shrink, x, 17 - shrink, flag);
    }
    // Each digit pixel becomes a 2 x 2 block, so the number covers x 11 to 16 and y 5 to 14. At x
    // = 16 the pennant still spans rows 4 to 15, which keeps the digit on it.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[index][row][col] == '1') fillRect(image, 11 + 2 * col, 5 + 2 * row, 12 + 2 * col, 6 + 2 * row, 0xFFFFFFFFu);

    // As any marker picture: 32-bit with alpha, magenta see-through.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == kMagenta) line[x] = 0;
    }
    return image;
}

DestinationMarker::DestinationMarker(int n, Vessel* v)
    : number(n), registryKey(std::string(ProductRegistryKey) + "Destination Marker " + std::to_string(n)) {
    // Set before the start point is settled, because startAtOwnShip asks the vessel for its
    // position.
    setVessel(v);
    bitmap = createBitmap(n);

    double lat = 0.0, lon = 0.0;
    // Latitude and longitude count only as a pair; if either is missing, the destination keeps its
    // default.
    if (readRegistryDouble(registryKey, "destination lat", lat) && readRegistryDouble(registryKey, "destination lon", lon))
        destination = GeoPos(lat, lon);
    if (readRegistryDouble(registryKey, "destination start lat", lat) &&
        readRegistryDouble(registryKey, "destination start lon", lon))
        startPosition = GeoPos(lat, lon);
    else if (vessel != nullptr)
        startAtOwnShip();
    readRegistryBool(registryKey, "destination follow", followVessel);
    recompute();
}

DestinationMarker::~DestinationMarker() {
    bitmap = QImage();
    setVessel(nullptr);
    // An observer may outlive the marker. With its pointer cleared, its destructor no longer calls
    // removeObserver on a deleted marker.
    for (DestinationMarkerObserver* o : observers) o->setDestinationMarker(nullptr);
    writeRegistryDouble(registryKey, "destination lat", destination.getLat());
    writeRegistryDouble(registryKey, "destination lon", destination.getLon());
    // An unknown start is not written, so the next marker of this number does not take a
    // meaningless position for a given one.
    if (startKnown) {
        writeRegistryDouble(registryKey, "destination start lat", startPosition.getLat());
        writeRegistryDouble(registryKey, "destination start lon", startPosition.getLon());
    }
    writeRegistryBool(registryKey, "destination follow", followVessel);
    observers.clear();
}

void DestinationMarker::newPosition(const GeoPos& p) {
    vesselPosition = p;
    // Tried again with each report until the vessel has a current position; from then on the start
    // stays where it is.
    if (!startKnown) startAtOwnShip();
    recompute();
    notifyObservers();
}

void DestinationMarker::newSpeedMadeGood(const double& speed) {
    speedOverGround = speed;
    recompute();
    notifyObservers();
}

// Course, heading and depth do not enter the figures: bearing and distance come from two
// positions, time to go from distance and speed.
void DestinationMarker::newCourseMadeGood(const double&) {}
void DestinationMarker::newHeading(const double&) {}
void DestinationMarker::newDepth(const double&) {}

bool DestinationMarker::hasCurrentFigures() const {
    return vessel == nullptr || vessel->getOwnPosition().isCurrent();
}

void DestinationMarker::setDestination(const GeoPos& p) {
    destination = p;
    recompute();
    notifyObservers();
}

void DestinationMarker::setStartPosition(const GeoPos& p) {
    startPosition = p;
    startKnown = true;
    recompute();
    notifyObservers();
}

void DestinationMarker::startAtOwnShip() {
    const std::optional<GeoPos> here = vessel != nullptr ? vessel->getOwnPosition().current() : std::nullopt;
    // Without a current position a start known before is given up too, although startPosition
    // keeps its old value; readers must check startKnown first. No recompute is needed, as the
    // figures run from the vessel and not from the start.
    startKnown = here.has_value();
    if (here) startPosition = *here;
}

void DestinationMarker::recompute() {
    vesselPosition.rhumbCourseDistanceTo(destination, bearing, distance);
    // Standing still would divide by zero, so -1 marks that no time can be given. Otherwise the
    // sign is dropped: distance 6 at speed 12 or -12 gives 0.5.
    if (std::fabs(speedOverGround) <= std::numeric_limits<double>::epsilon())
        timeToGo = -1.0;
    else
        timeToGo = std::fabs(distance / speedOverGround);
}

void DestinationMarker::notifyObservers() {
    // An observer must not add or remove observers from within these calls, as that would
    // invalidate the running loop.
    for (DestinationMarkerObserver* o : observers) {
        o->newDestination(destination);
        o->newBearingAndDistance(bearing, distance);
        o->newTimeToGo(timeToGo);
    }
}

void DestinationMarker::addObserver(DestinationMarkerObserver* observer) {
    if (observer == nullptr) return;
    // The observer's own marker pointer is not set here, yet its destructor leaves this list only
    // through that pointer. An observer added twice is told twice, and one removeObserver drops
    // both entries.
    observers.push_back(observer);
    observer->newDestination(destination);
    observer->newBearingAndDistance(bearing, distance);
    observer->newTimeToGo(timeToGo);
}

void DestinationMarker::removeObserver(DestinationMarkerObserver* observer) { std::erase(observers, observer); }

bool DestinationMarker::hitTest(const GeoPos& pointer, const ChartView& view) {
    constexpr long long limit = static_cast<long long>(HitRadius) * HitRadius;
    // Compared as squares, the edge included: 3 and 4 pixels off give 25 and hit, 4 and 4 give 32
    // and miss.
    destinationHit = pixelDistanceSq(destination, pointer, view) <= limit;
    startHit = !followVessel && startKnown && pixelDistanceSq(startPosition, pointer, view) <= limit;
    return destinationHit || startHit;
}

bool DestinationMarker::mouseMove(const GeoPos& pointer, const ChartView&) {
    if (editState == Placing || editState == DraggingDestination)
        setDestination(pointer);
    else if (editState == DraggingStart)
        setStartPosition(pointer);
    return false;
}

bool DestinationMarker::mouseDown(const GeoPos& pointer, const ChartView& view) {
    if (editState != Idle) return false;
    hitTest(pointer, view);
    // The destination is tested first, so it is the one picked up where both points lie under the
    // pointer.
    if (destinationHit) {
        editState = DraggingDestination;
        setDestination(pointer);
        return true;
    }
    if (startHit) {
        editState = DraggingStart;
        setStartPosition(pointer);
        return true;
    }
    return false;
}

bool DestinationMarker::mouseUp(const GeoPos& pointer, const ChartView&) {
    if (editState == Idle) return false;
    // Placing and DraggingDestination share the other branch, since both move the destination.
    if (editState == DraggingStart)
        setStartPosition(pointer);
    else
        setDestination(pointer);
    editState = Idle;
    return true;
}

bool DestinationMarker::stopEditing() {
    if (editState == Idle) return false;
    editState = Idle;
    return true;
}

void DestinationMarker::paint(QPainter& painter, const ChartView& view) {
    if (vessel == nullptr) return;
    const QPoint start = view.geo2Client(followVessel ? vesselPosition : startPosition);
    const QPoint end = view.geo2Client(destination);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    // The range check on number guards the index into the line attributes below. With neither a
    // followed vessel nor a known start, the line would begin at a meaningless point.
    if (settings->getShowDestinationLine(number) && number >= 1 && number <= 4 && (followVessel || startKnown)) {
        const UserLineAttributes& a =
            settings->getOwnShipSettings().destinationlineAttributes[static_cast<std::size_t>(number - 1)];
        // The line's own colour and alpha, width and dash style.
        QPen pen = a.createPen();
        const ColorRGBA& c = a.getColour();
        pen.setColor(QColor(c.red, c.green, c.blue, c.alpha));
        painter.setPen(pen);
        painter.drawLine(start, end);
    }

    if (editState != Idle || destinationHit || startHit) {
        // The red crossed square goes on the point being edited or hit; while a new marker is
        // being placed that is the destination.
        const QPoint mark = (startHit || editState == DraggingStart) ? start : end;
        const QRect square(mark.x() - 5, mark.y() - 5, 10, 10);
        painter.setPen(QPen(QColor(255, 0, 0), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square);
        painter.drawLine(square.topLeft(), square.topLeft() + QPoint(10, 10));
        painter.drawLine(square.topLeft() + QPoint(10, 0), square.topLeft() + QPoint(0, 10));
    }

    // Shifts the picture so that the foot of the pole, not its corner, stands on the destination.
    if (!bitmap.isNull()) painter.drawImage(QPoint(end.x() - 7, end.y() - 30), bitmap);
    painter.restore();
}
