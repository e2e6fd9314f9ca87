#pragma once
// A calendar date with time of day and its running day count, so that durations
// can be added to dates (an ETA is today's day count plus the days to go).
// Each side is worked out from the other only when first asked for.
#include <cstdint>
#include <ctime>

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

    double getJulianDay();
    // 0 Sunday .. 6 Saturday.
    int getWeekday();
    int getHour();
    int getMinute();
    int getSecond();
    int getDay();
    int getMonth();
    int getYear();

    void computeJulianDay();
    void computeCalendarDate();

private:
    void ensureCalendar();
    void ensureDayCount();

    bool m_calendarValid = false;
    std::uint8_t m_hour = 0;
    std::uint8_t m_minute = 0;
    std::uint8_t m_second = 0;
    std::uint8_t m_day = 0;
    std::uint8_t m_month = 0;
    std::int32_t m_year = 0;
    bool m_dayCountValid = false;
    double m_dayCount = 0.0;
    std::int32_t m_weekday = 0;
};
