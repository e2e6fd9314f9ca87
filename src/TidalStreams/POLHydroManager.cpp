/*
 * Keeps a list of areas on one common date, time and pressure and fills a grid of points from
 * them. A change of date or time goes to every area and raises the recompute flag, which
 * computeGrid lowers again. Areas added later start with the manager's current values, so all of
 * them agree.
 */
#include "TidalStreams/POLHydroManager.h"

#include "Utility/FileUtility.h"

// An empty clock is replaced by the system's, so utcNow can be called without a check.
POLHydroManager::POLHydroManager(UtcClock clock)
    : utcNow(clock ? std::move(clock) : UtcClock([] { return std::time(nullptr); })),
      gridDensity(readTidalDisplayChoice("grid density")), arrowLength(readTidalDisplayChoice("arrow length")) {}

POLHydroManager::~POLHydroManager() { writeTidalDisplaySettings(gridDensity, arrowLength); }

void POLHydroManager::getDate(int& d, int& m, int& y) const {
    d = day;
    m = month;
    y = year;
}

void POLHydroManager::getTime(int& h, int& m, int& s) const {
    h = hour;
    m = minute;
    s = second;
}

void POLHydroManager::setDate(int d, int m, int y, bool refreshDialog) {
    recompute = true;
    day = d;
    month = m;
    year = y;
    for (POLHydro& area : areas) area.setDate(d, m, y);
    refreshTidesDialog(refreshDialog);
}

void POLHydroManager::setTime(int h, int m, int s, bool refreshDialog) {
    recompute = true;
    hour = h;
    minute = m;
    second = s;
    for (POLHydro& area : areas) area.setTime(h, m, s);
    refreshTidesDialog(refreshDialog);
}

void POLHydroManager::refreshTidesDialog(bool refresh) {
    // The dialog takes the year first, while setDate takes the day first.
    if (refresh && tidesDialog != nullptr) tidesDialog->setDateTime(year, month, day, hour, minute, second, 0);
}

void POLHydroManager::setDateTimeToNow() {
    // One reading, so that a call at midnight never pairs the old date with the new time.
    const std::time_t now = utcNow();
    std::tm utc{};
    gmtime_r(&now, &utc);
    setTime(utc.tm_hour, utc.tm_min, utc.tm_sec, true);
    // The tm structure counts months from 0 and years from 1900: 5 March 2024 is held as month 2
    // and year 124 and passed on as 3 and 2024.
    setDate(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, true);
}

void POLHydroManager::computeGrid(std::vector<TidalStreamGridPoint>& grid) {
    recompute = false;
    for (POLHydro& area : areas) {
        // An area the library cannot select is skipped: its points would
        // otherwise be computed from the previously selected area's data.
        if (area.selectData() != 0) continue;
        for (TidalStreamGridPoint& point : grid) {
            // A point outside this area keeps what an earlier area wrote, and one that no area can
            // compute keeps the valid value it came in with.
            if (area.isComputable(point.latitude, point.longitude) != 0) continue;
            point.valid = area.computeStream(point.latitude, point.longitude, point) == 0 ? 1 : 0;
        }
    }
}

int POLHydroManager::addArea(const std::string& areaName, const std::string& dataFile, const std::string& areaFile) {
    if (!fileExists(dataFile)) return 1;
    // An empty area file name passes; a given one is only checked for existence and is not handed
    // to the area.
    if (!areaFile.empty() && !fileExists(areaFile)) return 14;
    POLHydro area(areaName, dataFile);
    area.setDate(day, month, year);
    area.setTime(hour, minute, second);
    area.setPressure(pressure);
    areas.push_back(area);
    return 0;
}

std::vector<std::pair<GeoPosRect, std::string>> POLHydroManager::getCoverageRects() {
    std::vector<std::pair<GeoPosRect, std::string>> rects;
    // Asking for coverage selects the areas one after another, so the library's selection is
    // changed afterwards.
    for (POLHydro& area : areas)
        if (area.selectData() == 0) rects.emplace_back(area.getCoverage(), area.getCoverageLabel());
    return rects;
}
