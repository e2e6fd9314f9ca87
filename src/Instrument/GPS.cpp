/*
 * Turns GLL, GGA, RMC and VTG sentences into a WGS 84 position, a speed and a course for the
 * observers, and can reckon the position onward between fixes. handleSentence chooses the parser;
 * positions pass through setFix, which converts the datum and stamps the time, and speeds through
 * takeSpeedAndCourse or takeSpeed. The source of the course is remembered, so a sentence without
 * one withdraws only a course of its own kind. deadReckoningStep has to be called repeatedly to
 * move the position.
 */
#include "Instrument/GPS.h"

#include "ComPort/PortClock.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Utility/StringUtility.h"
#include "Vector2D/NavigationMath.h"
#include "platform/Clock.h"

#include <cmath>

using zelvo::platform::clockMs;

namespace {

// Field index of the latitude, the number of fields each sentence needs and
// the field of the fix's UTC time.
struct PositionLayout {
    // The longitude lies two fields after the latitude, and each is followed by its hemisphere
    // letter.
    std::size_t latitude;
    std::size_t needs;
    std::size_t time;
};
// The needed fields reach at least to the longitude's letter: GLL has it at index 4 and so needs
// 5. RMC needs 8 to include the speed at index 7. The time of a GLL lies beyond its needed fields
// and may be missing.
constexpr PositionLayout GLL {1, 5, 5};
constexpr PositionLayout GGA {2, 6, 1};
constexpr PositionLayout RMC {3, 8, 1};

bool firstCharIs(const std::vector<std::string>& fields, std::size_t index, char c) {
    const std::string_view field = nmeaField(fields, index);
    // An empty field never matches, so a sentence that leaves out its mode indicator is not
    // refused for that.
    return !field.empty() && field[0] == c;
}

// Whether the receiver itself says that the fix is not to be used.
bool fixMarkedInvalid(const std::vector<std::string>& fields, int posType) {
    switch (posType) {
    case GPS::PosTypeGLL: // status (6): V void; mode indicator (7): N not valid
        return firstCharIs(fields, 6, 'V') || firstCharIs(fields, 7, 'N');
    case GPS::PosTypeGGA: { // quality (6): 0 no fix
        double quality = 0.0;
        // Only a readable 0 marks the fix invalid; an empty quality field does not.
        return nmeaFieldToDouble(fields, 6, quality) && quality == 0.0;
    }
    case GPS::PosTypeRMC: // status (2): V void; mode indicator (12): N not valid
        return firstCharIs(fields, 2, 'V') || firstCharIs(fields, 12, 'N');
    default: return false;
    }
}

bool containsEither(const std::string& text, char a, char b) {
    return text.find(a) != std::string::npos || text.find(b) != std::string::npos;
}

} // namespace

std::string GPS::createGpsRegId(const int& gpsNo) {
    switch (gpsNo) {
    case 0: return instrumentRegistryKey("Primary GPS");
    case 1: return instrumentRegistryKey("Secondary GPS");
    default: return instrumentRegistryKey("Unknown GPS");
    }
}

GPS::GPS(const int& gpsNo)
    : Instrument(createGpsRegId(gpsNo)),
      gpsNo(gpsNo),
      saveTimer(millisecondClockCounter()),
      position(56.7, 8.22),
      deadReckoningTick(clockMs()),
      datum(defaultWGS84Datum()) {
    double lat = 0.0;
    double lon = 0.0;
    // Both values or neither: a stored latitude with the default longitude would be a place the
    // ship never was.
    if (readRegistryDouble(regID, "lat", lat) && readRegistryDouble(regID, "lon", lon)) {
        position.setLat(lat);
        position.setLon(lon);
    }
    int type = PosTypeGLL;
    readRegistryInt(regID, "pos type", type);
    posType = (type == PosTypeGGA || type == PosTypeRMC || type == PosTypeDeadReckoning) ? type : PosTypeGLL;

    std::string description;
    readRegistryString(regID, "datum", description);
    DatumsManager::getInstance();
    // Goes through setDatum rather than a plain assignment, because the transformation and
    // datumIsWGS84 have to be set along with the datum.
    setDatum(DatumsManager::findDatumByDescription(description));
}

GPS::~GPS() {
    savePosition();
    observers.clear();
}

std::string GPS::keyName() const { return substringAfterLast(regID, '\\'); }

void GPS::savePosition() {
    // The position is already in WGS 84, so the constructor can restore it without a
    // transformation, whatever datum is chosen.
    writeRegistryDouble(regID, "lat", position.getLat());
    writeRegistryDouble(regID, "lon", position.getLon());
}

void GPS::setPosType(int type) {
    posType = type;
    writeRegistryInt(regID, "pos type", type);
}

// Affects later fixes only; the position held now is not converted again.
void GPS::setDatum(const Datum& newDatum) {
    datum = newDatum;
    const Datum wgs84 = defaultWGS84Datum();
    toWGS84.setByNames(datum.name, datum.ellipsoid, datum.region, wgs84.name, wgs84.ellipsoid, wgs84.region);
    datumIsWGS84 = datum.getDescription() == wgs84.getDescription();
    writeRegistryString(regID, "datum", datum.getDescription());
}

void GPS::setPosition(const GeoPos& positionInGpsDatum) { setFix(positionInGpsDatum, std::nullopt); }

void GPS::setFix(const GeoPos& positionInGpsDatum, const std::optional<double>& utcSecondsOfDay) {
    position = datumIsWGS84 ? positionInGpsDatum : toWGS84.transform(positionInGpsDatum);
    const long now = clockMs();
    // The stamps are set before the observers are told, so one that asks for the position status
    // in its call gets the age of this fix. Reckoning also starts anew from here.
    positionTick = now;
    positionSet = true;
    deadReckoningTick = now;
    observers.forEach([this, &utcSecondsOfDay](GPSObserver& o) { o.newFix(position, utcSecondsOfDay); });
    // Limits how often a stream of fixes writes to the registry; the destructor saves the last
    // position.
    if (saveTimer.elapsedSeconds() > SaveIntervalSeconds) {
        savePosition();
        saveTimer.restart();
    }
}

void GPS::setPositionLatLon(const double& lat, const double& lon) { setPosition(GeoPos(lat, lon)); }

void GPS::setSpeedAndCourse(const double& newSpeed, const double& newCourse) {
    takeSpeedAndCourse(newSpeed, newCourse, CourseSource::Hand);
}

void GPS::takeSpeedAndCourse(double newSpeed, double newCourse, CourseSource source) {
    speed = newSpeed;
    course = newCourse;
    courseSource = source;
    courseTick = speedTick = clockMs();
    observers.forEach([this](GPSObserver& o) { o.newSpeedAndCourse(speed, course); });
}

void GPS::takeSpeed(double newSpeed, CourseSource from) {
    speed = newSpeed;
    speedTick = clockMs();
    // An RMC without a course withdraws a course that came from RMC, but leaves one from VTG in
    // force, and the other way round.
    if (courseSource == from) courseSource = CourseSource::None;
    const bool courseKnown = hasCourse();
    observers.forEach([this, courseKnown](GPSObserver& o) { o.newSpeed(speed, courseKnown); });
}

bool GPS::deadReckoningStep() {
    if (posType != PosTypeDeadReckoning) return false;
    const double seconds = static_cast<double>(clockMs() - deadReckoningTick) * 0.001;
    // The tick stays untouched here, so short steps add up until a full second has passed.
    if (seconds < 1.0) return false;
    // Moved on even when no course is known; otherwise the time without one would become a single
    // leap once a course arrives.
    deadReckoningTick = clockMs();
    if (!hasCourse()) return false;
    // Knots times hours gives nautical miles: 2 s at 9 knots is 0.005. Observers get newPosition
    // rather than newFix, and positionTick is not stamped, so a reckoned place does not make the
    // position input look fresh.
    position = position.greatCircleDestination(course, seconds * (1.0 / 3600.0) * speed);
    observers.forEach([this](GPSObserver& o) { o.newPosition(position); });
    return true;
}

int GPS::getPositionStatus() {
    positionStatus = rateInputAge(positionTick, NoneAge, OldAge);
    return positionStatus;
}

std::optional<double> GPS::readUtcTimeOfDay(const std::string& field) {
    // hh, mm, ss as two digits each, then an optional fraction; a sentence
    // without a checksum keeps its carriage return in its last field.
    const std::string text = !field.empty() && field.back() == '\r' ? field.substr(0, field.size() - 1) : field;
    if (text.size() < 6) return std::nullopt;
    for (std::size_t i = 0; i < 6; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int hours = two(0), minutes = two(2), seconds = two(4);
    // Second 60 is let through for a leap second.
    if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    double fraction = 0.0;
    if (text.size() > 6 && (text[6] != '.' || !stringToDouble("0" + text.substr(6), fraction))) return std::nullopt;
    // "123519.25" gives 43200 + 2100 + 19 + 0.25 = 45319.25.
    return hours * 3600.0 + minutes * 60.0 + seconds + fraction;
}

int GPS::getCourseSpeedStatus() {
    const int speedStatus = rateInputAge(speedTick, NoneAge, OldAge);
    const int courseStatus = hasCourse() ? rateInputAge(courseTick, NoneAge, OldAge) : InputStatusNone;
    // Any mixture of the two ratings reads as old. A vessel at rest with a fresh speed but no
    // course therefore gets old, which raises no alarm.
    if (speedStatus == InputStatusNone && courseStatus == InputStatusNone)
        courseSpeedStatus = InputStatusNone;
    else if (speedStatus == InputStatusOk && courseStatus == InputStatusOk)
        courseSpeedStatus = InputStatusOk;
    else
        courseSpeedStatus = InputStatusOld;
    // The alarm is raised and removed only in this call, so it follows the input only as often as
    // the status is asked for. The receiver's number keeps the alarms of two receivers apart.
    KernalSettings* settings = KernalSettings::getInstance();
    if (courseSpeedStatus == InputStatusNone)
        settings->addAlarm(
            AlarmEntry(AlarmKindGpsCourseSpeedInput, gpsNo, keyName() + ": no course / speed input"));
    else
        settings->removeAlarm(AlarmKindGpsCourseSpeedInput, gpsNo);
    return courseSpeedStatus;
}

void GPS::attachObserver(GPSObserver* observer) {
    if (!observers.canAttach(observer)) return;
    observer->newPosition(position);
    // Without a course the observer gets the speed alone, so that it does not take a leftover
    // course for a current one.
    if (hasCourse())
        observer->newSpeedAndCourse(speed, course);
    else
        observer->newSpeed(speed, false);
    observers.append(observer);
}

void GPS::detachObserver(GPSObserver* observer) { observers.detach(observer); }

void GPS::handleSentence(const std::vector<std::string>& fields) {
    if (fields.empty()) return;
    const std::string& address = fields[0];
    if (posType == PosTypeGLL && endsWith(address, "GLL")) {
        parsePosition(fields, GLL.latitude, GLL.needs, GLL.time);
    } else if (posType == PosTypeGGA && endsWith(address, "GGA")) {
        parsePosition(fields, GGA.latitude, GGA.needs, GGA.time);
    } else if (posType == PosTypeRMC && endsWith(address, "RMC")) {
        parsePosition(fields, RMC.latitude, RMC.needs, RMC.time);
    } else if (endsWith(address, "VTG")) {
        parseVTG(fields);
    }
}

void GPS::parsePosition(const std::vector<std::string>& fields, std::size_t latIndex, std::size_t fieldsNeeded,
                        std::size_t timeIndex) {
    if (fields.size() < fieldsNeeded) return;
    if (fixMarkedInvalid(fields, posType)) return;

    double lat = 0.0;
    double lon = 0.0;
    if (!nmeaFieldToDouble(fields, latIndex, lat) || !nmeaFieldToDouble(fields, latIndex + 2, lon)) return;
    // The field holds degrees and minutes run together: 5642.00 becomes 56.42, read as 56 degrees
    // 42 minutes, which is 56.7 degrees. The range tests come before the hemisphere letter sets
    // the sign.
    lat = degreesMinutesToDegrees(lat * 0.01);
    if (std::fabs(lat) >= 90.0) return;
    lon = degreesMinutesToDegrees(lon * 0.01);
    if (std::fabs(lon) > 180.0) return;
    if (containsEither(fields[latIndex + 1], 'S', 's')) lat = -lat;
    if (containsEither(fields[latIndex + 3], 'W', 'w')) lon = -lon;

    // An unreadable time does not cost the fix; it goes on without one.
    setFix(GeoPos(lat, lon), readUtcTimeOfDay(std::string(nmeaField(fields, timeIndex))));

    // The latitude index tells the sentences apart, as only the RMC layout has 3. A new layout
    // with the same index would be taken for RMC here.
    if (latIndex == RMC.latitude) {
        double rmcSpeed = 0.0;
        double rmcCourse = 0.0;
        // Receivers leave the course empty while the vessel is at rest: the speed
        // still counts.
        if (!nmeaFieldToDouble(fields, 7, rmcSpeed)) return;
        if (nmeaFieldToDouble(fields, 8, rmcCourse))
            takeSpeedAndCourse(rmcSpeed, rmcCourse, CourseSource::RMC);
        else
            takeSpeed(rmcSpeed, CourseSource::RMC);
    }
}

void GPS::parseVTG(const std::vector<std::string>& fields) {
    // Mode indicator (9): N, the receiver has no valid data.
    if (firstCharIs(fields, 9, 'N')) return;
    double newSpeed = 0.0;
    // Knots come first; km/h serve only when the knots cannot be read, so 18.52 km/h becomes 10
    // knots.
    if (!nmeaFieldToDouble(fields, 5, newSpeed)) {
        if (!nmeaFieldToDouble(fields, 7, newSpeed)) return; // no speed: nothing arrived
        newSpeed *= KilometresPerHourToKnots;
    }
    // Only the true course is the course over ground; the magnetic one would be
    // off by the variation.
    double newCourse = 0.0;
    if (nmeaFieldToDouble(fields, 1, newCourse))
        takeSpeedAndCourse(newSpeed, newCourse, CourseSource::VTG);
    else
        takeSpeed(newSpeed, CourseSource::VTG);
}
