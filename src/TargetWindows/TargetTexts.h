#pragma once
// The texts the target list and the information windows show for a target's
// numbers, in one place so that both read the same.
#include "Utility/StringUtility.h"

#include <string>

// "  0.25 " + the starboard or port text: a CPA of 0 or more passes to starboard.
std::string formatCpaText(double cpa);

// Hours as hh:mm:ss; the not-available text while no approach is known.
std::string formatTcpaText(double tcpaHours, bool valid);
// Degrees true from the own ship, whole degrees.
std::string formatTargetBearing(double bearing);
// Nautical miles with one decimal after an apostrophe.
std::string formatTargetDistance(double range);
// Degrees, one decimal.
std::string formatTargetCourse(double course);
// Knots, one decimal, right-aligned.
std::string formatTargetSpeed(double speed);
// Signed degrees per minute with one decimal: a turn to port is negative.
std::string formatRateOfTurn(double degreesPerMinute);
