/*
 * Turns sentences of the one chosen type into a true heading. handleSentence passes a matching
 * sentence to one of two parsers, and both end in setHeading, which stamps the heading, wraps it
 * and calls the observers before it returns. getInputStatus later rates that stamp. The heading
 * the constructor reads from the registry gets no stamp, so it counts as missing until a sentence
 * or a caller sets a new one.
 */
#include "Instrument/Gyro.h"

#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"

#include <cmath>

namespace {

// An angle of field index with its E/W letter in the field after it, east
// positive; false when either is missing or not readable.
bool readEastWest(const std::vector<std::string>& fields, std::size_t index, double& angle) {
    // The letter alone decides the sign: 3.0 and -3.0 with W both give -3.0. On false, angle keeps
    // what the caller put there.
    double value = 0.0;
    if (!nmeaFieldToDouble(fields, index, value)) return false;
    const std::string_view letter = nmeaField(fields, index + 1);
    if (letter.empty()) return false;
    if (letter[0] == 'E' || letter[0] == 'e')
        angle = std::fabs(value);
    else if (letter[0] == 'W' || letter[0] == 'w')
        angle = -std::fabs(value);
    else
        return false;
    return true;
}

} // namespace

Gyro::Gyro() : Instrument(instrumentRegistryKey("Gyro")) {
    readRegistryDouble(regID, "heading", heading);
    int type = HeadingTypeHDT;
    readRegistryInt(regID, "heading type", type);
    headingType = (type == HeadingTypeVHW || type == HeadingTypeHDG) ? type : HeadingTypeHDT;
}

Gyro::~Gyro() {
    writeRegistryDouble(regID, "heading", heading);
    observers.clear();
}

void Gyro::setHeadingType(int type) {
    headingType = type;
    writeRegistryInt(regID, "heading type", type);
}

void Gyro::setHeading(const double& value) {
    headingTick = zelvo::platform::clockMs();
    heading = positiveModulo(value, 360.0);
    // Adding 360 to a tiny negative such as -1e-20 rounds to exactly 360.0, which lies outside the
    // half-open range.
    if (heading >= 360.0) heading = 0.0;
    observers.forEach([this](GyroObserver& o) { o.newHeading(heading); });
}

int Gyro::getInputStatus() {
    status = rateInputAge(headingTick, NoneAge, OldAge);
    KernalSettings* settings = KernalSettings::getInstance();
    // The alarm changes only here: a new heading does not clear it until the status is next asked
    // for.
    if (status == InputStatusNone)
        settings->addAlarm(AlarmEntry(AlarmKindHeadingInput, 0, "no heading input"));
    else
        settings->removeAlarm(AlarmKindHeadingInput, 0);
    return status;
}

void Gyro::attachObserver(GyroObserver* observer) {
    if (!observers.canAttach(observer)) return;
    observer->newHeading(heading);
    observers.append(observer);
}

void Gyro::detachObserver(GyroObserver* observer) { observers.detach(observer); }

void Gyro::handleSentence(const std::vector<std::string>& fields) {
    if (fields.empty()) return;
    const std::string& address = fields[0];
    if (headingType == HeadingTypeHDT && endsWith(address, "HDT")) parseTrueHeading(fields);
    if (headingType == HeadingTypeHDG && endsWith(address, "HDG")) parseHDG(fields);
    if (headingType == HeadingTypeVHW && endsWith(address, "VHW")) parseTrueHeading(fields);
}

void Gyro::parseTrueHeading(const std::vector<std::string>& fields) {
    double value = 0.0;
    if (fields.size() >= 3 && nmeaFieldToDouble(fields, 1, value)) setHeading(value);
}

void Gyro::parseHDG(const std::vector<std::string>& fields) {
    double value = 0.0;
    if (fields.size() < 3 || !nmeaFieldToDouble(fields, 1, value)) return;
    // Sensor heading + deviation = magnetic heading; + variation = true heading.
    double deviation = 0.0;
    // An empty deviation counts as 0, but one that is present and unreadable, or lacks its letter,
    // drops the sentence.
    if (!nmeaField(fields, 2).empty() && !readEastWest(fields, 2, deviation)) return;
    double variation = 0.0;
    if (!readEastWest(fields, 4, variation)) return;
    // The sum may leave the circle, and setHeading wraps it: 358.0 with 1.0 E and 3.5 E is 362.5,
    // stored as 2.5.
    setHeading(value + deviation + variation);
}
