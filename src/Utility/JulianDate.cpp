#include "Utility/JulianDate.h"

#include <algorithm>
#include <cmath>

std::tm currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

namespace {

// Truncation toward zero into an integer; a count that is not a number (an ETA
// made from a broken distance) gives 0 rather than an undefined conversion.
long long truncToInteger(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 9.0e18)
        return 0;
    return static_cast<long long>(std::trunc(v));
}

} // namespace

JulianDate::JulianDate(double dayCount)
    : m_dayCountValid(true), m_dayCount(dayCount) {
    m_weekday = static_cast<std::int32_t>((truncToInteger(dayCount) + 1) % 7);
}

JulianDate::JulianDate(int day, int month, int year)
    : m_calendarValid(true),
      m_day(static_cast<std::uint8_t>(day)),
      m_month(static_cast<std::uint8_t>(month)),
      m_year(year) {}

JulianDate::JulianDate() : JulianDate(currentLocalTime()) {}

JulianDate::JulianDate(const std::tm& localTime)
    : JulianDate(localTime.tm_mday, localTime.tm_mon + 1, localTime.tm_year + 1900) {
    computeJulianDay();
    m_dayCount += (((localTime.tm_sec / 60.0) + localTime.tm_min) / 60.0 + localTime.tm_hour) / 24.0;
    // The calendar side is recomputed from the count, with the time of day.
    m_calendarValid = false;
}

double JulianDate::getJulianDay() const {
    ensureDayCount();
    return m_dayCount;
}

int JulianDate::getWeekday() const {
    ensureDayCount();
    return m_weekday;
}

int JulianDate::getHour() const {
    ensureCalendar();
    return m_hour;
}

int JulianDate::getMinute() const {
    ensureCalendar();
    return m_minute;
}

int JulianDate::getSecond() const {
    ensureCalendar();
    return m_second;
}

int JulianDate::getDay() const {
    ensureCalendar();
    return m_day;
}

int JulianDate::getMonth() const {
    ensureCalendar();
    return m_month;
}

int JulianDate::getYear() const {
    ensureCalendar();
    return m_year;
}

void JulianDate::ensureCalendar() const {
    if (!m_calendarValid)
        computeCalendarDate();
}

void JulianDate::ensureDayCount() const {
    if (!m_dayCountValid)
        computeJulianDay();
}

void JulianDate::computeJulianDay() const {
    long long y = m_year;
    long long m = m_month;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    long long count = static_cast<long long>(std::trunc(365.25 * static_cast<double>(y)))
                      + static_cast<long long>(std::trunc(30.6001 * static_cast<double>(m + 1)))
                      + m_day + 1720995;
    // The Gregorian calendar starts on 15 October 1582.
    const bool gregorian = m_year > 1582
                           || (m_year == 1582 && (m_month > 10 || (m_month == 10 && m_day >= 15)));
    if (gregorian)
        count += y / 400 - y / 100 + 2;
    m_dayCount = static_cast<double>(count);
    m_weekday = static_cast<std::int32_t>((count + 1) % 7);
    m_dayCountValid = true;
}

void JulianDate::computeCalendarDate() const {
    // A day count near 2.4 million holds the time of day only to some 40 microseconds,
    // so a whole second such as 10:00:00 can be stored a hair below its value and its
    // truncation would give 09:59:59. One millisecond more keeps every whole second in
    // its own second (and a hair below midnight in the next day) while a real fraction
    // of a second is still truncated.
    const double dayCount = m_dayCount + 0.001 / 86400.0;
    const double z = std::trunc(dayCount);
    double a = z;
    if (z >= 2299161.0) {
        const double alpha = std::trunc((z - 1867216.25) * (1.0 / 36524.25));
        a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = std::trunc((b - 122.1) * (1.0 / 365.25));
    const double d = std::trunc(365.25 * c);
    const double e = std::trunc((b - d) * (1.0 / 30.6001));

    const double day = b - d - std::trunc(30.6001 * e);
    const double month = e > 13.0 ? e - 13.0 : e - 1.0;
    const double year = month > 2.0 ? c - 4716.0 : c - 4715.0;

    const long long secondOfDay = std::min(truncToInteger((dayCount - z) * 86400.0), 86399LL);
    m_hour = static_cast<std::uint8_t>(secondOfDay / 3600);
    m_minute = static_cast<std::uint8_t>(secondOfDay / 60 % 60);
    m_second = static_cast<std::uint8_t>(secondOfDay % 60);
    m_day = static_cast<std::uint8_t>(truncToInteger(day));
    m_month = static_cast<std::uint8_t>(truncToInteger(month));
    m_year = static_cast<std::int32_t>(truncToInteger(year));
    m_calendarValid = true;
}
