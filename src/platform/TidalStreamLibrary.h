#pragma once
// The outside tidal-stream library, reduced to the four calls the program's
// binding makes (src/TidalStreams). The library is not part of the program:
// installedTidalStreamLibrary() answers with the library put in place by a
// ScopedTidalStreamLibrary, else with NoTidalStreamLibrary, which serves no
// area, so no stream is ever computed or drawn.
//
// The library keeps one selected area for the whole process; the other calls
// work on it.
#include "platform/InstalledService.h"

#include <string>

// One computed stream; the order is the library's.
struct TidalStreamValues {
    double waterLevel = 0.0;  // metres
    double unused1 = 0.0;
    double unused2 = 0.0;
    double speed = 0.0;       // metres per second
    double direction = 0.0;   // degrees
};

class TidalStreamLibrary {
public:
    virtual ~TidalStreamLibrary() = default;
    // Selects the area served from the data file (full path); 0 when selected.
    virtual int selectArea(const std::string& dataFilePath) = 0;
    // The selected area's coverage in degrees, in the order east, west, north,
    // south; the last argument is 1.
    virtual int coverage(double& east, double& west, double& north, double& south, int flag) = 0;
    // 0 when a stream can be computed at the place for the selected area.
    virtual int isComputable(double latitude, double longitude) = 0;
    // 0 on success, when the values are valid.
    virtual int compute(int mode, int flag, const double& latitude, const double& longitude, int day, int month,
                        int year, int hour, int minute, int second, double reserved, double pressureHPa,
                        TidalStreamValues& values) = 0;
};

// No library installed: no area can be selected.
class NoTidalStreamLibrary : public TidalStreamLibrary {
public:
    int selectArea(const std::string&) override { return -1; }
    int coverage(double&, double&, double&, double&, int) override { return -1; }
    int isComputable(double, double) override { return 1; }
    int compute(int, int, const double&, const double&, int, int, int, int, int, int, double, double,
                TidalStreamValues&) override {
        return -1;
    }
};

TidalStreamLibrary& installedTidalStreamLibrary();

// Puts a library in place for its lifetime (tests); scopes nest.
using ScopedTidalStreamLibrary = zelvo::platform::ScopedInstall<TidalStreamLibrary>;
