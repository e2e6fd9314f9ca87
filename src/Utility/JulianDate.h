#pragma once
// A calendar date with time of day and its running day count, so that durations
// can be added to dates (an ETA is today's day count plus the days to go).
// Each side is worked out from the other only when first asked for.
#include <cstdint>
#include <ctime>

// The local calendar date and time of now.
std::tm currentLocalTime();

class JulianDate {
public:
    // From a day count: the Julian day number plus the fraction of the day since
    // midnight (the number changes at midnight, not at noon).
    explicit JulianDate(double dayCount);
    // From a date; the time of day is not set (callers read only the date, the
    // day count and the weekday).
    JulianDate(int day, int month, int year);
    // The current local date and time.
    JulianDate();
    // The given local date and time, as the constructor above takes it from the
    // clock.
    explicit JulianDate(const std::tm& localTime);

    double getJulianDay() const;
    // 0 Sunday .. 6 Saturday.
    int getWeekday() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;
    int getDay() const;
    int getMonth() const;
    int getYear() const;

    // Calendar to day count and back; the getters call them on first demand.
    void computeJulianDay() const;
    void computeCalendarDate() const;

private:
    void ensureCalendar() const;
    void ensureDayCount() const;

    // Each side is worked out on first demand, also for a const date.
    mutable bool m_calendarValid = false;
    mutable std::uint8_t m_hour = 0;
    mutable std::uint8_t m_minute = 0;
    mutable std::uint8_t m_second = 0;
    mutable std::uint8_t m_day = 0;
    mutable std::uint8_t m_month = 0;
    mutable std::int32_t m_year = 0;
    mutable bool m_dayCountValid = false;
    mutable double m_dayCount = 0.0;
    mutable std::int32_t m_weekday = 0;
};
