/*
 * Answers tidal-stream queries from the boxes a test puts in areas. selectArea picks one and the
 * other methods work on it, refusing while none is picked. selectArea, isComputable and compute
 * write to log before they check anything, so refused calls are recorded too.
 */
#include "EngineDoubles/FakeTidalStreamLibrary.h"

namespace fake {

int FakeTidalStreamLibrary::selectArea(const std::string& path) {
    log.push_back("select " + path);
    // selected points into the map entry itself, so a picked area must not be erased while it is
    // in use.
    const auto it = areas.find(path);
    if (it == areas.end()) return -1;
    // A failed selection leaves the library on the area it had.
    if (it->second.selectResult == 0) selected = &it->second;
    return it->second.selectResult;
}

int FakeTidalStreamLibrary::coverage(double& east, double& west, double& north, double& south, int) {
    if (selected == nullptr) return -1;
    east = selected->east;
    west = selected->west;
    north = selected->north;
    south = selected->south;
    return 0;
}

int FakeTidalStreamLibrary::isComputable(double latitude, double longitude) {
    log.push_back("computable");
    if (selected == nullptr) return 1;
    // 0 means computable, and points on the edges count as inside.
    return latitude <= selected->north && latitude >= selected->south && longitude >= selected->west &&
                   longitude <= selected->east
               ? 0
               : 1;
}

int FakeTidalStreamLibrary::compute(int, int, const double&, const double&, int day, int month, int year, int hour,
                                    int minute, int second, double, double pressure, TidalStreamValues& values) {
    log.push_back("compute " + std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year) + " " +
                  std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) + " " +
                  std::to_string(static_cast<int>(pressure)));
    if (selected == nullptr) return -1;
    // The values are filled in even when computeResult reports a failure.
    values = selected->values;
    return selected->computeResult;
}

} // namespace fake
