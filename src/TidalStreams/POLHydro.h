#pragma once
// One area of the outside tidal-stream library: the data file it is served
// from, the date, time and air pressure its streams are computed for, and the
// coverage the library reports for it. Copies are independent.
#include "PresLib/PresLibRecords.h"
#include "Vector2D/GeoPosRect.h"

#include <string>

class POLHydro {
public:
    POLHydro(std::string name, std::string dataFilePath);
    virtual ~POLHydro() = default;
    POLHydro(const POLHydro&) = default;
    POLHydro& operator=(const POLHydro&) = default;

    void setDate(int day, int month, int year);
    void setTime(int hour, int minute, int second);
    void setPressure(double hPa) { pressure = hPa; }

    // Makes this area the library's selected one and takes its coverage; the
    // library's result (0: selected). A selection that fails is logged and
    // leaves the area without coverage, so nothing is computed or drawn for it.
    int selectData();
    // 0 when the library can compute a stream at the place (for the selected area).
    int isComputable(double latitude, double longitude) const;
    // The library's result (0: success) with the five values written into the point.
    int computeStream(double latitude, double longitude, TidalStreamGridPoint& point) const;

    const std::string& getName() const { return name; }
    const std::string& getDataFilePath() const { return dataFilePath; }
    int getDay() const { return day; }
    int getMonth() const { return month; }
    int getYear() const { return year; }
    int getHour() const { return hour; }
    int getMinute() const { return minute; }
    int getSecond() const { return second; }
    double getPressure() const { return pressure; }
    // True after a successful selection.
    bool hasCoverage() const { return coverageValid; }
    const GeoPosRect& getCoverage() const { return coverage; }
    const std::string& getCoverageLabel() const { return coverageLabel; }

private:
    std::string name;
    std::string dataFilePath;
    int day = 1;
    int month = 1;
    int year = 2000;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double pressure = 1010.0;
    bool coverageValid = false;
    GeoPosRect coverage;
    std::string coverageLabel;
};
