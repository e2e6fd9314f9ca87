/*
 * Holds the state of a moving object and derives from it the direction to draw with, the verdict
 * on a new fix, the trail and the symbol. The direction getters weigh the ages of the stored
 * values against each other. The position filter works on its own buffer and does not move the
 * object; applying an accepted fix is left to the caller. createSymbol calls virtual methods, so
 * it needs a fully constructed object, and until it has run the symbol is null.
 */
#include "Vessel/MovingObject.h"

#include "Exceptions/Logger.h"
#include "KernalSettings/KernalSettings.h"
#include "Vector2D/LatLonText.h"
#include "Vessel/ECDISSymbol.h"
#include "Vessel/FixedOutline.h"
#include "Vessel/MovingObjectSymbol.h"
#include "Vessel/ScalableOutline.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TargetLabel.h"

#include <limits>
#include <string>

namespace {

std::string positionText(const GeoPos& p) { return formatLatLon(p.getLat(), p.getLon(), " ", 8, 'N', 'S', 'E', 'W'); }

} // namespace

MovingObject::MovingObject(int k, const GeoPos& pos, double sog, double cog, double hdg)
    : kind(k), speedOverGround(sog) {
    position.set(pos);
    courseOverGround.set(cog);
    heading.set(hdg);
    trueWindDirection.set(0.0);
    trueWindSpeed.set(0.0);
    relativeWindAngle.set(0.0);
    relativeWindSpeed.set(0.0);
}

// Defined here because the unique_ptr members need the complete symbol and label types, which the
// header only declares.
MovingObject::~MovingObject() = default;

void MovingObject::setHeading(const double& value) { heading.set(value); }

void MovingObject::setTrueWind(const double& direction, const double& speed) {
    trueWindDirection.set(direction);
    trueWindSpeed.set(speed);
}

void MovingObject::setRelativeWind(const double& angle, const double& speed) {
    relativeWindAngle.set(angle);
    relativeWindSpeed.set(speed);
}

void MovingObject::setMeasurement(int number, const double& value) {
    if (number == -1) return;
    measurements[number].set(value);
}

namespace {

// A value never stored counts as older than every stored one.
double ageOrNever(const StampedValue<double>& value) {
    return value.valid ? value.ageSeconds() : std::numeric_limits<double>::infinity();
}

} // namespace

bool MovingObject::isFresh(const StampedValue<double>& value) {
    return ageOrNever(value) <= FreshDirectionSeconds;
}

// With the heading 25 s old and the course 5 s old the course is taken; with 40 and 30 s both are
// stale and the younger course wins.
double MovingObject::getHeadingOrCourse() const {
    if (isFresh(heading)) return heading.value;
    if (isFresh(courseOverGround)) return courseOverGround.value;
    return ageOrNever(heading) <= ageOrNever(courseOverGround) ? heading.value : courseOverGround.value;
}

double MovingObject::getCourseOrHeading() const {
    if (isFresh(courseOverGround)) return courseOverGround.value;
    if (isFresh(heading)) return heading.value;
    // The fallback is the same as in getHeadingOrCourse: once neither is fresh, age alone decides.
    // If neither was ever stored, both ages are infinite and the heading's value is returned.
    return ageOrNever(heading) <= ageOrNever(courseOverGround) ? heading.value : courseOverGround.value;
}

Motion MovingObject::getMotion() const {
    if (!courseOverGround.valid) return {};
    return {true, courseOverGround.value, speedOverGround};
}

namespace {

// Whether the fix lies within the acceptance (metres) of the mean of the
// buffer, which holds the fix itself first.
bool nearBufferMean(const std::deque<GeoPos>& buffer, const GeoPos& fix, double acceptance, Vector3D* meanOut) {
    // A fix alone, or a buffer emptied by a small limit, has nothing to be compared with and
    // passes; meanOut is then left untouched.
    if (buffer.size() <= 1) return true;
    // Averaged in Cartesian coordinates, as longitudes would jump at the 180 degree meridian: 179
    // and -179 would average to 0.
    double x = 0.0, y = 0.0, z = 0.0;
    for (const GeoPos& p : buffer) {
        const Vector3D& c = p.getCartesian();
        x += c.getX();
        y += c.getY();
        z += c.getZ();
    }
    const double n = static_cast<double>(buffer.size());
    const Vector3D mean(x / n, y / n, z / n);
    if (meanOut != nullptr) *meanOut = mean;
    const Vector3D& f = fix.getCartesian();
    const double dx = mean.getX() - f.getX();
    const double dy = mean.getY() - f.getY();
    const double dz = mean.getZ() - f.getZ();
    return dx * dx + dy * dy + dz * dz < acceptance * acceptance;
}

// The buffer as filterPosition leaves it with the fix taken in.
void takeIntoBuffer(std::deque<GeoPos>& buffer, const GeoPos& fix, std::size_t limit) {
    // The loop stops below the limit, so a limit of 10 keeps 9 fixes. With a limit of 2 only the
    // new fix remains and with 1 or 0 none, so such limits reject nothing.
    buffer.push_front(fix);
    while (!buffer.empty() && buffer.size() >= limit) buffer.pop_back();
}

} // namespace

bool MovingObject::filterPosition(const GeoPos& fix) {
    KernalSettings* kernal = KernalSettings::getInstance();
    // The buffer size lives in "position filter distance", the distance in
    // "position filter buf sz".
    const int capacity = kernal->getPositionFilterDistance();
    const double acceptance = kernal->getPositionFilterBufSz();
    const std::size_t limit = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;

    if (capacity != filterCapacity) {
        while (filterBuffer.size() > limit) filterBuffer.pop_back();
        filterCapacity = capacity;
    }
    // The fix is part of the mean it is tested against. With 9 fixes kept and a jump of 900 m, the
    // first is 800 m from the mean; at an acceptance of 500 m the fifth at the new place is the
    // first to pass, at 400 m.
    takeIntoBuffer(filterBuffer, fix, limit);
    Vector3D mean;
    if (nearBufferMean(filterBuffer, fix, acceptance, &mean)) return true;

    ZELVO_LOG("MovingObject::filterPosition", "position filter does not accept this position: " + positionText(fix));
    ZELVO_LOG("MovingObject::filterPosition", "the average of last positions is: " + positionText(GeoPos(mean)));
    ZELVO_LOG("MovingObject::filterPosition",
              "number of positions averaged: " + std::to_string(filterBuffer.size()));
    return false;
}

bool MovingObject::filterWouldAccept(const GeoPos& fix) const {
    const KernalSettings* kernal = KernalSettings::getInstance();
    const int capacity = kernal->getPositionFilterDistance();
    const std::size_t limit = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    // Works on a copy, trimmed as filterPosition would do after a change of capacity, so that both
    // give the same answer.
    std::deque<GeoPos> buffer = filterBuffer;
    while (buffer.size() > limit) buffer.pop_back();
    takeIntoBuffer(buffer, fix, limit);
    return nearBufferMean(buffer, fix, kernal->getPositionFilterBufSz(), nullptr);
}

void MovingObject::clearPositionFilter() { filterBuffer.clear(); }

void MovingObject::addPastHistoryPoint() {
    if (!hasPlace()) return;
    const int count = StaticMovingObjectSettings::getInstance()->getPastHistoryIntervalCount();
    // Trimming comes before the new point is added, so with a count of 5 the trail can hold 6
    // points afterwards. A count of 0 or less leaves it untrimmed.
    if (count > 0)
        while (pastHistory.size() > static_cast<std::size_t>(count)) pastHistory.pop_back();
    pastHistory.push_front(position.value);
}

void MovingObject::setTrackLineSettings(const TrackLineSettings& settings) {
    trackLineSettings.setLineAttributes(settings.getLineAttributes());
    trackLineSettings.setSeconds(settings.getSeconds());
    trackLineSettings.setFathoms(settings.getFathoms());
}

void MovingObject::createSymbol(const MovingObjectSettings& settings) {
    TargetPresentation info;
    const bool isTarget = getTargetPresentation(info);
    const int size = settings.minimumPixelSize;
    // An aid to navigation gets the ECDIS symbol whatever the settings ask for.
    const bool ecdis = settings.symbolType == MovingObjectSettings::SymbolECDIS || (isTarget && info.aisStationType == 4);

    if (ecdis) {
        int symbolKind = -1;
        if (isTarget)
            symbolKind = ECDISSymbol::Target;
        else if (kind == KindOwnVessel)
            symbolKind = ECDISSymbol::OwnShip;
        // Nothing else has an ECDIS symbol: the old one stays.
        if (symbolKind < 0) return;
        symbol = std::make_unique<ECDISSymbol>(this, settings, symbolKind, size);
        return;
    }

    Polygon2D outline = getSymbolOutline();
    outline.transform(Matrix3x3(size, size));
    if (settings.symbolType == MovingObjectSettings::SymbolScalableOutline) {
        Polygon2D hull = getHullOutline();
        hull.scaleToUnitBox();
        hull.transform(Matrix3x3(settings.length, settings.width));
        // The shift comes after the stretch, so the offsets count in the unit of length and width:
        // with an offset of 10, the hull point at 10 becomes the origin.
        hull.transform(Matrix3x3::translation(-settings.gpsXOffset, -settings.gpsYOffset));
        symbol = std::make_unique<ScalableOutline>(this, settings, hull, outline, size);
    } else {
        symbol = std::make_unique<FixedOutline>(this, settings, outline);
    }
}

bool MovingObject::getTargetPresentation(TargetPresentation&) const { return false; }

std::vector<QPointF> MovingObject::getTargetSymbolPolygon(int, const QPoint&, double, double) const { return {}; }

QImage MovingObject::getTargetSymbolBitmap() const { return {}; }
