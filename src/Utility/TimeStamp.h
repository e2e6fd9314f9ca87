#pragma once
// The compact local date and time carried by the user-plot records: six bytes,
// hour, minute, second, day, month and years since 1900 (so 1900..2155), no time
// zone and no fraction of a second.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "Utility/JulianDate.h"

class BinaryInStream;
class BinaryOutStream;

class TimeStamp {
public:
    // The current local time.
    TimeStamp();
    // The given date (years since 1900) at the current local time of day. A month
    // of 0 becomes 1 and above 12 becomes 12; a day of 0 becomes 1 and above 31
    // becomes 31; the month's length is not checked.
    // The year is kept in one byte (modulo 256).
    TimeStamp(int yearSince1900, int month, int day);
    // The date and time of day of a Julian date; the year is kept modulo 256.
    explicit TimeStamp(const JulianDate& date);
    // The given local time, as the default constructor takes it from the clock.
    explicit TimeStamp(const std::tm& localTime);

    // "%04d%02d%02d%02d%02d%02d": year, month, day, hour, minute, second.
    std::string getDigitText() const;

    // The six bytes, one fwrite/fread of one byte per field. The result is the item
    // count of the last call: 1 on success; readFromFile gives 0 when the file ends
    // before the sixth byte.
    std::size_t writeToFile(std::FILE* file) const;
    std::size_t readFromFile(std::FILE* file);

    // The stream forms through the binary stream wrappers. Declared here so the
    // stamp keeps its one shape; they are defined beside the stream wrappers, and
    // only code that links those uses them.
    void write(BinaryOutStream& stream) const;
    void read(BinaryInStream& stream);

    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint8_t year = 0; // years since 1900
};

// "%d/%d-%04d %02d:%02d:%02d": 5 March 2010 at 08:04:09 gives 5/3-2010 08:04:09.
std::string formatTimeStamp(const TimeStamp& stamp);
