/*
 * Turns the numbers of a target into display text through shared number formatters, adding a word,
 * a unit or the not-available text where needed.
 */
#include "TargetWindows/TargetTexts.h"

#include "Utility/StringUtility.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <cmath>

// The word alone carries the sign: -0.25 is printed as 0.25 with the port text, and 0 counts as
// starboard.
std::string formatCpaText(double cpa) {
    return formatDouble(std::fabs(cpa), 2, 5, ' ') + " " +
           languageText(cpa >= 0.0 ? "str_ARPADLG_CPA_STARBOARD" : "str_ARPADLG_CPA_PORT");
}

std::string formatTcpaText(double tcpaHours, bool valid) {
    return valid ? formatHoursMinutesSeconds(tcpaHours) : std::string(NotAvailableText);
}

std::string formatTargetBearing(double bearing) { return formatBearing(bearing, 0); }

std::string formatTargetDistance(double range) { return formatDoubleApostrophe(range, 1, 5, ' '); }

std::string formatTargetCourse(double course) { return formatBearing(course, 1); }

std::string formatTargetSpeed(double speed) { return formatDouble(speed, 1, 5, ' '); }

std::string formatRateOfTurn(double degreesPerMinute) {
    // A bearing form would show a turn of -10 as 350.0.
    return formatDouble(degreesPerMinute, 1, 0, ' ') + "\xC2\xB0/min";
}
