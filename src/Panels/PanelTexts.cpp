/*
 * Formats positions, distances, bearings and times into display strings, and converts wind and
 * pressure readings. The text builders read the kernel settings and language table on each call,
 * so a changed setting shows up the next time a panel asks. Composite texts are built from the
 * simpler ones, as directionDistanceText is from distanceText, and a line feed separates the lines
 * of a cell.
 */
#include "Panels/PanelTexts.h"

#include "KernalSettings/KernalSettings.h"
#include "Panels/PanelMenus.h"
#include "Utility/JulianDate.h"
#include "Utility/StringUtility.h"
#include "Vector2D/GeoPos.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "Vector2D/UTM.h"
#include "Vector2D/Units.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace panels {

std::string positionText(const GeoPos& wgs84) {
    if (KernalSettings::getInstance()->getShowPositionsAsUTM()) {
        double northing = 0.0;
        double easting = 0.0;
        std::string zone;
        // UTM is computed from the WGS 84 coordinates directly; only the latitude and longitude
        // form goes through the display datum.
        latLonToUTM(kUtmWGS84, wgs84.getLat(), wgs84.getLon(), northing, easting, zone);
        return zone + " N:" + formatDouble(northing, 0, 0, ' ') + "\nE:" + formatDouble(easting, 0, 0, ' ');
    }
    return displayDatumText(wgs84);
}

std::string displayDatumText(const GeoPos& wgs84) {
    const GeoPos shown = SystemDatum::fromWGS84(wgs84);
    return formatLatitude(shown.getLat(), 8, 'N', 'S') + "\n" + formatLongitude(shown.getLon(), 8, 'E', 'W');
}

std::string distanceText(double nauticalMiles) {
    const KernalSettings* settings = KernalSettings::getInstance();
    // Read once, so that the converted number and the unit text after it agree.
    const int unit = settings->getMapCursorDistanceUnit();
    return formatDistance(nauticalMiles, 4, unit, settings->getMapCursorDistanceDecimals()) + " " +
           distanceUnitText(unit);
}

std::string directionDistanceText(double bearing, double nauticalMiles) {
    return languageText("str_CURSORDLG_DIR") + " " + formatBearing(bearing, 1) + "\n" +
           languageText("str_CURSORDLG_DIST") + " " + distanceText(nauticalMiles);
}

std::string substituteNumber(const std::string& text, int number) {
    // The text is searched, not used as a printf format, so a translation without "%d" simply
    // comes back unchanged.
    const std::size_t at = text.find("%d");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

std::string destinationEtaText(const JulianDate& now, double hours) {
    static constexpr std::array<const char*, 7> dayKeys = {
        "str_DESTINATIONDLG_SUN", "str_DESTINATIONDLG_MON", "str_DESTINATIONDLG_TUE", "str_DESTINATIONDLG_WED",
        "str_DESTINATIONDLG_THU", "str_DESTINATIONDLG_FRI", "str_DESTINATIONDLG_SAT"};
    // Julian days count whole days, so 36 hours add 1.5 and the date rolls over by itself.
    const JulianDate eta(now.getJulianDay() + hours / 24.0);
    const double clock = eta.getHour() + eta.getMinute() / 60.0 + eta.getSecond() / 3600.0;
    const int weekday = eta.getWeekday();
    // The keys start with Sunday at index 0. A weekday outside 0 to 6 shows "-ERR-" instead of
    // indexing past the table.
    const std::string day = weekday >= 0 && weekday <= 6 ? languageText(dayKeys[static_cast<std::size_t>(weekday)])
                                                         : std::string("-ERR-");
    char text[256];
    // The day name is passed as an argument, never as the format, and a text too long for the
    // buffer is cut.
    std::snprintf(text, sizeof text, "%s %d/%d - %s ", day.c_str(), eta.getDay(), eta.getMonth(),
                  formatHoursMinutes(clock).c_str());
    return text;
}

std::string trackTimerText(double elapsedSeconds) {
    const double a = std::fabs(elapsedSeconds);
    // Each unit is taken from what the larger one left: 90061 seconds give 1 day, then 3661 left
    // gives 1 hour, then 61 gives 1 minute and 1 second, shown as "1d 01:01:01".
    int days = static_cast<int>(std::floor(a * (1.0 / 86400.0)));
    double rest = a - days * 86400.0;
    int hours = static_cast<int>(std::floor(rest * (1.0 / 3600.0)));
    rest -= hours * 3600.0;
    int minutes = static_cast<int>(std::floor(rest * (1.0 / 60.0)));
    int seconds = static_cast<int>(rest - minutes * 60.0);
    // Multiplying by a rounded reciprocal can land just below a whole number, leaving one minute
    // too few and 60 seconds. The carries run from the smallest unit upwards, so one can trigger
    // the next.
    if (seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    if (hours == 24) {
        hours = 0;
        ++days;
    }
    char text[64];
    if (days < 1)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%dd %02d:%02d:%02d", days, hours, minutes, seconds);
    return text;
}

double windSpeedFromKnots(double knots, int unit) {
    switch (unit) {
    case 0: return knots * 0.514444;
    case 1: return knots * 1.852;
    case 3: return knots * 1.150779;
    // Unit 2 and unknown units return the knots unchanged.
    default: return knots;
    }
}

double airPressureFromHectopascal(double hectopascal, int unit) {
    switch (unit) {
    case 1: return hectopascal * 0.000986923;
    case 2: return hectopascal / 1.333224;
    // Units 0 and 3 share this branch because a hectopascal equals a millibar. For comparison,
    // 1013.25 gives about 1 atm or 760 mmHg.
    default: return hectopascal;
    }
}

} // namespace panels
