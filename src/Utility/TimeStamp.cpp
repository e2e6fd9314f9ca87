/*
 * Fills a six-byte date and time from the clock, a std::tm or a Julian date, and turns it into
 * text or raw bytes. The constructors that need the clock delegate to the std::tm one, so clock
 * fields are converted in one place. Both text forms add 1900 back to the stored year.
 */
#include "Utility/TimeStamp.h"

TimeStamp::TimeStamp() : TimeStamp(currentLocalTime()) {}

// tm_mon counts from 0, so it gains 1; tm_year already counts from 1900, so 2010 arrives as 110
// and is stored unchanged.
TimeStamp::TimeStamp(const std::tm& localTime)
    : hour(static_cast<std::uint8_t>(localTime.tm_hour)),
      minute(static_cast<std::uint8_t>(localTime.tm_min)),
      second(static_cast<std::uint8_t>(localTime.tm_sec)),
      day(static_cast<std::uint8_t>(localTime.tm_mday)),
      month(static_cast<std::uint8_t>(localTime.tm_mon + 1)),
      year(static_cast<std::uint8_t>(localTime.tm_year)) {}

// The delegated constructor sets all six fields from the clock first; the body then replaces only
// the date.
TimeStamp::TimeStamp(int yearSince1900, int month_, int day_) : TimeStamp(currentLocalTime()) {
    year = static_cast<std::uint8_t>(yearSince1900);
    month = static_cast<std::uint8_t>(month_ < 1 ? 1 : (month_ > 12 ? 12 : month_));
    day = static_cast<std::uint8_t>(day_ < 1 ? 1 : (day_ > 31 ? 31 : day_));
}

TimeStamp::TimeStamp(const JulianDate& date)
    : hour(static_cast<std::uint8_t>(date.getHour())),
      minute(static_cast<std::uint8_t>(date.getMinute())),
      second(static_cast<std::uint8_t>(date.getSecond())),
      day(static_cast<std::uint8_t>(date.getDay())),
      month(static_cast<std::uint8_t>(date.getMonth())),
      year(static_cast<std::uint8_t>(date.getYear() - 1900)) {}

std::string TimeStamp::getDigitText() const {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", year + 1900, month, day, hour, minute,
                  second);
    return text;
}

std::size_t TimeStamp::writeToFile(std::FILE* file) const {
    std::size_t count = 0;
    // This order is the file layout, so readFromFile must list the fields identically.
    for (const std::uint8_t* field : {&hour, &minute, &second, &day, &month, &year})
        count = std::fwrite(field, 1, 1, file);
    return count;
}

std::size_t TimeStamp::readFromFile(std::FILE* file) {
    std::size_t count = 0;
    for (std::uint8_t* field : {&hour, &minute, &second, &day, &month, &year})
        count = std::fread(field, 1, 1, file);
    return count;
}

std::string formatTimeStamp(const TimeStamp& stamp) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d-%04d %02d:%02d:%02d", stamp.day, stamp.month, stamp.year + 1900,
                  stamp.hour, stamp.minute, stamp.second);
    return text;
}
