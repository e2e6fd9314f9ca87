/*
 * Passes one area's place, date, time and pressure to the tidal-stream library and brings back its
 * answers. The library answers for whichever area is selected, so selectData has to succeed on
 * this object before isComputable or computeStream is called, as neither of them selects.
 */
#include "TidalStreams/POLHydro.h"

#include "Exceptions/Logger.h"
#include "platform/TidalStreamLibrary.h"

POLHydro::POLHydro(std::string areaName, std::string path) : name(std::move(areaName)), dataFilePath(std::move(path)) {}

void POLHydro::setDate(int d, int m, int y) {
    day = d;
    month = m;
    year = y;
}

void POLHydro::setTime(int h, int m, int s) {
    hour = h;
    minute = m;
    second = s;
}

int POLHydro::selectData() {
    TidalStreamLibrary& library = installedTidalStreamLibrary();
    const int result = library.selectArea(dataFilePath);
    if (result != 0) {
        // Only the flag is cleared here: the rectangle and label of an earlier selection stay, so
        // hasCoverage has to be asked before they are used.
        coverageValid = false;
        ZELVO_LOG("POLHydro::selectData", "error, the tidal-stream area " + name + " could not be selected from \"" +
                                              dataFilePath + "\", result = " + std::to_string(result));
        return result;
    }
    double east = 0.0;
    double west = 0.0;
    double north = 0.0;
    double south = 0.0;
    library.coverage(east, west, north, south, 1);
    coverage = GeoPosRect(GeoPos(north, west), GeoPos(south, east));
    coverageLabel = name;
    coverageValid = true;
    return result;
}

int POLHydro::isComputable(double latitude, double longitude) const {
    return installedTidalStreamLibrary().isComputable(latitude, longitude);
}

int POLHydro::computeStream(double latitude, double longitude, TidalStreamGridPoint& point) const {
    TidalStreamValues values;
    const int result = installedTidalStreamLibrary().compute(3, 1, latitude, longitude, day, month, year, hour,
                                                             minute, second, 0.0, pressure, values);
    // The values are copied whatever the result is, so a caller has to judge the point by the
    // result, as computeGrid does through the valid field.
    point.waterLevel = values.waterLevel;
    point.unused1 = values.unused1;
    point.unused2 = values.unused2;
    point.speed = values.speed;
    point.direction = values.direction;
    return result;
}
