#pragma once
// What the navigator is told when the own position is not current, in his
// language: the line of the position alarm and the sentence of the box that
// refuses a mark. Both give the true reason: a fix held back and how far it
// jumped, a fix older than the last, no fix for how long, no fix this run.
#include "Vessel/Vessel.h"

#include <string>

namespace ownposition {

// "42 s", "5 min 07 s", "2 h 05 min".
std::string ageText(double seconds);
// The position alarm's text for the GPS of that key name ("Primary GPS").
std::string alarmText(const std::string& gpsName, const OwnPosition& own);
// One sentence for the box: why there is no current position.
std::string reasonSentence(const OwnPosition& own);
// The log's line for the own position: "own position current: fix" (or "...:
// dead reckoning"), or "no current own position: " and the reason.
std::string logText(const OwnPosition& own);
// What that line tells, without its figures: a new line only when it changes.
std::string logState(const OwnPosition& own);

} // namespace ownposition
