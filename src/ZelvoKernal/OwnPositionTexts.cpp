/*
 * Puts the state of the own position into words: an alarm line, a sentence giving the reason, and
 * a log line. The alarm and the sentence take their wording from the language texts, while the log
 * uses fixed English. All of them choose by the reason the position is not current and add the
 * jump distance or the age of the last fix where it applies. Nothing is stored between calls.
 */
#include "ZelvoKernal/OwnPositionTexts.h"

#include "LanguageManager/LanguageManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The language text with its "%s" filled in (appended where a translation
// lost it).
std::string filledIn(const std::string& key, const std::string& value) {
    // Only the first "%s" is replaced. The text is never used as a printf format, so other percent
    // signs in a translation do no harm.
    std::string text = LanguageManager::getStr(key);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    else
        text += " " + value;
    return text;
}

std::string milesText(double miles) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", miles);
    return text;
}

} // namespace

namespace ownposition {

// Rounding comes before the choice of unit, so 59.6 gives "1 min 00 s" and not "60 s". From an
// hour on the seconds are dropped: 3725 gives "1 h 02 min". Negative ages count as 0.
std::string ageText(double seconds) {
    const long whole = std::lround(std::max(0.0, seconds));
    char text[48];
    if (whole < 60)
        std::snprintf(text, sizeof text, "%ld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, (whole % 3600) / 60);
    return text;
}

std::string alarmText(const std::string& gpsName, const OwnPosition& own) {
    const std::string noInput = gpsName + ": no position input";
    switch (own.reason()) {
    case NotCurrentReason::HeldBack:
        return gpsName + ": " + filledIn("str_POSITION_ALARM_HELD_BACK", milesText(own.jumpMiles()));
    case NotCurrentReason::Replayed:
        return gpsName + ": " + LanguageManager::getStr("str_POSITION_ALARM_REPLAYED");
    case NotCurrentReason::NoFixLately:
        // The age is optional and is read only after this test. Without one, the case falls
        // through to the wording for no fix in this run.
        if (own.lastFixAgeSeconds())
            return noInput + " (" + filledIn("str_POSITION_ALARM_NO_FIX_FOR", ageText(*own.lastFixAgeSeconds())) + ")";
        [[fallthrough]];
    case NotCurrentReason::NoFixThisRun:
        return noInput + " (" + LanguageManager::getStr("str_POSITION_ALARM_NO_FIX_THIS_RUN") + ")";
    case NotCurrentReason::None:
        break;
    }
    return noInput;
}

// Unlike alarmText, which then gives its bare "no position input" line, this returns the
// no-fix-this-run sentence when the reason is None.
std::string reasonSentence(const OwnPosition& own) {
    switch (own.reason()) {
    case NotCurrentReason::HeldBack: return filledIn("str_KERNAL_FIX_HELD_BACK", milesText(own.jumpMiles()));
    case NotCurrentReason::Replayed: return LanguageManager::getStr("str_KERNAL_FIX_REPLAYED");
    case NotCurrentReason::NoFixLately:
        if (own.lastFixAgeSeconds()) return filledIn("str_KERNAL_LAST_FIX_AGE", ageText(*own.lastFixAgeSeconds()));
        [[fallthrough]];
    case NotCurrentReason::NoFixThisRun:
    case NotCurrentReason::None: break;
    }
    return LanguageManager::getStr("str_KERNAL_NO_FIX_THIS_RUN");
}

// Quality is tested first, so the reason counts only when the position is not current.
std::string logState(const OwnPosition& own) {
    switch (own.getQuality()) {
    case PositionQuality::Fix: return "own position current: fix";
    case PositionQuality::DeadReckoning: return "own position current: dead reckoning";
    case PositionQuality::NotCurrent: break;
    }
    switch (own.reason()) {
    case NotCurrentReason::HeldBack: return "no current own position: fix held back";
    case NotCurrentReason::Replayed: return "no current own position: fix older than the last one taken";
    case NotCurrentReason::NoFixLately: return "no current own position: no fix lately";
    case NotCurrentReason::NoFixThisRun:
    case NotCurrentReason::None: break;
    }
    return "no current own position: no fix this run";
}

// Adds the figure that belongs to the reason, for example "no current own position: no fix lately,
// the last is 1 min 05 s old" for an age of 65 seconds.
std::string logText(const OwnPosition& own) {
    std::string text = logState(own);
    if (own.reason() == NotCurrentReason::HeldBack) text += ", it jumped " + milesText(own.jumpMiles()) + " nm";
    if (own.reason() == NotCurrentReason::NoFixLately && own.lastFixAgeSeconds())
        text += ", the last is " + ageText(*own.lastFixAgeSeconds()) + " old";
    return text;
}

} // namespace ownposition
