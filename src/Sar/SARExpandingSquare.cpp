/*
 * Lays out an outward-growing square search track from four values (datum, spacing, loops,
 * approach course) and lets the mouse change all but the loops. Track and handles are derived
 * together in computeLegs, and whatever changes a value clears legsValid so that the next
 * ensureLegs derives them again. Editing runs in a fixed order: mouseMovingAt picks the handle,
 * leftMouseButtonDraggedFrom starts the drag, leftMouseButtonDraggingAt applies positions and
 * leftMouseButtonDraggedTo ends it. The values are read from the registry on request and written
 * back on destruction.
 */
#include "Sar/SARExpandingSquare.h"

#include "FastPlot/PlotView.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Utility/NumericHelpers.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

const double kSqrt2 = std::sqrt(2.0);

// Compares in window pixels, so the catch area stays about 10 pixels at every chart scale: offsets
// 10,0 and 8,6 are near (100), 8,7 is not (113).
bool near(const PlotView& window, const GeoPos& a, const GeoPos& b) {
    const QPoint pa = window.geo2Client(a);
    const QPoint pb = window.geo2Client(b);
    return isPointOfInterestNearCursor(pa.x(), pa.y(), pb.x(), pb.y());
}

} // namespace

// At least one loop is needed because dragging a compass handle divides by loops.
SARExpandingSquare::SARExpandingSquare(const GeoPos& datum, double trackSpacing, std::uint32_t loops,
                                       double approachCourse)
    : SARPattern(0), datum(datum), trackSpacing(trackSpacing), loops(loops == 0 ? 1 : loops),
      approachCourse(approachCourse) {}

SARExpandingSquare::~SARExpandingSquare() { writeToRegistry(); }

void SARExpandingSquare::computeLegs() {
    const double s = trackSpacing;
    const double c = approachCourse;
    legs.clear();
    legs.push_back(datum);
    legs.push_back(datum.greatCircleDestination(c, s));
    const double d = s * kSqrt2;
    // Corners lie on the diagonals at k * s * sqrt(2), which is k * s ahead or behind and k * s to
    // the side. The fourth corner is pushed one more s along the course, so that the next loop
    // starts level with its own first corner. With course 0 and s = 1, loop 1 gives (east, north)
    // 1,1; 1,-1; -1,-1; -1,2 and loop 2 goes on to 2,2.
    for (std::uint32_t k = 1; k <= loops; ++k) {
        const double r = d * k;
        legs.push_back(datum.greatCircleDestination(c + 45.0, r));
        legs.push_back(datum.greatCircleDestination(c + 135.0, r));
        legs.push_back(datum.greatCircleDestination(c + 225.0, r));
        legs.push_back(datum.greatCircleDestination(c + 315.0, r).greatCircleDestination(c, s));
    }
    const double extent = d * loops;
    northHandle = datum.greatCircleDestination(0.0, extent);
    southHandle = datum.greatCircleDestination(180.0, extent);
    eastHandle = datum.greatCircleDestination(90.0, extent);
    westHandle = datum.greatCircleDestination(270.0, extent);
    // A third further out than the compass handles, so that it does not coincide with one of them
    // on a course such as 0 or 90, where findHandle would prefer the compass handle.
    approachHandle = datum.greatCircleDestination(c, extent * 1.3333);
}

void SARExpandingSquare::paintEditHandles(QPainter& painter, const PlotView& view) {
    if (!beingEdited) return;
    ensureLegs();
    QPen pen(QColor(255, 0, 0, 200), 1);
    pen.setStyle(Qt::DashLine);
    const QBrush brush(QColor(255, 0, 0, 255));
    painter.save();

    const QPoint compass[] = {view.geo2Client(northHandle), view.geo2Client(southHandle), view.geo2Client(eastHandle),
                              view.geo2Client(westHandle)};
    // The box is taken from the pixel extremes, whichever handle happens to be leftmost or topmost
    // in the view.
    int left = compass[0].x(), right = left, top = compass[0].y(), bottom = top;
    for (const QPoint& p : compass) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(left, top, right, top);
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(right, bottom, left, bottom);
    painter.drawLine(left, bottom, left, top);
    for (const QPoint& p : compass) painter.fillRect(p.x() - 5, p.y() - 5, 10, 10, brush);

    const QPoint centre = view.geo2Client(datum);
    const QPoint approach = view.geo2Client(approachHandle);
    painter.drawLine(centre, approach);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawEllipse(QPointF(approach), 5.0, 5.0);
    painter.fillRect(centre.x() - 5, centre.y() - 5, 10, 10, brush);
    painter.restore();
}

void SARExpandingSquare::writeToRegistry() const {
    writeRegistryDouble(registryKey, "lat", datum.getLat());
    writeRegistryDouble(registryKey, "lon", datum.getLon());
    writeRegistryDouble(registryKey, "track spacing", trackSpacing);
    writeRegistryDouble(registryKey, "approach course", approachCourse);
    writeRegistryInt(registryKey, "loops", static_cast<int>(loops));
}

void SARExpandingSquare::readFromRegistry() {
    double lat = 0.0;
    double lon = 0.0;
    // The datum changes only when both coordinates could be read, so it never mixes a stored and a
    // present one.
    if (readRegistryDouble(registryKey, "lat", lat) && readRegistryDouble(registryKey, "lon", lon)) datum = GeoPos(lat, lon);
    readRegistryDouble(registryKey, "track spacing", trackSpacing);
    readRegistryDouble(registryKey, "approach course", approachCourse);
    DWORD stored = loops;
    if (readRegistryDword(registryKey, "loops", stored)) loops = stored;
    if (trackSpacing > 100.0) trackSpacing = 100.0;
    approachCourse = positiveModulo(approachCourse, 360.0);
    // A negative stored value reads as a large unsigned one.
    if (loops == 0) loops = 1;
    // A stored -1 arrives as 4294967295 and ends here as 20.
    if (loops > 20) loops = 20;
    legsValid = false;
}

int SARExpandingSquare::getCursorId() const {
    // The state is tested first because handle keeps its last value after the pointer has left it.
    if (editState == EditHandleUnderPointer || editState == EditDragging) {
        switch (handle) {
        case HandleDatum: return CursorDatum;
        case HandleNorthSouth: return CursorNorthSouth;
        case HandleEastWest: return CursorEastWest;
        case HandleApproach: return CursorApproach;
        default: break;
        }
    }
    switch (KernalSettings::getInstance()->getMapCursorType()) {
    case 0: return CursorMapType0;
    case 1: return CursorMapType1;
    default: return CursorMapOther;
    }
}

int SARExpandingSquare::findHandle(const GeoPos& position, const PlotView& window) {
    ensureLegs();
    if (near(window, position, datum)) return HandleDatum;
    if (near(window, position, northHandle) || near(window, position, southHandle)) return HandleNorthSouth;
    if (near(window, position, eastHandle) || near(window, position, westHandle)) return HandleEastWest;
    if (near(window, position, approachHandle)) return HandleApproach;
    return HandleNone;
}

bool SARExpandingSquare::mouseMovingAt(const GeoPos& position, const PlotView* window) {
    // During a drag the handle stays the one picked at the start, even when the pointer passes
    // over another.
    if (!beingEdited || !window || editState == EditDragging) return false;
    const int found = findHandle(position, *window);
    if (found == HandleNone) {
        editState = EditIdle;
        return false;
    }
    editState = EditHandleUnderPointer;
    handle = found;
    return true;
}

// The position is not used: the handle is the one the preceding mouseMovingAt found.
bool SARExpandingSquare::leftMouseButtonDraggedFrom(const GeoPos&, const PlotView* window) {
    if (!beingEdited || !window) return false;
    if (editState == EditHandleUnderPointer && handle != HandleNone) {
        editState = EditDragging;
        return true;
    }
    editState = EditIdle;
    return false;
}

bool SARExpandingSquare::leftMouseButtonDraggingAt(const GeoPos& position, const PlotView* window) {
    if (!beingEdited || !window || editState != EditDragging) return false;
    double course = 0.0;
    double distance = 0.0;
    switch (handle) {
    case HandleDatum:
        datum = position;
        break;
    case HandleNorthSouth:
    case HandleEastWest:
        datum.greatCircleCourseDistanceTo(position, course, distance);
        // Inverse of the extent in computeLegs; the course is ignored, so only the distance from
        // the datum counts. With 2 loops, a handle dragged to 5.66 miles gives a spacing of about
        // 2.
        trackSpacing = distance / kSqrt2 / loops;
        break;
    case HandleApproach:
        datum.greatCircleCourseDistanceTo(position, course, distance);
        approachCourse = course;
        break;
    default:
        return false;
    }
    legsValid = false;
    return true;
}

bool SARExpandingSquare::leftMouseButtonDraggedTo(const GeoPos& position, const PlotView* window) {
    // The final position has to be applied before the state is cleared, since
    // leftMouseButtonDraggingAt ignores calls outside a drag.
    const bool used = leftMouseButtonDraggingAt(position, window);
    editState = EditIdle;
    handle = HandleNone;
    return used;
}
