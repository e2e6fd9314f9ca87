/*
 * Measures between two geographic positions that the user places and drags on a chart window.
 * Mouse calls drive a state machine; whenever an end moves, the ruler is marked dirty,
 * recalculated once and reported to the observers. Painting uses the line left by the last
 * recalculation. Pixels are turned into positions, and back, by the window, so most mouse handling
 * depends on having one.
 */
#include "MDIChildWnd/RubberRuler.h"

#include "FastPlot/FastLine.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/MCWLayers.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/NavigationMath.h"

#include <QPainter>

#include <algorithm>

namespace {

// An end is near within 5 pixels (squared distance up to 25).
constexpr int NearDistanceSq = 25;
// A grabbed end follows the pointer from 10 pixels off the press point on.
constexpr int DragThresholdSq = 100;

} // namespace

// The mode is read through modeSetting(), which needs index; this works because index is declared
// before greatCircle.
RubberRuler::RubberRuler(MCW* w, int rulerIndex) : index(rulerIndex), window(w), greatCircle(modeSetting()) {
    if (window != nullptr) window->attachRubberRuler(this);
}

RubberRuler::~RubberRuler() {
    if (window != nullptr) window->detachRubberRuler(this);
    for (RubberRulerObserver* observer : observers) observer->setRubberRuler(nullptr);
}

bool RubberRuler::modeSetting() const {
    const KernalSettings* settings = KernalSettings::getInstance();
    return index == 0 ? settings->getRubberRuler1GCMode() : settings->getRubberRuler2GCMode();
}

// Attaching twice adds no second entry but sends the current values again.
void RubberRuler::attachObserver(RubberRulerObserver* observer) {
    if (std::ranges::find(observers, observer) == observers.end()) observers.push_back(observer);
    // The values as they stand, not recalculated.
    observer->newStartPoint(start);
    observer->newEndPoint(end);
    observer->newDistanceAndBearing(bearing, distance);
}

void RubberRuler::detachObserver(RubberRulerObserver* observer) { std::erase(observers, observer); }

// The ends are geographic, so they carry over to the new window without a recalculation.
void RubberRuler::setMCW(MCW* newWindow) {
    if (window != nullptr) window->detachRubberRuler(this);
    window = newWindow;
    if (window != nullptr) window->attachRubberRuler(this);
}

// Does nothing unless changed() marked the ruler dirty, so repeated calls are cheap. Before the
// first change there is no line at all.
void RubberRuler::recalculate() {
    if (!dirty) return;
    dirty = false;
    line = std::make_unique<FastLine>();
    if (greatCircle) {
        start.greatCircleCourseDistanceTo(end, bearing, distance);
        // The great circle is drawn through a row of waypoints, the rhumb line from its two ends
        // alone.
        line->appendPositions(greatCircleWaypoints(start, end, 0.1, 0.1));
    } else {
        start.rhumbCourseDistanceTo(end, bearing, distance);
        line->appendPoint(start);
        line->appendPoint(end);
    }
    // Brings the bearing into [0, 360): -90 becomes 270.
    bearing = positiveModulo(bearing, 360.0);
}

void RubberRuler::notifyObservers() {
    recalculate();
    // An observer may detach itself while it is told.
    const std::vector<RubberRulerObserver*> told = observers;
    // Removals from observers do not disturb this loop over the copy. An observer attached
    // meanwhile is not in it, but attachObserver has already given it the values.
    for (RubberRulerObserver* observer : told) {
        observer->newStartPoint(start);
        observer->newEndPoint(end);
        observer->newDistanceAndBearing(bearing, distance);
    }
}

void RubberRuler::changed() {
    dirty = true;
    notifyObservers();
}

// The bearing has to be worked out anew: 90 becomes 270 along a rhumb line, but a great circle has
// no such fixed relation.
void RubberRuler::swapPoints() {
    std::swap(start, end);
    changed();
}

GeoPos RubberRuler::toGeo(const QPoint& point) const { return window != nullptr ? window->client2Geo(point) : GeoPos(); }

// Uses window unchecked, so callers must have ruled out null first. An offset of 3 and 4 pixels
// gives 25 and is near; 4 and 4 gives 32 and is not.
bool RubberRuler::isNear(const QPoint& point, const GeoPos& position) const {
    return pixelDistanceSq(point, window->geo2Client(position)) <= NearDistanceSq;
}

bool RubberRuler::isNearEndPoint(const GeoPos& position) {
    // Reset first, so that a ruler that is not complete also loses its end marks.
    hover = false;
    if (state != Complete || window == nullptr) return false;
    const QPoint p = window->geo2Client(position);
    hover = isNear(p, end) || isNear(p, start);
    return hover;
}

// Returns true only for a drag; while the ruler is still being placed it follows the pointer but
// returns false.
bool RubberRuler::mouseMove(const QPoint& point) {
    switch (state) {
    case NotPlaced:
        start = end = toGeo(point);
        changed();
        return false;
    case StartPlaced:
        end = toGeo(point);
        changed();
        return false;
    case StartGrabbed:
    case EndGrabbed:
        // The grabbed end stays until the pointer is well away from the press.
        if (pixelDistanceSq(point, pressPoint) < DragThresholdSq) return false;
        // Only the state changes here; the end follows from the next move on. An offset of 6 and 8
        // pixels gives 100 and starts the drag, 7 and 7 gives 98 and does not.
        state = state == StartGrabbed ? DraggingStart : DraggingEnd;
        return true;
    case DraggingStart:
        start = toGeo(point);
        changed();
        return true;
    case DraggingEnd:
        end = toGeo(point);
        changed();
        return true;
    default:
        return false;
    }
}

// Takes a press only near an end of a complete ruler. Placing happens on the release, so an
// unplaced ruler returns false here.
bool RubberRuler::leftButtonDown(const QPoint& point) {
    pressPoint = point;
    if (state != Complete || window == nullptr) return false;
    // The end is tried first, so a short ruler is lengthened by its end.
    if (isNear(point, end)) {
        end = toGeo(point);
        state = EndGrabbed;
    } else if (isNear(point, start)) {
        start = toGeo(point);
        state = StartGrabbed;
    } else {
        return false;
    }
    changed();
    return true;
}

bool RubberRuler::leftButtonUp(const QPoint& point) {
    switch (state) {
    case NotPlaced:
        start = end = toGeo(point);
        state = StartPlaced;
        break;
    case StartPlaced:
    case DraggingEnd:
        end = toGeo(point);
        state = Complete;
        break;
    case DraggingStart:
        start = toGeo(point);
        state = Complete;
        break;
    default:
        // A grab without a drag: the end already jumped to the press point.
        state = Complete;
        // No changed() is needed, as leftButtonDown already reported the jump.
        return false;
    }
    changed();
    return true;
}

// Acts as a release at the end that is being moved. An unplaced ruler therefore only gets its
// start fixed and needs a second call to become complete. The position passes through whole pixels
// and may shift slightly.
bool RubberRuler::complete() {
    if (window == nullptr) return false;
    switch (state) {
    case NotPlaced:
    case DraggingStart: return leftButtonUp(window->geo2Client(start));
    case StartPlaced:
    case DraggingEnd: return leftButtonUp(window->geo2Client(end));
    default: state = Complete; return false;
    }
}

void RubberRuler::paint(QPainter& painter) {
    if (window == nullptr) return;
    // A change of the setting shows at the next paint.
    if (const bool setting = modeSetting(); setting != greatCircle) {
        // The new mode must be set before changed(), which recalculates with it and tells the
        // observers from within the paint.
        greatCircle = setting;
        changed();
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const PresLib* library = window->getPresLib();
    if (line && library != nullptr) {
        const KernalSettings* settings = KernalSettings::getInstance();
        const QPen pen =
            (index == 0 ? settings->getRubberRuler1LineType() : settings->getRubberRuler2LineType()).createPen();
        // Drawn as a user line of kind line: only while user lines are shown.
        line->setId(0);
        line->paintWithPen(painter, *library, pen, false, false);
    }
    // The flag comes from the last isNearEndPoint call; both ends are marked, whichever one was
    // near.
    if (hover) {
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        painter.setBrush(Qt::NoBrush);
        paintCornerMark(painter, window->geo2Client(start));
        paintCornerMark(painter, window->geo2Client(end));
    }
}
