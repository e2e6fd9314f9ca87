#pragma once
// A tidal-stream library for tests: areas by data file path, each a box where
// it computes one made-up stream. Every call is recorded.
#include "platform/TidalStreamLibrary.h"

#include <map>
#include <string>
#include <vector>

namespace fake {

struct StreamArea {
    int selectResult = 0;
    double north = 0.0, south = 0.0, west = 0.0, east = 0.0;
    TidalStreamValues values;
    int computeResult = 0;
};

class FakeTidalStreamLibrary : public TidalStreamLibrary {
public:
    std::map<std::string, StreamArea> areas;
    // "select <path>", "computable", "compute <day>.<month>.<year> <hour>:<minute>:<second> <pressure>".
    std::vector<std::string> log;

    int selectArea(const std::string& dataFilePath) override;
    int coverage(double& east, double& west, double& north, double& south, int flag) override;
    int isComputable(double latitude, double longitude) override;
    int compute(int mode, int flag, const double& latitude, const double& longitude, int day, int month, int year,
                int hour, int minute, int second, double reserved, double pressureHPa,
                TidalStreamValues& values) override;

private:
    const StreamArea* selected = nullptr;
};

} // namespace fake
